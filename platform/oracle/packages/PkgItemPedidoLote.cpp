// NORVA_VEN.PKG_ITEM_PEDIDO_LOTE (the expedited totals of an order item and the receiving
// consistency of a box) and NORVA_MAT.COMPOSICAO_VIRTUAL (whether a material is composed only for
// expedition). Called through a database link they work on that database's tables.
#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

// A table of the database the call reached: "NORVA_VEN.ITEM_PEDIDO@MASTER" through a link.
std::string At(const RoutineCall& c, const char* table) {
  return c.link.empty() ? std::string(table) : std::string(table) + "@" + c.link;
}

}  // namespace

void RegisterPkgItemPedidoLote() {
  auto& r = Routines::Instance();
  // (p_sequencial_item_pedido): the item's expedited quantity and weight, summed over its boxes.
  r.Add({"NORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO", false, 1, 1, {}, [](RoutineCall& c) {
           std::vector<Bind> binds = {{"ITEM", c.Arg(0)}};
           const std::string lotes = At(c, "NORVA_VEN.ITEM_PEDIDO_LOTE");
           c.session.Execute("UPDATE " + At(c, "NORVA_VEN.ITEM_PEDIDO") +
                                 " I SET QUANTIDADE_EXPEDIDA = (SELECT NVL(SUM(L.QUANTIDADE), 0) FROM " + lotes +
                                 " L WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO),"
                                 " PESO_EXPEDIDO = (SELECT NVL(SUM(L.PESO), 0) FROM " + lotes +
                                 " L WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO)"
                                 " WHERE I.SEQUENCIAL_ITEM_PEDIDO = :ITEM",
                             binds);
           return Value::Null();
         }});
  // (p_id_item_pedido_lote): the box's receiving-consistency rows follow its order item.
  r.Add({"NORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO", false, 1, 1, {}, [](RoutineCall& c) {
           std::vector<Bind> binds = {{"LOTE", c.Arg(0)}};
           const std::string lotes = At(c, "NORVA_VEN.ITEM_PEDIDO_LOTE");
           const std::string itens = At(c, "NORVA_VEN.ITEM_PEDIDO");
           c.session.Execute("UPDATE " + At(c, "NORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO") +
                                 " C SET SEQUENCIAL_ITEM_PEDIDO = (SELECT L.SEQUENCIAL_ITEM_PEDIDO FROM " + lotes +
                                 " L WHERE L.ID_ITEM_PEDIDO_LOTE = C.ID_ITEM_PEDIDO_LOTE),"
                                 " SEQUENCIAL_PEDIDO = (SELECT I.SEQUENCIAL_PEDIDO FROM " + lotes + " L, " + itens +
                                 " I WHERE L.ID_ITEM_PEDIDO_LOTE = C.ID_ITEM_PEDIDO_LOTE"
                                 " AND I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO)"
                                 " WHERE C.ID_ITEM_PEDIDO_LOTE = :LOTE",
                             binds);
           return Value::Null();
         }});
  // (codigo_material): 1 for a material composed only for expedition, else 0.
  Routine virtualComposition{"NORVA_MAT.COMPOSICAO_VIRTUAL", true, 1, 1, {}, [](RoutineCall& c) {
                               if (c.Arg(0).IsNull()) return Value::FromInteger(0);
                               std::vector<Bind> binds = {{"MATERIAL", c.Arg(0)}};
                               auto cur = c.session.Execute("SELECT NVL(COMPOSICAO_VIRTUAL, 0) FROM " +
                                                                At(c, "NORVA_MAT.MATERIAL") +
                                                                " WHERE CODIGO_MATERIAL = :MATERIAL",
                                                            binds);
                               return cur && cur->Next() ? cur->Get(0) : Value::FromInteger(0);
                             }};
  virtualComposition.sameResultInStatement = true;
  r.Add(virtualComposition);
}

}  // namespace oracle::packages
