// The checks the invoice operations run on the selection before they touch the Manager eDoc or
// the database (XML export, e-mail resend, cancellation, observations, printing of financial
// documents, undo billing).
#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_NFe.h"
#include "U_eDocApoio.h"

namespace {

using edoc::Recusa;

// The numbers of the selection's rows that `recusada` refuses, from the first row, joined by ",";
// `linhas` counts the rows.
template <class Regra>
std::string Recusadas(TQuery* query, int& linhas, Regra recusada) {
  // The cursor is put on the first row before the count and again after it, so the operation that
  // follows the check starts from the top of the selection. The rule reads query itself, not the
  // dataset handed to the lambda, as the rules take a TQuery.
  query->First();
  const std::string lista =
      edoc::NumerosRecusados(query, "NUMERO_DOCUMENTO", linhas, [&](TDataSet*) { return recusada(query); });
  query->First();
  return lista;
}

std::string Situacao(TQuery* q) { return q->FieldByName("SITUACAO")->AsString(); }

bool NemAutorizadaNemCancelada(TQuery* q) { return Situacao(q) != "A" && Situacao(q) != "C"; }

}  // namespace

// Refuses the export if one row is neither authorised nor cancelled, naming the numbers concerned.
// An empty selection yields an empty list and so reaches the second message.
void TeDoc_NFe::verificaSelecaoExportaXml(TQuery* query) {
  int linhas = 0;
  const std::string lista = Recusadas(query, linhas, NemAutorizadaNemCancelada);
  if (!lista.empty())
    Recusa("A(s) nota(s) " + lista + " selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de "
           "notas fiscais Autorizadas ou Canceladas! ");
  if (linhas == 0) Recusa("Atenção! Selecione uma nota para prosseguir! ");
}

void TeDoc_NFe::verificaSelecaoReenviarEmail(TQuery* query) {
  int linhas = 0;
  const std::string lista = Recusadas(query, linhas, NemAutorizadaNemCancelada);
  if (!lista.empty())
    Recusa("Para a(s) nota(s) " + lista + " selecionada(s) não é permitido envio de email! Somente é permitido enviar "
           "e-mail de notas fiscais Autorizadas ou Canceladas! ");
  if (linhas == 0) Recusa("Atenção! Selecione uma nota para prosseguir! ");
}

// Decides by situation and emission form together. A passes at once; D and P pass only when the
// form is not 1, so P with form 3 may be printed and P with form 1 may not. Other situations, C
// among them, are refused whatever the form.
void TeDoc_NFe::verificaSelecaoAutorizada(TQuery* query) {
  int linhas = 0;
  const std::string lista = Recusadas(query, linhas, [](TQuery* q) {
    const std::string s = Situacao(q);
    if (s == "A") return false;
    return (s != "D" && s != "P") || q->FieldByName("FORMA_EMISSAO")->AsInteger() == 1;
  });
  if (!lista.empty())
    Recusa("Não é permitido a impressão dos Documentos da(s) nota(s) " + lista +
           " pois somente é permitido a impressão de Documentos de notas fiscais Autorizadas ou Emitidas em "
           "Contingência! ");
  if (linhas == 0) Recusa("Atenção! Selecione uma nota para prosseguir! ");
}

// Checks the selection for cancellation and returns the ids of the notes left out because a return
// occurrence exists for their order. Those notes are announced one by one and skip the remaining
// row checks, so they neither enter the refusal list nor count as selected. If all rows are left
// out, contadas stays 0 and the selection is refused as empty.
std::vector<int> TeDoc_NFe::verificaSelecaoCancelamento(TQuery* query) {
  // Reset before the walk, so that a value from an earlier selection does not carry over; a single
  // counted row of document type 1 then sets it for the whole selection.
  Vista->Cancelamento.reimprimeSelecao = "0";
  auto ocorrencia = framework::ConsultaAvulsa(
      "SELECT COUNT(*) FROM NORVA_MAT.NOTA_SAIDA S, NORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM B\n"
      " WHERE B.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO AND S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL");
  std::vector<int> deixadas;
  std::string lista;
  int contadas = 0;
  bool scan = false;
  for (query->First(); !query->Eof(); query->Next()) {
    // One query object serves all rows: it is closed, given the row's id and opened again, since
    // the count must belong to the current note.
    ocorrencia->Close();
    ocorrencia->ParamByName("ID_NOTA_FISCAL")->SetValue(query->FieldByName("ID_NOTA_FISCAL")->Value());
    ocorrencia->Open();
    if (ocorrencia->Fields(0)->AsInteger() > 0) {
      // The number is padded to eight digits, so 1234 is shown as 00001234.
      MessageDlg("Nota fiscal [" + FormatFloat("00000000", query->FieldByName("NUMERO_DOCUMENTO")->AsFloat()) +
                     "] \rcontem Ocorrencia de Devolução não podendo ser cancelada!",
                 mtInformation, {mbOK});
      deixadas.push_back(query->FieldByName("ID_NOTA_FISCAL")->AsInteger());
      continue;
    }
    if (Situacao(query) != "A") lista += (lista.empty() ? "" : ",") + query->FieldByName("NUMERO_DOCUMENTO")->AsString();
    if (query->FieldByName("TIPO_DOCUMENTO")->AsString() == "1") Vista->Cancelamento.reimprimeSelecao = "1";
    if (query->FieldByName("FORMA_EMISSAO")->AsInteger() == 3) scan = true;
    ++contadas;
  }
  query->First();
  if (!lista.empty())
    Recusa("Não é permitido o cancelamento da(s) nota(s) " + lista +
           " pois somente é permitido o cancelamento de notas fiscais Autorizadas! ");
  if (contadas == 0) Recusa("Atenção! Selecione uma nota para prosseguir! ");
  // One counted note sent under form 3 is enough to require that the current emission mode is 3 as
  // well. Left-out notes do not trigger this, as the walk skips them before the form is read.
  if (scan && formaEmissao().codigo != 3)
    Recusa("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe selecionada transmitida em "
           "Contigência SCAN ");
  // This flag and the next are only read here, not worked out from the rows, so they must be up to
  // date before the check is called.
  if (V_ValidaSigSifApuracaoFechamentoAbate)
    Recusa("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF. Caso seja "
           "necessário reabra a apuração.!");
  if (V_ExistGuiaRecolhimento)
    Recusa("Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de "
           "Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS Antes de prosseguir com "
           "o cancelamento.");
  return deixadas;
}

// Counts the whole selection before deciding, and rewinds the cursor before a refusal can be
// raised, so the list is back on its first row in either case.
void TeDoc_NFe::verificaSelecaoObservacoes(TQuery* query) {
  int linhas = 0, naoDigitadas = 0, canceladas = 0;
  for (query->First(); !query->Eof(); query->Next()) {
    ++linhas;
    if (Situacao(query) != "D") ++naoDigitadas;
    if (Situacao(query) == "C") ++canceladas;
  }
  query->First();
  if (linhas == 0) Recusa("Selecione uma nota para prosseguir!");
  if (naoDigitadas > 0 && canceladas == 0) Recusa("Somente é permitido alterar observações de notas fiscais em digitaçao!");
}

// One check serves three lists. The visible MDF-e tab takes precedence, then the CT-e side, and
// otherwise the rows are invoices; this choice sets both the situation field read and the wording
// of the refusal.
void TeDoc_NFe::verificaSelecaoFaturamento(TQuery* query) {
  const bool mdfe = Vista->abaMDFeVisivel();
  const bool cte = !mdfe && Vista->ladoCTeAtivo();
  // A row is exempt from the typing rule if its note has a billed order above 0, if it is a CT-e
  // imported from a third party, or if it is a redelivery. FindField returns null for a column the
  // list lacks, so each test applies only where its column exists.
  auto isenta = [&](TQuery* q) {
    try {
      if (TField* f = q->FindField("ID_NOTA_FISCAL")) {
        const Variant faturado = BuscaCampo("NORVA_MAT.NOTA_SAIDA", "SEQUENCIAL_PEDIDO_FATURADO", "ID_NOTA_FISCAL", "",
                                            f->Value());
        // The null test comes first because a note without a billed order has no number to
        // compare.
        if (!VarIsNull(faturado) && faturado.AsDouble() > 0) return true;
      }
      if (TField* f = q->FindField("CTE_IMPORTADO_TERCEIRO"); f && f->AsInteger() == 1) return true;
      if (TField* f = q->FindField("REENTREGA"); f && f->AsString() == "Sim") return true;
    } catch (const std::exception&) {
      // a lookup that fails counts as not exempt
    }
    return false;
  };
  int linhas = 0;
  bool violacao = false;
  // The MDF-e list keeps its situation under another column name, and FieldByName raises on a
  // column that does not exist.
  const char* campo = mdfe ? "SITUACAO_MDFE" : "SITUACAO";
  for (query->First(); !query->Eof(); query->Next()) {
    ++linhas;
    // One row that is neither exempt nor in situation D blocks the whole selection. A redelivery
    // in situation A passes, while an ordinary invoice in situation A does not.
    if (!isenta(query) && query->FieldByName(campo)->AsString() != "D") violacao = true;
  }
  query->First();
  // The empty selection is tested on its own, because with no rows violacao stays false and the
  // check would otherwise pass.
  if (linhas == 0)
    Recusa(mdfe ? "Selecione um MDFe para processeguir!" : cte ? "Selecione um CTe para prosseguir!"
                                                            : "Selecione uma nota para prosseguir!");
  if (violacao)
    Recusa(mdfe  ? "Somente é permitido Desfazer o faturamento de MDFe´s em digitaçao!"
           : cte ? "Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!"
                 : "Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!");
}

