// What the manager asks the Manager eDoc for NFS-e already issued: their cancellation, confirmed
// by the Manager's own consultation before the database keeps it, and the export of their XML.
#include "rtl/SysUtils.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocApoio.h"
#include "U_eDocTexto.h"
#include "U_eDocCaminhos.h"

namespace {

using edoc::Campo;
using edoc::PrimeiraLinha;
using edoc::SoDigitos;

// The text of an event answer after its protocol and status fields.
std::string TextoRetorno(const std::string& retorno, const std::string& delimitador) {
  const std::vector<std::string> campos = QuebraTexto(retorno, delimitador);
  std::string texto;
  for (size_t i = 2; i < campos.size(); ++i) texto += (i > 2 ? delimitador : "") + campos[i];
  return Trim(campos.size() > 2 ? texto : retorno);
}

}  // namespace

TRetornoManager TeDoc_NFSe::cancelarNFSeManager(double id_nota, bool& respondeu) {
  const std::string id = IntToStr(static_cast<int>(id_nota));
  const std::string numero = FamiliaNFe->Q_cancelamento->FieldByName("NUMERO_DOCUMENTO")->AsString();
  const std::string retorno = Nucleo->IdHTTP1->Post(
      Nucleo->ServerURL + edoc::caminhos::kNFSeCancela,
      {Campo("NomeCidade", cidadeNFSe()), Campo("SerieRPS", FamiliaNFe->Q_cancelamento->FieldByName("SERIE")->AsString()),
       Campo("NumRPS", numero), Campo("IDIntegracao", id), Campo("CNPJ", Nucleo->Q_Parametros->FieldByName("CNPJ")->AsString()),
       Campo("Grupo", Nucleo->Q_Parametros->FieldByName("EDOC_GRUPO")->AsString())});
  respondeu = true;
  Nucleo->validaException(retorno);
  // An answer without an exception may still be a refusal: the NFS-e counts as cancelled only
  // when the Manager reports it so.
  const std::string consulta = consultarNFSe("idintegracao=" + id, "Visao");
  Nucleo->validaException(consulta);
  TRetornoManager ret;
  if (AnsiUpperCase(consulta).find("NENHUM") == std::string::npos) ret = lerRetornoNFSe(PrimeiraLinha(consulta));
  ret.id_documento = id_nota;
  if (ret.situacao == "C") {
    ret.protocoloCancelamento.clear();
    ret.dataCancelamento = FormatDateTime("dd/mm/yyyy hh:nn:ss", RetornaDataServidor());
    FamiliaNFe->retornoCancelamentoNFe = "Cancelamento de NFSe feito com sucesso!";
  } else {
    FamiliaNFe->retornoCancelamentoNFe = "A NFSe " + numero + " não foi cancelada pelo Manager eDoc: " +
                             edoc::TrechoResposta(TextoRetorno(retorno, Nucleo->delimitador), 200);
  }
  return ret;
}

void TeDoc_NFSe::exportarXMLNFSe(const std::string& pasta, double id) {
  FamiliaNFe->Q_cancelamento->Close();
  FamiliaNFe->Q_cancelamento->ParamByName("ID_NOTA_FISCAL")->SetAsFloat(id);
  FamiliaNFe->Q_cancelamento->Open();
  const std::string numero = Trim(FamiliaNFe->Q_cancelamento->FieldByName("NUMERO_DOCUMENTO")->AsString());
  if (!SoDigitos(numero)) throw Exception("Número de NFSe inválido: " + numero);
  const std::string arquivo = edoc::ArquivoDoDocumento(pasta, numero, ".xml", false);
  const std::string data = FormatDateTime("dd/mm/yyyy", FamiliaNFe->Q_cancelamento->FieldByName("DATA_EMISSAO")->AsDateTime());
  const std::string endereco = Trim(Nucleo->IdHTTP1->Post(
      Nucleo->ServerURL + edoc::caminhos::kNFSeExportaXML,
      {Campo("DtInicial", data), Campo("DtFinal", data), Campo("NInicial", numero), Campo("NFinal", numero),
       Campo("Tipo", "EMISSAO"), Campo("NomeCidade", cidadeNFSe()), Campo("URL", "1"),
       Campo("CNPJ", Nucleo->Q_Parametros->FieldByName("CNPJ")->AsString())}));
  Nucleo->validaException(endereco);
  // The file's text is UTF-8, as the program keeps its text: it is kept as downloaded.
  Nucleo->baixarDocumentoManager(endereco, arquivo, "da NFSe " + numero);
}
