-- The sanitary certificate and transit guide of meat plants: which layout of each document the
-- installation prints (IMPRIME_GUIA_TRANSITO, IMPRIME_CERTIFICADO_INSPECAO), its billing method and
-- the firm name and inspection text its layouts print;
-- the company's defaults for the dialog (series, degrees, copies), whether the plant's data print
-- and whether the inspection number is asked; the plant's inspection number (SIF); and what the
-- print reads of the outgoing invoice ('I' issued), its items, products (COMESTIVEL 1 edible) and
-- customer.
-- version 1
-- (the billing method, the company's and customer's address and the exit note's company, customer,
-- number and date come with the receivables' slip data)

ALTER TABLE NORVA.CONFIG_NORVA ADD (
  IMPRIME_GUIA_TRANSITO        VARCHAR2(60),
  IMPRIME_CERTIFICADO_INSPECAO VARCHAR2(60),
  NOME_FIRMA_CERTIFICADO       VARCHAR2(100),
  TEXTO_INSPECAO_CERTIFICADO   VARCHAR2(100)
);

ALTER TABLE NORVA_VEN.PARAMETROS ADD (
  IMPRIME_DADOS_CERTIFICADO NUMBER(1) DEFAULT 0,
  SERIE_CERTIFICADO         VARCHAR2(10),
  GRAUS_CERTIFICADO         NUMBER(5),
  VIAS_CERTIFICADO          NUMBER(3),
  INFORMAR_NUMERO_SIF       NUMBER(1) DEFAULT 0
);

ALTER TABLE NORVA_FIS.EMPRESA ADD (SIF VARCHAR2(20), ESTABELECIMENTO_ORIGEM VARCHAR2(100));

ALTER TABLE NORVA_MAT.NOTA_SAIDA ADD (
  SITUACAO       VARCHAR2(1),
  MARCA          VARCHAR2(60)
);

ALTER TABLE NORVA_MAT.ITEM_NOTA_SERVICO ADD (
  SEQUENCIAL_PRODUTO NUMBER(10),
  UNIDADE            VARCHAR2(6),
  QUANTIDADE         NUMBER(15,4),
  PESO               NUMBER(15,4)
);

ALTER TABLE NORVA_VEN.PRODUTO ADD (
  DESCRICAO_CERTIFICADO VARCHAR2(100),
  EMBALAGEM             VARCHAR2(30),
  COMESTIVEL            NUMBER(1) DEFAULT 0
);

ALTER TABLE NORVA_FIN.CLIENTE ADD (
  CIDADE   VARCHAR2(60),
  UF       VARCHAR2(2)
);
