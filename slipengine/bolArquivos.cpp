#include "bolArquivos.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "rtl/Utf8.h"
#include "bolRegraBanco.h"
#include "bolRotinas.h"

namespace {

// Windows-1252 bytes, each line (the last too) ended by CR LF, no byte-order mark; written line
// by line through one buffer. ASCII is the same in both encodings; remittances are ASCII, since
// their texts are folded.
void Grava(const TStringList& linhas, const std::string& nome) {
  std::vector<char> buffer(1 << 18);
  std::ofstream f;
  f.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  f.open(nome, std::ios::binary | std::ios::trunc);
  if (!f) throw EFCreateError("Cannot create file \"%s\"", {nome});
  for (int i = 0; i < linhas.Count(); ++i) {
    const std::string& linha = linhas[i];
    if (rtl::detail::IsAscii(linha)) {
      f.write(linha.data(), static_cast<std::streamsize>(linha.size()));
    } else {
      std::string bytes = TEncoding::ANSI().GetBytes(linha);
      f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    f.write("\r\n", 2);
  }
  f.close();
  if (!f) throw EFCreateError("Cannot create file \"%s\"", {nome});
}

// The lines of a return: Windows-1252 unless the file starts with a UTF-8 byte-order mark; lines
// end at CR LF, LF or CR; blank lines at the end are dropped. Read here in one pass, since large
// returns are common.
void Carrega(const std::string& nome, TStringList& linhas) {
  std::ifstream f(nome, std::ios::binary);
  if (!f) throw EFOpenError("Cannot open file \"%s\"", {nome});
  f.seekg(0, std::ios::end);
  std::string bytes(static_cast<std::size_t>(f.tellg()), '\0');
  f.seekg(0);
  f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw EFOpenError("Cannot open file \"%s\"", {nome});
  std::string texto = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3)
                      : rtl::detail::IsAscii(bytes)       ? std::move(bytes)
                                                          : TEncoding::ANSI().GetString(bytes);
  linhas.BeginUpdate();
  std::size_t inicio = 0, n = texto.size();
  const char* p = texto.data();
  linhas.SetCapacity(linhas.Count() + static_cast<int>(std::count(p, p + n, '\n')) + 1);
  for (std::size_t i = 0; i < n; ++i) {
    char c = p[i];
    if (c != '\r' && c != '\n') continue;
    linhas.Add(std::string(p + inicio, i - inicio));
    if (c == '\r' && i + 1 < n && texto[i + 1] == '\n') ++i;
    inicio = i + 1;
  }
  if (inicio < n) linhas.Add(texto.substr(inicio));
  // Empty lines, blanks or the end-of-file character after the last record are no record.
  while (linhas.Count() > 0 && Trim(linhas[linhas.Count() - 1]).empty()) linhas.Delete(linhas.Count() - 1);
  linhas.EndUpdate();
}

}  // namespace

bool TbolCobranca::GerarRemessa() {
  if (titulos_.Count() == 0)
    throw Exception("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
  TStringList remessa;
  if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste) TipoMovimento = tmRemessa;
  std::string codigo = FormatarCampo(titulos_.Items(0)->Cedente.ContaBancaria.Banco.Codigo(), 3, false, '0');
  const TbolRegraBanco* banco = ProcuraClasseBanco("TbolBanco" + codigo);
  if (!banco) throw Exception("Processamento de arquivos remessa / retorno para o banco %s não está disponível", {codigo});
  bool ok = banco->GerarRemessa(*this, remessa);
  if (ok) Grava(remessa, NomeArquivo);
  return ok;
}

bool TbolCobranca::LerRetorno() {
  TStringList retorno;
  titulos_.Clear();
  if (!FileExists(NomeArquivo)) throw Exception("O arquivo %s não foi localizado", {NomeArquivo});
  Carrega(NomeArquivo, retorno);
  if (retorno.Count() <= 2) return false;
  const std::string& primeira = retorno[0];
  std::string codigo;
  switch (Length(primeira)) {
    case 240:
      LayoutArquivo = laCNAB240;
      if (Copy(primeira, 143, 1) != "2")
        throw Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
      codigo = Copy(primeira, 1, 3);
      break;
    case 400:
      LayoutArquivo = laCNAB400;
      if (Copy(primeira, 1, 19) != "02RETORNO01COBRANCA")
        throw Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
      codigo = Copy(primeira, 77, 3);
      break;
    default:
      LayoutArquivo = laOutro;
      throw Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
  }
  TipoMovimento = tmRetorno;
  const TbolRegraBanco* banco = ProcuraClasseBanco("TbolBanco" + codigo);
  if (!banco) throw Exception("Processamento de arquivos remessa / retorno para o banco %s não está disponível", {codigo});
  return banco->LerRetorno(*this, retorno);
}
