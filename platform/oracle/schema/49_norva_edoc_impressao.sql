-- Printing through the manager: whether a company's invoices print as PDF files fetched from the
-- Manager eDoc, whether a cancelled invoice still prints (stamped "Cancelado"), and the invoice
-- duplicates as the conference DANFE reads them.
-- version 1

ALTER TABLE NORVA_VEN.PARAMETROS ADD (
  IMPRIME_DOCUMENTO_PDF NUMBER(1) DEFAULT 0,
  NFE_TARJA_CANCELADA   NUMBER(1) DEFAULT 0
);

CREATE VIEW NORVA_NFE.VW_FATURA2 AS
SELECT D.ID_NOTA_FISCAL, D.ID_DUPLICATA_NOTA, D.NUMERO NDUP, D.VALOR VDUP, D.DATA_VENCIMENTO DVENC
  FROM NORVA_NFE.DUPLICATA_NOTA D;
