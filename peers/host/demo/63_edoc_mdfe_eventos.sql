-- What the manager's follow-up operations read of the demo carrier: the billing e-mail addresses
-- ('FA') of the emitter and of the documents' recipient, where the Manager resends the manifests.
INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)
VALUES (1, 101, 'fiscal@serraazul.com.br', 'FA');
INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)
VALUES (2, 101, 'mdfe@serraazul.com.br', 'FA');
INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)
VALUES (3, 101, 'comercial@serraazul.com.br', 'CO');
INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)
VALUES (4, 302, 'nfe@cooperativa-recebedora.com.br', 'FA');
