-- The generation of slips for receivables: the text model of the slip notice in the financial
-- parameters, the user's document mode (the merged slips opened instead of printed), the COM
-- slip component's receipt layout of a bank, and the credit-bureau items a slip can be stored on.
-- version 1

-- ID_AUTO_TEXTO: the text model (NORVA.AUTO_TEXTO) of the slip notice's subject and body
ALTER TABLE NORVA_FIN.PARAMETROS ADD (ID_AUTO_TEXTO NUMBER(10));

-- MODO_EMISSAO_DOCUMENTO_EDOC 'V': the user's documents are opened, not printed
ALTER TABLE NORVA_RH.FUNCIONARIO ADD (MODO_EMISSAO_DOCUMENTO_EDOC VARCHAR2(1));

-- the HTML receipt layout of the COM slip component, per bank
ALTER TABLE NORVA_FIN.BANCO ADD (HTML_BOLETO_COBREBEMX VARCHAR2(4000));

-- an item sent to the credit bureau, with the slip made for it
CREATE TABLE NORVA_FIN.SERASA_PEFIN_ITEM (
  ID_SERASA_PEFIN_ITEM      NUMBER(10) NOT NULL,
  SEQUENCIAL_TITULO_RECEBER NUMBER(10),
  NOME_ARQUIVO              VARCHAR2(200),
  BOLETO_IMPRESSO           BLOB,
  LINHA_DIGITAVEL           VARCHAR2(60),
  LINHA_INSTRUCAO_1         VARCHAR2(70),
  LINHA_INSTRUCAO_2         VARCHAR2(70),
  LINHA_INSTRUCAO_3         VARCHAR2(70),
  LINHA_INSTRUCAO_4         VARCHAR2(70),
  LINHA_INSTRUCAO_5         VARCHAR2(70),
  LINHA_INSTRUCAO_6         VARCHAR2(70),
  LINHA_INSTRUCAO_7         VARCHAR2(70),
  LINHA_INSTRUCAO_8         VARCHAR2(70),
  LOCAL_PAGAMENTO           VARCHAR2(70),
  CONSTRAINT PK_SERASA_PEFIN_ITEM PRIMARY KEY (ID_SERASA_PEFIN_ITEM)
);

-- the newest slip of a title is read by its date
CREATE INDEX NORVA_FIN.IX_TITULO_RECEBER_BOLETO_DATA ON NORVA_FIN.TITULO_RECEBER_BOLETO (SEQUENCIAL_TITULO_RECEBER, DATA_CRIACAO);
