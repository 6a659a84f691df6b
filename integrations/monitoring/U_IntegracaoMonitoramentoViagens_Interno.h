#pragma once
// What the trip-monitoring screen's files share: the Ravex datasets' statements, the call of the
// resource operation pattern, and small helpers.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "U_IntegracaoMonitoramentoViagens.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "integrations/console/U_ConsoleIntegracao.h"
#include "net/RESTClient.h"

namespace monitoramento {

// One order of the company: its customer (the shipment's when there is one), the customer's type
// and the order's delivery place, whose address, position and provider ids go before the customer's.
inline constexpr const char* kPedido =
    "SELECT P.SEQUENCIAL_PEDIDO, P.DATA_ENTREGA, P.DATA_EMISSAO, P.VALOR, P.OBSERVACAO,"
    "       C.CODIGO_CLIENTE, C.CGC, C.INSCRICAO_ESTADUAL, C.RAZAO_SOCIAL, C.E_MAIL, C.CONTATO,"
    "       SUBSTR(NORVA.SO_NUMERO(EN.FONE), 1, 20) TELEFONE,"
    "       CASE WHEN P.SEQUENCIAL_LOCAL_ENTREGA IS NULL"
    "            THEN C.ENDERECO || CASE WHEN C.NUMERO IS NULL THEN NULL ELSE ', ' || C.NUMERO END"
    "            ELSE L.ENDERECO || CASE WHEN L.NUMERO IS NULL THEN NULL ELSE ', ' || L.NUMERO END END ENDERECO,"
    "       NVL(CASE WHEN P.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.BAIRRO ELSE L.BAIRRO END, ' ') BAIRRO,"
    "       SUBSTR(NORVA.SO_NUMERO(CASE WHEN P.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CEP ELSE L.CEP END), 1, 10) CEP,"
    "       NVL(NVL(L.LONGITUDE, C.LONGITUDE), 0) LONGITUDE, NVL(NVL(L.LATITUDE, C.LATITUDE), 0) LATITUDE,"
    "       NVL(L.UF, C.UF) UF, NVL(L.CIDADE, C.CIDADE) CIDADE,"
    "       CASE WHEN L.UF IS NULL THEN 'cliente' ELSE 'localEntrega' END IDENTIFICAUF,"
    "       NVL(L.ID_CIDADE_RAVEX, C.ID_CIDADE_RAVEX) ID_CIDADE_RAVEX, NVL(L.ID_UF_RAVEX, C.ID_UF_RAVEX) ID_UF_RAVEX,"
    "       P.SEQUENCIAL_LOCAL_ENTREGA, T.ID_INTEGRACAO_RAVEX GRUPOREFERENCIAID,"
    "       C.ID_INTEGRACAO_RAVEX PONTOREFERENCIAID, P.ID_INTEGRACAO_RAVEX PED_INTEGRACAO_RAVEX"
    "  FROM NORVA_VEN.PEDIDO P"
    "  JOIN NORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NVL(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)"
    "  JOIN NORVA_FIN.TIPO_CLIENTE T ON T.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE"
    "  LEFT JOIN NORVA_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA"
    "  LEFT JOIN NORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = C.ID_ENTIDADE"
    " WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.SEQUENCIAL_PEDIDO = :sequencial_pedido";

inline constexpr const char* kValidaClienteRavex =
    "SELECT C.CODIGO_CLIENTE, C.SEQUENCIAL_TIPO_CLIENTE, C.ID_INTEGRACAO_RAVEX CLIENTE_INTEGRACAO_RAVEX,"
    "       T.ID_INTEGRACAO_RAVEX TIPO_CLIENTE_INTEGRACAO_RAVEX"
    "  FROM NORVA_FIN.CLIENTE C JOIN NORVA_FIN.TIPO_CLIENTE T ON T.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE"
    " WHERE C.CODIGO_CLIENTE = :codigo_cliente";

inline constexpr const char* kItemPedido =
    "SELECT I.QUANTIDADE, I.VALOR_UNITARIO, I.SEQUENCIAL_ITEM_PEDIDO, I.ID_INTEGRACAO_RAVEX ITEM_INTEGRACAO_RAVEX,"
    "       P.ID_INTEGRACAO_RAVEX PED_INTEGRACAO_RAVEX, PR.ID_INTEGRACAO_RAVEX PROD_INTEGRACAO_RAVEX,"
    "       PR.CODIGO_PRODUTO, PR.SEQUENCIAL_PRODUTO, PR.DESCRICAO, PR.UNIDADE_MEDIDA_INDEA, PR.PESO_BRUTO,"
    "       PR.PESO_LIQUIDO, PR.PRECO_VENDA,"
    "       (SELECT COUNT(*) FROM NORVA_VEN.ITEM_PEDIDO X WHERE X.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) TOTAL_REGISTRO"
    "  FROM NORVA_VEN.PEDIDO P"
    "  JOIN NORVA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
    "  JOIN NORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
    " WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.SEQUENCIAL_PEDIDO = :sequencial_pedido"
    " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO";

// The order's weights, summed over all its items, net and gross apart: a shipped item by its
// weighed quantity, a unit item by its count times the unit's weight, any other by its quantity.
inline constexpr const char* kPeso =
    "SELECT PR.CODIGO_PRODUTO,"
    "       SUM(CASE WHEN NVL(I.EXPEDIDO, 0) = 1 AND NVL(I.MODO_EMBARQUE, ' ') <> 'b'"
    "                THEN CASE WHEN NVL(I.QUANTIDADE_PESO, 0) = 0 THEN NVL(I.QUANTIDADE, 0) ELSE I.QUANTIDADE_PESO END"
    "                WHEN PR.TIPO_UNIDADE_MEDIDA = 'u'"
    "                THEN NVL(I.QUANTIDADE, 0) * NVL(I.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0))"
    "                ELSE NVL(I.QUANTIDADE, 0) END) PESO_BRUTO"
    "  FROM NORVA_VEN.PEDIDO P"
    "  JOIN NORVA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
    "  LEFT JOIN NORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
    " WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.SEQUENCIAL_PEDIDO = :sequencial_pedido"
    " GROUP BY PR.CODIGO_PRODUTO"
    " ORDER BY PR.CODIGO_PRODUTO";

inline constexpr const char* kTipoVeiculo =
    "SELECT PR.CPF_CNPJ CNPJ_CPF, PR.ID_INTEGRACAO_RAVEX TRANSPORTADORID, PR.DESCRICAO NOME, PR.CODIGO_PROPRIETARIO,"
    "       T.ID_INTEGRACAO_RAVEX TIPOVEICULOID, T.ID_INTEGRACAO_RAVEX, T.CODIGO_TIPO, T.CAPACIDADE_KG PESO,"
    "       T.CAPACIDADE_M3 CUBAGEM,"
    "       (SELECT MAX(X.TARA) FROM NORVA_FRO.EQUIPAMENTO X WHERE X.CODIGO_TIPO = T.CODIGO_TIPO) TARA,"
    "       E.NUMERO_PATRIMONIO FROTA, E.NUMERO_PLACA"
    "  FROM NORVA_FRO.EQUIPAMENTO E"
    "  JOIN NORVA_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO"
    "  JOIN NORVA_FRO.TIPO_FROTA T ON T.CODIGO_TIPO = E.CODIGO_TIPO"
    " WHERE E.CODIGO_EQUIPAMENTO = :codigo_equipamento";

inline constexpr const char* kVeiculo =
    "SELECT PR.ID_INTEGRACAO_RAVEX TRANSPORTADORID, PR.ID_INTEGRACAO_RAVEX, PR.CODIGO_PROPRIETARIO,"
    "       PR.CPF_CNPJ CNPJ_CPF, T.ID_INTEGRACAO_RAVEX TIPOVEICULOID, T.CAPACIDADE_KG PESO,"
    "       T.CAPACIDADE_M3 CUBAGEM, E.NUMERO_PATRIMONIO FROTA, E.NUMERO_PLACA PLACA, E.TARA, E.CODIGO_EQUIPAMENTO,"
    "       E.ID_INTEGRACAO_RAVEX EQUIPAMENTOID,"
    "       CASE WHEN E.TIPO_RODADO IN ('02', '05') THEN 2 ELSE 3 END TIPO_RODADO"
    "  FROM NORVA_FRO.EQUIPAMENTO E"
    "  JOIN NORVA_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO"
    "  JOIN NORVA_FRO.TIPO_FROTA T ON T.CODIGO_TIPO = E.CODIGO_TIPO"
    " WHERE E.CODIGO_EQUIPAMENTO = :codigo_equipamento";

// A load that is not a transhipment, not cancelled, and none of whose invoices came back.
inline constexpr const char* kViagemFaturada =
    "SELECT R.SEQUENCIAL_ROMANEIO IDENTIFICADOR, 0 TEMPERATURAMINIMA, 0 TEMPERATURAMAXIMA,"
    "       0 POSSUEMORDEMESPECIAL, 0 DIVISAOEMPRESARIAL, 0 ORIGEMID, 0 DESTINOID, 0 TABELAFRETEID,"
    "       0 MOTORISTAID, 0 VIAGEMPLANEJADAID, 0 PROJETOID, 'DIS' TIPO,"
    "       (SELECT SUM(S.PESO_BRUTO) FROM NORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) PESOBRUTOTOTAL,"
    "       (SELECT SUM(S.PESO_LIQUIDO) FROM NORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) PESOLIQUIDOTOTAL,"
    "       (SELECT SUM(S.VALOR_TOTAL) FROM NORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) VALOR,"
    "       (SELECT SUM(S.QUANTIDADE_VOLUMES) FROM NORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) QUANTIDADECAIXAS,"
    "       R.KM_FINAL KMESTIMADO, PA.ID_EMBARCADOR_RAVEX, PA.ID_EMPRESA_RAVEX UNIDADEID,"
    "       PR.ID_INTEGRACAO_RAVEX COOPERATIVAID, PR.ID_INTEGRACAO_RAVEX TRANSPORTADORAID,"
    "       E.ID_INTEGRACAO_RAVEX VEICULOID, NVL(R.ID_VIAGEM_MONITORAMENTO, '0') ID_MONITORAMENTO"
    "  FROM NORVA_VEN.ROMANEIO R"
    "  LEFT JOIN NORVA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO"
    "  LEFT JOIN NORVA_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO"
    "  LEFT JOIN NORVA_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA"
    " WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"
    "   AND R.CODIGO_EMPRESA = DECODE(:codigo_empresa, 0, R.CODIGO_EMPRESA, :codigo_empresa)"
    "   AND NVL(R.TRANSBORDO_CARGA, 0) = 0"
    "   AND NVL(R.SITUACAO, ' ') <> 'C'"
    "   AND NOT EXISTS (SELECT 1 FROM NORVA_MAT.NOTA_SAIDA S, NORVA_MAT.ENTRADA_NOTA_DEVOLUCAO D"
    "                    WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
    "                      AND D.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA)"
    " ORDER BY R.DATA, R.SEQUENCIAL_ROMANEIO DESC";

inline constexpr const char* kEntregas =
    "SELECT ROW_NUMBER() OVER (ORDER BY P.ORDEM_CARREGAMENTO DESC, P.SEQUENCIAL_PEDIDO) SEQUENCIA,"
    "       1 QUANTIDADEESTIMADANOTASFISCAIS, NVL(L.LATITUDE, C.LATITUDE) LATITUDE,"
    "       NVL(L.LONGITUDE, C.LONGITUDE) LONGITUDE,"
    "       (SELECT SUM(S.PESO_BRUTO) FROM NORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) PESO_BRUTO,"
    "       (SELECT SUM(S.PESO_LIQUIDO) FROM NORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) PESO_LIQUIDO,"
    "       0 CUBAGEM, T.DESCRICAO TIPOCLIENTE, NVL(L.CIDADE, C.CIDADE) || '/' || NVL(L.UF, C.UF) CIDADE,"
    "       NVL(L.BAIRRO, C.BAIRRO) BAIRRO, C.ID_INTEGRACAO_RAVEX PONTOREFERENCIAID, P.SEQUENCIAL_PEDIDO,"
    "       P.ID_ENTREGA_MONITORAMENTO"
    "  FROM NORVA_VEN.PEDIDO P"
    "  JOIN NORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO"
    "  LEFT JOIN NORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
    "  LEFT JOIN NORVA_FIN.TIPO_CLIENTE T ON T.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE"
    "  LEFT JOIN NORVA_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA"
    " WHERE P.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"
    "   AND R.CODIGO_EMPRESA = DECODE(:codigo_empresa, 0, R.CODIGO_EMPRESA, :codigo_empresa)"
    "   AND NVL(R.SITUACAO, ' ') <> 'C'"
    " ORDER BY P.ORDEM_CARREGAMENTO DESC, P.SEQUENCIAL_PEDIDO";

// The load's authorised NF-e whose order is in the load, with the authorised CT-e of its invoice.
inline constexpr const char* kNotasFiscais =
    "SELECT 1 SEQUENCIA, 'E' TIPOOCORRENCIA, NF.NUMERO_DOCUMENTO NUMERO, NF.SERIE, NF.PESO_BRUTO PESOBRUTO,"
    "       NF.PESO_LIQUIDO PESOLIQUIDO, NF.VALOR_TOTAL VALOR, NF.QUANTIDADE_VOLUMES QUANTIDADECAIXAS,"
    "       NF.QUANTIDADE_VOLUMES QUANTIDADEESTIMADAITENS, CT.NUMERO_DOCUMENTO NUMEROCTE,"
    "       CT.DATA_EMISSAO DATAEMISSAOCTE, NVL(CT.VALOR_TOTAL_CARGA, 0) VALORCTE,"
    "       PA.ID_EMBARCADOR_RAVEX REMETENDEID, R.ID_VIAGEM_MONITORAMENTO, S.SEQUENCIAL_NOTA_SAIDA,"
    "       P.ID_ENTREGA_MONITORAMENTO NUMEROPEDIDO, NF.ID_INTEGRACAO_MONITORAMENTO ID_MONITORAMENTO_NOTA,"
    "       NF.ID_NOTA_FISCAL"
    "  FROM NORVA_MAT.NOTA_SAIDA S"
    "  JOIN NORVA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL AND NF.SITUACAO = 'A'"
    "  JOIN NORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
    "                         AND P.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO"
    "  JOIN NORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO"
    "  LEFT JOIN NORVA_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA"
    "  LEFT JOIN (SELECT VP.SEQUENCIAL_NOTA_SAIDA, X.NUMERO_DOCUMENTO, X.DATA_EMISSAO, X.VALOR_TOTAL_CARGA"
    "               FROM NORVA_FIS.CTE_VIAGEM_PEDIDO VP JOIN NORVA_FIS.CTE X ON X.ID_CTE = VP.ID_CTE AND X.SITUACAO = 'A'"
    "            ) CT ON CT.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA"
    " WHERE S.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"
    "   AND R.CODIGO_EMPRESA = DECODE(:codigo_empresa, 0, R.CODIGO_EMPRESA, :codigo_empresa)"
    "   AND NVL(R.SITUACAO, ' ') <> 'C'"
    " ORDER BY S.SEQUENCIAL_NOTA_SAIDA";

// The items of one NF-e of the load, with the ids its path needs: the trip, its order's delivery
// and the NF-e's own.
inline constexpr const char* kItensNotasFiscais =
    "SELECT ROW_NUMBER() OVER (ORDER BY S.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA) SEQUENCIA,"
    "       ROW_NUMBER() OVER (ORDER BY S.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA) PRIORIDADE,"
    "       I.CODIGO_PRODUTO REFERENCIAITEM, I.DESCRICAO DESCRICAOITEM, I.UNIDADE_MEDIDA UNIDADE,"
    "       I.VALOR_UNITARIO VALORUNITARIO, I.QUANTIDADE_VOLUMES QUANTIDADE,"
    "       CASE WHEN I.UNIDADE_MEDIDA = 'KG' THEN I.QUANTIDADE ELSE I.QUANTIDADE * PR.PESO_BRUTO END PESOBRUTO,"
    "       CASE WHEN I.UNIDADE_MEDIDA = 'KG' THEN I.QUANTIDADE ELSE I.QUANTIDADE * PR.PESO_BRUTO END PESOLIQUIDO,"
    "       I.ID_ITEM_NOTA, I.ID_INTEGRACAO_MONITORAMENTO, I.ID_NOTA_FISCAL, PR.ID_INTEGRACAO_RAVEX PRODUTOID,"
    "       R.ID_VIAGEM_MONITORAMENTO, P.ID_ENTREGA_MONITORAMENTO, NF.ID_INTEGRACAO_MONITORAMENTO ID_MONITORAMENTO_NOTA"
    "  FROM NORVA_NFE.ITEM_NOTA I"
    "  JOIN NORVA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL"
    "  JOIN NORVA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL"
    "  JOIN NORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO"
    "  LEFT JOIN NORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
    "  LEFT JOIN NORVA_VEN.PRODUTO PR ON PR.CODIGO_PRODUTO = I.CODIGO_PRODUTO"
    " WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal AND S.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"
    "   AND R.CODIGO_EMPRESA = DECODE(:codigo_empresa, 0, R.CODIGO_EMPRESA, :codigo_empresa)"
    "   AND NVL(R.SITUACAO, ' ') <> 'C'"
    " ORDER BY S.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA";

// getCamposJsonString in two steps: the text parsed as its ASCII encoding (false when it does not
// parse), and the depth-first search of a parsed document (empty when nothing is found).
bool DocumentoAscii(const std::string& json, TJSONObject& doc);
std::string BuscaCampo(const TJSONObject& doc, const std::string& value);
// Opens Q_ItensNotasFiscais for the screen's current NF-e and load.
void AbreItensNota(TF_IntegracaoMonitoramentoViagens& f);
// The first `n` characters (code points) of a UTF-8 text.
std::string PrimeirosCaracteres(const std::string& texto, size_t n);
// The text with every "," made ".".
std::string Ponto(std::string texto);

}  // namespace monitoramento

// One call of a provider operation: the address, method and body sent, and the answer read; a
// Trafegus call carries its application code in the "X-App-Trafegus" header.
struct TF_IntegracaoMonitoramentoViagens::Chamada {
  explicit Chamada(std::string u, TRESTRequestMethod m = TRESTRequestMethod::rmGET, std::string c = "{}")
      : url(std::move(u)), metodo(m), corpo(std::move(c)) {}
  std::string url;
  TRESTRequestMethod metodo;
  std::string corpo;
  int status = 0;
  std::string resposta;
  std::string aplicacao;
  // the answer parsed once: as it came, and as getCamposJsonString reads it (the same document
  // when the answer is all ASCII)
  std::shared_ptr<const TJSONObject> json;
  mutable std::shared_ptr<const TJSONObject> ascii;
  mutable bool asciiLido = false;
};

// What a routing return prepares once per run.
struct TF_IntegracaoMonitoramentoViagens::Importacao {
  std::string usuario = RetornaUsuarioOracle();
  std::map<std::string, int> veiculos;  // plate -> vehicle
  std::unique_ptr<TQuery> retorno = framework::ConsultaAvulsa(
      "INSERT INTO NORVA_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO,"
      " NOME_ARQUIVO, SITUACAO) VALUES (:id, :empresa, SYSDATE, 'Retorno Integração RAVEX', 'F')");
  std::unique_ptr<TQuery> romaneio = framework::ConsultaAvulsa(
      "INSERT INTO NORVA_VEN.ROMANEIO (ID_INTEGRACAO_RAVEX, ID_RETORNO_ROTEIRIZADOR, SEQUENCIAL_ROMANEIO,"
      " CODIGO_EMPRESA, TIPO_TRANSPORTE, LIBERADO, LOCAL_EXPEDICAO, CODIGO_MODALIDADE_FRETE, FRETE, DATA,"
      " DATA_SAIDA, KM_FINAL, USUARIO_VISTO, CODIGO_VEICULO, EXPORTACAO, EXPEDIDO, VALOR_FRETE,"
      " POSSUI_ROMANEIO_TRANSBORDO, KM_INICIAL, VALE, SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO,"
      " IMPRESSO_ESTOQUE, NAO_POSSUI_BO, NAO_POSSUI_CHEQUE, PAGAR_DESCARGA, PAGAR_ENTREGA,"
      " DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, VALOR_PEDAGIO)"
      " VALUES (:rota, :importacao, :romaneio, :empresa, 'PR', 1, 'L', :frete, 'E', SYSDATE, SYSDATE, :km,"
      " :usuario, :veiculo, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
  std::unique_ptr<TQuery> insere = framework::ConsultaAvulsa(
      "INSERT INTO NORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO, ID_RETORNO_ROTEIRIZADOR,"
      " CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO)"
      " VALUES (NORVA_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO.NEXTVAL, :importacao, :empresa, :placa, :ordem, :pedido)");
  std::unique_ptr<TQuery> vincula = framework::ConsultaAvulsa(
      "UPDATE NORVA_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = :romaneio, USUARIO_INCLUSAO_ROMANEIO = :usuario,"
      " DATA_INCLUSAO_ROMANEIO = SYSDATE WHERE SEQUENCIAL_PEDIDO = :pedido AND CODIGO_EMPRESA = :empresa");
  LogRecurso logItens;
  // the route's own rows (import and load), written once its orders have been read
  std::function<void()> gravaRota;
  Importacao(double AIdAPI) : logItens("obterItensRota", AIdAPI) {}
};

// What a Ravex operation does of its own: its lines, identifiers and failure style; the request and
// what a success writes come with each call (ChamaRavex).
struct TF_IntegracaoMonitoramentoViagens::Ravex {
  // A: a pending check or a failure aborts. A2: a pending check aborts, a failure answers false.
  // E: both answer false with vErro set.
  enum class Estilo { A, A2, E };
  // falha: a failure. aviso: the highlighted `aviso`; resposta: the answer in red and vErro;
  // linha: the answer in red; aceita: nothing. The last four answer true.
  enum class Recusa { falha, aviso, resposta, linha, aceita };
  std::string progresso;        // black line before the pending checks (empty: none)
  std::string progressoDepois;  // black line after them (empty: none)
  Estilo estilo = Estilo::A;
  Recusa recusa = Recusa::falha;
  std::string aviso;
  bool status200 = false;                 // vStatusCode := 200 on success
  std::string verde;                      // green line of success (empty: none)
  std::string identificador;              // of the log row
  const char* identificadorDe = nullptr;  // the answer's member that is the log row's identifier instead
  std::string pendente;                   // identifier of a failure
  std::string falha;                      // red line of a failure: this, the answer and `sufixo`
  const char* sufixo = "";
  std::string recursoFalha;  // the failure record's resource when not the one called
};

namespace monitoramento {
inline constexpr const char* kVerifique = ", verifique no console de integração";
inline constexpr const char* kVerique = ", verique no console de integração";
}  // namespace monitoramento
