-- version 1
-- The outgoing invoices of a sales order, found by the order (the traceability boxes join each
-- order's invoice).
CREATE INDEX NORVA_MAT.IX_NOTA_SAIDA_PEDIDO ON NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_PEDIDO);

-- version 2
-- The boxes of an order's items, read from the index alone (batch and weight beside the item).
DROP INDEX NORVA_VEN.IX_ITEM_PEDIDO_LOTE_ITEM;
CREATE INDEX NORVA_VEN.IX_ITEM_PEDIDO_LOTE_ITEM ON NORVA_VEN.ITEM_PEDIDO_LOTE
  (SEQUENCIAL_ITEM_PEDIDO, ID_LOTE, PESO, ID_ITEM_PEDIDO_LOTE);
