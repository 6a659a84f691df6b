-- Invoices printed on pre-printed forms. Company 4, the group's trading branch in Ponta Grossa
-- (PR), issues no electronic invoices: its order category 840 prints with the layout
-- "NOTA FORMULARIO 18X18" on an 18 x 18 cm form; four invoices wait in typing, two of them on load
-- 8401 (its truck, driver and carrier printed), one an export with its order's data. Company 5, the
-- branch in Ciudad del Este (Paraguay), withholds IVA from its suppliers and prints the receipts.

INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, CGC, UF, CIDADE)
VALUES (4, 'SERRA AZUL COMERCIAL LTDA', 'Comércio atacadista de alimentos', '12.345.678/0001-95', 'PR', 'PONTA GROSSA');
INSERT INTO NORVA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('NORVA', 4);
INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (840, 1);
UPDATE NORVA_VEN.ENTIDADE SET CODIGO_ENTIDADE = 8400, NOME = 'SERRA AZUL COMERCIAL LTDA', CPF_CNPJ = '12345678000195',
  CIDADE = 'PONTA GROSSA', UF = 'PR', TIPO_ENTIDADE = 'J' WHERE ID_ENTIDADE = 840;
INSERT INTO NORVA_VEN.PARAMETROS (CODIGO_EMPRESA, EMITENTE_ID_ENTIDADE) VALUES (4, 840);
UPDATE NORVA_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 4;

INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (841, 1);
UPDATE NORVA_VEN.ENTIDADE SET CODIGO_ENTIDADE = 8410, NOME = 'MERCADO BOA VISTA LTDA', CPF_CNPJ = '98765432000198',
  ENDERECO = 'RUA XV DE NOVEMBRO', NUMERO = '120', BAIRRO = 'CENTRO', CIDADE = 'CASTRO', UF = 'PR',
  TIPO_ENTIDADE = 'J' WHERE ID_ENTIDADE = 841;

INSERT INTO NORVA_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT)
VALUES (NORVA_FIS.SQ_LAYOUT_NOTA_FISCAL.NEXTVAL, 'NOTA FORMULARIO 18X18', '<?xml version="1.0"?>
<norva-report version="1" pipeline="RBpp_NotaFiscal">
  <page width="180" height="180" orientation="portrait" left="5" top="5" right="5" bottom="5" />
  <band kind="detail" height="60">
    <dbtext name="Saida" left="120" top="4" width="5" height="5" pipeline="RBpp_NotaFiscal" field="MARCA_SAIDA" font="Liberation Mono" size="9" />
    <dbtext name="Entrada" left="130" top="4" width="5" height="5" pipeline="RBpp_NotaFiscal" field="MARCA_ENTRADA" font="Liberation Mono" size="9" />
    <dbtext name="Numero" left="145" top="4" width="25" height="5" pipeline="RBpp_NotaFiscal" field="NUMERO_DOCUMENTO" font="Liberation Mono" size="9" />
    <dbtext name="Transportadora" left="0" top="10" width="90" height="5" pipeline="RBpp_NotaFiscal" field="NOME_TRANSPORTADORA" font="Liberation Mono" size="9" />
    <dbtext name="CnpjTransportadora" left="95" top="10" width="40" height="5" pipeline="RBpp_NotaFiscal" field="CPF_CNPJ_TRANSPORTADORA" font="Liberation Mono" size="9" />
    <dbtext name="Natureza" left="0" top="16" width="90" height="5" pipeline="RBpp_NotaFiscal" field="NATUREZA_OPERACAO_DESCRICAO" font="Liberation Mono" size="9" />
    <dbtext name="Cfop" left="95" top="16" width="20" height="5" pipeline="RBpp_NotaFiscal" field="NATUREZA_OPERACAO_CODIGO" font="Liberation Mono" size="9" />
    <dbtext name="Destinatario" left="0" top="26" width="110" height="5" pipeline="RBpp_NotaFiscal" field="NOME_DESTINATARIO" font="Liberation Mono" size="9" />
    <dbtext name="Documento" left="120" top="26" width="50" height="5" pipeline="RBpp_NotaFiscal" field="DOCUMENTO_DESTINATARIO" font="Liberation Mono" size="9" />
    <dbtext name="Condicao" left="120" top="34" width="30" height="5" pipeline="RBpp_NotaFiscal" field="CONDICAO_PAGAMENTO" font="Liberation Mono" size="9" />
    <dbtext name="Prazo" left="155" top="34" width="15" height="5" pipeline="RBpp_NotaFiscal" field="PRAZO_DIAS" font="Liberation Mono" size="9" />
    <dbtext name="Placa" left="0" top="40" width="20" height="5" pipeline="RBpp_NotaFiscal" field="PLACA_VEICULO" font="Liberation Mono" size="9" />
    <dbtext name="UfVeiculo" left="22" top="40" width="8" height="5" pipeline="RBpp_NotaFiscal" field="UF_VEICULO" font="Liberation Mono" size="9" />
    <dbtext name="Motorista" left="32" top="40" width="60" height="5" pipeline="RBpp_NotaFiscal" field="NOME_MOTORISTA" font="Liberation Mono" size="9" />
    <dbtext name="DocumentoMotorista" left="95" top="40" width="30" height="5" pipeline="RBpp_NotaFiscal" field="DOCUMENTO_MOTORISTA" font="Liberation Mono" size="9" />
    <dbtext name="Carga" left="150" top="40" width="20" height="5" pipeline="RBpp_NotaFiscal" field="SEQUENCIAL_ROMANEIO" font="Liberation Mono" size="9" />
    <subreport name="Itens" left="0" top="45" width="170" height="5" pipeline="RBpp_ItemNota">
      <band kind="detail" height="5">
        <dbtext name="Quantidade" left="0" top="0" width="15" height="5" pipeline="RBpp_ItemNota" field="QUANTIDADE_ITEM" font="Liberation Mono" size="8" align="right" />
        <dbtext name="Descricao" left="18" top="0" width="100" height="5" pipeline="RBpp_ItemNota" field="DESCRICAO_LINHA" font="Liberation Mono" size="8" />
        <dbtext name="Unitario" left="120" top="0" width="20" height="5" pipeline="RBpp_ItemNota" field="VALOR_UNITARIO_TEXTO" font="Liberation Mono" size="8" align="right" />
        <dbtext name="Total" left="142" top="0" width="28" height="5" pipeline="RBpp_ItemNota" field="VALOR_TOTAL_TEXTO" font="Liberation Mono" size="8" align="right" />
      </band>
    </subreport>
  </band>
  <band kind="footer" height="25">
    <dbtext name="Iva5" left="0" top="0" width="40" height="5" pipeline="RBpp_NotaFiscal" field="TOTAL_IVA_5" font="Liberation Mono" size="9" />
    <dbtext name="Iva10" left="45" top="0" width="40" height="5" pipeline="RBpp_NotaFiscal" field="TOTAL_IVA_10" font="Liberation Mono" size="9" />
    <dbtext name="ValorTotal" left="130" top="0" width="40" height="5" pipeline="RBpp_NotaFiscal" field="VALOR_TOTAL_TEXTO" font="Liberation Mono" size="9" align="right" />
    <dbtext name="Extenso" left="0" top="8" width="170" height="5" pipeline="RBpp_NotaFiscal" field="VALOR_EXTENSO" font="Liberation Mono" size="8" />
    <dbtext name="Navio" left="0" top="16" width="40" height="4" pipeline="RBpp_NotaFiscal" field="NAVIO" font="Liberation Mono" size="8" />
    <dbtext name="Incoterms" left="42" top="16" width="10" height="4" pipeline="RBpp_NotaFiscal" field="INCOTERMS" font="Liberation Mono" size="8" />
    <dbtext name="Container" left="54" top="16" width="30" height="4" pipeline="RBpp_NotaFiscal" field="CONTAINER" font="Liberation Mono" size="8" />
    <dbtext name="Invoice" left="86" top="16" width="30" height="4" pipeline="RBpp_NotaFiscal" field="NUMERO_INVOICE" font="Liberation Mono" size="8" />
    <dbtext name="Referencia" left="0" top="20" width="40" height="4" pipeline="RBpp_NotaFiscal" field="REFERENCIA_EXPORTACAO" font="Liberation Mono" size="8" />
    <dbtext name="Adiantamento" left="45" top="20" width="35" height="4" pipeline="RBpp_NotaFiscal" field="VALOR_ADIANTAMENTO_TEXTO" font="Liberation Mono" size="8" />
    <dbtext name="Liquido" left="85" top="20" width="40" height="4" pipeline="RBpp_NotaFiscal" field="VALOR_LIQUIDO_TEXTO" font="Liberation Mono" size="8" />
    <sysvar name="Folha" kind="page" prefix="Folha " left="130" top="16" width="40" height="5" font="Liberation Mono" size="7" />
  </band>
</norva-report>');
INSERT INTO NORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ID_LAYOUT_NOTA_FISCAL)
VALUES (840, 'VENDA FORMULARIO', 1);
INSERT INTO NORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO) VALUES (841, 'BONIFICACAO');

INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, SITUACAO, TIPO_DOCUMENTO,
  ID_ENTIDADE_DEST, CATEGORIA, NATUREZA_OPERACAO, DATA_EMISSAO, VALOR_PRODUTOS, VALOR_TOTAL)
VALUES (84001, 4, 1501, 1, 'D', 1, 841, 840, '5102VENDA DE MERCADORIA', TO_DATE('2026-12-15', 'YYYY-MM-DD'), 160, 160);
INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, SITUACAO, TIPO_DOCUMENTO,
  ID_ENTIDADE_DEST, CATEGORIA, NATUREZA_OPERACAO, DATA_EMISSAO, VALOR_PRODUTOS, VALOR_TOTAL)
VALUES (84002, 4, 1502, 1, 'D', 1, 841, 840, '5102VENDA DE MERCADORIA', TO_DATE('2026-12-15', 'YYYY-MM-DD'), 95.5, 95.5);
INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, SITUACAO, TIPO_DOCUMENTO,
  ID_ENTIDADE_DEST, CATEGORIA, NATUREZA_OPERACAO, DATA_EMISSAO, VALOR_PRODUTOS, VALOR_TOTAL)
VALUES (84003, 4, 1503, 1, 'D', 1, 841, 841, '5910BONIFICACAO', TO_DATE('2026-12-16', 'YYYY-MM-DD'), 10, 10);

INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, DESCRICAO, UNIDADE_MEDIDA, QUANTIDADE,
  QUANTIDADE_SECUNDARIA, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NCM, CST_ICMS, ALIQUOTA_ICMS, VALOR_ICMS)
VALUES (840011, 84001, 1, 'QUEIJO PRATO', 'KG', 12.345, 3, 10, 123.45, '04069090', '0', 10, 12.35);
INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, DESCRICAO, UNIDADE_MEDIDA, QUANTIDADE,
  QUANTIDADE_SECUNDARIA, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NCM, CST_ICMS, ALIQUOTA_ICMS, VALOR_ICMS)
VALUES (840012, 84001, 2, 'DOCE DE LEITE 400G', 'UN', 5, 2, 7.31, 36.55, '17049020', '0', 5, 1.83);
INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, DESCRICAO, UNIDADE_MEDIDA, QUANTIDADE,
  QUANTIDADE_SECUNDARIA, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NCM, CST_ICMS, ALIQUOTA_ICMS, VALOR_ICMS)
VALUES (840021, 84002, 1, 'MANTEIGA 200G', 'UN', 10, 2, 9.55, 95.5, '04051000', '0', 10, 9.55);
INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, DESCRICAO, UNIDADE_MEDIDA, QUANTIDADE,
  QUANTIDADE_SECUNDARIA, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NCM, CST_ICMS, ALIQUOTA_ICMS, VALOR_ICMS)
VALUES (840031, 84003, 1, 'IOGURTE 170G', 'UN', 10, 1.7, 1, 10, '04032000', '40', 0, 0);
INSERT INTO NORVA_NFE.DUPLICATA_NOTA (ID_DUPLICATA_NOTA, ID_NOTA_FISCAL, NUMERO, DATA_VENCIMENTO, VALOR)
VALUES (840011, 84001, '1501/1', TO_DATE('2027-01-14', 'YYYY-MM-DD'), 160);

-- the export to Paraguay, and load 8401 that carries it with invoice 1501: truck, driver, carrier
INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (842, 1);
UPDATE NORVA_VEN.ENTIDADE SET CODIGO_ENTIDADE = 8420, NOME = 'DISTRIBUIDORA DEL ESTE S.A.', CPF_CNPJ = '800987654',
  ENDERECO = 'AVENIDA SAN BLAS', NUMERO = '1450', CIDADE = 'CIUDAD DEL ESTE', UF = 'EX', TIPO_ENTIDADE = 'J'
  WHERE ID_ENTIDADE = 842;
INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (843, 1);
UPDATE NORVA_VEN.ENTIDADE SET CODIGO_ENTIDADE = 8430, NOME = 'JOAO CARLOS PEREIRA', CPF_CNPJ = '52998224725',
  CIDADE = 'PONTA GROSSA', UF = 'PR', TIPO_ENTIDADE = 'F' WHERE ID_ENTIDADE = 843;
INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (844, 1);
UPDATE NORVA_VEN.ENTIDADE SET CODIGO_ENTIDADE = 8440, NOME = 'EXPRESSO CAMPOS GERAIS LTDA', CPF_CNPJ = '11222333000181',
  ENDERECO = 'RODOVIA BR-376', NUMERO = 'KM 500', CIDADE = 'PONTA GROSSA', UF = 'PR', RG_INSCRICAO = '9012345678',
  TIPO_ENTIDADE = 'J' WHERE ID_ENTIDADE = 844;
INSERT INTO NORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, ID_ENTIDADE) VALUES (8401, 843);
INSERT INTO NORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, MARCA, NUMERO_PLACA, UF, TIPO_RODADO)
VALUES (8401, 'CAVALO MECANICO VM 330', 'VOLVO', 'ABC1D23', 'PR', '03');
INSERT INTO NORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, DATA, PLACA_VEICULO, CODIGO_VEICULO, CODIGO_MOTORISTA, NUMERO_LACRE,
  CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA)
VALUES (8401, TO_DATE('2026-12-16', 'YYYY-MM-DD'), 'ABC1D23', 8401, 8401, 'LAC-000841', 4, 844);
INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, SITUACAO, TIPO_DOCUMENTO,
  ID_ENTIDADE_DEST, SEQUENCIAL_TRANSPORTADORA, CATEGORIA, NATUREZA_OPERACAO, DATA_EMISSAO, VALOR_PRODUTOS, VALOR_TOTAL)
VALUES (84004, 4, 1504, 1, 'D', 1, 842, 844, 840, '7101VENDA PARA O EXTERIOR', TO_DATE('2026-12-16', 'YYYY-MM-DD'),
  1250, 1250);
INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, DESCRICAO, UNIDADE_MEDIDA, QUANTIDADE,
  QUANTIDADE_SECUNDARIA, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NCM, CST_ICMS, ALIQUOTA_ICMS, VALOR_ICMS)
VALUES (840041, 84004, 1, 'LEITE EM PO INTEGRAL 25KG', 'UN', 50, 1250, 25, 1250, '04022110', '41', 0, 0);
UPDATE NORVA_NFE.NOTA_FISCAL SET SEQUENCIAL_TRANSPORTADORA = 844 WHERE ID_NOTA_FISCAL = 84001;
INSERT INTO NORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, SEQUENCIAL_CATEGORIA_PEDIDO)
VALUES (8401, 4, 8401, 840);
INSERT INTO NORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, SEQUENCIAL_CATEGORIA_PEDIDO)
VALUES (8404, 4, 8401, 840);
INSERT INTO NORVA_VEN.PEDIDO_EXPORTACAO (SEQUENCIAL_PEDIDO, REFERENCIA, NAVIO, INCOTERMS, CONTAINER, NUMERO_INVOICE,
  VALOR_ADIANTAMENTO)
VALUES (8404, 'PO-2026-118', 'MSC ALEXANDRA', 'FOB', 'MSCU1234565', 'INV-8404', 250);
INSERT INTO NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO)
VALUES (84001, 84001, 8401, 8401);
INSERT INTO NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO)
VALUES (84004, 84004, 8401, 8404);

-- the Paraguayan branch and its IVA withholding receipt
INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, CGC, CIDADE)
VALUES (5, 'SERRA AZUL PARAGUAY S.A.', 'Transporte de cargas', '80012345-6', 'CIUDAD DEL ESTE');
INSERT INTO NORVA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('NORVA', 5);
INSERT INTO NORVA_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO)
VALUES (NORVA_FIS.SQ_LAYOUT_NOTA_FISCAL.NEXTVAL, 'COMPROBANTE DE RETENCION');
INSERT INTO NORVA_FIS.PARAMETRO_RETENCAO_IVA (CODIGO_EMPRESA, PERCENTUAL_RETENCAO_5, PERCENTUAL_RETENCAO_10, ID_LAYOUT_NOTA_FISCAL)
VALUES (5, 30, 30, 2);
INSERT INTO NORVA_MAT.FORNECEDOR (SEQUENCIAL_FORNECEDOR, NOME, RUC) VALUES (850, 'COMBUSTIBLES DEL ESTE S.R.L.', '80054321-0');
INSERT INTO NORVA_FIN.INDICE (SEQUENCIAL_INDICE, DESCRICAO, CIFRA) VALUES (1, 'GUARANI', 'Gs.');
INSERT INTO NORVA_FIS.COMPROVANTE_RETENCAO_IVA (ID_RELACIONAMENTO_RETENCAO_IVA, CODIGO_EMPRESA, NUMERO_COMPROVANTE,
  SEQUENCIAL_FORNECEDOR, SEQUENCIAL_INDICE, DATA_PAGAMENTO, DATA_CRIACAO, VALOR_TRANSACAO, IVA_INCLUIDO,
  VALOR_TOTAL_TRANSACAO, VALOR_RETENCAO_5, VALOR_RETENCAO_10)
VALUES (851, 5, '001-001-0000123', 850, 1, TO_DATE('2026-12-10', 'YYYY-MM-DD'), TO_DATE('2026-12-10', 'YYYY-MM-DD'),
  1100000, 'S', 1100000, 0, 30000);
INSERT INTO NORVA_FIS.COMPROVANTE_RETENCAO_IVA_TIT (ID_RELACIONAMENTO_RETENCAO_IVA, NUMERO_TITULO) VALUES (851, '4410/1');
INSERT INTO NORVA_FIS.COMPROVANTE_RETENCAO_IVA_TIT (ID_RELACIONAMENTO_RETENCAO_IVA, NUMERO_TITULO) VALUES (851, '4410/2');
