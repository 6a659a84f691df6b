-- version 1
-- What the trip document reads per delivery: the load's invoices of one customer, then the CT-e
-- lines over each of them.
CREATE INDEX NORVA_MAT.IX_NOTA_SAIDA_ROMANEIO_CLIENTE ON NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE);
CREATE INDEX NORVA_FIS.IX_CTE_VIAGEM_PEDIDO_SAIDA ON NORVA_FIS.CTE_VIAGEM_PEDIDO (SEQUENCIAL_NOTA_SAIDA);
-- version 2
-- The load's orders in loading order: the trip's destination is its first order.
CREATE INDEX NORVA_VEN.IX_PEDIDO_ROMANEIO_ORDEM ON NORVA_VEN.PEDIDO (SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO);
