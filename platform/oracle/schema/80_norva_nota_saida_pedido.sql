-- version 1
-- The outgoing invoices of a sales order, found by the order (the traceability boxes join each
-- order's invoice).
CREATE INDEX NORVA_MAT.IX_NOTA_SAIDA_PEDIDO ON NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_PEDIDO);
