#include "bolArquivos.h"

#include <fstream>

#include "bolRegraBanco.h"
#include "bolRotinas.h"

namespace {

// Windows-1252 bytes, each line (the last too) ended by CR LF, no byte-order mark.
void Grava(const TStringList& linhas, const std::string& nome) {
  std::string bytes;
  for (int i = 0; i < linhas.Count(); ++i) bytes += TEncoding::ANSI().GetBytes(linhas[i]) + "\r\n";
  std::ofstream f(nome, std::ios::binary | std::ios::trunc);
  if (!f) throw EFCreateError("Cannot create file \"%s\"", {nome});
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw EFCreateError("Cannot create file \"%s\"", {nome});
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
  retorno.LoadFromFile(NomeArquivo);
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
