// The receivables-financing steps ("Supplier Pay") around the NF-e send, resolve and cancel: the
// invoices of customers whose credit analysis form is 2 are revalidated before the batch, billed
// and given slips after it, and cancelled there once cancelled at the authority (a refusal leaves
// the invoice in processing for the next Resolve).
#include "U_eDoc_NFe.h"

#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDocApoio.h"

namespace {

// Works on the invoices whose ids already stand in CLAUSULA_IN under key 1, so the batch has to be
// put there before it is opened. With :filtrarAutorizada = 0 the status does not matter. With 1 an
// invoice passes when it is 'A', or when it is 'P' with emission form 5 and its analysis type has
// the FSDA flag at 1 (a null flag counts as 0).
const char* const kSupplierPayClientes = R"SQL(SELECT N.ID_NOTA_FISCAL, N.ESPECIE || ' ' || N.NUMERO_DOCUMENTO DOCUMENTO
  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_VEN.ENTIDADE E, NORVA_VEN.TIPO_ANALISE_CREDITO T
 WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)
   AND E.ID_ENTIDADE = N.ID_ENTIDADE_DEST
   AND T.ID_TIPO_ANALISE_CREDITO = E.ID_TIPO_ANALISE_CREDITO
   AND T.FORMA_ANALISE = 2
   AND (:filtrarAutorizada = 0 OR N.SITUACAO = 'A'
        OR (TO_CHAR(N.FORMA_EMISSAO) = '5' AND N.SITUACAO = 'P' AND NVL(T.SUPPLIER_ENVIO_NFE_FSDA, 0) = 1))
 ORDER BY N.ID_NOTA_FISCAL)SQL";

// Gives a row only while there is something to cancel: no cancellation date yet, and an order with
// a transaction code behind the invoice. The EXISTS keeps several matching orders from repeating
// the invoice.
const char* const kSupplierNotaCancelamento = R"SQL(SELECT N.ID_NOTA_FISCAL
  FROM NORVA_NFE.NOTA_FISCAL N
 WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal
   AND N.SUPPLIER_DATA_CANCELAMENTO IS NULL
   AND EXISTS (SELECT 1 FROM NORVA_MAT.NOTA_SAIDA S, NORVA_VEN.PEDIDO P
                WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
                  AND P.SUPPLIER_CODIGO_TRANSACAO IS NOT NULL))SQL";

// A bind cannot name a procedure, so the routine is joined into the text. The bind name must stay
// as it is, because executarSupplierPay fills it in for all four blocks.
std::string Bloco(const char* rotina) {
  return std::string("BEGIN NORVA_VEN.PKG_SUPPLIER_PAY.") + rotina + "(:p_id_nota_fiscal); END;";
}

}  // namespace

void TeDoc_NFe::CriaConsultasSupplierPay() {
  Q_SupplierPayClientes = framework::CriaConsulta(this, "Q_SupplierPayClientes", kSupplierPayClientes);
  Q_SupplierPayPreAutorizacao =
      framework::CriaConsulta(this, "Q_SupplierPayPreAutorizacao", Bloco("REVALIDARPREAUTORIZACAO"));
  Q_SupplierPayFaturamento = framework::CriaConsulta(this, "Q_SupplierPayFaturamento", Bloco("ENVIARFATURAMENTO"));
  Q_SupplierPayBoletos = framework::CriaConsulta(this, "Q_SupplierPayBoletos", Bloco("SOLICITARBOLETOS"));
  Q_SupplierPayCancelamento = framework::CriaConsulta(this, "Q_SupplierPayCancelamento", Bloco("CANCELARFATURAMENTO"));
  Q_SupplierNotaCancelamento = framework::CriaConsulta(this, "Q_SupplierNotaCancelamento", kSupplierNotaCancelamento);
}

void TeDoc_NFe::abrirSupplierPayClientes(int filtrarAutorizada) {
  Q_SupplierPayClientes->Close();
  Q_SupplierPayClientes->ParamByName("filtrarAutorizada")->SetAsInteger(filtrarAutorizada);
  Q_SupplierPayClientes->Open();
}

void TeDoc_NFe::executarSupplierPay(TQuery* bloco, double IdNotaFiscal) {
  bloco->ParamByName("p_id_nota_fiscal")->SetAsFloat(IdNotaFiscal);
  bloco->ExecSQL();
}

// Runs with filter 0, since the batch has not been sent yet. Unlike processarSupplierPay, the
// first refusal ends the loop and is thrown on, so the invoices after it are not checked.
void TeDoc_NFe::validarPreAutorizacaoSupplierPay() {
  try {
    abrirSupplierPayClientes(0);
    for (Q_SupplierPayClientes->First(); !Q_SupplierPayClientes->Eof(); Q_SupplierPayClientes->Next()) {
      Nucleo->exibirLog("Supplier Pay - Validando Pré-Autorizações..." +
                            Q_SupplierPayClientes->FieldByName("DOCUMENTO")->AsString(),
                        clBlack);
      executarSupplierPay(Q_SupplierPayPreAutorizacao, Q_SupplierPayClientes->FieldByName("ID_NOTA_FISCAL")->AsFloat());
      Nucleo->exibirLog("", clGreen);
      Nucleo->exibirLog("Supplier Pay - Pré-Autorizações - Ok", clGreen);
    }
  } catch (const std::exception& e) {
    throw Exception(TraduzMensagem(e.what()));
  }
}

// Each invoice has its own try, so one refusal is logged in red and the next invoice still gets
// its turn. A failure to open the list lies outside that try and reaches the caller.
void TeDoc_NFe::processarSupplierPay(TQuery* bloco, const std::string& inicio, const std::string& fim,
                                     bool voltaProcessamento) {
  abrirSupplierPayClientes(1);
  for (Q_SupplierPayClientes->First(); !Q_SupplierPayClientes->Eof(); Q_SupplierPayClientes->Next()) {
    // Read before the try because the handler needs it too.
    const double id = Q_SupplierPayClientes->FieldByName("ID_NOTA_FISCAL")->AsFloat();
    Nucleo->exibirLog(inicio + Q_SupplierPayClientes->FieldByName("DOCUMENTO")->AsString(), clBlack);
    try {
      executarSupplierPay(bloco, id);
      Nucleo->exibirLog(fim, clGreen);
    } catch (const std::exception& e) {
      if (voltaProcessamento) setarSituacaoNFeProcessamento(id);
      Nucleo->exibirLog(TraduzMensagem(e.what()), clRed);
    }
  }
}

// A refused billing puts the invoice back in processing, hence the true.
void TeDoc_NFe::enviarFaturamentoSupplierPay() {
  processarSupplierPay(Q_SupplierPayFaturamento, "Supplier Pay - Enviando Faturamento ...",
                       "Supplier Pay - Faturamento OK", true);
}

// A refused slip is only logged; the invoice keeps its status.
void TeDoc_NFe::solicitarBoletosSupplierPay() {
  processarSupplierPay(Q_SupplierPayBoletos, "Supplier Pay - Solicitando Boletos ...", "Supplier Pay - Boletos Ok",
                       false);
}

void TeDoc_NFe::cancelarSupplierPay(double IdNotaFiscal) {
  Q_SupplierNotaCancelamento->Close();
  Q_SupplierNotaCancelamento->ParamByName("id_nota_fiscal")->SetAsFloat(IdNotaFiscal);
  Q_SupplierNotaCancelamento->Open();
  // No row covers an unknown invoice, one without a transaction code and one already cancelled
  // there, so a repeated call does nothing.
  if (Q_SupplierNotaCancelamento->IsEmpty()) return;
  Nucleo->exibirLog("Supplier Pay - Solicitando Cancelamento ...", clBlack);
  // only a transaction begun here is committed or rolled back here
  const bool propria = !edoc::Conexao()->InTransaction();
  try {
    if (propria) edoc::Conexao()->StartTransaction();
    executarSupplierPay(Q_SupplierPayCancelamento, IdNotaFiscal);
    if (propria) edoc::Conexao()->Commit();
  } catch (const std::exception& e) {
    // InTransaction is asked again because StartTransaction itself may be what failed, and then
    // there is nothing to roll back.
    if (propria && edoc::Conexao()->InTransaction()) edoc::Conexao()->Rollback();
    // in processing, the next Resolve finds it cancelled at the Manager and tells the service again
    const std::string mensagem = TraduzMensagem(e.what());
    // Comes after the rollback, so that the rollback cannot take the status change with it. The
    // translated message is thrown last, and the caller learns that the cancellation did not go
    // through.
    setarSituacaoNFeProcessamento(IdNotaFiscal);
    throw Exception(mensagem);
  }
  Nucleo->exibirLog("Supplier Pay - Cancelamento Ok", clGreen);
}
