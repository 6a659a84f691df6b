// NORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE and NORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE: the electronic
// data of an invoice regenerated from its note and the note's items. The invoice is the
// NORVA_NFE.NOTA_FISCAL row of the note's sequence and origin; regenerating it stamps
// DATA_GERACAO_NFE, works each item's taxes out of its rates, sums them into the invoice's totals
// and restarts ITENS_GERADOS, and each item regenerated counts there.
#include <string>

#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

// The note sequence of an item of an origin, as the note's own table gives it.
const char* ItemNote(const std::string& origem) {
  if (origem == "F")
    return "SELECT SEQUENCIAL_NOTA_SAIDA FROM NORVA_VEN.ITEM_SAIDA_PRODUTO WHERE ID_ITEM_SAIDA_PRODUTO = :ITEM";
  if (origem == "A")
    return "SELECT SEQUENCIAL_NOTA_SAIDA FROM NORVA_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = :ITEM";
  if (origem == "ES")
    return "SELECT SEQUENCIAL_NOTA_ENTRADA FROM NORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM";
  if (origem == "FEA")
    return "SELECT SEQUENCIAL_NOTA_ENTRADA FROM NORVA_PEC.ITEM_ESPECIE_NOTA WHERE ID_ITEM_ESPECIE_NOTA = :ITEM";
  if (origem == "FEM")
    return "SELECT SEQUENCIAL_NOTA_ENTRADA FROM NORVA_PEC.ITEM_DESCRICAO_NOTA WHERE ID_ITEM_DESCRICAO_NOTA = :ITEM";
  if (origem == "FE")
    return "SELECT SEQUENCIAL_NOTA_ENTRADA FROM NORVA_PEC.ITEM_ESPECIE_NOTA WHERE ID_ITEM_ESPECIE_NOTA = :ITEM "
           "UNION ALL "
           "SELECT SEQUENCIAL_NOTA_ENTRADA FROM NORVA_PEC.ITEM_DESCRICAO_NOTA WHERE ID_ITEM_DESCRICAO_NOTA = :ITEM";
  if (origem == "DS")
    return "SELECT DN.SEQUENCIAL_NOTA_ENTRADA FROM NORVA_VEN.DEVOLUCAO_CLIENTE_ITEM DI, NORVA_VEN.DEVOLUCAO_CLIENTE_NOTA DN "
           " WHERE DN.ID_DEVOLUCAO_CLIENTE = DI.ID_DEVOLUCAO_CLIENTE AND DI.ID_DEVOLUCAO_CLIENTE_ITEM = :ITEM";
  if (origem == "DE")
    return "SELECT E.SEQUENCIAL_NOTA_SAIDA FROM NORVA_PEC.ITEM_NOTA_DEVOLUCAO I, NORVA_MAT.ENTRADA_NOTA_DEVOLUCAO E "
           " WHERE E.ID_NOTA_DEVOLUCAO = I.ID_NOTA_DEVOLUCAO AND I.ID_ITEM_NOTA_DEVOLUCAO = :ITEM";
  return nullptr;
}

// The item's value for the taxes: products, freight, insurance and other costs, less the discount.
const char* const kValor =
    "(VALOR_TOTAL + NVL(VALOR_FRETE, 0) + NVL(VALOR_SEGURO, 0) + NVL(VALOR_OUTRAS, 0) - NVL(VALOR_DESCONTO, 0))";

std::string Replace(std::string text, const std::string& marker, const std::string& by) {
  for (size_t p = text.find(marker); p != std::string::npos; p = text.find(marker, p + by.size()))
    text.replace(p, marker.size(), by);
  return text;
}

// Each item's taxes worked out of its rates, in the order they build on one another (IPI, own
// ICMS and the poverty fund, the substitution over both, the Simples Nacional credit, PIS and
// COFINS without the ICMS), then the invoice's totals as the items' sums. A tax without a rate
// keeps the values the item holds.
const char* const kCalculos[] = {
    "UPDATE NORVA_NFE.ITEM_NOTA SET BASE_IPI = @V, VALOR_IPI = ROUND(@V * ALIQUOTA_IPI / 100, 2) "
    " WHERE ID_NOTA_FISCAL = :ID AND ALIQUOTA_IPI IS NOT NULL",
    // the own ICMS of a normal-regime CST that has one, or of the Simples Nacional CSOSN 900
    "UPDATE NORVA_NFE.ITEM_NOTA SET BASE_ICMS = ROUND(@V * (1 - NVL(REDUCAO_BASE_ICMS, 0) / 100), 2), "
    "       VALOR_ICMS = ROUND(ROUND(@V * (1 - NVL(REDUCAO_BASE_ICMS, 0) / 100), 2) * ALIQUOTA_ICMS / 100, 2) "
    " WHERE ID_NOTA_FISCAL = :ID AND ALIQUOTA_ICMS IS NOT NULL "
    "   AND (SUBSTR(LPAD(CST_ICMS, 3, '0'), 2, 2) IN ('00', '10', '20', '51', '70', '90') OR CSOSN = '900')",
    "UPDATE NORVA_NFE.ITEM_NOTA SET BASE_FCP = NVL(BASE_ICMS, @V), "
    "       VALOR_FCP = ROUND(NVL(BASE_ICMS, @V) * ALIQUOTA_FCP / 100, 2) "
    " WHERE ID_NOTA_FISCAL = :ID AND ALIQUOTA_FCP IS NOT NULL",
    // the substitution's base: the value with its IPI, the margin added, the reduction taken;
    // its tax less the own ICMS (for a CSOSN, the own rate on the own base, not written)
    "UPDATE NORVA_NFE.ITEM_NOTA SET "
    "       BASE_ICMS_ST = ROUND((@V + NVL(VALOR_IPI, 0)) * (1 + NVL(MARGEM_VALOR_AGREGADO_ST, 0) / 100) "
    "                            * (1 - NVL(REDUCAO_BASE_ICMS_ST, 0) / 100), 2) "
    " WHERE ID_NOTA_FISCAL = :ID AND ALIQUOTA_ICMS_ST IS NOT NULL",
    "UPDATE NORVA_NFE.ITEM_NOTA SET "
    "       VALOR_ICMS_ST = GREATEST(ROUND(BASE_ICMS_ST * ALIQUOTA_ICMS_ST / 100, 2) - NVL(VALOR_ICMS, "
    "         ROUND(ROUND(@V * (1 - NVL(REDUCAO_BASE_ICMS, 0) / 100), 2) * NVL(ALIQUOTA_ICMS, 0) / 100, 2)), 0) "
    " WHERE ID_NOTA_FISCAL = :ID AND ALIQUOTA_ICMS_ST IS NOT NULL",
    "UPDATE NORVA_NFE.ITEM_NOTA SET BASE_FCP_ST = BASE_ICMS_ST, "
    "       VALOR_FCP_ST = GREATEST(ROUND(BASE_ICMS_ST * ALIQUOTA_FCP_ST / 100, 2) - NVL(VALOR_FCP, 0), 0) "
    " WHERE ID_NOTA_FISCAL = :ID AND ALIQUOTA_FCP_ST IS NOT NULL AND BASE_ICMS_ST IS NOT NULL",
    "UPDATE NORVA_NFE.ITEM_NOTA SET VALOR_CREDITO_SN = ROUND(@V * ALIQUOTA_CREDITO_SN / 100, 2) "
    " WHERE ID_NOTA_FISCAL = :ID AND ALIQUOTA_CREDITO_SN IS NOT NULL",
    "UPDATE NORVA_NFE.ITEM_NOTA SET BASE_PIS = @V - NVL(VALOR_ICMS, 0), "
    "       VALOR_PIS = ROUND((@V - NVL(VALOR_ICMS, 0)) * ALIQUOTA_PIS / 100, 2) "
    " WHERE ID_NOTA_FISCAL = :ID AND ALIQUOTA_PIS IS NOT NULL",
    "UPDATE NORVA_NFE.ITEM_NOTA SET BASE_PIS = NULL, VALOR_PIS = ROUND(QUANTIDADE_BC_PIS * VALOR_UNIDADE_PIS, 2) "
    " WHERE ID_NOTA_FISCAL = :ID AND ALIQUOTA_PIS IS NULL AND QUANTIDADE_BC_PIS IS NOT NULL "
    "   AND VALOR_UNIDADE_PIS IS NOT NULL",
    "UPDATE NORVA_NFE.ITEM_NOTA SET BASE_COFINS = @V - NVL(VALOR_ICMS, 0), "
    "       VALOR_COFINS = ROUND((@V - NVL(VALOR_ICMS, 0)) * ALIQUOTA_COFINS / 100, 2) "
    " WHERE ID_NOTA_FISCAL = :ID AND ALIQUOTA_COFINS IS NOT NULL",
    "UPDATE NORVA_NFE.ITEM_NOTA SET BASE_COFINS = NULL, "
    "       VALOR_COFINS = ROUND(QUANTIDADE_BC_COFINS * VALOR_UNIDADE_COFINS, 2) "
    " WHERE ID_NOTA_FISCAL = :ID AND ALIQUOTA_COFINS IS NULL AND QUANTIDADE_BC_COFINS IS NOT NULL "
    "   AND VALOR_UNIDADE_COFINS IS NOT NULL",
};

// The invoice's totals, each the sum of its items' column.
const char* const kTotais[][2] = {
    {"VALOR_BASE_ICMS", "BASE_ICMS"},     {"VALOR_ICMS", "VALOR_ICMS"},
    {"VALOR_ICMS_DESONERADO", "VALOR_ICMS_DESONERADO"}, {"VALOR_FCP", "VALOR_FCP"},
    {"VALOR_BASE_ICMS_ST", "BASE_ICMS_ST"}, {"VALOR_ICMS_ST", "VALOR_ICMS_ST"},
    {"VALOR_FCP_ST", "VALOR_FCP_ST"},     {"VALOR_PRODUTOS", "VALOR_TOTAL"},
    {"VALOR_FRETE", "VALOR_FRETE"},       {"VALOR_SEGURO", "VALOR_SEGURO"},
    {"VALOR_DESCONTO", "VALOR_DESCONTO"}, {"VALOR_OUTRAS", "VALOR_OUTRAS"},
    {"VALOR_IPI", "VALOR_IPI"},           {"VALOR_PIS", "VALOR_PIS"},
    {"VALOR_COFINS", "VALOR_COFINS"},
};

void CalculaTributos(Session& session, const Value& idNota) {
  std::vector<Bind> id = {{"ID", idNota}};
  for (const char* sql : kCalculos) session.Execute(Replace(sql, "@V", kValor), id);
  std::string totais = "UPDATE NORVA_NFE.NOTA_FISCAL N SET ";
  for (size_t i = 0; i < std::size(kTotais); ++i)
    totais += std::string(i ? ", " : "") + kTotais[i][0] + " = (SELECT NVL(SUM(I." + kTotais[i][1] +
              "), 0) FROM NORVA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)";
  session.Execute(totais + " WHERE N.ID_NOTA_FISCAL = :ID", id);
  // products less discount and relief, plus substitution, freight, insurance, other costs, import
  // tax and IPI
  session.Execute(
      "UPDATE NORVA_NFE.NOTA_FISCAL SET VALOR_TOTAL = VALOR_PRODUTOS - VALOR_DESCONTO - VALOR_ICMS_DESONERADO "
      "  + VALOR_ICMS_ST + VALOR_FCP_ST + VALOR_FRETE + VALOR_SEGURO + VALOR_OUTRAS + NVL(VALOR_II, 0) + VALOR_IPI "
      "  + NVL(VALOR_IPI_DEVOLVIDO, 0) WHERE ID_NOTA_FISCAL = :ID",
      id);
}

}  // namespace

void RegisterPkgGeracaoNfe() {
  auto& r = Routines::Instance();
  // (p_sequencial_nota, p_origem, p_regerar)
  r.Add({"NORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE", false, 3, 3, {}, [](RoutineCall& c) {
           std::vector<Bind> binds = {{"NOTA", c.Arg(0)}, {"ORIGEM", c.Arg(1)}};
           c.session.Execute(
               "UPDATE NORVA_NFE.NOTA_FISCAL SET DATA_GERACAO_NFE = SYSDATE, ITENS_GERADOS = 0 "
               " WHERE SEQUENCIAL_NOTA = :NOTA AND ORIGEM = :ORIGEM",
               binds);
           if (c.session.RowsAffected() == 0)
             RaiseApplicationError(20014, "Nota fiscal eletrônica da nota " + c.Text(0) + " de origem " + c.Text(1) +
                                              " não encontrada.");
           auto nota = c.session.Execute(
               "SELECT ID_NOTA_FISCAL FROM NORVA_NFE.NOTA_FISCAL WHERE SEQUENCIAL_NOTA = :NOTA AND ORIGEM = :ORIGEM",
               binds);
           std::vector<Value> ids;
           while (nota && nota->Next()) ids.push_back(nota->Get(0));
           nota.reset();
           for (const Value& id : ids) CalculaTributos(c.session, id);
           return Value::Null();
         }});
  // (p_item, p_origem, p_regerar)
  r.Add({"NORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE", false, 3, 3, {}, [](RoutineCall& c) {
           const std::string origem = c.Text(1);
           const char* nota = ItemNote(origem);
           if (!nota) RaiseApplicationError(20016, "Origem de nota fiscal inválida: " + origem + ".");
           std::vector<Bind> item = {{"ITEM", c.Arg(0)}};
           auto cur = c.session.Execute(nota, item);
           if (!cur || !cur->Next())
             RaiseApplicationError(20015, "Item " + c.Text(0) + " da nota de origem " + origem + " não encontrado.");
           std::vector<Bind> binds = {{"NOTA", cur->Get(0)}, {"ORIGEM", c.Arg(1)}};
           cur.reset();
           c.session.Execute(
               "UPDATE NORVA_NFE.NOTA_FISCAL SET ITENS_GERADOS = NVL(ITENS_GERADOS, 0) + 1 "
               " WHERE SEQUENCIAL_NOTA = :NOTA AND ORIGEM = :ORIGEM",
               binds);
           return Value::Null();
         }});
}

}  // namespace oracle::packages
