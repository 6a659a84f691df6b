-- The notification composer's recipients and senders: the customers' financial addresses, and
-- one of the clerk NORVA (entity 401), whose addresses follow the process's default sender.
INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)
VALUES (8901, 301, 'financeiro@coopcamposgerais.com.br', 'FI');
INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)
VALUES (8902, 302, 'contas@portosecoitajai.com.br', 'FI');
INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)
VALUES (8903, 401, 'norva@serraazul.com.br', NULL);
