-- version 1
-- Receivables financing ("Supplier Pay"): the customers whose credit analysis type has the form 2
-- are financed; the type says whether FS-DA invoices still in processing are sent to it. An
-- order financed there carries the service's transaction code, an invoice the date its financing
-- was cancelled. The service is reached through NORVA_VEN.PKG_SUPPLIER_PAY, which here records
-- each call it takes in SUPPLIER_PAY_CHAMADA and refuses what a row of SUPPLIER_PAY_RECUSA names
-- (the operation and the invoice), with that row's message.
CREATE TABLE NORVA_VEN.TIPO_ANALISE_CREDITO (
  ID_TIPO_ANALISE_CREDITO NUMBER(10) NOT NULL,
  DESCRICAO               VARCHAR2(60),
  FORMA_ANALISE           NUMBER(2),
  SUPPLIER_ENVIO_NFE_FSDA NUMBER(1) DEFAULT 0,
  CONSTRAINT PK_TIPO_ANALISE_CREDITO PRIMARY KEY (ID_TIPO_ANALISE_CREDITO)
);
ALTER TABLE NORVA_VEN.ENTIDADE ADD (ID_TIPO_ANALISE_CREDITO NUMBER(10));
ALTER TABLE NORVA_VEN.PEDIDO ADD (SUPPLIER_CODIGO_TRANSACAO VARCHAR2(60));
ALTER TABLE NORVA_NFE.NOTA_FISCAL ADD (SUPPLIER_DATA_CANCELAMENTO DATE);

CREATE TABLE NORVA_VEN.SUPPLIER_PAY_CHAMADA (
  ID_SUPPLIER_PAY_CHAMADA NUMBER(10) NOT NULL,
  OPERACAO                VARCHAR2(30),
  ID_NOTA_FISCAL          NUMBER(10),
  RECUSADA                NUMBER(1) DEFAULT 0,
  DATA                    DATE,
  CONSTRAINT PK_SUPPLIER_PAY_CHAMADA PRIMARY KEY (ID_SUPPLIER_PAY_CHAMADA)
);
CREATE TABLE NORVA_VEN.SUPPLIER_PAY_RECUSA (
  OPERACAO       VARCHAR2(30) NOT NULL,
  ID_NOTA_FISCAL NUMBER(10) NOT NULL,
  MENSAGEM       VARCHAR2(400)
);

-- the service is used by the customers' analysis form, not by a switch of the sales parameters
ALTER TABLE NORVA_VEN.PARAMETROS DROP COLUMN UTILIZA_SUPPLIER_PAY;
