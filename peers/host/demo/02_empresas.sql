-- The two companies of the group: the carrier in Curitiba (PR) and its logistics branch in
-- Joinville (SC).

INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE)
VALUES (1, 'TRANSPORTES SERRA AZUL LTDA', 'Transporte rodoviário de cargas');

INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE)
VALUES (2, 'SERRA AZUL LOGÍSTICA E ARMAZÉNS LTDA', 'Armazenagem e transporte de cargas');
