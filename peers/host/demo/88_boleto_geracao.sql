-- The slip generation of company 1: the slip notice takes the financial text model, and the
-- customers of the demo invoices have financial e-mail addresses. The company does not e-mail its
-- slips until ENVIAR_EMAIL_BOLETO of its financial parameters is set to 1 (the manager then also
-- offers to resend the slips' e-mails).

UPDATE NORVA_FIN.PARAMETROS SET ID_AUTO_TEXTO = 8201 WHERE CODIGO_EMPRESA = 1;

INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (303, 1);
UPDATE NORVA_FIN.CLIENTE SET ID_ENTIDADE = 303 WHERE CODIGO_CLIENTE = 303;

-- the financial group ('FI'): two addresses at the warehouse, one at the cooperative and the person
INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)
VALUES (8801, 302, 'financeiro@portoseco.com.br', 'FI');
INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)
VALUES (8802, 302, 'contas.pagar@portoseco.com.br', 'FI');
INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)
VALUES (8803, 301, 'tesouraria@camposgerais.coop.br', 'FI');
INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)
VALUES (8804, 303, 'maria.souza@email.com.br', 'FI');
