/*
 * Takes a coupon through its send, resend and cancellation at the SAT device, turning the
 * TRetornoManager answer into coloured lines on the tape. The situation letter read from
 * NORVA_PDV.CUPOM gates the work: "A" or "C" stops a send, and a cancellation goes ahead on "A"
 * alone. Resending asks the device first and falls through to the ordinary send when the answer is
 * neither "A" nor "C". The queries here share the ConexaoPDV connection on which the cancellation
 * opens its transaction.
 */
#include "U_eDoc_SAT.h"

#include "db/PDVConexao.h"
#include "rtl/SysUtils.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "U_SAT.h"

namespace {

const char* const kLinha = "----------------------------------------";

// Sets the attributes of the text added next, so it has to be called before the log line it
// colours. A null tape is let through.
void Cor(TRichEdit* mmFita, TColor cor, bool negrito) {
  if (!mmFita) return;
  mmFita->SelAttributes()->SetColor(cor);
  mmFita->SelAttributes()->SetStyle(negrito ? fsBold : 0);
}
void Verde(TRichEdit* f) { Cor(f, clGreen, true); }
void Vermelho(TRichEdit* f) { Cor(f, clRed, true); }
void Preto(TRichEdit* f) { Cor(f, clBlack, false); }

// The caller owns the query, which comes back with its text set but closed, so that parameters can
// be filled in before Open.
std::unique_ptr<TFDQuery> ConsultaPDV(const std::string& sql) {
  auto q = std::make_unique<TFDQuery>(nullptr);
  q->SetConnection(&ConexaoPDV());
  q->SQL().SetText(sql);
  return q;
}

// A row of NORVA_PDV.FECHAMENTO of the coupon's terminal closes at or after the coupon's creation.
bool verificarFechamentoCaixa(double idCupom) {
  auto q = ConsultaPDV(
      "SELECT COUNT(*) FROM NORVA_PDV.FECHAMENTO F, NORVA_PDV.CUPOM C\n"
      " WHERE C.ID_CUPOM = :P_ID_CUPOM AND F.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV\n"
      "   AND F.DATA_FECHAMENTO >= C.CRIACAO_DATA");
  q->ParamByName("P_ID_CUPOM")->SetAsFloat(idCupom);
  q->Open();
  // COUNT gives a row even when nothing matches, so no empty test is needed; an unknown coupon
  // counts 0 and reads as not closed.
  return q->Fields(0)->AsInteger() > 0;
}

// Takes the time from the database's clock, not the workstation's. A failure is reported with one
// fixed message in place of its cause.
TDateTime fDataServidor() {
  try {
    auto q = ConsultaPDV("SELECT SYSDATE \"Data\" FROM DUAL");
    q->Open();
    return q->Fields(0)->AsDateTime();
  } catch (const std::exception&) {
    throw Exception("Erro ao buscar a Data Servidor");
  }
}

}  // namespace

void TeDoc_SAT::log(const std::string& texto, TRichEdit* mmFita, double id) { NFCe.RegistrarLogNFCe(texto, mmFita, id); }

// An unknown coupon gives an empty string, which equals none of the letters tested by the callers;
// a cancellation therefore refuses it.
std::string TeDoc_SAT::situacaoCupom(double id) {
  auto q = ConsultaPDV("SELECT SITUACAO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM");
  q->ParamByName("P_ID_CUPOM")->SetAsFloat(id);
  q->Open();
  return q->IsEmpty() ? std::string() : q->Fields(0)->AsString();
}

TRetornoManager TeDoc_SAT::EnviarCFeSAT(double id_Cupom, TRichEdit* mmFita,
                                        const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio) {
  TRetornoManager r;
  TSAT sat(id_Cupom, NFCe.FtipoConexao);
  TNFCe cfe;
  cfe.id_NFCe = id_Cupom;
  cfe.TipoEnvio = TipoEnvio;
  log("", mmFita, id_Cupom);
  log(kLinha, mmFita, id_Cupom);
  log("Início do Envio da CFe ao SAT", mmFita, id_Cupom);
  log(" ", mmFita, id_Cupom);
  try {
    // a coupon already issued must not become a second CF-e, which the coupon would never record
    const std::string situacao = situacaoCupom(id_Cupom);
    if (situacao == "A" || situacao == "C")
      throw Exception("O CFe-SAT deste cupom já foi emitido! Situação do cupom: " + situacao + ".");
    NFCe.SetarNFCeProcessamento(id_Cupom);
    auto q = ConsultaPDV(
        "SELECT MAX(ID_CUPOM) EXISTE FROM NORVA_PDV.CUPOM_ITEM WHERE ID_CUPOM = :P_ID_CUPOM AND ICMS_CST = '900'");
    q->ParamByName("P_ID_CUPOM")->SetAsFloat(id_Cupom);
    q->Open();
    // MAX without a GROUP BY returns one row in any case, so it is the null that tells "no item
    // with CST 900" (0) from "at least one" (1).
    const int vExisteCST900 = !q->IsEmpty() && !q->FieldByName("EXISTE")->IsNull() ? 1 : 0;
    log("   Enviando arquivo...", mmFita, id_Cupom);
    r = sat.enviarCFESat(vExisteCST900, cfe, NFCe.Q_Parametros_NFCe_DBE, mmFita);
    log("   Aguardando retorno do SAT...", mmFita, id_Cupom);
    log("   Processando retorno do SAT...", mmFita, id_Cupom);
    if (r.situacao == "A") {
      Verde(mmFita);
      log("   Autorizado o uso da CFe", mmFita, id_Cupom);
    } else if (FormaEmissaoSelecionada.codigo == 1 || (r.situacao != "R" && r.situacao != "C")) {
      Vermelho(mmFita);
      log("   " + r.descricaoRetorno, mmFita, id_Cupom);
    } else {
      Verde(mmFita);
      log("   " + r.descricaoRetorno, mmFita, id_Cupom);
    }
    // A printing failure is added to the tape on its own and leaves the returned result untouched,
    // so an authorised coupon still returns "A".
    if (!sat.erroImpressao().empty()) {
      Vermelho(mmFita);
      log("   Falha ao imprimir o CF-e: " + sat.erroImpressao(), mmFita, id_Cupom);
    }
    Preto(mmFita);
  } catch (const std::exception& e) {
    Vermelho(mmFita);
    log("   " + std::string(e.what()), mmFita, id_Cupom);
    // The caller gets the same text as the tape. No exception goes out from here, which is why
    // ReenviarCFe judges the send by situacao.
    r.descricaoRetorno = e.what();
  }
  Preto(mmFita);
  log(" ", mmFita, id_Cupom);
  log("Término do Envio da CFe ao SAT", mmFita, id_Cupom);
  log(kLinha, mmFita, id_Cupom);
  return r;
}

bool TeDoc_SAT::ReenviarCFe(double idCupom, TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                            const std::string&, TTipoEnvioNFCe) {
  TRetornoManager r;
  {
    // The block ends this TSAT before EnviarCFeSAT builds its own for the same coupon.
    TSAT sat(idCupom, NFCe.FtipoConexao);
    try {
      // A record not found leaves r as it started and the flow goes on to the send. Another error
      // is thrown on, so nothing is sent while the coupon's state at the device is unknown.
      r = sat.ConsultarCFeSAT();
    } catch (const TRegistroNaoEncontrado&) {
    } catch (const std::exception& e) {
      throw Exception(e.what());
    }
  }
  if (r.situacao == "A" || r.situacao == "C") {
    log("Atualização realizada!", mmFita, idCupom);
    log(r.descricaoRetorno, mmFita, idCupom);
    return true;
  }
  if (situacaoCupom(idCupom) == "P") NFCe.SetarNFCeDigitacao(idCupom);
  r = EnviarCFeSAT(idCupom, mmFita, FormaEmissaoSelecionada, TeCFE);
  return r.situacao == "A";
}

void TeDoc_SAT::CancelarCFe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                            TRichEdit* mmFita, const std::string& UserName, TTipoEnvioNFCe) {
  TSAT sat(id_Cupom, NFCe.FtipoConexao);
  const std::string documento = "CFe";
  log(kLinha, mmFita, id_Cupom);
  log("Cancelando " + documento + "...", mmFita, id_Cupom);
  if (situacaoCupom(id_Cupom) != "A") {
    MessageDlg("Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!", mtWarning, {mbOK});
    Preto(mmFita);
    log(kLinha, mmFita, id_Cupom);
    return;
  }
  TFDConnection& conexao = ConexaoPDV();
  try {
    if (verificarFechamentoCaixa(id_Cupom)) throw Exception("Fechamento de caixa já realizado.");
    // Read before the device is called, so that a failing date query stops the cancellation while
    // nothing has been cancelled yet. In the mask, "nn" is minutes, since "mm" is the month.
    const std::string data = FormatDateTime("dd/mm/yyyy hh:nn:ss", fDataServidor());
    // the device is called outside any transaction; its answer decides what is written
    TRetornoManager m;
    try {
      m = sat.CancelarCFESAT(chave_Acesso, "Cancelamento da CFe.");
    } catch (const std::exception& perdido) {
      // the answer was lost: the device may have cancelled it all the same
      TRetornoManager c;
      try {
        // If this query fails too, the first error is the one reported. An answer other than "C"
        // also keeps that error; "C" makes the flow continue as if the cancellation had answered
        // normally.
        c = sat.ConsultarCFeSAT();
      } catch (const std::exception&) {
        throw Exception(perdido.what());
      }
      if (c.situacao != "C") throw Exception(perdido.what());
      m.situacao = "C";
      m.descricaoRetorno = c.descricaoRetorno;
    }
    if (m.situacao != "C") {
      Vermelho(mmFita);
      log("   " + m.descricaoRetorno, mmFita, id_Cupom);
    } else {
      // A transaction already open is joined, and its commit or rollback is left to whoever
      // started it.
      const bool propria = !conexao.InTransaction();
      if (propria) conexao.StartTransaction();
      try {
        NFCe.setarSituacaoCupomCancelado(data, Justificativa, UserName, id_Cupom);
        if (propria) conexao.Commit();
      } catch (...) {
        if (propria && conexao.InTransaction()) conexao.Rollback();
        throw;
      }
      Verde(mmFita);
      log("   Evento Registrado e Vinculado a " + documento + "!", mmFita, id_Cupom);
    }
  } catch (const std::exception& e) {
    MessageDlg("Ocorreu um erro durante o cancelamento do Cupom! " + std::string(e.what()), mtError, {mbOK});
    Vermelho(mmFita);
    log("   " + std::string(e.what()), mmFita, id_Cupom);
    // The tape is closed here because Abort leaves the method before the closing lines at its end.
    Preto(mmFita);
    log(kLinha, mmFita, id_Cupom);
    Abort();
  }
  Preto(mmFita);
  log(kLinha, mmFita, id_Cupom);
}
