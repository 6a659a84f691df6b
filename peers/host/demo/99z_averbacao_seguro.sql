-- The cargo-insurance endorsement of CT-e: insurer 9 takes endorsements through its web service
-- (login of peers/insurer/demo/contas.json, the stand-in `./dev run` starts on port 9061) and
-- resends pending cancellations of CT-e issued up to 30 days ago; insurer 8 does not use the web
-- service. CT-e 9901 (authorised, its cargo insured by the carrier with insurer 9) waits for its
-- endorsement; CT-e 9902, issued 40 days ago, was cancelled and its endorsement's cancellation is
-- still pending (beyond insurer 9's 30 days: raise NUMERO_DIA_ENVIO to see it sent again); CT-e 9903
-- is insured with insurer 8.

INSERT INTO NORVA_FIS.SEGURADORA (ID_SEGURADORA, ID_ENTIDADE, NOME, UTILIZA_WEB_SERVICE, CODIGO_ATM, USUARIO_WEB_SERVICE,
  SENHA_WEB_SERVICE, BO_ENVIAR_AVERBACAO_PENDENTE, NUMERO_DIA_ENVIO)
VALUES (9, 501, 'SEGURADORA ATM DE CARGAS S.A.', 1, '00112233', 'serraazul.averba', 'demo-averba-senha', 1, 30);
INSERT INTO NORVA_FIS.SEGURADORA (ID_SEGURADORA, ID_ENTIDADE, NOME, UTILIZA_WEB_SERVICE, BO_ENVIAR_AVERBACAO_PENDENTE)
VALUES (8, 501, 'SEGURADORA SEM INTEGRAÇÃO S.A.', 0, 0);

INSERT INTO NORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, SITUACAO, FECHADO, SERIE, NUMERO_DOCUMENTO, DATA_EMISSAO, CHAVE_ACESSO, MODELO,
  TIPO_CTE, TIPO_SERVICO, EMITENTE_ID_ENTIDADE, EMITENTE_RAZAO_SOCIAL, VALOR_TOTAL_CARGA, FORMA_EMISSAO)
SELECT ID, 1, SITUACAO, 1, '1', NUMERO, TRUNC(SYSDATE) - DIAS,
       NORVA_FIS.CHAVE_ACESSO(41, TRUNC(SYSDATE) - DIAS, (SELECT CPF_CNPJ FROM NORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = 101), 57,
                              1, NUMERO, 1, 99000000 + NUMERO),
       '57', 0, 0, 101, 'TRANSPORTES SERRA AZUL LTDA', VALOR, '1'
  FROM (SELECT 9901 ID, 'A' SITUACAO, 9901 NUMERO, 2 DIAS, 45000 VALOR FROM DUAL
        UNION ALL SELECT 9902, 'C', 9902, 40, 12000 FROM DUAL
        UNION ALL SELECT 9903, 'A', 9903, 1, 8000 FROM DUAL);
-- the authorised XML as the Manager eDoc hands it out, and CT-e 9902's cancellation event
UPDATE NORVA_FIS.CTE SET ARQUIVO_CTE =
  '<?xml version="1.0" encoding="UTF-8"?><cteProc xmlns="http://www.portalfiscal.inf.br/cte" versao="4.00"><CTe><infCte Id="CTe' ||
  CHAVE_ACESSO || '" versao="4.00"><ide><serie>1</serie><nCT>' || NUMERO_DOCUMENTO ||
  '</nCT></ide><emit><CNPJ>44555666000181</CNPJ><xNome>TRANSPORTES SERRA AZUL LTDA</xNome></emit><total><vTotal>' ||
  VALOR_TOTAL_CARGA || '</vTotal></total></infCte></CTe><protCTe versao="4.00"><infProt><chCTe>' || CHAVE_ACESSO ||
  '</chCTe><nProt>141260000' || NUMERO_DOCUMENTO || '</nProt><cStat>100</cStat></infProt></protCTe></cteProc>'
 WHERE ID_CTE IN (9901, 9902, 9903);
UPDATE NORVA_FIS.CTE SET XML_CANCELAMENTO =
  '<?xml version="1.0" encoding="UTF-8"?><procEventoCTe xmlns="http://www.portalfiscal.inf.br/cte" versao="4.00"><eventoCTe>' ||
  '<infEvento><tpEvento>110111</tpEvento><chCTe>' || CHAVE_ACESSO || '</chCTe></infEvento></eventoCTe></procEventoCTe>',
  DATA_CANCELAMENTO = TRUNC(SYSDATE) - 39
 WHERE ID_CTE = 9902;

INSERT INTO NORVA_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL_SEGURO, ID_SEGURADORA, NOME_SEGURADORA, NUMERO_APOLICE,
  SITUACAO_AVERBACAO, XML_RETORNO_AVERBACAO, NUMERO_AVERBACAO, ORIGEM_AVERBACAO)
VALUES (9901, 9901, 4, 9, 'SEGURADORA ATM DE CARGAS S.A.', '7799001', 'P', NULL, NULL, NULL);
INSERT INTO NORVA_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL_SEGURO, ID_SEGURADORA, NOME_SEGURADORA, NUMERO_APOLICE,
  SITUACAO_AVERBACAO, XML_RETORNO_AVERBACAO, NUMERO_AVERBACAO, ORIGEM_AVERBACAO)
VALUES (9902, 9902, 4, 9, 'SEGURADORA ATM DE CARGAS S.A.', '7799001', 'P',
  '<Averbacao><AVERBADO><NUMDOC>9902</NUMDOC><PROTOCOLO><PROTOCOLONUMERO>06601199999</PROTOCOLONUMERO></PROTOCOLO></AVERBADO></Averbacao>',
  '06601199999', 'A');
INSERT INTO NORVA_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL_SEGURO, ID_SEGURADORA, NOME_SEGURADORA, NUMERO_APOLICE)
VALUES (9903, 9903, 4, 8, 'SEGURADORA SEM INTEGRAÇÃO S.A.', '8800001');
