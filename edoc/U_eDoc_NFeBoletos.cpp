// The slips of the notes sent: the step after a send by the remittance type, the automatic slip
// run over the authorised notes, and its preconditions on the notes' titles.
#include "U_eDoc_NFe.h"

#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/SysUtils.h"

// Turns the authorised notes of a send into slips. The remittance type routes the run: one type
// generates the slips here, through a form built by the factory held in this function's shared
// static, and two others hand over to the view. The steps share the database's in-clause lists:
// list 7 carries note ids and must be filled before the titles' accounts are checked, while list 9
// carries the outgoing-note sequentials that the settlement check reads.
TServicosBoleto& ServicosBoleto() {
  static TServicosBoleto servicos;
  return servicos;
}

namespace {

// Clears both lists in its destructor, so a return, a failed check or an exception after its
// declaration leaves no keys behind for the next query.
struct LimpaChavesBoleto {
  ~LimpaChavesBoleto() {
    LimpaClausulaIn(7);
    LimpaClausulaIn(9);
  }
};

}  // namespace

void TeDoc_NFe::boletosAposEnvio(TQuery* Notas) {
  // Reopening re-reads the rows, so the situation and LINHA_DIGITAVEL tested below are those after
  // the send.
  Notas->Close();
  Notas->Open();
  const std::string tipo = Vista->tipoRemessaBoletos();
  // The row current after the reopen decides for the whole run: if it has a LINHA_DIGITAVEL, all
  // the notes go as opReenviar. Types other than SM, PM and PA do nothing.
  if (tipo == "SM")
    gerarBoletosNotas(Notas, !Notas->IsEmpty() && !Notas->FieldByName("LINHA_DIGITAVEL")->AsString().empty() ? opReenviar
                                                                                                             : opEnviar);
  else if (tipo == "PM" || tipo == "PA")
    Vista->registrarBoletos();
}

// Standard exceptions end here as a red log line, so the caller gets no sign of failure.
void TeDoc_NFe::gerarBoletosNotas(TQuery* Notas, TOperacaoBoleto Operacao) {
  try {
    LimpaClausulaIn(7);
    for (Notas->First(); !Notas->Eof(); Notas->Next())
      if (Notas->FieldByName("SITUACAO")->AsString() == "A")
        InsereClausulaIn(7, Notas->FieldByName("ID_NOTA_FISCAL")->Value());
    Q_Documentos_Financeiros->Close();
    Q_Documentos_Financeiros->Open();
    LimpaClausulaIn(9);
    bool boletos = false;
    for (Q_Documentos_Financeiros->First(); !Q_Documentos_Financeiros->Eof(); Q_Documentos_Financeiros->Next())
      if (Q_Documentos_Financeiros->FieldByName("DUPLICATA")->AsString() != "S") {
        InsereClausulaIn(9, Q_Documentos_Financeiros->FieldByName("SEQUENCIAL_NOTA_SAIDA")->Value());
        boletos = true;
      }
    const TServicosBoleto& servicos = ServicosBoleto();
    if (!boletos || !servicos.CriarFormularioBoleto || Vista->tipoRemessaBoletos() != "SM") return;
    // Declared before the form, hence destroyed after it: the lists stay filled for the form's
    // whole life.
    LimpaChavesBoleto limpa;
    Q_Documentos_Financeiros->First();
    // At least one row exists here, since boletos is true; the first row's company serves the
    // whole run.
    const auto form = servicos.CriarFormularioBoleto(Q_Documentos_Financeiros->FieldByName("CODIGO_EMPRESA")->AsFloat(), 1);
    Nucleo->exibirLog("", clBlack);
    if (!verificarHomologacaoTitulos()) return;
    Nucleo->exibirLog("Iniciando geração e envio dos Boletos...", clBlack);
    if (form->GerenciarGeracaoBoleto(Operacao, true, false)) {
      Nucleo->exibirLog("Geração dos Boletos Concluída...", clGreen);
    } else {
      std::vector<std::string> falhas = form->FalhasGeracao();
      if (falhas.empty()) falhas.push_back("Falha no Envio dos Boletos!");
      for (const std::string& falha : falhas) Nucleo->exibirLog(falha, clRed);
    }
  } catch (const std::exception& e) {
    Nucleo->exibirLog(e.what(), clRed);
  }
}

bool TeDoc_NFe::verificarHomologacaoTitulos() {
  // The account is the first non-null of the correspondent's, the title's own and the bank's:
  // null, 12 and 30 give 12. Grouping checks each combination once.
  auto q = framework::ConsultaAvulsa(
      "SELECT G.ID_ESPECIE_COBRANCA, G.SEQUENCIAL_CONTA_CORRENTE, G.SUPPLIER_CODIGO_AUTORIZACAO,\n"
      "       C.NUMERO_CONTA || '-' || C.DIGITO CONTA\n"
      "  FROM (SELECT T.ID_ESPECIE_COBRANCA,\n"
      "               NVL(T.SEQ_CONTA_CORRESPONDENTE, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE))\n"
      "                 SEQUENCIAL_CONTA_CORRENTE,\n"
      "               T.SUPPLIER_CODIGO_AUTORIZACAO\n"
      "          FROM NORVA_FIN.TITULO_RECEBER T, NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORVA_MAT.NOTA_SAIDA S,\n"
      "               NORVA_FIN.BANCO B\n"
      "         WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
      "           AND S.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
      "           AND B.CODIGO_BANCO (+) = T.CODIGO_BANCO\n"
      "           AND S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 7)\n"
      "         GROUP BY T.ID_ESPECIE_COBRANCA,\n"
      "               NVL(T.SEQ_CONTA_CORRESPONDENTE, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)),\n"
      "               T.SUPPLIER_CODIGO_AUTORIZACAO) G, NORVA_FIN.CONTA_CORRENTE C\n"
      " WHERE C.SEQUENCIAL_CONTA_CORRENTE (+) = G.SEQUENCIAL_CONTA_CORRENTE");
  q->Open();
  // No titles counts as a failed precondition, which stops the generation.
  if (q->IsEmpty()) return false;
  for (q->First(); !q->Eof(); q->Next()) {
    // Titles with a supplier authorisation code need no account check.
    if (!q->FieldByName("SUPPLIER_CODIGO_AUTORIZACAO")->AsString().empty()) continue;
    if (!VerificaHomologacaoConta(q->FieldByName("CONTA")->AsString(),
                                  q->FieldByName("SEQUENCIAL_CONTA_CORRENTE")->AsFloat(),
                                  q->FieldByName("ID_ESPECIE_COBRANCA")->AsFloat()))
      return false;
  }
  return true;
}

// Counts titles without DATA_BAIXA: three titles with one still open give 1, hence false. With no
// titles the sum is null, NVL makes it 0, and the result is true.
bool TeDoc_NFe::titulosBaixados() {
  auto q = framework::ConsultaAvulsa(
      "SELECT NVL(SUM(DECODE(T.DATA_BAIXA, NULL, 1, 0)), 0) ABERTOS\n"
      "  FROM NORVA_FIN.TITULO_RECEBER T, NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
      " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
      "   AND R.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 9)");
  q->Open();
  return q->FieldByName("ABERTOS")->AsInteger() == 0;
}
