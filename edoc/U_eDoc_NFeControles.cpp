// The NF-e family's small controls: the billing date an invoice of a load may be billed on, the
// retained ICMS-ST units given back to the purchases when a sale's billing is undone, and the kind
// of file an expedition layout writes.
#include <cmath>

#include "ui/Dialogs.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_NFe.h"
#include "U_eDocApoio.h"

// Lets a note through only when the company's billing date is open and the note leaves on that
// same day. The checks run in order and each failure ends the call, because the local erro shows
// the text and then aborts. DataFaturamento must be DD/MM/YYYY with no time, as the query's
// TO_DATE reads it with that mask.
void TeDoc_NFe::validarDataFaturamento(const std::string& DataFaturamento, const std::string& DataSaida,
                                     double CodigoEmpresa) {
  auto erro = [](const std::string& texto) {
    MessageDlg(texto, mtError, {mbOK});
    Abort();
  };
  auto q = framework::ConsultaAvulsa(
      "SELECT SITUACAO FROM NORVA_FIS.CONTROLE_DATA_FATURAMENTO\n"
      " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND DATA_FATURAMENTO = TO_DATE(:DATA_FATURAMENTO, 'DD/MM/YYYY')");
  q->ParamByName("CODIGO_EMPRESA")->SetAsFloat(CodigoEmpresa);
  q->ParamByName("DATA_FATURAMENTO")->SetAsString(DataFaturamento);
  q->Open();
  // No row for the date gives an empty situation, which is refused below exactly like P. F has its
  // own message, and any other value goes on to the comparison of days.
  const std::string situacao = q->IsEmpty() ? "" : q->Fields(0)->AsString();
  if (situacao.empty() || situacao == "P")
    erro("Operação não permitida! A Data de Faturamento escolhida não foi aberta! ");
  if (situacao == "F") erro("Operação não permitida! A Data de Faturamento escolhida está Fechada! ");
  // floor drops the time of day, so only calendar days are compared. A departure at 45000.60 and a
  // billing date of 45000.00 both become 45000 and pass; without it the afternoon departure would
  // count as later and be refused.
  const double saida = std::floor(static_cast<double>(StrToDateTime(DataSaida)));
  const double faturamento = std::floor(static_cast<double>(StrToDateTime(DataFaturamento)));
  if (saida < faturamento)
    erro("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela "
         "principal! (Data Saída Nota: " + DataSaida + " Data de Faturamento: " + DataFaturamento + ")");
  if (saida > faturamento) erro("A Data Movimento " + DataSaida + " maior que a Data do Faturamento " + DataFaturamento);
}

// Works on the purchases the sale drew from, so it must run while the sale's own control rows
// still exist: once they are deleted the first query is empty and nothing is given back.
void TeDoc_NFe::restaurarControleICMSSTRetido(const std::string& SequencialNotaSaida) {
  auto usados = framework::ConsultaAvulsa(
      "SELECT C.ID_CONTROLE_ICMSST_RETIDO, C.SEQUENCIAL_NOTA_ENTRADA, C.CODIGO_MATERIAL\n"
      "  FROM NORVA_VEN.CONTROLE_ICMSST_RETIDO C, NORVA_MAT.ITEM_ENTRADA I\n"
      " WHERE C.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA\n"
      "   AND I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA\n"
      "   AND I.CODIGO_MATERIAL = C.CODIGO_MATERIAL\n"
      " ORDER BY C.ID_CONTROLE_ICMSST_RETIDO");
  usados->ParamByName("SEQUENCIAL_NOTA_SAIDA")->SetAsString(SequencialNotaSaida);
  usados->Open();
  if (usados->IsEmpty() || !(usados->FieldByName("SEQUENCIAL_NOTA_ENTRADA")->AsFloat() > 0)) return;
  // What the purchase item has left once the other sales' units are taken off it.
  auto outras = framework::ConsultaAvulsa(
      "SELECT C.ID_CONTROLE_ICMSST_RETIDO,\n"
      "       I.QUANTIDADE - (SELECT NVL(SUM(X.UNIDADES_UTILIZADAS), 0)\n"
      "                         FROM NORVA_VEN.CONTROLE_ICMSST_RETIDO X, NORVA_MAT.ITEM_ENTRADA Y\n"
      "                        WHERE X.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
      "                          AND X.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
      "                          AND X.SEQUENCIAL_NOTA_SAIDA <> :SEQUENCIAL_NOTA_SAIDA\n"
      "                          AND Y.SEQUENCIAL_NOTA_ENTRADA = X.SEQUENCIAL_NOTA_ENTRADA\n"
      "                          AND Y.CODIGO_MATERIAL = X.CODIGO_MATERIAL) DISPONIVEL\n"
      "  FROM NORVA_VEN.CONTROLE_ICMSST_RETIDO C, NORVA_MAT.ITEM_ENTRADA I\n"
      " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
      "   AND C.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
      "   AND C.SEQUENCIAL_NOTA_SAIDA <> :SEQUENCIAL_NOTA_SAIDA\n"
      "   AND I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA\n"
      "   AND I.CODIGO_MATERIAL = C.CODIGO_MATERIAL\n"
      " ORDER BY C.ID_CONTROLE_ICMSST_RETIDO");
  // Inside the caller's transaction (the undo of a billing) the caller commits or rolls back.
  const bool proprio = !edoc::Conexao()->InTransaction();
  // When the caller has no transaction open, the block commits by itself, so each row's update
  // stands alone and a failure on a later purchase leaves the earlier ones written.
  auto grava = framework::ConsultaAvulsa(std::string("BEGIN\n"
                                          "  UPDATE NORVA_VEN.CONTROLE_ICMSST_RETIDO SET UNIDADES_DISPONIVEIS = :DISPONIVEL\n"
                                          "   WHERE ID_CONTROLE_ICMSST_RETIDO = :ID_CONTROLE_ICMSST_RETIDO;\n") +
                              (proprio ? "  COMMIT;\n" : "") + "END;");
  for (; !usados->Eof(); usados->Next()) {
    // The same query serves each purchase item, closed and reopened with the new keys. The sale
    // being undone is excluded from the sum: for a purchase item of 100 units, with other sales
    // using 30 and 20, DISPONIVEL is 50 whatever this sale had taken.
    outras->Close();
    outras->ParamByName("SEQUENCIAL_NOTA_ENTRADA")->SetAsString(usados->FieldByName("SEQUENCIAL_NOTA_ENTRADA")->AsString());
    outras->ParamByName("CODIGO_MATERIAL")->SetAsString(usados->FieldByName("CODIGO_MATERIAL")->AsString());
    outras->ParamByName("SEQUENCIAL_NOTA_SAIDA")->SetAsString(SequencialNotaSaida);
    outras->Open();
    // With no other sale on this purchase item there is no control row left to carry the balance,
    // so nothing is written.
    if (outras->IsEmpty()) continue;
    const double disponivel = outras->FieldByName("DISPONIVEL")->AsFloat();
    // A balance of zero or less is not recorded; the row keeps the number it had.
    if (!(disponivel > 0)) continue;
    grava->ParamByName("DISPONIVEL")->SetAsFloat(disponivel);
    // The balance goes to one row, the first of the other sales' by ID_CONTROLE_ICMSST_RETIDO,
    // which the query's order puts on top.
    grava->ParamByName("ID_CONTROLE_ICMSST_RETIDO")->SetValue(outras->FieldByName("ID_CONTROLE_ICMSST_RETIDO")->Value());
    grava->ExecSQL();
  }
}

// An unknown layout id is not an error here: the caller gets an empty string and has to handle it.
std::string TeDoc_NFe::retornaFormatoLayoutExpedicao(double IdLayout) {
  auto q = framework::ConsultaAvulsa(
      "SELECT FORMATO FROM NORVA_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT");
  q->ParamByName("ID_LAYOUT")->SetAsFloat(IdLayout);
  q->Open();
  return q->IsEmpty() ? "" : q->Fields(0)->AsString();
}

// Applies the date check to the load's notes with FORMA_EMISSAO 1, and only when the parameter is
// 1 and the load's query is open. The first note refused aborts the loop, leaving the cursor on
// it; when all pass, the cursor ends past the last row.
void TeDoc_NFe::validarDataFaturamentoRomaneio() {
  TQuery* romaneio = Q_Romaneio;
  if (vParametroDataFaturamento != 1 || !romaneio->Active()) return;
  for (romaneio->First(); !romaneio->Eof(); romaneio->Next())
    if (romaneio->FieldByName("FORMA_EMISSAO")->AsInteger() == 1)
      validarDataFaturamento(vDataFaturamento, romaneio->FieldByName("DATA_SAIDA_ENTRADA")->AsString(),
                             vCodigoEmpresa);
}
