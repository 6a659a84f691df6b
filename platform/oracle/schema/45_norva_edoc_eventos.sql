-- What the cancellation of an invoice through the manager keeps on the invoice: the
-- justification sent and the cancellation event's XML.
-- version 1

ALTER TABLE NORVA_NFE.NOTA_FISCAL ADD (
  JUSTIFICATIVA_CANCELAMENTO VARCHAR2(256),
  XML_CANCELAMENTO           CLOB
);

