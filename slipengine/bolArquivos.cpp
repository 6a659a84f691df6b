#include "bolArquivos.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "rtl/Utf8.h"
#include "bolLayout.h"
#include "bolRegraBanco.h"
#include "bolRotinas.h"

namespace {

// Windows-1252 bytes, each line (the last too) ended by CR LF, no byte-order mark; the lines are
// put together in one buffer, written when full. ASCII is the same in both encodings;
// remittances are ASCII, since their texts are folded.
void Grava(const TStringList& linhas, const std::string& nome) {
  constexpr std::size_t kBuffer = 1 << 18;
  std::unique_ptr<char[]> buffer(new char[kBuffer]);
  std::size_t cheio = 0;
  std::ofstream f;
  f.rdbuf()->pubsetbuf(nullptr, 0);  // the buffer above is the stream's
  f.open(nome, std::ios::binary | std::ios::trunc);
  if (!f) throw EFCreateError("Cannot create file \"%s\"", {nome});
  auto escreve = [&](const char* p, std::size_t n) {
    if (cheio + n > kBuffer) {
      f.write(buffer.get(), static_cast<std::streamsize>(cheio));
      cheio = 0;
    }
    if (n > kBuffer) {
      f.write(p, static_cast<std::streamsize>(n));
      return;
    }
    std::memcpy(buffer.get() + cheio, p, n);
    cheio += n;
  };
  for (int i = 0; i < linhas.Count(); ++i) {
    const std::string& linha = linhas[i];
    if (TextoAscii(linha)) {
      escreve(linha.data(), linha.size());
    } else {
      std::string bytes = TEncoding::ANSI().GetBytes(linha);
      escreve(bytes.data(), bytes.size());
    }
    escreve("\r\n", 2);
  }
  f.write(buffer.get(), static_cast<std::streamsize>(cheio));
  f.close();
  if (!f) throw EFCreateError("Cannot create file \"%s\"", {nome});
}

// The lines of a return: Windows-1252 unless the file starts with a UTF-8 byte-order mark; lines
// end at CR LF, LF or CR; blank lines at the end are dropped. Read block by block through one
// buffer, since large returns are common; a line is decoded by itself (Windows-1252 maps byte
// by byte, so a line decoded alone reads as in the decoded file).
void Carrega(const std::string& nome, TbolLinhasRetorno& linhas) {
  constexpr std::size_t kBloco = 1 << 17;
  std::ifstream f(nome, std::ios::binary);
  if (!f) throw EFOpenError("Cannot open file \"%s\"", {nome});
  f.seekg(0, std::ios::end);
  const auto tamanho = static_cast<std::size_t>(f.tellg());
  f.seekg(0);
  std::unique_ptr<char[]> bloco(new char[kBloco]);
  std::string parcial;  // a line begun in the block before
  bool primeiro = true, utf8 = false, depoisDeCR = false, reservado = false, ascii = true;
  auto acrescenta = [&](std::string linha) {
    if (!reservado) {  // room for lines as long as the first, when it is a record
      if (linha.size() >= 80) linhas.SetCapacity(linhas.Count() + static_cast<int>(tamanho / (linha.size() + 1)) + 1);
      reservado = true;
    }
    if (!TextoAscii(linha)) {  // looked at here, while the line is at hand
      ascii = false;
      if (!utf8) linha = TEncoding::ANSI().GetString(linha);
    }
    linhas.Add(std::move(linha));
  };
  linhas.BeginUpdate();
  while (f) {
    f.read(bloco.get(), static_cast<std::streamsize>(kBloco));
    const auto n = static_cast<std::size_t>(f.gcount());
    if (f.bad()) throw EFOpenError("Cannot open file \"%s\"", {nome});
    if (n == 0) break;
    const char* p = bloco.get();
    std::size_t i = 0;
    if (primeiro) {
      primeiro = false;
      if (std::string_view(p, n).substr(0, 3) == "\xEF\xBB\xBF") {
        utf8 = true;
        i = 3;
      }
    }
    if (depoisDeCR && i < n && p[i] == '\n') ++i;  // the LF of a CR LF split by the blocks
    depoisDeCR = false;
    while (i < n) {
      const char* fimDe = static_cast<const char*>(std::memchr(p + i, '\n', n - i));
      const std::size_t lf = fimDe ? static_cast<std::size_t>(fimDe - p) : n;
      const char* cr = static_cast<const char*>(std::memchr(p + i, '\r', lf - i));
      const std::size_t fim = cr ? static_cast<std::size_t>(cr - p) : lf;
      if (fim == n) {
        parcial.append(p + i, n - i);
        break;
      }
      if (parcial.empty()) {
        acrescenta(std::string(p + i, fim - i));
      } else {
        parcial.append(p + i, fim - i);
        acrescenta(std::move(parcial));
        parcial.clear();
      }
      i = fim + 1;
      if (p[fim] == '\r') {
        if (i < n && p[i] == '\n') ++i;
        else if (i == n) depoisDeCR = true;
      }
    }
  }
  if (!parcial.empty()) acrescenta(std::move(parcial));
  // Empty lines, blanks or the end-of-file character after the last record are no record.
  while (linhas.Count() > 0 && Trim(linhas[linhas.Count() - 1]).empty()) linhas.Delete(linhas.Count() - 1);
  linhas.Ascii = ascii;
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
  TbolLinhasRetorno retorno;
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
