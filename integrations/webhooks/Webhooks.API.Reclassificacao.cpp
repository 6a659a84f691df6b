/*
 * Reads a product reclassification from the database, turns it into one JSON document and posts it
 * through a webhook connection that lives just for that call. Post_Reclassificacao binds the same
 * id and type to two queries, one for the document's header and one for its items, and LinhaJson
 * converts their rows. The type, 'OP', 'NF', 'FAT' or 'EP', selects the branch in both SQL texts,
 * so a new type needs a branch in each. The outcome comes back as text, and failures while
 * building or sending are returned the same way.
 */
#include "Webhooks.API.Reclassificacao.h"

#include <cmath>
#include <memory>

#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "Webhooks.API.Conn.h"

namespace {

// One branch per type; :tipo selects it.
constexpr const char* kDocumento = R"(SELECT CODIGO_EMPRESA, DATA, DOCUMENTO FROM (
  SELECT T.CODIGO_EMPRESA, T.DATA_CRIACAO DATA, 'OP' || TO_CHAR(T.ID_TABELA_PCP) DOCUMENTO
    FROM NORVA_PCP.TABELA_PCP T
   WHERE :tipo = 'OP' AND T.OPERACAO = 'C' AND T.ID_TABELA_PCP = :id_reclassificacao
     AND EXISTS (SELECT 1 FROM NORVA_PCP.ORDEM_PRODUCAO O, NORVA_VEN.PRODUTO P, NORVA_MAT.MATERIAL M, NORVA_FIS.TIPO_ITEM_EFD E
                  WHERE O.ID_TABELA_PCP = T.ID_TABELA_PCP AND P.SEQUENCIAL_PRODUTO = O.SEQUENCIAL_PRODUTO
                    AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND E.ID_TIPO_ITEM_EFD = M.ID_TIPO_ITEM_EFD)
     AND EXISTS (SELECT 1 FROM NORVA_PCP.ITEM_TABELA_PCP I, NORVA_PCP.LOTE_ENTRADA L
                  WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP AND L.ID_TABELA_PCP = T.ID_TABELA_PCP
                    AND L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)
  UNION ALL
  SELECT N.CODIGO_EMPRESA, N.DATA_ENTRADA, 'NE' || TO_CHAR(N.SEQUENCIAL_NOTA_ENTRADA)
    FROM NORVA_MAT.NOTA_ENTRADA N
   WHERE :tipo = 'NF' AND N.SEQUENCIAL_NOTA_ENTRADA = :id_reclassificacao
     AND EXISTS (SELECT 1 FROM NORVA_VEN.RECEPCAO_PRODUTO R, NORVA_VEN.ITEM_RECEPCAO_PRODUTO IR, NORVA_VEN.COMPOSICAO C,
                               NORVA_VEN.PRODUTO PP, NORVA_MAT.ITEM_ENTRADA IE
                  WHERE R.NUMERO_NOTA = N.NUMERO_NOTA AND R.SERIE_NOTA = N.SERIE_NOTA
                    AND R.ID_ENTIDADE_FORNECEDOR = N.ID_ENTIDADE_FORNECEDOR
                    AND IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO
                    AND (C.SEQUENCIAL_PRODUTO = IR.SEQUENCIAL_PRODUTO OR C.SEQUENCIAL_PRODUTO_COMPOSICAO = IR.SEQUENCIAL_PRODUTO)
                    AND PP.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO
                    AND IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND IE.CODIGO_MATERIAL = PP.CODIGO_MATERIAL)
  UNION ALL
  SELECT PE.CODIGO_EMPRESA, PE.DATA_EMISSAO, 'ROM' || TO_CHAR(PE.SEQUENCIAL_ROMANEIO)
    FROM NORVA_VEN.PEDIDO PE
   WHERE :tipo = 'FAT' AND PE.SEQUENCIAL_ROMANEIO = :id_reclassificacao
     AND EXISTS (SELECT 1 FROM NORVA_VEN.ITEM_PEDIDO IP, NORVA_VEN.CONTA_CORRENTE_PRODUTO CC, NORVA_VEN.PRODUTO P,
                               NORVA_MAT.MATERIAL M, NORVA_FIS.TIPO_ITEM_EFD E
                  WHERE IP.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO
                    AND CC.SEQUENCIAL_CONTA_CORRENTE = IP.SEQ_CONTA_CORRENTE_ENTRADA
                    AND P.SEQUENCIAL_PRODUTO = CC.SEQUENCIAL_PRODUTO AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
                    AND E.ID_TIPO_ITEM_EFD = M.ID_TIPO_ITEM_EFD
                    AND EXISTS (SELECT 1 FROM NORVA_VEN.ITEM_PEDIDO_LOTE L WHERE L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO))
  UNION ALL
  SELECT T.CODIGO_EMPRESA, T.DATA_CRIACAO, 'EP' || TO_CHAR(T.ID_TABELA_PCP)
    FROM NORVA_PCP.TABELA_PCP T
   WHERE :tipo = 'EP' AND T.ID_TABELA_PCP = :id_reclassificacao
     AND EXISTS (SELECT 1 FROM NORVA_PCP.ORDEM_PRODUCAO O, NORVA_PEC.PESAGEM_DESOSSA D, NORVA_VEN.COMPOSICAO C
                  WHERE O.ID_TABELA_PCP = T.ID_TABELA_PCP AND D.ID_ORDEM_PRODUCAO = O.ID_ORDEM_PRODUCAO
                    AND C.SEQUENCIAL_PRODUTO = O.SEQUENCIAL_PRODUTO)
) DOC ORDER BY DATA, DOCUMENTO)";

// One row per origin product, destination product and warehouse, with the units and weight summed.
// The destination warehouse repeats the origin's, and the address columns are a single blank. Rows
// whose origin equals the destination are dropped, as nothing would change. In the 'NF' branch a
// received item counts the sum of its composition when ROMANEIO_COMPOSICAO is 1; otherwise it
// counts 1 unless APURACAO_QUANTIDADE_EXPEDIDA is set and the quantity is not zero. A quantity of
// 5 thus gives 5 with that flag and 1 without it.
constexpr const char* kItens = R"(SELECT CODIGO_PRODUTO_ORIGEM, CODIGO_ALMOXARIFADO_ORIGEM, ' ' ID_ENDERECO_ORIGEM,
       CODIGO_PRODUTO_DESTINO, CODIGO_ALMOXARIFADO_ORIGEM CODIGO_ALMOXARIFADO_DESTINO, ' ' ID_ENDERECO_DESTINO,
       QUANTIDADE, PESO FROM (
  SELECT PO.CODIGO_PRODUTO CODIGO_PRODUTO_ORIGEM, L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_ORIGEM,
         PD.CODIGO_PRODUTO CODIGO_PRODUTO_DESTINO, COUNT(*) QUANTIDADE, SUM(L.PESO) PESO
    FROM NORVA_PCP.ORDEM_PRODUCAO O, NORVA_VEN.PRODUTO PO, NORVA_PCP.ITEM_TABELA_PCP I, NORVA_VEN.PRODUTO PD,
         NORVA_PCP.LOTE_ENTRADA L
   WHERE :tipo = 'OP' AND O.ID_TABELA_PCP = :id_reclassificacao AND PO.SEQUENCIAL_PRODUTO = O.SEQUENCIAL_PRODUTO
     AND I.ID_TABELA_PCP = O.ID_TABELA_PCP AND PD.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
     AND L.ID_TABELA_PCP = O.ID_TABELA_PCP AND L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
   GROUP BY PO.CODIGO_PRODUTO, PD.CODIGO_PRODUTO, L.CODIGO_ALMOXARIFADO
  UNION ALL
  SELECT ORIGEM, ALMOXARIFADO, DESTINO, SUM(UNIDADES), SUM(PESO) FROM (
    SELECT (SELECT TO_CHAR(MAX(PP.CODIGO_MATERIAL))
              FROM NORVA_VEN.COMPOSICAO C, NORVA_VEN.PRODUTO PP, NORVA_MAT.ITEM_ENTRADA IE
             WHERE (C.SEQUENCIAL_PRODUTO = IR.SEQUENCIAL_PRODUTO OR C.SEQUENCIAL_PRODUTO_COMPOSICAO = IR.SEQUENCIAL_PRODUTO)
               AND PP.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO
               AND IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
               AND IE.CODIGO_MATERIAL = PP.CODIGO_MATERIAL) ORIGEM,
           R.CODIGO_ALMOXARIFADO ALMOXARIFADO, TO_CHAR(P.CODIGO_MATERIAL) DESTINO,
           CASE WHEN P.ROMANEIO_COMPOSICAO = 1
                THEN (SELECT SUM(C2.QUANTIDADE) FROM NORVA_VEN.COMPOSICAO C2 WHERE C2.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)
                WHEN NVL(P.APURACAO_QUANTIDADE_EXPEDIDA, 0) = 0 THEN 1
                WHEN NVL(IR.QUANTIDADE, 0) = 0 THEN 1
                ELSE IR.QUANTIDADE END UNIDADES,
           IR.PESO PESO
      FROM NORVA_MAT.NOTA_ENTRADA N, NORVA_VEN.RECEPCAO_PRODUTO R, NORVA_VEN.ITEM_RECEPCAO_PRODUTO IR, NORVA_VEN.PRODUTO P
     WHERE :tipo = 'NF' AND N.SEQUENCIAL_NOTA_ENTRADA = :id_reclassificacao
       AND R.NUMERO_NOTA = N.NUMERO_NOTA AND R.SERIE_NOTA = N.SERIE_NOTA
       AND R.ID_ENTIDADE_FORNECEDOR = N.ID_ENTIDADE_FORNECEDOR
       AND IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO AND P.SEQUENCIAL_PRODUTO = IR.SEQUENCIAL_PRODUTO
  ) RECEBIDOS WHERE ORIGEM IS NOT NULL
   GROUP BY ORIGEM, DESTINO, ALMOXARIFADO
  UNION ALL
  SELECT PO.CODIGO_PRODUTO, L.CODIGO_ALMOXARIFADO, PD.CODIGO_PRODUTO, COUNT(*), SUM(L.PESO)
    FROM NORVA_VEN.PEDIDO PE, NORVA_VEN.ITEM_PEDIDO IP, NORVA_VEN.ITEM_PEDIDO_LOTE L, NORVA_VEN.PRODUTO PO,
         NORVA_VEN.CONTA_CORRENTE_PRODUTO CC, NORVA_VEN.PRODUTO PD, NORVA_MAT.MATERIAL M, NORVA_FIS.TIPO_ITEM_EFD E
   WHERE :tipo = 'FAT' AND PE.SEQUENCIAL_ROMANEIO = :id_reclassificacao
     AND IP.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO AND L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO
     AND PO.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
     AND CC.SEQUENCIAL_CONTA_CORRENTE = IP.SEQ_CONTA_CORRENTE_ENTRADA AND PD.SEQUENCIAL_PRODUTO = CC.SEQUENCIAL_PRODUTO
     AND M.CODIGO_MATERIAL = PD.CODIGO_MATERIAL AND E.ID_TIPO_ITEM_EFD = M.ID_TIPO_ITEM_EFD
   GROUP BY PO.CODIGO_PRODUTO, PD.CODIGO_PRODUTO, L.CODIGO_ALMOXARIFADO
  UNION ALL
  SELECT TO_CHAR(PC.CODIGO_MATERIAL), CC.CODIGO_ALMOXARIFADO, PO.CODIGO_PRODUTO, COUNT(*), SUM(D.PESO)
    FROM NORVA_PCP.ORDEM_PRODUCAO O, NORVA_VEN.PRODUTO PO, NORVA_VEN.COMPOSICAO C, NORVA_VEN.PRODUTO PC,
         NORVA_PEC.PESAGEM_DESOSSA D, NORVA_VEN.CONTA_CORRENTE_PRODUTO CC, NORVA_VEN.TIPO_MOVIMENTO_PRODUTO TM
   WHERE :tipo = 'EP' AND O.ID_TABELA_PCP = :id_reclassificacao AND PO.SEQUENCIAL_PRODUTO = O.SEQUENCIAL_PRODUTO
     AND C.SEQUENCIAL_PRODUTO = O.SEQUENCIAL_PRODUTO AND PC.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_COMPOSICAO
     AND D.ID_ORDEM_PRODUCAO = O.ID_ORDEM_PRODUCAO
     AND CC.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_COMPOSICAO AND CC.ENTRADA_SAIDA = 'S'
     AND CC.QUANTIDADE > 0 AND CC.PESO > 0 AND CC.ID_TABELA_PCP = O.ID_TABELA_PCP
     AND CC.ID_PESAGEM_DESOSSA = D.ID_PESAGEM_DESOSSA
     AND TM.ID_TIPO_MOVIMENTO = CC.ID_TIPO_MOVIMENTO AND TM.CLASSIFICACAO = 'R'
   GROUP BY TO_CHAR(PC.CODIGO_MATERIAL), PO.CODIGO_PRODUTO, CC.CODIGO_ALMOXARIFADO
) ITENS WHERE CODIGO_PRODUTO_ORIGEM <> CODIGO_PRODUTO_DESTINO
 ORDER BY CODIGO_PRODUTO_ORIGEM, CODIGO_PRODUTO_DESTINO)";

// Decides which columns become JSON numbers. A numeric type left out of this list would be sent as
// text, and its null as an empty string instead of 0.
bool Numerico(TFieldType t) {
  switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint: case ftFMTBcd: return true;
    default: return false;
  }
}

// Frees the webhook connection and clears its global in every case.
struct LiberaConexao {
  // Runs on every way out of the function that holds it, early returns and exceptions included.
  // With no connection made it does nothing.
  ~LiberaConexao() {
    if (TConexao* c = ConexaoWebhooks) {
      // Cleared before the object is freed, so code reached during its destruction cannot find a
      // half-destroyed connection through the global.
      ConexaoWebhooks = nullptr;
      c->Free();
    }
  }
};

}  // namespace

// Turns the current row into an object keyed by the lower-cased column names, so the SQL aliases
// are the field names the receiver sees. Nulls depend on the type: a date becomes JSON null, a
// number 0 and anything else an empty string. The cursor is not moved; the caller walks the rows.
TJSONObject LinhaJson(const TDataSet& dados) {
  TJSONObject linha = TJSONObject::object();
  for (int i = 0; i < dados.FieldCount(); ++i) {
    const TField* f = dados.Fields(i);
    const std::string nome = LowerCase(f->FieldName());
    const TFieldType tipo = f->DataType();
    if (tipo == ftDate || tipo == ftDateTime || tipo == ftTime) {
      // In this format "nn" stands for minutes, since "mm" is the month. An example of the result
      // is "2024-03-05 14:07:00".
      linha[nome] = f->IsNull() ? TJSONObject() : TJSONObject(FormatDateTime("yyyy-mm-dd hh:nn:ss", f->AsDateTime()));
    } else if (Numerico(tipo)) {
      const double v = f->IsNull() ? 0.0 : f->AsFloat();
      // Whole values are written as integers, so a quantity of 12 goes out as 12 and not 12.0,
      // while a weight of 12.5 stays a fraction. The limit lies just under 2 to the 53rd, about
      // 9.007e15, up to which a double holds every whole number exactly; it also keeps the cast
      // within the range of long long.
      if (std::trunc(v) == v && std::fabs(v) < 9e15)
        linha[nome] = static_cast<long long>(v);
      else
        linha[nome] = v;
    } else {
      linha[nome] = f->IsNull() ? std::string() : f->AsString();
    }
  }
  return linha;
}

TReclassificacao::TReclassificacao(TComponent* AOwner) : TDataModule(AOwner) {
  SetName("Reclassificacao");
  // Both queries are only prepared here. They must keep the same two parameter names, because
  // Post_Reclassificacao fills them in one loop.
  TDocumentoReclassificacao = framework::CriaConsulta(this, "TReclassificacao", kDocumento);
  TItemReclassificacao = framework::CriaConsulta(this, "TItemReclassificacao", kItens);
}

// Returns "OK" without sending when the resource is not registered or the id has no eligible
// document, and otherwise what RequestJson returns or the text of the failure. Making the
// connection and checking the resource happen before the try, so a failure there is raised to the
// caller and not returned as text.
std::string TReclassificacao::Post_Reclassificacao(const std::string& AId_Reclassificacao,
                                                   const std::string& AOperacao,
                                                   const std::string& ATipoReclassificacao,
                                                   const std::string& AJsonRetorno) {
  // Declared before the connection is created, so the early returns below also free it and reset
  // the global.
  LiberaConexao libera;
  ConexaoWebhooks = TDataModule::Create<TConexao>(nullptr);
  // Set before the header is built, because RetornaHeadJson passes this log target on.
  ConexaoWebhooks->ExibeLog = ExibeLog;
  if (!ConexaoWebhooks->RecursoHabilitado("VendraliWebhooks", "Reclassificacao")) return "OK";
  try {
    // An id that is not a number becomes 0 instead of raising, and the search then runs for
    // document 0.
    const double id = StrToFloatDef(AId_Reclassificacao, 0);
    for (TQuery* q : {TDocumentoReclassificacao, TItemReclassificacao}) {
      // Closed first, since a query still open from an earlier call would keep that call's rows
      // instead of reading with the new parameters.
      q->Close();
      q->ParamByName("id_reclassificacao")->SetAsFloat(id);
      q->ParamByName("tipo")->SetAsString(ATipoReclassificacao);
    }
    TDocumentoReclassificacao->Open();
    // The EXISTS conditions of the document query decide eligibility. For example, an 'OP' table
    // whose OPERACAO is not 'C' gives no row, which counts as nothing to send and not as an error.
    if (TDocumentoReclassificacao->IsEmpty()) return "OK";
    TItemReclassificacao->Open();
    // Here the document does exist, so having no items is a failure. It can happen when every item
    // has the same origin and destination product, because the item query drops those rows. The
    // handler below returns this text to the caller.
    if (TItemReclassificacao->IsEmpty())
      throw Exception("Não foi encontrado o item para a Reclassificacao informada: " + AId_Reclassificacao);

    const std::string servico = ConexaoWebhooks->RetornaNomeServico("VendraliWebhooks", "Reclassificacao");
    // The caller's operation, converted by RetornaOperacao, travels in the header of the document;
    // the request method is chosen separately below.
    TJSONObject documento =
        ConexaoWebhooks->RetornaHeadJson("Reclassificacao", ConexaoWebhooks->RetornaOperacao(AOperacao), AId_Reclassificacao);
    // Just the first row is used. The query can return several for an 'FAT' id, one for each order
    // of the same load, and its order by date and document makes the oldest one supply the header.
    TJSONObject dados = LinhaJson(*TDocumentoReclassificacao);
    TJSONObject itens = TJSONObject::array();
    for (TItemReclassificacao->First(); !TItemReclassificacao->Eof(); TItemReclassificacao->Next())
      itens.push_back(LinhaJson(*TItemReclassificacao));
    // The items are nested in the header row's object, next to its columns, and that object
    // becomes "dados" in the envelope. Moving avoids copying the array, and neither variable is
    // read again.
    dados["itens"] = std::move(itens);
    documento["dados"] = std::move(dados);
    int status = 0;
    // The request method comes from the fixed "I" whatever AOperacao is; AOperacao itself goes in
    // as the method for the log word. The id is the log key, so sending the same document again
    // resolves its earlier pending rows.
    return ConexaoWebhooks->RequestJson("VendraliWebhooks", "I", servico, AId_Reclassificacao, documento, status,
                                        AOperacao, AJsonRetorno);
  } catch (const std::exception& e) {
    // Failures that RequestJson raises have been through its handlers by now, so here they are
    // just handed over as text. A caller that passed "N" can compare the result with "OK"; with
    // another value the result of a sent document is the raw answer.
    return e.what();
  }
}
