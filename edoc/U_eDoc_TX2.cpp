// TX2 text of the documents sent to the Manager eDoc: the field writer, the access key taken
// from the header's identification, and the technical responsible's fields.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_Nucleo.h"
#include "U_eDoc_NFeTX2Campos.h"
#include "U_eDocApoio.h"
#include "U_eDocLinhasTX2.h"

namespace edoc {

void LinhasTX2::Add(std::string linha) {
  if (linhas_)
    linhas_->push_back(linha);
  else
    lista_->Add(std::move(linha));
}

namespace {

// Whether a byte of the word `w` is a line feed or a carriage return.
[[gnu::always_inline]] inline bool QuebraNaPalavra(uint64_t w) {
  constexpr uint64_t kUns = 0x0101010101010101ULL, kAltos = 0x8080808080808080ULL;
  const uint64_t lf = w ^ (kUns * '\n'), cr = w ^ (kUns * '\r');
  return (((lf - kUns) & ~lf) | ((cr - kUns) & ~cr)) & kAltos;
}

// Eight bytes at a time, the last ones read overlapping those before (a value is mostly short).
bool TemQuebra(std::string_view v) {
  const char* p = v.data();
  const size_t n = v.size();
  uint64_t w;
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&w, p + i, 8);
      if (QuebraNaPalavra(w)) return true;
    }
    std::memcpy(&w, p + n - 8, 8);
    return QuebraNaPalavra(w);
  }
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    return QuebraNaPalavra(a | static_cast<uint64_t>(b) << 32);
  }
  for (size_t i = 0; i < n; ++i)
    if (p[i] == '\n' || p[i] == '\r') return true;
  return false;
}

}  // namespace

void LinhasTX2::Campo(std::string_view nome, std::string_view valor) {
  std::string junto;
  if (TemQuebra(valor)) valor = junto = JuntaLinhas(std::string(valor));
  while (!valor.empty() && static_cast<unsigned char>(valor.front()) <= ' ') valor.remove_prefix(1);
  while (!valor.empty() && static_cast<unsigned char>(valor.back()) <= ' ') valor.remove_suffix(1);
  const size_t n = nome.size() + 1 + valor.size();
  auto escreve = [&](char* p) {
    std::memcpy(p, nome.data(), nome.size());
    p[nome.size()] = '=';
    if (!valor.empty()) std::memcpy(p + nome.size() + 1, valor.data(), valor.size());
  };
  if (linhas_) return escreve(linhas_->Acrescenta(n));  // straight into the text
  std::string local;
  if (char junta[256]; n <= sizeof junta) {
    // put together beside, then made at its size in one go
    escreve(junta);
    local.assign(junta, n);
  } else {
    local.reserve(n);
    local.append(nome).append(1, '=').append(valor);
  }
  lista_->Add(std::move(local));
}

int LinhasTX2::Count() const { return linhas_ ? static_cast<int>(linhas_->size()) : lista_->Count(); }

std::string_view LinhasTX2::Strings(int i) const {
  if (!linhas_) return lista_->Strings(i);
  if (i < 0 || i >= Count()) throw EStringListError("List index out of bounds (%d)", {i});
  return (*linhas_)[static_cast<size_t>(i)];
}

std::string LinhasTX2::ValueFromIndex(int i) const {
  if (!linhas_) return lista_->ValueFromIndex(i);
  const std::string_view linha = Strings(i);
  const size_t p = linha.find('=');
  return p == std::string_view::npos ? std::string() : std::string(linha.substr(p + 1));
}

namespace {

// Whether the field line `linha` ("name=value") names `nome` (upper case), letter case aside.
bool NomeDaLinha(std::string_view linha, std::string_view nome) {
  if (linha.size() <= nome.size() || linha[nome.size()] != '=') return false;
  for (size_t i = 0; i < nome.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(linha[i])) != static_cast<unsigned char>(nome[i])) return false;
  return true;
}

}  // namespace

int LinhasTX2::IndiceDoCampo(std::string_view nome, int ate) const {
  const int n = ate < 0 ? Count() : std::min(ate, Count());
  if (linhas_) {
    for (int i = 0; i < n; ++i)
      if (NomeDaLinha((*linhas_)[static_cast<size_t>(i)], nome)) return i;
    return -1;
  }
  for (int i = 0; i < n; ++i)
    if (NomeDaLinha(lista_->Strings(i), nome)) return i;
  return -1;
}

void LinhasTX2::Delete(int i) {
  if (!linhas_) return lista_->Delete(i);
  Strings(i);  // in range
  linhas_->erase(static_cast<size_t>(i));
}

}  // namespace edoc

namespace {

// The line of field `i` of the record read into `celulas`, unless it is null: a text as the
// record holds it, another value as the field writes it.
void IncluiCampo(edoc::LinhasTX2& lista, const std::string& nome, TDataSet* query,
                 const std::vector<db::detail::ValueView>& celulas, int i) {
  const db::detail::ValueView& v = celulas[static_cast<size_t>(i)];
  if (v.IsNull()) return;
  if (v.type == oracle::ValueType::Text || v.type == oracle::ValueType::Blob) {
    lista.Campo(nome, v.text);
  } else if (v.type == oracle::ValueType::Integer) {
    char digitos[24];  // as the field writes an integer, whatever its type
    const auto fim = std::to_chars(digitos, digitos + sizeof digitos, v.integer).ptr;
    lista.Campo(nome, std::string_view(digitos, static_cast<size_t>(fim - digitos)));
  } else {
    lista.Campo(nome, query->Fields(i)->AsString());
  }
}

}  // namespace

void TNucleoEDoc::incluirCamposTX2(edoc::LinhasTX2 lista, TDataSet* query) {
  const int n = query->FieldCount();
  if (n < 2) return;
  // the core's own buffer: a thread_local would keep the library mapped after dlclose
  std::vector<db::detail::ValueView>& celulas = celulasTX2_;
  query->RecordCells(celulas);
  for (int i = 0; i < n - 1; ++i)  // the last column is the row's key
    IncluiCampo(lista, query->Fields(i)->FieldName(), query, celulas, i);
}

void TNucleoEDoc::incluirCamposTX2(edoc::LinhasTX2 lista, TDataSet* query,
                                   const std::vector<edoc::tx2nfe::Linha>& linhas) {
  const int n = query->FieldCount();
  std::vector<db::detail::ValueView>& celulas = celulasTX2_;
  query->RecordCells(celulas);
  for (const edoc::tx2nfe::Linha& l : linhas)
    if (l.coluna < n - 1) IncluiCampo(lista, l.alias, query, celulas, l.coluna);
}

std::string TNucleoEDoc::extrairChaveAcesso(const std::string& identificacao, const std::string& prefixo) {
  const std::string chave = identificacao.size() > prefixo.size() ? identificacao.substr(prefixo.size(), 44) : "";
  if (Trim(chave).empty()) throw Exception("Atenção! A Chave de acesso não foi gerada corretamente!");
  return chave;
}

namespace {

bool EnviaCamposRespTecnico(TQuery* parametros) {
  static edoc::CampoGuardado envia("ENVIA_HASH_RESP_TECNICO");
  return parametros->Active() && !parametros->IsEmpty() && envia.De(parametros)->AsInteger() == 1;
}

}  // namespace

std::string TNucleoEDoc::idCSRT() {
  if (!EnviaCamposRespTecnico(Q_Parametros)) return "";
  return Q_Parametros->FieldByName("ID_CSRT_RESP_TECNICO")->AsString();
}

std::string TNucleoEDoc::hashCSRT(const std::string& chaveAcesso) {
  if (!EnviaCamposRespTecnico(Q_Parametros)) return "";
  const char* segredo = std::getenv("NORVA_CSRT_RESP_TECNICO");
  if (!segredo || !*segredo) return "";
  return CalculaHashCSRT(segredo, chaveAcesso);
}
