-- Slip registration through the registration service: the id the service gives a registered
-- title and the remittance type of its account then; an account's remittance type ("SM" the
-- module's own slips when empty, "PM" and "PA" through the service).
-- version 1

ALTER TABLE NORVA_FIN.TITULO_RECEBER ADD (ID_INTEGRACAO_PLUGBOLETO VARCHAR2(100), TIPO_REMESSA VARCHAR2(2));
ALTER TABLE NORVA_FIN.CONTA_CORRENTE ADD (TIPO_REMESSA VARCHAR2(2));
