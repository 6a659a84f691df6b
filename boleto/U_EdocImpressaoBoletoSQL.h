#pragma once
// The statements of the slip form: the two title selections, the agency data of a slip's
// accounts, the observation of a bank or account, and the trade bills of the invoices in key 8.

namespace boleto_sql {

// The inner select of a title selection, one row per title; the parts that differ between the
// two texts come in as arguments.
#define NORVA_BOLETO_SELECAO(NUMERO_PEDIDO, NOTA_JUNCAO, BANCO_JUNCAO, CNPJ_CLIENTE, ENDERECO_COBRANCA, REPRESENTANTE,        \
                             ENDERECO_CEDENTE_EMPRESA, INSTRUCAO_BANCO, PARCELA, DAYCOVAL, EXTRAS)                \
  "SELECT /*PRG# 9070*/ T.*,\n"                                                                                   \
  "       DECODE(SIGN(NVL(T.DIAS_PROTESTO, 0)), 1, TO_CHAR(T.DATA_VENCIMENTO + T.DIAS_PROTESTO, 'DD/MM/RRRR'), NULL) DATA_PROTESTO,\n" \
  "       ROUND(T.VALOR * T.DESCONTO / 100, 2) VALOR_DESCONTO,\n"                                                \
  "       TO_CHAR(T.DATA_VENCIMENTO, 'DDD') || TO_CHAR(T.DATA_VENCIMENTO, 'Y') VENCIMENTO_JULIANO,\n"            \
  "       NORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(T.CODIGO_BANCO, T.CODIGO_CEDENTE) || T.DIGITO_CEDENTE CODIGO_CEDENTE_FORMATADO\n" \
  "  FROM (SELECT DISTINCT TR.SEQUENCIAL_TITULO_RECEBER, TR.DATA_EMISSAO, TR.DESCONTO, TR.DATA_DESCONTO, TR.MORA_DIARIA,\n" \
  "               TR.SEQ_CONTA_CORRESPONDENTE, TR.BANCO_CORRESPONDENTE, TR.SUPPLIER_CODIGO_AUTORIZACAO,\n"        \
  "               TR.NUMERO_TITULO_BANCO, TR.CODIGO_CLIENTE, TR.CODIGO_REPRESENTANTE,\n"                          \
  "               NVL(DECODE(B.NUMERO_DOCUMENTO_BOLETO, 'P', " NUMERO_PEDIDO ", 'N', TO_CHAR(NF.NOTA_SAIDA), TR.NUMERO_TITULO), TR.NUMERO_TITULO) NUMERO_TITULO,\n" \
  "               NVL(DECODE(B.NUMERO_DOCUMENTO_BOLETO,\n"                                                      \
  "                   'P', (SELECT MIN(PD.NUMERO_PEDIDO) FROM NORVA_VEN.PEDIDO PD, NORVA_MAT.NOTA_SAIDA NX\n"     \
  "                          WHERE PD.SEQUENCIAL_PEDIDO = NVL(R1.SEQUENCIAL_PEDIDO, NX.SEQUENCIAL_PEDIDO)\n"     \
  "                            AND NX.SEQUENCIAL_NOTA_SAIDA(+) = R1.SEQUENCIAL_NOTA_SAIDA),\n"                    \
  "                   'N', (SELECT TO_CHAR(NX.NOTA_SAIDA) FROM NORVA_MAT.NOTA_SAIDA NX WHERE NX.SEQUENCIAL_NOTA_SAIDA = R1.SEQUENCIAL_NOTA_SAIDA),\n" \
  "                   TR.NUMERO_TITULO), TR.NUMERO_TITULO) NUMERO_DOCUMENTO,\n"                                 \
  "               DECODE(:OPCAO_VALOR, 2, :DATA_BASE, DECODE(E.IMPRESSAO_VENCIMENTO_FAT, 'O', TR.DATA_VENCIMENTO_ORIGINAL, TR.DATA_VENCIMENTO)) DATA_VENCIMENTO,\n" \
  "               NVL(CASE :OPCAO_VALOR WHEN 0 THEN TR.VALOR\n"                                                \
  "                   WHEN 1 THEN NORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(TR.SEQUENCIAL_TITULO_RECEBER, DECODE(NVL(TR.CODIGO_INDICE, 1), 1, SYSDATE, :DATA_BASE))\n" \
  "                   ELSE NORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(TR.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) END, 0) VALOR,\n" \
  "               TR.EMPRESA_LOCAL, EM.CODIGO_EMPRESA, EM.CGC CNPJ, EM.RAZAO_SOCIAL NOME_EMPRESA, EM.EMAIL_FINANCEIRO,\n" \
  "               C.RAZAO_SOCIAL NOME_CLIENTE, C.TIPO_PESSOA TIPO_INSCRICAO, " CNPJ_CLIENTE " CNPJ_CLIENTE,\n"         \
  "               DECODE(" ENDERECO_COBRANCA ", NULL, C.ENDERECO || ' ' || C.NUMERO, C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA) ENDERECO,\n" \
  "               DECODE(" ENDERECO_COBRANCA ", NULL, C.BAIRRO, C.BAIRRO_COBRANCA) BAIRRO,\n"                      \
  "               NORVA.SO_NUMERO(DECODE(" ENDERECO_COBRANCA ", NULL, C.CEP, C.CEP_COBRANCA)) CEP,\n"                \
  "               CI.DESCRICAO CIDADE, CI.UF,\n"                                                                 \
  "               TR.CODIGO_CLIENTE || '/' || " REPRESENTANTE " CODIGO_CLIENTE_REPRESENTANTE,\n"                    \
  "               NF.NOTA_SAIDA, NF.SEQUENCIAL_NOTA_SAIDA, TO_NUMBER(TR.CODIGO_BANCO) CODIGO_BANCO,\n"             \
  "               DECODE(TR.SEQ_CONTA_CORRESPONDENTE, NULL, B.LOCAL_PAGAMENTO, BC.LOCAL_PAGAMENTO) LOCAL_PAGAMENTO,\n" \
  "               E.CODIGO_CARTEIRA CARTEIRA, CA.CARTEIRA_IMPRESSAO, CA.ESPECIE_BOLETO, CA.DIAS_PROTESTO,\n"       \
  "               NVL(CA.TIPO_COBRANCA, 0) TIPO_COBRANCA_CARTEIRA,\n"                                            \
  "               NVL(CT.NOME, CC.NOME) NOME_CEDENTE, NVL(CT.IMPRIME_ENDERECO_CEDENTE, CC.IMPRIME_ENDERECO_CEDENTE) IMPRIME_ENDERECO_CEDENTE,\n" \
  "               NVL(CT.USO_BANCO_COBRANCA, CC.USO_BANCO_COBRANCA) USO_BANCO_COBRANCA,\n"                       \
  "               NVL(CT.IMPRIME_DIGITO_VERIFICADOR, CC.IMPRIME_DIGITO_VERIFICADOR) IMPRIME_DIGITO_VERIFICADOR,\n" \
  "               NVL(CT.NOSSO_NUMERO_REGRA_PADRAO, CC.NOSSO_NUMERO_REGRA_PADRAO) NOSSO_NUMERO_REGRA_PADRAO,\n"  \
  "               NVL(CT.ACEITE_COBRANCA, CC.ACEITE_COBRANCA) ACEITE_COBRANCA,\n"                                \
  "               NVL(CT.CODIGO_EMPRESA_BANCO, CC.CODIGO_EMPRESA_BANCO) CODIGO_EMPRESA_BANCO,\n"                 \
  "               NVL(CT.IDENTIFICACAO_EMPRESA_COBRANCA, CC.IDENTIFICACAO_EMPRESA_COBRANCA) IDENTIFICACAO_EMPRESA_COBRANCA,\n" \
  "               NVL(CT.UTILIZA_COBREBEMX, CC.UTILIZA_COBREBEMX) UTILIZA_COBREBEMX,\n"                          \
  "               NVL(CT.LINHA_DIGITAVEL_RECIB_PAGADOR, CC.LINHA_DIGITAVEL_RECIB_PAGADOR) LINHA_DIGITAVEL_RECIB_PAGADOR,\n" \
  "               NVL(CT.NOME_BENEFICIARIO, CC.NOME_BENEFICIARIO) NOME_BENEFICIARIO,\n"                          \
  "               NVL(CT.NOSSO_NUMERO_INI, CC.NOSSO_NUMERO_INI) NOSSO_NUMERO_INI,\n"                             \
  "               NVL(CT.NOSSO_NUMERO_FIM, CC.NOSSO_NUMERO_FIM) NOSSO_NUMERO_FIM,\n"                             \
  "               NVL(CT.PREFIXO_BOLETO, CC.PREFIXO_BOLETO) PREFIXO_BOLETO,\n"                                   \
  "               NVL(CT.QUANTIDADE_RESTA_MSG, CC.QUANTIDADE_RESTA_MSG) QUANTIDADE_RESTA_MSG,\n"                 \
  "               NVL(CT.FLAG_MENSAGEM, CC.FLAG_MENSAGEM) FLAG_MENSAGEM,\n"                                      \
  "               NVL(CT.SEQUENCIAL_CONTA_CORRENTE, CC.SEQUENCIAL_CONTA_CORRENTE) SEQ_CONTA_CORRENTE_DEFAULT,\n" \
  "               NVL(CT.NUMERO_CONTA, CC.NUMERO_CONTA) CONTA_CORRENTE_DEFAULT,\n"                               \
  "               NVL(CT.DIGITO, CC.DIGITO) DIGITO_CONTA_CORRENTE_DEFAULT, NVL(CT.ID_TIPO_CONTA, CC.ID_TIPO_CONTA) TIPO_CONTA,\n" \
  "               NVL(NVL(CT.CIP, CC.CIP), '000') CIP,\n"                                                        \
  "               DECODE(NVL(CT.IMPRIME_ENDERECO_CEDENTE, CC.IMPRIME_ENDERECO_CEDENTE), 1,\n"                   \
  "                      NVL(CT.ENDERECO, CC.ENDERECO) || ',' || NVL(CT.NUMERO, CC.NUMERO) || ' - ' || NVL(CT.BAIRRO, CC.BAIRRO) || ' - ' ||\n" \
  "                      NVL(CT.CIDADE, CC.CIDADE) || ' - ' || NVL(CT.UF, CC.UF) || ' - CEP: ' || NVL(CT.CEP, CC.CEP),\n" \
  "                      DECODE(ECT.ENDERECO, NULL, " ENDERECO_CEDENTE_EMPRESA ",\n"                                  \
  "                             ECT.ENDERECO || ', ' || ECT.NUMERO || ' ' || ECT.BAIRRO)) ENDERECO_CEDENTE,\n"      \
  "               DECODE(ECT.CEP, NULL, EM.CEP || ' ' || EM.CIDADE || ' ' || EM.UF,\n"                           \
  "                      ECT.CEP || ' ' || ECT.CIDADE || ' ' || ECT.UF) COMPLEMENTO_CEDENTE,\n"                   \
  "               DECODE(NVL(B.TIPO_NUMERACAO_BOLETO, 'B'), 'B', B.CODIGO_EMPRESA_BANCO, NVL(CT.CODIGO_CEDENTE, CC.CODIGO_CEDENTE)) CODIGO_CEDENTE,\n" \
  "               DECODE(NVL(B.TIPO_NUMERACAO_BOLETO, 'B'), 'B', B.DIGITO_EMPRESA_BANCO, NVL(CT.DIGITO_CEDENTE, CC.DIGITO_CEDENTE)) DIGITO_CEDENTE,\n" \
  "               DECODE(CTC.SEQUENCIAL_CONTA_CORRENTE, NULL, NVL(CT.IMPRIME_SACADOR_AVALISTA, CC.IMPRIME_SACADOR_AVALISTA), CTC.IMPRIME_SACADOR_AVALISTA) IMPRIME_SACADOR_AVALISTA,\n" \
  "               DECODE(CTC.SEQUENCIAL_CONTA_CORRENTE, NULL, NVL(CT.SACADOR_AVALISTA, CC.SACADOR_AVALISTA), CTC.SACADOR_AVALISTA) SACADOR_AVALISTA,\n" \
  "               NVL(DECODE(CTC.SEQUENCIAL_CONTA_CORRENTE, NULL, NVL(CT.SACADOR_AVALISTA_CNPJ, CC.SACADOR_AVALISTA_CNPJ), CTC.SACADOR_AVALISTA_CNPJ), EM.CGC) SACADOR_AVALISTA_CNPJ,\n" \
  "               NVL(DECODE(CTC.SEQUENCIAL_CONTA_CORRENTE, NULL, NVL(CT.BOLETO_RESPONSABILIDADE, CC.BOLETO_RESPONSABILIDADE), CTC.BOLETO_RESPONSABILIDADE), 'B') BOLETO_RESPONSABILIDADE,\n" \
  "               CT.CODIGO_CONVENIO_PAGAMENTO, " DAYCOVAL ",\n"                                                  \
  "               NVL((SELECT SUM(DECODE(IC.TIPO_MODIFICACAO, 'S', -1, 1) *\n"                                 \
  "                               TO_NUMBER(REPLACE(NVL(NORVA.RETIRA_ESPACOS(IT.COMPLEMENTO), '0'), ',', '.')))\n" \
  "                      FROM NORVA_FIN.INSTRUCAO_TITULO IT, NORVA_FIN.INSTRUCAO_COBRANCA IC\n"                  \
  "                     WHERE IT.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER\n"                     \
  "                       AND IC.ID_INSTRUCAO_COBRANCA = IT.ID_INSTRUCAO_COBRANCA\n"                             \
  "                       AND IC.CAMPO_MODIFICACAO = 'A' AND IC.TIPO_COMPLEMENTO = 'N'" INSTRUCAO_BANCO "), 0) DESCONTO_ABATIMENTO,\n" \
  "               NVL(E.TIPO_IDENTIFICADOR_BOLETO, 4) TIPO_IDENTIFICADOR_BOLETO, NVL(E.COBRANCA_REGISTRADA, 1) COBRANCA_REGISTRADA,\n" \
  "               " PARCELA " PARCELA,\n"                                                                      \
  "               E.ID_ESPECIE_COBRANCA, NVL(E.NAO_EMITE_BOLETO_FATURAMENTO, 0) NAO_EMITE_BOLETO_FATURAMENTO, E.MULTA,\n" \
  "               E.PERCENTUAL_MORA_DIARIA, B.NUMERO_DOCUMENTO_BOLETO, E.IMPRESSAO_VENCIMENTO_FAT,\n"             \
  "               ROUND(TR.VALOR * TR.MULTA / 100, 2) VALOR_MULTA, NVL(TR.SITUACAO_APROVACAO, 'A') SITUACAO_APROVACAO,\n" \
  "               TO_CHAR(TR.DATA_VENCIMENTO, 'DDMMYY') DATA_VENCIMENTO_HSBC, C.RAZAO_SOCIAL,\n"                  \
  "               C.ENDERECO || ' ' || C.NUMERO || ' - ' || C.BAIRRO ENDERECO_BAIRRO_CLIENTE,\n"                 \
  "               'CEP: ' || C.CEP_COBRANCA || ' - ' || CIC.DESCRICAO CEP_CIDADE_CLIENTE,\n"                     \
  "               E.VALOR_MINIMO VALOR_MINIMO_BOLETO, E.TAXA_ADICIONAL, ' ' INSTRUCAO, ' ' OBSERVACAO_ESPECIE,\n" \
  "               DECODE(C.UTILIZA_MORA_DIARIA, 1, C.PERCENTUAL_MORA_DIARIA, E.PERCENTUAL_MORA_DIARIA) / 100 MORA,\n" \
  "               (SELECT MAX(ICL.COMPLEMENTO) FROM NORVA_FIN.INSTRUCAO_CLIENTE ICL WHERE ICL.CODIGO_CLIENTE = TR.CODIGO_CLIENTE) COMPLEMENTO" EXTRAS "\n" \
  "          FROM NORVA_FIN.TITULO_RECEBER TR, NORVA_FIN.ESPECIE_COBRANCA E, NORVA_FIN.BANCO B,\n"                 \
  "               NORVA_FIN.CONTA_CORRENTE CT, NORVA_FIN.CONTA_CORRENTE CC, NORVA_FIN.CONTA_CORRENTE CTC, NORVA_FIN.BANCO BC,\n" \
  "               NORVA_FIN.CARTEIRA CA, NORVA_FIN.CLIENTE C, NORVA_FIS.EMPRESA EM, NORVA_FIS.EMPRESA ECT,\n"     \
  "               NORVA_FIN.CEP CP, NORVA_FIN.CIDADE CI, NORVA_FIN.CEP CPC, NORVA_FIN.CIDADE CIC,\n"             \
  "               NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R1,\n"                                                 \
  NOTA_JUNCAO                                                                                                     \
  "         WHERE E.ID_ESPECIE_COBRANCA = TR.ID_ESPECIE_COBRANCA\n"                                              \
  "           AND E.TIPO = 'CO'\n"                                                                               \
  "           AND TR.DATA_BAIXA IS NULL\n"                                                                       \
  BANCO_JUNCAO                                                                                                    \
  "           AND BC.CODIGO_BANCO(+) = CTC.CODIGO_BANCO\n"                                                       \
  "           AND CT.SEQUENCIAL_CONTA_CORRENTE(+) = TR.SEQUENCIAL_CONTA_CORRENTE\n"                              \
  "           AND CC.SEQUENCIAL_CONTA_CORRENTE(+) = B.SEQUENCIAL_CONTA_CORRENTE\n"                               \
  "           AND CTC.SEQUENCIAL_CONTA_CORRENTE(+) = TR.SEQ_CONTA_CORRESPONDENTE\n"                              \
  "           AND CA.CODIGO_BANCO(+) = TR.CODIGO_BANCO\n"                                                        \
  "           AND CA.CODIGO_CARTEIRA(+) = E.CODIGO_CARTEIRA\n"                                                   \
  "           AND C.CODIGO_CLIENTE(+) = TR.CODIGO_CLIENTE\n"                                                     \
  "           AND EM.CODIGO_EMPRESA(+) = TR.CODIGO_EMPRESA\n"                                                    \
  "           AND ECT.CODIGO_EMPRESA(+) = CT.CODIGO_EMPRESA\n"                                                   \
  "           AND CP.CEP(+) = NVL(DECODE(" ENDERECO_COBRANCA ", NULL, C.CEP, C.CEP_COBRANCA), C.CEP)\n"          \
  "           AND CI.ID_CIDADE(+) = CP.CODIGO_CIDADE\n"                                                          \
  "           AND CPC.CEP(+) = C.CEP_COBRANCA\n"                                                                 \
  "           AND CIC.ID_CIDADE(+) = CPC.CODIGO_CIDADE\n"                                                        \
  "           AND R1.SEQUENCIAL_TITULO_RECEBER(+) = TR.SEQUENCIAL_TITULO_RECEBER\n"                              \
  "           AND NVL(R1.SEQUENCIAL_NOTA_SAIDA, 0) = (SELECT NVL(MIN(R2.SEQUENCIAL_NOTA_SAIDA), 0)\n"                  \
  "                  FROM NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R2 WHERE R2.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER)) T\n" \
  " WHERE 1 = 1\n"                                                                                               \
  "   /*CRITERIO-00(I)*/ AND T.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 10) /*CRITERIO-00(F)*/\n" \
  "   /*CRITERIO-01(I)*/ AND T.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 9) /*CRITERIO-01(F)*/\n"

// The laser selection: the invoice of a title through an inline view of the notes, their orders
// and the relations (outer join), the bank by outer join.
inline const char* const kBoletoLaser = NORVA_BOLETO_SELECAO("NF.NUMERO_PEDIDO",
    "               (SELECT RN.SEQUENCIAL_TITULO_RECEBER, NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA, PD.NUMERO_PEDIDO,\n"
    "                       PD.CODIGO_REPRESENTANTE\n"
    "                  FROM NORVA_MAT.NOTA_SAIDA NS, NORVA_VEN.PEDIDO PD, NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RN\n"
    "                 WHERE NS.SEQUENCIAL_NOTA_SAIDA = RN.SEQUENCIAL_NOTA_SAIDA\n"
    "                   AND PD.SEQUENCIAL_PEDIDO(+) = NS.SEQUENCIAL_PEDIDO\n"
    "                   /*CRITERIO-01(I)*/ AND NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 9) /*CRITERIO-01(F)*/\n"
    "               ) NF\n",
    "           AND NF.SEQUENCIAL_TITULO_RECEBER(+) = TR.SEQUENCIAL_TITULO_RECEBER\n"
    "           AND B.CODIGO_BANCO(+) = TR.CODIGO_BANCO\n",
    "NORVA.SO_NUMERO(C.CGC)", "TRIM(C.ENDERECO_COBRANCA || C.NUMERO_COBRANCA)", "NF.CODIGO_REPRESENTANTE",
    "EM.ENDERECO || ', ' || EM.NUMERO || ' ' || EM.BAIRRO",
    "\n                       AND NOT EXISTS (SELECT 1 FROM NORVA_FIN.INSTRUCAO_BANCO IB WHERE IB.CODIGO_BANCO = TR.CODIGO_BANCO\n"
    "                                          AND IB.ID_INSTRUCAO_COBRANCA = IT.ID_INSTRUCAO_COBRANCA AND IB.NAO_ENVIAR = 1)",
    "DECODE(TR.CODIGO_BANCO, '756', '001', NORVA_FIN.PARCELA(TR.SEQUENCIAL_TITULO_RECEBER))",
    "CT.CODIGO_OPERACAO OPERACAO_DAYCOVAL, NVL(CT.CODIGO_CEDENTE, CC.CODIGO_CEDENTE) CODIGO_CEDENTE_DAYCOVAL,\n"
    "               NVL(CT.DIGITO_CEDENTE, CC.DIGITO_CEDENTE) DIGITO_CEDENTE_DAYCOVAL",
    ",\n               NVL(CC.TIPO_IMPRESSAO_PLUGBOLETO, 0) TIPO_IMPRESSAO_PLUGBOLETO");

// The single selection: the invoice joined through the relations, the order by outer join, the
// bank by inner join; the raw CNPJ, the title's representative, the agreement of the account.
inline const char* const kBoletoAvulso = NORVA_BOLETO_SELECAO("PD.NUMERO_PEDIDO",
    "               NORVA_MAT.NOTA_SAIDA NF, NORVA_VEN.PEDIDO PD, NORVA_FIN.PARAMETROS_COBRANCA PC\n",
    "           AND NF.SEQUENCIAL_NOTA_SAIDA = R1.SEQUENCIAL_NOTA_SAIDA\n"
    "           AND PD.SEQUENCIAL_PEDIDO(+) = NF.SEQUENCIAL_PEDIDO\n"
    "           AND PC.SEQUENCIAL_CONTA_CORRENTE(+) = NVL(CT.SEQUENCIAL_CONTA_CORRENTE, CC.SEQUENCIAL_CONTA_CORRENTE)\n"
    "           AND B.CODIGO_BANCO = TR.CODIGO_BANCO\n",
    "C.CGC", "C.ENDERECO_COBRANCA", "TR.CODIGO_REPRESENTANTE",
    "EM.ENDERECO || ', ' || EM.NUMERO || ' ' || EM.BAIRRO", "",
    "NORVA_FIN.PARCELA(TR.SEQUENCIAL_TITULO_RECEBER)",
    "PC.CODIGO_OPERACAO OPERACAO_DAYCOVAL, PC.CODIGO_CEDENTE CODIGO_CEDENTE_DAYCOVAL, PC.DIGITO_CEDENTE DIGITO_CEDENTE_DAYCOVAL",
    "");

#undef NORVA_BOLETO_SELECAO

// The slip notice of a title whose company e-mails its slips: text model, sender, customer,
// company and invoice.
inline const char* const kDadosEmail =
    "SELECT P.ENVIAR_EMAIL_BOLETO, P.ID_AUTO_TEXTO, AT.ASSUNTO, AT.MENSAGEM, PN.REMETENTE_DEFAULT,\n"
    "       CL.ID_ENTIDADE, CL.RAZAO_SOCIAL, CL.CGC CLIENTE_CNPJ, AT.ID_PROCESSO_NOTIFICACAO, TR.CODIGO_EMPRESA,\n"
    "       TR.SEQUENCIAL_TITULO_RECEBER, E.CGC EMPRESA_CNPJ, E.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL,\n"
    "       E.ENDERECO EMPRESA_ENDERECO, E.CEP EMPRESA_CEP, E.UF EMPRESA_UF, E.CIDADE EMPRESA_CIDADE,\n"
    "       NS.NOTA_SAIDA, TR.DATA_VENCIMENTO\n"
    "  FROM NORVA_FIN.TITULO_RECEBER TR, NORVA_FIN.CLIENTE CL, NORVA_FIN.PARAMETROS P, NORVA_FIS.EMPRESA E,\n"
    "       NORVA.AUTO_TEXTO AT, NORVA.PROCESSO_NOTIFICACAO PN, NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RT,\n"
    "       NORVA_MAT.NOTA_SAIDA NS\n"
    " WHERE TR.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
    "   AND CL.CODIGO_CLIENTE = TR.CODIGO_CLIENTE\n"
    "   AND P.CODIGO_EMPRESA = TR.CODIGO_EMPRESA\n"
    "   AND P.ENVIAR_EMAIL_BOLETO = 1\n"
    "   AND E.CODIGO_EMPRESA = TR.CODIGO_EMPRESA\n"
    "   AND AT.ID_AUTO_TEXTO(+) = P.ID_AUTO_TEXTO\n"
    "   AND PN.ID_PROCESSO_NOTIFICACAO(+) = AT.ID_PROCESSO_NOTIFICACAO\n"
    "   AND RT.SEQUENCIAL_TITULO_RECEBER(+) = TR.SEQUENCIAL_TITULO_RECEBER\n"
    "   AND NS.SEQUENCIAL_NOTA_SAIDA(+) = RT.SEQUENCIAL_NOTA_SAIDA";

}  // namespace boleto_sql
