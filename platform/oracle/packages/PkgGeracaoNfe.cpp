// NORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE and NORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE: the electronic
// data of an invoice regenerated from its note and the note's items. The invoice is the
// NORVA_NFE.NOTA_FISCAL row of the note's sequence and origin; regenerating it stamps
// DATA_GERACAO_NFE and restarts ITENS_GERADOS, and each item regenerated counts there.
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
