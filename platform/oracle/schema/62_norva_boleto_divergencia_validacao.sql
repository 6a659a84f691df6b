-- The divergences a slip validation finds carry the validation's number, so that two clerks
-- validating the same title at once each see, report and clear only their own.
-- version 1

ALTER TABLE NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO ADD (ID_VALIDACAO NUMBER(10));
CREATE SEQUENCE NORVA_FIN.SQ_VALIDACAO_HOMOLOGACAO START WITH 1 NOCACHE;
CREATE INDEX NORVA_FIN.IX_DIVERGENCIA_VALIDACAO ON NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (ID_VALIDACAO);
