-- Card payments through the checkout service: the collection species that name the service and its
-- console API, the order's payment link, checkout order number and card situation, every answer of
-- the service in the order's card-transaction history, and what the link's description and weight
-- read of the items and products.
-- version 1

-- TIPO 'CT' a card species; TIPO_INTEGRACAO_API 1 the Cielo checkout, through the console API
-- ID_INTEGRACAO_API; ID_AUTO_TEXTO_INTEGRACAO the notice of a new payment link;
-- PREC_ACRESC_PRE_AUTORIZADO the percentage the pre-authorisation adds to the order's value
ALTER TABLE NORVA_FIN.ESPECIE_COBRANCA ADD (
  TIPO_INTEGRACAO_API        NUMBER(2),
  ID_INTEGRACAO_API          NUMBER(10),
  ID_AUTO_TEXTO_INTEGRACAO   NUMBER(10),
  PREC_ACRESC_PRE_AUTORIZADO NUMBER(7,4)
);

-- CARTAO_SITUACAO 'P' link issued, 'A' paid or captured, 'R' denied, 'C' expired or cancelled
ALTER TABLE NORVA_VEN.PEDIDO ADD (
  ID_ESPECIE_COBRANCA        NUMBER(10),
  ID_LINK                    VARCHAR2(100),
  URL_LINK                   VARCHAR2(400),
  ORDER_NUMBER_LINK          VARCHAR2(100),
  CARTAO_SITUACAO            VARCHAR2(1),
  PREC_ACRESC_PRE_AUTORIZADO NUMBER(7,4),
  PARCELAS                   NUMBER(3),
  DATA_ALTERACAO             DATE
);

-- OPERACAO 'A' link issued, 'P' payment found through the link, 'F' through the order number,
-- 'V' captured, 'C' denied or cancelled; STATUS the service's payment status number
ALTER TABLE NORVA_VEN.HISTORICO_TRANSACAO_CARTAO ADD (
  OPERACAO             VARCHAR2(1),
  DATA                 DATE,
  DATA_EVENTO          DATE,
  VIGENCIA_AUTORIZACAO DATE,
  VALOR                NUMBER(15,2),
  STATUS               NUMBER(2),
  LINK_PREAUTORIZACAO  VARCHAR2(400),
  MOTIVO               VARCHAR2(400)
);
CREATE SEQUENCE NORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO START WITH 1 NOCACHE;
CREATE INDEX NORVA_VEN.IX_HISTORICO_CARTAO_PEDIDO ON NORVA_VEN.HISTORICO_TRANSACAO_CARTAO (SEQUENCIAL_PEDIDO);

-- the weight unit of a product (else its unit of measure)
ALTER TABLE NORVA_VEN.PRODUTO ADD (CODIGO_UNIDADE_PESO VARCHAR2(6), CODIGO_UNIDADE_MEDIDA VARCHAR2(6));

-- An order item as the payment link tells it: its weight for the order's total and for the
-- description, and its value. The weighed quantity is QUANTIDADE_PESO, or QUANTIDADE when that is
-- null or 0; the unit weight the item's average stock weight, else the product's net weight;
-- unit items (TIPO_UNIDADE_MEDIDA 'U') weigh their quantity times the unit weight.
CREATE VIEW NORVA_VEN.V_ITEM_PEDIDO_CARTAO AS
SELECT X.SEQUENCIAL_PEDIDO, X.SEQUENCIAL_ITEM_PEDIDO, X.DESCRICAO,
       CASE WHEN X.EXPEDIDO = 1 THEN X.PESADO
            WHEN X.UNITARIO = 1 THEN X.QUANTIDADE * X.PESO_UNIDADE
            ELSE X.QUANTIDADE END PESO_TOTAL,
       CASE WHEN X.EXPEDIDO = 1 AND X.MODO_EMBARQUE = 'L' THEN X.PESADO
            WHEN X.UNITARIO = 1 THEN X.QUANTIDADE * X.PESO_UNIDADE
            ELSE X.QUANTIDADE END PESO_DESCRICAO,
       X.VALOR_UNITARIO *
       CASE WHEN X.EXPEDIDO = 1 THEN
              CASE WHEN X.UNITARIO = 1 AND X.UNIDADE_PESO = 'KG' THEN
                     CASE WHEN NVL(X.QUANTIDADE_PESO, 0) = 0 THEN X.QUANTIDADE * X.PESO_UNIDADE ELSE X.QUANTIDADE_PESO END
                   WHEN X.UNITARIO = 1 THEN
                     CASE WHEN NVL(X.QUANTIDADE_EXPEDIDA, 0) = 0 THEN X.QUANTIDADE ELSE X.QUANTIDADE_EXPEDIDA END
                   ELSE X.PESADO END
            WHEN X.UNITARIO = 1 AND X.UNIDADE_PESO = 'KG' THEN X.QUANTIDADE * X.PESO_UNIDADE
            ELSE X.QUANTIDADE END VALOR
  FROM (SELECT I.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_ITEM_PEDIDO, P.DESCRICAO, NVL(I.EXPEDIDO, 0) EXPEDIDO, I.MODO_EMBARQUE,
               NVL(I.QUANTIDADE, 0) QUANTIDADE, I.QUANTIDADE_PESO, I.QUANTIDADE_EXPEDIDA, NVL(I.VALOR_UNITARIO, 0) VALOR_UNITARIO,
               CASE WHEN NVL(I.QUANTIDADE_PESO, 0) = 0 THEN NVL(I.QUANTIDADE, 0) ELSE I.QUANTIDADE_PESO END PESADO,
               NVL(I.PESO_MEDIO_ESTOQUE, NVL(P.PESO_LIQUIDO, 0)) PESO_UNIDADE,
               DECODE(P.TIPO_UNIDADE_MEDIDA, 'U', 1, 0) UNITARIO,
               NVL(P.CODIGO_UNIDADE_PESO, P.CODIGO_UNIDADE_MEDIDA) UNIDADE_PESO
          FROM NORVA_VEN.ITEM_PEDIDO I, NORVA_VEN.PRODUTO P
         WHERE P.SEQUENCIAL_PRODUTO (+) = I.SEQUENCIAL_PRODUTO) X;
