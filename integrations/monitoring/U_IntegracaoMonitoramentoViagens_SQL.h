#pragma once
// The statements of the load, its checks and the Trafegus datasets of the trip-monitoring screen.
namespace monitoramento {

// One row per order of the load, with its vehicle and driver.
inline constexpr const char* kRomaneio =
    "SELECT NVL(R.ID_VIAGEM_TRAFEGUS, '0') ID_VIAGEM_TRAFEGUS, NVL(P.ROTA_MONITORAMENTO_ID, '0') ROTA_MONITORAMENTO_ID,"
    "       LPAD(P.SEQUENCIAL_PEDIDO, 15, '0') SEQUENCIAL_PEDIDO, NVL(R.STATUS_MONITORAMENTO, '0') STATUS_MONITORAMENTO,"
    "       R.SEQUENCIAL_ROMANEIO,"
    "       CASE WHEN P.ROTA_MONITORAMENTO_ID IS NULL THEN 1 ELSE 0 END ROTA_MONITORAMENTO_PENDENTE,"
    "       R.CODIGO_VEICULO, R.CODIGO_MOTORISTA, REPLACE(R.PLACA_VEICULO, ' ', '') PLACA_VEICULO,"
    "       DECODE(E.TIPO_RODADO, '00', 1, '03', 2, '01', 3, '04', 5, '05', 6, '02', 7, NULL) TIPO_RODADO,"
    "       EM.CPF_CNPJ CPF_CNPJ_MOTORISTA, EM.NOME, F.ID_ENTIDADE ID_ENTIDADE_MOTORISTA, F.ID_MOTORISTA_TRAFEGUS,"
    "       R.POLYLINE_ROTEIRIZADOR"
    "  FROM NORVA_VEN.ROMANEIO R"
    "  JOIN NORVA_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
    "  JOIN NORVA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO"
    "  LEFT JOIN NORVA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA"
    "  LEFT JOIN NORVA_VEN.ENTIDADE EM ON EM.ID_ENTIDADE = F.ID_ENTIDADE"
    " WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"
    " ORDER BY P.SEQUENCIAL_PEDIDO";

inline constexpr const char* kValidaStatusRomaneio =
    "SELECT NVL(R.STATUS_MONITORAMENTO, '0') STATUS_MONITORAMENTO FROM NORVA_VEN.ROMANEIO R"
    " WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio";

inline constexpr const char* kValidaRotaIdRomaneio =
    "SELECT P.ROTA_MONITORAMENTO_ID, P.SEQUENCIAL_PEDIDO FROM NORVA_VEN.PEDIDO P, NORVA_VEN.ROMANEIO R"
    " WHERE R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO AND R.CODIGO_EMPRESA = :codigo_empresa"
    "   AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND P.ROTA_MONITORAMENTO_ID IS NULL"
    " ORDER BY P.SEQUENCIAL_PEDIDO";

inline constexpr const char* kValidaRotaMonitoramentoPOI =
    "SELECT DISTINCT P.ROTA_MONITORAMENTO_POI, P.ROTA_MONITORAMENTO_ID FROM NORVA_VEN.PEDIDO P, NORVA_VEN.ROMANEIO R"
    " WHERE R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO AND R.CODIGO_EMPRESA = :codigo_empresa"
    "   AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND P.ROTA_MONITORAMENTO_POI IS NOT NULL"
    " ORDER BY P.ROTA_MONITORAMENTO_ID, P.ROTA_MONITORAMENTO_POI";

inline constexpr const char* kBuscaAjudanteRomaneio =
    "SELECT ET.NOME RAZAO_SOCIAL, EM.NOME MOTORISTA_NOME,"
    "       F1.ID_ENTIDADE ID_ENTIDADE_ENTREGADOR, E1.CPF_CNPJ CPF_CNPJ_ENTREGADOR, E1.NOME ENTREGADOR_NOME,"
    "       F2.ID_ENTIDADE ID_ENTIDADE_ENTREGADOR2, E2.CPF_CNPJ CPF_CNPJ_ENTREGADOR2, E2.NOME ENTREGADOR_NOME2,"
    "       SUBSTR(V.DESCRICAO, 1, 100) VEICULO_DESCRICAO,"
    "       CASE WHEN R.CODIGO_ENTREGADOR IS NULL AND R.CODIGO_ENTREGADOR2 IS NULL THEN 0 ELSE 1 END POSSUI_ENTREGADOR"
    "  FROM NORVA_VEN.ROMANEIO R"
    "  LEFT JOIN NORVA_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = R.SEQUENCIAL_TRANSPORTADORA"
    "  LEFT JOIN NORVA_VEN.ENTIDADE ET ON ET.ID_ENTIDADE = T.ID_ENTIDADE"
    "  LEFT JOIN NORVA_RH.FUNCIONARIO FM ON FM.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA"
    "  LEFT JOIN NORVA_VEN.ENTIDADE EM ON EM.ID_ENTIDADE = FM.ID_ENTIDADE"
    "  LEFT JOIN NORVA_RH.FUNCIONARIO F1 ON F1.CODIGO_FUNCIONARIO = R.CODIGO_ENTREGADOR"
    "  LEFT JOIN NORVA_VEN.ENTIDADE E1 ON E1.ID_ENTIDADE = F1.ID_ENTIDADE"
    "  LEFT JOIN NORVA_RH.FUNCIONARIO F2 ON F2.CODIGO_FUNCIONARIO = R.CODIGO_ENTREGADOR2"
    "  LEFT JOIN NORVA_VEN.ENTIDADE E2 ON E2.ID_ENTIDADE = F2.ID_ENTIDADE"
    "  LEFT JOIN NORVA_FRO.EQUIPAMENTO V ON V.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO"
    " WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio";

// The load's trip: a load that is not cancelled, has a carrier and invoices; the company 0 is any.
// One row per load, carrier and risk plan: the load's invoices are summed first, then the load's
// own rows joined once (each of them by its key, so the sums are those of every invoice once).
inline constexpr const char* kInserirViagemTrafegus =
    "SELECT R.SEQUENCIAL_ROMANEIO VIAG_CODIGO_EXTERNO, X.VIAG_TTRA_CODIGO,"
    "       PA.CODIGO_PGR_PADRAO VIAG_PGPG_CODIGO, ET.CPF_CNPJ DOCUMENTO_TRANSPORTADOR, ET.NOME RAZAO_SOCIAL,"
    "       ET.ID_ENTIDADE, X.VIAG_VALOR_CARGA"
    "  FROM (SELECT S.SEQUENCIAL_ROMANEIO,"
    "               CASE WHEN MAX(CASE WHEN S.UF_DEST <> S.UF THEN 1 ELSE 0 END) = 1 THEN '2' ELSE '1' END VIAG_TTRA_CODIGO,"
    "               ROUND(SUM(NVL(S.VALOR_TOTAL, 0)), 2) VIAG_VALOR_CARGA"
    "          FROM NORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"
    "         GROUP BY S.SEQUENCIAL_ROMANEIO) X"
    "  JOIN NORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = X.SEQUENCIAL_ROMANEIO"
    "  JOIN NORVA_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = R.SEQUENCIAL_TRANSPORTADORA"
    "  JOIN NORVA_VEN.ENTIDADE ET ON ET.ID_ENTIDADE = T.ID_ENTIDADE"
    "  LEFT JOIN NORVA_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA"
    " WHERE NVL(R.SITUACAO, ' ') <> 'C'"
    "   AND R.CODIGO_EMPRESA = DECODE(:codigo_empresa, 0, R.CODIGO_EMPRESA, :codigo_empresa)";

inline constexpr const char* kVeiculoTrafegus =
    "SELECT E.NUMERO_PLACA PLACA, E.UF UF_PLACA FROM NORVA_VEN.ROMANEIO R"
    "  JOIN NORVA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO"
    " WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio";

inline constexpr const char* kMotoristaTrafegus =
    "SELECT EM.NOME MOTORISTA_NOME, EM.CPF_CNPJ CPF_MOTO FROM NORVA_VEN.ROMANEIO R"
    "  JOIN NORVA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA"
    "  JOIN NORVA_VEN.ENTIDADE EM ON EM.ID_ENTIDADE = F.ID_ENTIDADE"
    " WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio";

inline constexpr const char* kOrigemEmpresaTrafegus =
    "SELECT E.NOME_FANTASIA, E.ENDERECO, E.CEP, E.NUMERO, E.BAIRRO, E.CIDADE, E.UF, C.LATITUDE REFE_LATITUDE,"
    "       C.LONGITUDE REFE_LONGITUDE, C.CODIGO_CLIENTE"
    "  FROM NORVA_FIS.EMPRESA E LEFT JOIN NORVA_FIN.CLIENTE C ON C.CGC = E.CGC"
    " WHERE E.CODIGO_EMPRESA = :codigo_empresa";

// The deliveries of the load, in two steps. Y: each order's customer (the shipment's when set)
// and the order's delivery place, both as they are stored; orders abroad left out.
#define MONITORAMENTO_PEDIDOS                                                                                         \
  "SELECT P.ORDEM_CARREGAMENTO, C.CODIGO_CLIENTE, C.NOME_FANTASIA, C.CGC, CI.CODIGO_MUNICIPIO_IBGE,"                 \
  "       L.SEQUENCIAL_LOCAL_ENTREGA, L.ENDERECO L_ENDERECO, C.ENDERECO C_ENDERECO, L.NUMERO L_NUMERO,"              \
  "       C.NUMERO C_NUMERO, L.CIDADE L_CIDADE, C.CIDADE C_CIDADE, L.BAIRRO L_BAIRRO, C.BAIRRO C_BAIRRO,"            \
  "       L.UF L_UF, C.UF C_UF, L.CEP L_CEP, C.CEP C_CEP, L.LATITUDE L_LATITUDE, C.LATITUDE C_LATITUDE,"             \
  "       L.LONGITUDE L_LONGITUDE, C.LONGITUDE C_LONGITUDE"                                                           \
  "  FROM NORVA_VEN.PEDIDO P"                                                                                        \
  "  JOIN NORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NVL(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)"                 \
  "  LEFT JOIN NORVA_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA"                 \
  "  LEFT JOIN NORVA_FIN.CIDADE CI ON CI.ID_CIDADE = NVL2(L.SEQUENCIAL_LOCAL_ENTREGA, L.ID_CIDADE, C.ID_CIDADE)"     \
  "  JOIN NORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO"                                     \
  " WHERE P.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"                                                              \
  "   AND R.CODIGO_EMPRESA = DECODE(:codigo_empresa, 0, R.CODIGO_EMPRESA, :codigo_empresa)"                         \
  "   AND NVL(UPPER(NVL2(L.SEQUENCIAL_LOCAL_ENTREGA, L.UF, C.UF)), ' ') <> 'EX'"
// The place's value when the order has a place, else the customer's.
#define MONITORAMENTO_LUGAR(COLUNA) "NVL2(Y.SEQUENCIAL_LOCAL_ENTREGA, Y.L_" COLUNA ", Y.C_" COLUNA ")"
// Then each delivery's columns from Y, the texts cut and cleaned.
#define MONITORAMENTO_COLUNAS                                                                                        \
  "       Y.CODIGO_CLIENTE,"                                                                                         \
  "       SUBSTR(REPLACE(REPLACE(REPLACE(Y.NOME_FANTASIA, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O'), 1, 30) NOME_FANTASIA,"     \
  "       TRIM(REPLACE(REPLACE(REPLACE(" MONITORAMENTO_LUGAR("ENDERECO") ", 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')) ENDERECO," \
  "       TRIM(" MONITORAMENTO_LUGAR("NUMERO") ") NUMERO, SUBSTR(" MONITORAMENTO_LUGAR("CIDADE") ", 1, 30) MUNICIPIO,"   \
  "       SUBSTR(" MONITORAMENTO_LUGAR("BAIRRO") ", 1, 30) BAIRRO, " MONITORAMENTO_LUGAR("UF") " ESTADO,"             \
  "       NORVA.SO_NUMERO(" MONITORAMENTO_LUGAR("CEP") ") CEP,"                                                        \
  "       SUBSTR(" MONITORAMENTO_LUGAR("LATITUDE") ", 1, 10) LATITUDE,"                                                \
  "       SUBSTR(" MONITORAMENTO_LUGAR("LONGITUDE") ", 1, 10) LONGITUDE,"                                              \
  "       SUBSTR(REPLACE(REPLACE(REPLACE(Y.CGC, '.', ''), '/', ''), '-', ''), 1, 14) CNPJ,"                           \
  "       Y.CODIGO_MUNICIPIO_IBGE, Y.ORDEM_CARREGAMENTO"
#define MONITORAMENTO_ENTREGA "SELECT " MONITORAMENTO_COLUNAS
#define MONITORAMENTO_ENTREGAS_DISTINTAS "SELECT DISTINCT " MONITORAMENTO_COLUNAS

// Distinct deliveries by loading order, the address with "," and the number within 50
// characters (the address cut first). The deliveries are made distinct inside as well: a plain
// subquery is merged into the query above, where each mention of a column (the address four
// times) would work the column out again.
inline constexpr const char* kLocalEntregaTrafegus =
    "SELECT DISTINCT X.CODIGO_CLIENTE, X.NOME_FANTASIA,"
    "       CASE WHEN LENGTH(X.ENDERECO || ',' || X.NUMERO) > 50"
    "            THEN SUBSTR(X.ENDERECO, 1, LEAST(LENGTH(X.ENDERECO), 49) - LENGTH(X.NUMERO)) || ',' || X.NUMERO"
    "            ELSE X.ENDERECO || ',' || X.NUMERO END ENDERECO,"
    "       X.NUMERO, X.MUNICIPIO, X.BAIRRO, X.ESTADO, X.CEP, X.LATITUDE, X.LONGITUDE, X.CNPJ,"
    "       X.CODIGO_MUNICIPIO_IBGE, X.ORDEM_CARREGAMENTO"
    "  FROM (" MONITORAMENTO_ENTREGAS_DISTINTAS " FROM (" MONITORAMENTO_PEDIDOS ") Y) X"
    " ORDER BY X.ORDEM_CARREGAMENTO, X.CODIGO_CLIENTE";
// The first delivery by loading order: the order picked first, its columns worked out for it alone.
inline constexpr const char* kClienteUltimaEntregaTrafegus =
    MONITORAMENTO_ENTREGA
    "  FROM (SELECT * FROM (" MONITORAMENTO_PEDIDOS " ORDER BY P.ORDEM_CARREGAMENTO, C.CODIGO_CLIENTE) O"
    "         WHERE ROWNUM = 1) Y";
#undef MONITORAMENTO_ENTREGAS_DISTINTAS
#undef MONITORAMENTO_ENTREGA
#undef MONITORAMENTO_COLUNAS
#undef MONITORAMENTO_LUGAR
#undef MONITORAMENTO_PEDIDOS

// The authorised CT-e of the load's invoices of one customer, each once, by id. Grouped rather
// than DISTINCT, and ordered by the grouping's own keys as it sorts them, so that one sort gives
// both (the id is the key, never null: the other keys and the nulls' place change no order).
inline constexpr const char* kConhecimentosTrafegus =
    "SELECT CT.NUMERO_DOCUMENTO, CT.VALOR_PRESTACAO_SERVICO_TOTAL, CT.ID_CTE"
    "  FROM NORVA_FIS.CTE CT"
    "  JOIN NORVA_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE = CT.ID_CTE"
    "  JOIN NORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM"
    "  JOIN NORVA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA"
    " WHERE CT.SITUACAO = 'A' AND S.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"
    "   AND S.CODIGO_EMPRESA = :codigo_empresa AND S.CODIGO_CLIENTE = :CODIGO_CLIENTE"
    " GROUP BY CT.ID_CTE, CT.NUMERO_DOCUMENTO, CT.VALOR_PRESTACAO_SERVICO_TOTAL"
    " ORDER BY CT.ID_CTE NULLS FIRST, CT.NUMERO_DOCUMENTO NULLS FIRST,"
    "          CT.VALOR_PRESTACAO_SERVICO_TOTAL NULLS FIRST";

// The customers of the load that have authorised CT-e, under the same conditions: only theirs are
// looked up one by one (every other customer's look-up finds nothing).
inline constexpr const char* kClientesConhecimentosTrafegus =
    "SELECT DISTINCT S.CODIGO_CLIENTE"
    "  FROM NORVA_FIS.CTE CT"
    "  JOIN NORVA_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE = CT.ID_CTE"
    "  JOIN NORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM"
    "  JOIN NORVA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA"
    " WHERE CT.SITUACAO = 'A' AND S.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"
    "   AND S.CODIGO_EMPRESA = :codigo_empresa AND S.CODIGO_CLIENTE IS NOT NULL";

inline constexpr const char* kNFeConhecimentosTrafegus =
    "SELECT NF.NUMERO_DOCUMENTO VNFI_NUMERO, S.SEQUENCIAL_PEDIDO VNFI_PEDIDO, NF.VALOR_TOTAL VNFI_VALOR"
    "  FROM NORVA_MAT.NOTA_SAIDA S"
    "  JOIN NORVA_FIS.CTE_VIAGEM_PEDIDO VP ON VP.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA"
    "  JOIN NORVA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL"
    " WHERE VP.ID_CTE = :ID_CTE AND S.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND S.CODIGO_EMPRESA = :codigo_empresa"
    " ORDER BY S.SEQUENCIAL_NOTA_SAIDA";

// The first authorised CT-e of the load's invoices, by the orders' loading order.
inline constexpr const char* kConhecimentoUltimaEntregaTrafegus =
    "SELECT CT.NUMERO_DOCUMENTO, CT.VALOR_PRESTACAO_SERVICO_TOTAL, CT.ID_CTE"
    "  FROM NORVA_FIS.CTE CT"
    "  JOIN NORVA_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE = CT.ID_CTE"
    "  JOIN NORVA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA"
    "  LEFT JOIN NORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
    " WHERE CT.SITUACAO = 'A' AND S.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND S.CODIGO_EMPRESA = :codigo_empresa"
    " ORDER BY P.ORDEM_CARREGAMENTO, CT.ID_CTE";

}  // namespace monitoramento
