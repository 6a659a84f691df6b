-- What the cancellation of an invoice through the manager keeps on the invoice: the
-- justification sent and the cancellation event's XML.
-- version 1

ALTER TABLE NORVA_NFE.NOTA_FISCAL ADD (
  JUSTIFICATIVA_CANCELAMENTO VARCHAR2(256),
  XML_CANCELAMENTO           CLOB
);

-- The amount already received on a CT-e's receivable: a settled one blocks the cancellation.
ALTER TABLE NORVA_FIS.CTE_TITULO_RECEBER ADD (VALOR_RECEBIDO NUMBER(15,2));
