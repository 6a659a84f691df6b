// The point of sale's follow-up of a sent coupon: the cancellation of an authorised NFC-e and the
// voiding of a range of numbers.
#include "db/PDVConexao.h"
#include "net/FormEncoding.h"
#include "net/HttpClient.h"
#include "rtl/SysUtils.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "U_eDoc_NFCe.h"
#include "U_eDoc_NFCeApoio.h"

using edoc::nfce::kSeparador;
using edoc::nfce::Raiz;

// Looks for a closing of the coupon's own point of sale dated at or after the coupon's creation.
// COUNT gives one row even when nothing matches, so the first field can be read without an
// emptiness test.
bool TeDoc_NFCe::ExisteFechamentoCaixa(double idCupom) {
  auto q = consultaPDV(
      "SELECT COUNT(1) FECHAMENTO FROM NORVA_PDV.FECHAMENTO F, NORVA_PDV.CUPOM C WHERE DATA_FECHAMENTO >= "
      "C.CRIACAO_DATA AND F.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV AND C.ID_CUPOM = :ID_CUPOM");
  q->ParamByName("ID_CUPOM")->SetAsFloat(idCupom);
  q->Open();
  return q->Fields(0)->AsInteger() > 0;
}

// Sends the cancellation and interprets the answer, throwing when the Manager reports an error. It
// writes nothing to the coupon: CancelarNFCe does so after a separate consult.
TRetornoManager TeDoc_NFCe::CancelarNFCeManager(const std::string& chave, const std::string& Justificativa,
                                                TTipoEnvioNFCe TipoEnvio) {
  TDataSet* p = Q_Parametros_NFCe_DBE;
  const std::string cnpj = p->Active() ? p->FieldByName("CNPJ")->AsString() : std::string();
  const std::string grupo = p->Active() ? p->FieldByName("EDOC_GRUPO")->AsString() : std::string();
  const std::string resposta = Nucleo->IdHTTP1->Post(
      Nucleo->ServerURL + Raiz(TipoEnvio) + "cancela",
      {"ChaveNota=" + net::FormEncode(chave), "Justificativa=" + net::FormEncode(Justificativa),
       "CNPJ=" + net::FormEncode(cnpj), "Grupo=" + net::FormEncode(grupo)});
  Nucleo->validaException(resposta);
  return interpretarRetornoCancelamentoNFCe(resposta);
}

// The block commits by itself, which also makes permanent whatever was still pending in the same
// session. It therefore has to come after the other writes of the cancellation, not before them.
void TeDoc_NFCe::GravarProtocoloCancelamentoNFCe(const std::string& protocolo, double idCupom) {
  executarBlocoPDV(
      "BEGIN\n"
      "  UPDATE NORVA_PDV.CUPOM SET CANCELAMENTO_PROTOCOLO = :PROTOCOLO WHERE ID_CUPOM = :ID_CUPOM;\n"
      "  COMMIT;\n"
      "END;",
      "Ocorreu o seguinte erro ao atualizar no banco de dados o XML de cancelamento: ",
      {{"PROTOCOLO", Variant(protocolo)}, {"ID_CUPOM", Variant(idCupom)}});
}

// Goes through fixed steps: the coupon must be authorised, its cash must not be closed, the
// Manager is asked, the situation is consulted, and only a confirmed "C" is written to the
// database. The key is read from the coupon, so the one passed in is ignored.
void TeDoc_NFCe::CancelarNFCe(double id_Cupom, const std::string& /*chave_Acesso*/, const std::string& Justificativa,
                              TRichEdit* mmFita, const std::string& UserName, TTipoEnvioNFCe TipoEnvio) {
  const std::string palavra = TipoEnvio == teNFCE ? "NFCe" : "NFe";
  RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
  RegistrarLogNFCe("Cancelando " + palavra + "...", mmFita, id_Cupom);
  auto q = consultaPDV(
      "SELECT CANCELAMENTO_DATA, SITUACAO, CANCELAMENTO_MOTIVO, NUMERO_CUPOM, DATA_EMISSAO, CHAVE_ACESSO, ID_CUPOM "
      "FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM");
  q->ParamByName("P_ID_CUPOM")->SetAsFloat(id_Cupom);
  q->Open();
  // Refused before anything is sent; the user gets a warning and the caller a normal return, not
  // an exception.
  if (q->FieldByName("SITUACAO")->AsString() != "A") {
    MessageDlg("Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na situação "
               "\"Autorizada\"!",
               mtWarning, TMsgDlgButtons{mbOK});
    RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
    return;
  }
  TFDConnection& conexao = ConexaoPDV();
  bool abortar = false;
  try {
    // Thrown inside the try, so a closed cash ends like any other failure: message box, red log
    // line and abort.
    if (ExisteFechamentoCaixa(id_Cupom)) throw Exception("Fechamento de caixa já realizado.");
    // the coupon's own key, for the request and for its confirmation; the Manager is asked with
    // no transaction open, and the coupon is written once it confirms
    const std::string chave = edoc::nfce::Chave(q->FieldByName("CHAVE_ACESSO")->AsString());
    // Kept only to explain a cancellation that the consult does not confirm.
    std::string texto;
    try {
      texto = CancelarNFCeManager(chave, Justificativa, TipoEnvio).descricaoRetorno;
    } catch (const net::EHttpTransportError& e) {
      texto = e.what();  // the answer was lost: the consult tells what the authority did
    }
    // This consult decides, not the answer to the request. If the reply was lost but the situation
    // comes back as "C", the coupon is still recorded as cancelled; if the request was accepted
    // but the situation is not "C", the coupon stays as it was.
    const TRetornoManager r = ConsultarSituacaoNFCe(chave, TipoEnvio, id_Cupom);
    if (r.situacao != "C") {
      logCor("   " + texto, mmFita, id_Cupom, clRed);
    } else {
      // A transaction that is already open is joined instead of starting a second one.
      if (!conexao.InTransaction()) conexao.StartTransaction();
      setarSituacaoCupomCancelado(FormatDateTime("dd/mm/yyyy hh:nn:ss", fDataServidor()), Justificativa, UserName,
                                  id_Cupom);
      GravarProtocoloCancelamentoNFCe(r.protocoloCancelamento, id_Cupom);
      // Tested again because the protocol block has a COMMIT of its own.
      if (conexao.InTransaction()) conexao.Commit();
      logCor("   Evento Registrado e Vinculado a " + palavra + "!", mmFita, id_Cupom, clGreen);
    }
  } catch (const EAbort&) {
    // An abort is passed on as it is, without the message box below.
    throw;
  } catch (const std::exception& e) {
    Application->MessageBox("Ocorreu um erro durante o cancelamento do Cupom! " + std::string(e.what()),
                            Vista->titulo(), MB_OK | MB_ICONERROR);
    // Undone before logCor is called, so nothing logCor does can fall inside the transaction being
    // rolled back.
    if (conexao.InTransaction()) conexao.Rollback();
    logCor("   " + std::string(e.what()), mmFita, id_Cupom, clRed);
    abortar = true;
  }
  RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
  // Held back until here so that the closing separator is logged on the failing path as well; it
  // then stops the caller without a second message.
  if (abortar) Abort();
}

TRetornoManager TeDoc_NFCe::InutilizarNFCe(const std::string& Serie, const std::string& NotaIni,
                                           const std::string& NotaFin, const std::string& motivo, bool MostrarExcecao,
                                           TTipoEnvioNFCe TipoEnvio) {
  // The year goes with two digits and comes from the server's date, not from this machine's clock:
  // 2024 is sent as "24".
  const std::string ano = FormatDateTime("yy", ServerDate());
  const std::string cnpj =
      Q_Parametros_NFCe_DBE->Active() ? Q_Parametros_NFCe_DBE->FieldByName("CNPJ")->AsString() : std::string();
  std::vector<std::string> linhas;
  // Fields with no value are left out of the request altogether, not sent as "name=".
  for (const auto& [nome, valor] : std::vector<std::pair<std::string, std::string>>{
           {"Ano", ano}, {"Serie", Serie}, {"NFIni", NotaIni}, {"NFFin", NotaFin}, {"CNPJ", cnpj}, {"Justificativa", motivo}})
    if (!valor.empty()) linhas.push_back(nome + "=" + net::FormEncode(valor));
  const std::string resposta = Nucleo->IdHTTP1->Post(Nucleo->ServerURL + Raiz(TipoEnvio) + "inutiliza", linhas);
  TRetornoManager r;
  interpretarRetornoInutilizacaoNFCe(resposta, r);
  r.retorno_completo = resposta;
  // Comes after `r` is filled. With MostrarExcecao false a rejection does not throw here, and the
  // caller has to find it in the returned fields or in retorno_completo.
  if (MostrarExcecao) validarRejeicaoInutilizacaoNFCe(resposta);
  return r;
}
