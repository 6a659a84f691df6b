// The NF-e family's datasets: the invoice, purchase-order and load tabs, the working selection
// under key 1 and its collectors, the send and resolve check, the re-ticking after an operation,
// the company's commercial parameters, and the invoice lookups the TX2 text uses.
#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_MDFe.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocApoio.h"
#include "U_eDoc_NFeTX2Campos.h"

namespace {

// Both descriptions come from database functions, and SUBSTR to 100 characters keeps the columns
// from being described at the full width a function result may have. The fragment reads the
// invoice under the alias N and has no comma at either end, so a statement that splices it in must
// supply both.
const char* const kSituacaoModo =
    "SUBSTR(NORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) DESCRICAO_SITUACAO,\n"
    "       SUBSTR(NORVA_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) DESCRICAO_FORMA_EMISSAO";

// Reads one invoice by :id_nota_fiscal. The recipient is outer joined, so an invoice whose
// recipient has no entity row still shows, under the NOME_DEST stored on it. An invoice with
// VISIVEL at 0 is hidden unless the highest configured country code is 5860; a null VISIVEL counts
// as visible. SEL is the constant 1, so the invoice comes up ticked.
std::string SqlNFe() {
  return std::string(
             "SELECT /*PRG# 9201*/ 1 SEL, N.*, E.CGC CNPJ_EMITENTE,\n"
             "       DECODE(N.TIPO_DOCUMENTO, 1, 'Saída', 'Entrada') TIPO, D.CODIGO_ENTIDADE ID_ENTIDADE,\n"
             "       NVL(D.NOME, N.NOME_DEST) RAZAO_SOCIAL, N.VALOR_TOTAL VALOR_TOTAL_NOTA, ") +
         kSituacaoModo +
         ",\n"
         "       N.NUMERO_PROTOCOLO || ' - ' || TO_CHAR(N.DATA_AUTORIZACAO, 'dd/mm/yyyy HH24:MI:SS') PROTOCOLO_AUTORIZACAO,\n"
         "       N.NUMERO_PROTOCOLO_CANCELAMENTO || ' - ' || TO_CHAR(N.DATA_CANCELAMENTO, 'dd/mm/yyyy HH24:MI:SS')\n"
         "         PROTOCOLO_CANCELAMENTO,\n"
         "       '' USUARIO_CANCELAMENTO,\n"
         "       NORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(N.ID_NOTA_FISCAL) LINHA_DIGITAVEL\n"
         "  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_FIS.EMPRESA E, NORVA_VEN.ENTIDADE D\n"
         " WHERE E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
         "   AND D.ID_ENTIDADE (+) = N.ID_ENTIDADE_DEST\n"
         "   AND N.ID_NOTA_FISCAL = :id_nota_fiscal\n"
         "   AND (NVL((SELECT MAX(CODIGO_PAIS_EMPRESA) FROM NORVA.CONFIG_NORVA), 0) = 5860 OR NVL(N.VISIVEL, 1) = 1)";
}

// The grid columns the invoice lists share.
std::string ColunasLista() {
  // SEL arrives as 1 for situations P and D and as 0 for the rest, so an invoice in A starts
  // unticked. The statement using this list must define the aliases N, M and D; with M outer
  // joined, an invoice without a document model is listed as 55.
  return std::string(
             "DECODE(N.SITUACAO, 'P', 1, 'D', 1, 0) SEL, NVL(M.CODIGO, '55') MODELO, N.ESPECIE, N.SERIE,\n"
             "       N.NUMERO_DOCUMENTO, ") +
         kSituacaoModo +
         ",\n"
         "       N.CATEGORIA, D.CODIGO_ENTIDADE CODIGO_DESTINATARIO, NVL(D.NOME, N.NOME_DEST) RAZAO_SOCIAL,\n"
         "       N.DATA_EMISSAO, N.DATA_SAIDA_ENTRADA, N.DATA_SAIDA_ENTRADA DATA_MOVIMENTO, N.VALOR_TOTAL,\n"
         "       N.USUARIO_CRIACAO, N.ID_NOTA_FISCAL, N.CHAVE_ACESSO, N.SITUACAO, N.CODIGO_EMPRESA, N.TIPO_DOCUMENTO,\n"
         "       N.FORMA_EMISSAO";
}

// The settlement tables are inner joined, so an invoice appears through its SEQUENCIAL_NOTA link
// to a settlement of the order. An open settlement still contributes its invoices in A, C or G,
// while a settlement in F contributes them whatever their situation.
std::string SqlOrdemCompra() {
  // The purchase order's invoices: its settlements' entries, the return exit and the entries of
  // cancelled settlement notes, each once the settlement is closed or the invoice is final.
  const std::string tabelas =
      "  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_FIS.MODELO_DOCUMENTO_EFD M, NORVA_VEN.ENTIDADE D,\n"
      "       NORVA_PEC.ACERTO_NOTA_FISCAL AN, NORVA_PEC.ACERTO A\n"
      " WHERE M.ID_MODELO_DOCUMENTO_EFD (+) = N.ID_MODELO_DOCUMENTO_EFD\n"
      "   AND D.ID_ENTIDADE (+) = N.ID_ENTIDADE_DEST\n"
      "   AND AN.SEQUENCIAL_NOTA = N.SEQUENCIAL_NOTA\n"
      "   AND A.ID_ACERTO = AN.ID_ACERTO\n"
      "   AND A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado\n"
      "   AND (A.SITUACAO = 'F' OR N.SITUACAO IN ('A', 'C', 'G'))\n";
  // The outer SELECT lets the order use the computed TIPO: E sorts before S, so entries come ahead
  // of exits, and the invoice id settles the order within each group. A TIPO_DOCUMENTO other than
  // 1, null included, is shown as E.
  return "SELECT * FROM (\n"
         "SELECT DECODE(N.TIPO_DOCUMENTO, 1, 'S', 'E') TIPO, " +
         ColunasLista() + ",\n       D.ID_ENTIDADE ID_DESTINATARIO\n" + tabelas +
         ")\n ORDER BY TIPO, ID_NOTA_FISCAL";
}

// Lists the outgoing invoices of the loads whose numbers are under key 14, which must be filled
// before the dataset is opened. An invoice of a redelivery order stays out until that redelivery
// is finished: REENTREGA 1 with REENTREGA_FINALIZADA 0 fails the test, 1 with 1 passes, and a note
// without an order passes because its missing flag reads as 0. QTDE_REENTREGA is counted per load,
// so it repeats on all the rows of the same load. The carrier is the invoice's own, else the
// load's.
std::string SqlRomaneio() {
  return "SELECT /*PRG# 9202*/ " + ColunasLista() +
         ",\n"
         "       N.ESPECIE_COBRANCA, '' BANCO, S.SEQUENCIAL_ROMANEIO, S.SEQUENCIAL_PEDIDO, S.SEQUENCIAL_NOTA_SAIDA,\n"
         "       (SELECT COUNT(*) FROM NORVA_VEN.PEDIDO PR WHERE PR.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
         "           AND NVL(PR.REENTREGA, 0) = 1 AND NVL(PR.REENTREGA_FINALIZADA, 0) = 1) QTDE_REENTREGA,\n"
         "       DECODE(NVL(P.REENTREGA, 0), 1, 'Sim', 'Não') REENTREGA, N.PESO_BRUTO, T.NOME TRANSPORTADORA\n"
         "  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_MAT.NOTA_SAIDA S, NORVA_VEN.PEDIDO P, NORVA_VEN.ROMANEIO R,\n"
         "       NORVA_FIS.MODELO_DOCUMENTO_EFD M, NORVA_VEN.ENTIDADE D, NORVA_VEN.ENTIDADE T\n"
         " WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
         "   AND R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
         "   AND P.SEQUENCIAL_PEDIDO (+) = S.SEQUENCIAL_PEDIDO\n"
         "   AND M.ID_MODELO_DOCUMENTO_EFD (+) = N.ID_MODELO_DOCUMENTO_EFD\n"
         "   AND D.ID_ENTIDADE (+) = N.ID_ENTIDADE_DEST\n"
         "   AND T.ID_ENTIDADE (+) = NVL(N.SEQUENCIAL_TRANSPORTADORA, R.SEQUENCIAL_TRANSPORTADORA)\n"
         "   AND NVL(N.TIPO_DOCUMENTO, 1) = 1\n"
         "   AND (NVL(P.REENTREGA, 0) = 0 OR NVL(P.REENTREGA_FINALIZADA, 0) = 1)\n"
         "   AND S.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14)\n"
         " ORDER BY N.NUMERO_DOCUMENTO";
}

// The IN over key 1 keeps one row per invoice even if its id was inserted twice. The sales
// parameters are outer joined, so a company without them keeps its invoices, with UTILIZA_NFE
// taken as 1 and the print flags as 0. REENTREGA is an aggregate and so gives Não, not null, for
// an invoice without orders. The alias Situacao_nota is quoted, which makes its case significant
// to Oracle.
const char* const kNFeSelecionada = R"SQL(SELECT N.ID_NOTA_FISCAL, N.SERIE, N.ESPECIE, N.NUMERO_DOCUMENTO, N.SITUACAO, N.CHAVE_ACESSO,
       SUBSTR(NORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) "Situacao_nota",
       SUBSTR(NORVA_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) "Modo",
       N.ID_ENTIDADE_DEST, N.NOME_DEST, N.SEQUENCIAL_NOTA, N.TIPO_DOCUMENTO, N.FORMA_EMISSAO,
       E.RAZAO_SOCIAL NOME_EMPRESA, E.CIDADE || ' - ' || E.UF CIDADE, N.CODIGO_EMPRESA,
       NVL(PV.NFE_TARJA_CANCELADA, 0) NFE_TARJA_CANCELADA, NVL(PV.IMPRIME_DOCUMENTO_PDF, 0) IMPRIME_DOCUMENTO_PDF,
       NORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(N.ID_NOTA_FISCAL) LINHA_DIGITAVEL,
       0 CTE_IMPORTADO_TERCEIRO, 0 ID_RECEPCAO_PRODUTO, 0 SEQUENCIAL_PEDIDO_DESTINO,
       (SELECT COUNT(*) FROM NORVA_MAT.NOTA_SAIDA S2, NORVA_VEN.ITEM_PEDIDO IP
         WHERE S2.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND IP.SEQUENCIAL_PEDIDO = S2.SEQUENCIAL_PEDIDO
           AND IP.MODO_EMBARQUE = 'L') QTD_ITENS_LEITOR,
       (SELECT DECODE(MAX(NVL(P.REENTREGA, 0)), 1, 'Sim', 'Não') FROM NORVA_MAT.NOTA_SAIDA S3, NORVA_VEN.PEDIDO P
         WHERE S3.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND P.SEQUENCIAL_PEDIDO = S3.SEQUENCIAL_PEDIDO) REENTREGA,
       (SELECT MAX(S4.SEQUENCIAL_PEDIDO) FROM NORVA_MAT.NOTA_SAIDA S4 WHERE S4.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)
         SEQUENCIAL_PEDIDO,
       0 FINALIZADA_TRANFERENCIA_PEDIDO, 0 BOTAO_TRANFERENCIA_PEDIDO,
       NVL(PV.UTILIZA_NFE, 1) UTILIZA_NFE
  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_FIS.EMPRESA E, NORVA_VEN.PARAMETROS PV
 WHERE E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
   AND PV.CODIGO_EMPRESA (+) = N.CODIGO_EMPRESA
   AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)
 ORDER BY N.DATA_CRIACAO, N.SERIE, N.ESPECIE, N.NUMERO_DOCUMENTO)SQL";

// The two monitoring flags exclude each other: with monitoring on, layout R sets the first and P,
// T or X the second, so layout T gives 0 and 1. With monitoring off both are 0. A company without
// a parameter row yields an empty dataset, not a row of defaults.
const char* const kParametrosVendas = R"SQL(SELECT DECODE(NVL(P.UTILIZA_MONITORAMENTO_VIAGEM, 0), 1,
              DECODE(P.LAYOUT_INTEGRACAO, 'R', 1, 0), 0) UTILIZA_MONITORAMENTO_VIAGEM,
       CASE WHEN NVL(P.UTILIZA_MONITORAMENTO_VIAGEM, 0) = 1 AND P.LAYOUT_INTEGRACAO IN ('P', 'T', 'X') THEN 1 ELSE 0 END
         UTILIZA_MONITORAMENTO_REST,
       NVL(P.IMPRIME_RECIBO_PGTO_ENTREGA, 0) IMPRIME_RECIBO_PGTO_ENTREGA, NVL(P.UTILIZA_NFE, 1) UTILIZA_NFE,
       NVL(P.INTEGRA_SAFE_TRACE, 0) INTEGRA_SAFE_TRACE, NVL(P.NAO_ENVIAR_TRANSP_OP_INTERMUN, 0) NAO_ENVIAR_TRANSP_OP_INTERMUN,
       P.ID_DOCUMENTO_TERMO_COMPROMISSO, EM.TIPO_PESSOA
  FROM NORVA_VEN.PARAMETROS P, NORVA_VEN.ENTIDADE EM
 WHERE EM.ID_ENTIDADE (+) = P.EMITENTE_ID_ENTIDADE
   AND P.CODIGO_EMPRESA = :codigo_empresa)SQL";

// Per note under key 7, newest outgoing note first: a trade bill ("S") when the collection species
// (the order's, else the note's) is of type 'CA'; MARCHANT counts the load's orders sold by their
// customer's own entity as a representative of a commission composed 'R'.
const char* const kDocumentosFinanceiros = R"SQL(SELECT S.CODIGO_EMPRESA, NVL(R.DISTRIBUIR, 0) DISTRIBUIR,
       (SELECT COUNT(*) FROM NORVA_VEN.PEDIDO PR, NORVA_FIN.CLIENTE C, NORVA_FIN.REPRESENTANTE RP, NORVA_FIN.TIPO_COMISSAO TC
         WHERE PR.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO
           AND C.CODIGO_CLIENTE = PR.CODIGO_CLIENTE
           AND PR.CODIGO_REPRESENTANTE = C.ID_ENTIDADE
           AND RP.CODIGO_REPRESENTANTE = PR.CODIGO_REPRESENTANTE
           AND TC.ID_TIPO_COMISSAO = RP.ID_TIPO_COMISSAO
           AND TC.COMPOSICAO = 'R') MARCHANT,
       S.SEQUENCIAL_ROMANEIO, DECODE(NVL(EP.TIPO, EN.TIPO), 'CA', 'S', 'N') DUPLICATA, S.SEQUENCIAL_NOTA_SAIDA
  FROM NORVA_MAT.NOTA_SAIDA S, NORVA_VEN.ROMANEIO R, NORVA_VEN.PEDIDO P, NORVA_FIN.ESPECIE_COBRANCA EP,
       NORVA_FIN.ESPECIE_COBRANCA EN
 WHERE R.SEQUENCIAL_ROMANEIO (+) = S.SEQUENCIAL_ROMANEIO
   AND P.SEQUENCIAL_PEDIDO (+) = S.SEQUENCIAL_PEDIDO
   AND EP.ID_ESPECIE_COBRANCA (+) = P.ID_ESPECIE_COBRANCA
   AND EN.ID_ESPECIE_COBRANCA (+) = S.ID_ESPECIE_COBRANCA
   AND S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 7)
 ORDER BY S.SEQUENCIAL_NOTA_SAIDA DESC)SQL";

}  // namespace

// The raw view goes through DaFamilia before it is stored, and the methods here then call Vista
// without testing it for null. Code that sets this member must keep that guarantee, also when the
// caller passes no view.
TeDoc_NFe::TeDoc_NFe(TComponent* AOwner, TNucleoEDoc* nucleo, TVistaEDoc* vista)
    : TComponent(AOwner), Nucleo(nucleo), Vista(TVistaEDoc::DaFamilia(vista)) {
  SetName("eDoc_NFe");
  Q_NFe = edoc::ConsultaDaAba(this, "Q_NFe", DS_NFe);
  Q_Romaneio = edoc::ConsultaDaAba(this, "Q_Romaneio", DS_Romaneio);
  Q_OrdemCompra = edoc::ConsultaDaAba(this, "Q_OrdemCompra", DS_OrdemCompra);
  // The three tab datasets have to exist by now, because this call sets their SQL, update objects
  // and open handlers through the pointers assigned just above.
  CriaConsultasNFe();
  CriaConsultasExpedicao();
}

void TeDoc_NFe::CriaConsultasNFe() {
  Q_NFe->SQL().SetText(SqlNFe());
  Q_OrdemCompra->SQL().SetText(SqlOrdemCompra());
  Q_Romaneio->SQL().SetText(SqlRomaneio());
  // The update object takes the dataset's name without its first two characters, so Q_Romaneio
  // gets UPD_Romaneio. Renaming a tab dataset therefore renames its update object too.
  for (TQuery* q : {Q_NFe, Q_OrdemCompra, Q_Romaneio}) {
    // no statements: the ticks stay in memory
    q->SetUpdateObject(framework::Cria<TUpdateSQL>(this, "UPD_" + q->Name().substr(2)));
  }
  // The handler is reached through this, so a derived class that overrides the virtual
  // Q_NFeAfterOpen has its own version run when the dataset opens.
  Q_NFe->AfterOpen = [this](TDataSet* d) { Q_NFeAfterOpen(d); };
  Q_OrdemCompra->AfterOpen = [this](TDataSet* d) { Q_NFeAfterOpen(d); };
  Q_NFeSelecionada = framework::CriaConsulta(this, "Q_NFeSelecionada", kNFeSelecionada);
  UPD_NFeSelecionada = framework::Cria<TUpdateSQL>(this, "UPD_NFeSelecionada");
  // The selection's rows can be edited in memory under cached updates, and applying such an edit
  // runs this dummy statement, which changes no table. Real changes to an invoice need a statement
  // of their own.
  UPD_NFeSelecionada->ModifySQL().SetText("select 1 from dual");
  Q_NFeSelecionada->SetCachedUpdates(true);
  Q_NFeSelecionada->SetUpdateObject(UPD_NFeSelecionada);
  Q_ParametrosVendas = framework::CriaConsulta(this, "Q_ParametrosVendas", kParametrosVendas);
  Q_Documentos_Financeiros = framework::CriaConsulta(this, "Q_Documentos_Financeiros", kDocumentosFinanceiros);
  CriaConsultasSupplierPay();
  // The cancellation date is handed out as text in a fixed format, and the database clock stands
  // in while the invoice has no DATA_CANCELAMENTO yet.
  Q_cancelamento = framework::CriaConsulta(
      this, "Q_cancelamento",
      "SELECT CHAVE_ACESSO, ID_NOTA_FISCAL, NUMERO_DOCUMENTO, SERIE, SITUACAO, JUSTIFICATIVA_CANCELAMENTO,\n"
      "       USUARIO_TRANSMISSAO,\n"
      "       DATA_EMISSAO, TO_CHAR(NVL(DATA_CANCELAMENTO, SYSDATE), 'DD/MM/YYYY HH24:MI:SS') DATA_CANCELAMENTO_NFE\n"
      "  FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL");
  using namespace edoc::tx2nfe;
  // Each section's dataset carries the section's own name, which is the key SecaoNFe searches by.
  // The loop fixes the order of the vector, so the lookup dataset below has to be added after it.
  for (const Secao* s : Secoes()) Q_TagsNFeSecoes.push_back(framework::CriaConsulta(this, s->nome, Sql(*s)));
  // What the groups look up about the invoice, and which of its optional groups have rows at all
  // (most invoices refer to no document, export nothing and authorise nobody). An item's export
  // and import rows are looked for between the invoice's first and last item, each checked
  // against the invoice, rather than once per item.
  auto doItem = [](const std::string& tabela, const std::string& x) {
    auto limite = [](const char* f) {
      return std::string("(SELECT ") + f + "(I.ID_ITEM_NOTA) FROM NORVA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)";
    };
    // The range narrows the search and the EXISTS decides. If the invoice's items are 10, 11 and
    // 14, a row of item 12 falls inside 10 to 14 but belongs to another invoice, so it is not
    // counted. An invoice without items has null limits, which match nothing, and the count is 0.
    return "(SELECT COUNT(*) FROM " + tabela + " " + x + "\n         WHERE " + x + ".ID_ITEM_NOTA BETWEEN " +
           limite("MIN") + "\n           AND " + limite("MAX") +
           "\n           AND EXISTS (SELECT 1 FROM NORVA_NFE.ITEM_NOTA I WHERE I.ID_ITEM_NOTA = " + x +
           ".ID_ITEM_NOTA AND I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL))";
  };
  // These columns are mostly counts, to be read as zero or not zero. EXPORTACAO_ITENS adds 1 for a
  // drawback number on any item to the number of export rows, so an invoice with a drawback and no
  // export row still gives 1. Instalments with a zero value do not count as DUPLICATAS. The model
  // and the category are outer joined, so an invoice lacking either still returns its row.
  Q_TagsNFeSecoes.push_back(framework::CriaConsulta(
      this, "Q_DadosNotaTX2",
      "SELECT NVL(M.CODIGO, '55') MODELO, N.TIPO_DOCUMENTO, N.CODIGO_EMPRESA, C.CNPJ_INTERMEDIADOR,\n"
      "       C.IDENTIFICACAO_PERFIL, N.NUMERO_DOCUMENTO,\n"
      "       (SELECT COUNT(*) FROM NORVA_NFE.NOTA_FISCAL_REFERENCIADA R\n"
      "         WHERE R.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) REFERENCIAS,\n"
      "       NVL2((SELECT MAX(I.NUMERO_DRAWBACK) FROM NORVA_NFE.ITEM_NOTA I\n"
      "              WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL), 1, 0) +\n"
      "       " + doItem("NORVA_NFE.ITEM_NOTA_EXPORTACAO", "X") + " EXPORTACAO_ITENS,\n"
      "       " + doItem("NORVA_NFE.ITEM_NOTA_DI", "D") + " IMPORTACAO_ITENS,\n"
      "       (SELECT COUNT(*) FROM NORVA_NFE.DUPLICATA_NOTA D\n"
      "         WHERE D.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND D.VALOR > 0) DUPLICATAS,\n"
      "       (SELECT COUNT(*) FROM NORVA_NFE.NOTA_FISCAL_AUTORIZA_XML A\n"
      "         WHERE A.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) AUTORIZADOS,\n"
      "       DECODE(N.UF_EMBARQUE, NULL, 0, 1) EXPORTACAO, DECODE(N.OBS_CONTRIBUINTE_CAMPO, NULL, 0, 1) OBSERVACAO,\n"
      "       DECODE(N.ESPECIE_COBRANCA, 'CT', 1, 0) CARTAO\n"
      "  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_FIS.MODELO_DOCUMENTO_EFD M, NORVA_VEN.CATEGORIA_PEDIDO C\n"
      " WHERE M.ID_MODELO_DOCUMENTO_EFD (+) = N.ID_MODELO_DOCUMENTO_EFD\n"
      "   AND C.SEQUENCIAL_CATEGORIA_PEDIDO (+) = N.CATEGORIA\n"
      "   AND N.ID_NOTA_FISCAL = :id_nota"));
}

// Searches by exact name and raises when there is no match instead of returning null, so callers
// can use the result without a test. A section renamed in the alias tables but not at its caller
// shows up as this exception at run time.
TQuery* TeDoc_NFe::SecaoNFe(const std::string& nome) {
  for (TQuery* q : Q_TagsNFeSecoes)
    if (q->Name() == nome) return q;
  throw Exception("Consulta " + nome + " não encontrada");
}

// One handler serves datasets with different columns: the single invoice has both totals, the
// purchase-order list just VALOR_TOTAL. FindField returns null for an absent column, where
// FieldByName would raise.
void TeDoc_NFe::Q_NFeAfterOpen(TDataSet* DataSet) {
  // the grid's total and the single invoice's "Valor" show as money alike
  for (const char* c : {"VALOR_TOTAL", "VALOR_TOTAL_NOTA"})
    if (TField* f = DataSet->FindField(c)) f->SetDisplayFormat("#,0.00");
}

// Closing first is what makes the new company take effect, since opening a dataset that is already
// open does not run it again.
void TeDoc_NFe::abrirParametrosVendas() {
  Q_ParametrosVendas->Close();
  TDataSet* dados = Vista->datasetAtivo();
  // The tests run from left to right, so a missing or closed dataset is never asked for its
  // fields. Without a current row the company falls back to vCodigoEmpresa, which is 0 until
  // something sets it. A dataset of the active tab must have a CODIGO_EMPRESA column.
  Q_ParametrosVendas->ParamByName("codigo_empresa")
      ->SetValue(dados && dados->Active() && !dados->IsEmpty() ? dados->FieldByName("CODIGO_EMPRESA")->Value()
                                                                : Variant(vCodigoEmpresa));
  Q_ParametrosVendas->Open();
}

// Opens the parameters on first use and afterwards reads whatever is open, even if the user has
// moved to an invoice of another company. Call abrirParametrosVendas first when the current row's
// company matters. A company without parameters answers false, also for UTILIZA_NFE, whose default
// of 1 applies to an existing row.
bool TeDoc_NFe::parametroVendasAtivo(const std::string& coluna) {
  if (!Q_ParametrosVendas->Active()) abrirParametrosVendas();
  return !Q_ParametrosVendas->IsEmpty() && Q_ParametrosVendas->FieldByName(coluna)->AsInteger() == 1;
}

void TeDoc_NFe::lerIntegracoesNFe() {
  // The forced reopen ties the three flags to the present company; the reads below then share that
  // one open dataset.
  abrirParametrosVendas();
  utilizaSistemaMonitoramento = parametroVendasAtivo("UTILIZA_MONITORAMENTO_VIAGEM");
  utilizaMonitoramentoViagemREST = parametroVendasAtivo("UTILIZA_MONITORAMENTO_REST");
  utilizaIntegracaoSafeTrace = parametroVendasAtivo("INTEGRA_SAFE_TRACE");
}

// The slips and the company's parameter are not joined to each other: the parameter row works as a
// switch. With INFORMAR_GUIA_RECOLHIMENTO at 1 the slips of the order are counted, otherwise the
// product has no rows and the count is 0. A slip without a number is not counted.
bool TeDoc_NFe::guiasRecolhimento(double ordem, double empresa) {
  auto q = framework::ConsultaAvulsa(
      "SELECT COUNT(G.NUMERO_GUIA)\n"
      "  FROM NORVA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS G, NORVA_PEC.PARAMETRO_ORDEM_COMPRA_GADO P\n"
      " WHERE G.ID_ORDEM_COMPRA_GADO = :ORDEM AND P.CODIGO_EMPRESA = :EMPRESA\n"
      "   AND NVL(P.INFORMAR_GUIA_RECOLHIMENTO, 0) = 1");
  q->ParamByName("ORDEM")->SetAsFloat(ordem);
  q->ParamByName("EMPRESA")->SetAsFloat(empresa);
  q->Open();
  return !q->IsEmpty() && q->Fields(0)->AsInteger() > 0;
}

// The dataset must offer ORIGEM, and SEQUENCIAL_NOTA as well when the origin is FE. If the note is
// linked to settlements of several orders, MAX picks the highest order id.
double TeDoc_NFe::ordemCompraDaNota(TDataSet* nota) {
  if (nota->FieldByName("ORIGEM")->AsString() != "FE") return 0;
  auto q = framework::ConsultaAvulsa(
      "SELECT MAX(A.ID_ORDEM_COMPRA_GADO) FROM NORVA_PEC.ACERTO A, NORVA_PEC.ACERTO_NOTA_FISCAL AN\n"
      " WHERE A.ID_ACERTO = AN.ID_ACERTO AND AN.SEQUENCIAL_NOTA = :SEQUENCIAL_NOTA");
  q->ParamByName("SEQUENCIAL_NOTA")->SetValue(nota->FieldByName("SEQUENCIAL_NOTA")->Value());
  q->Open();
  // MAX returns a row even when nothing matches, with a null in it, so the null test is the one
  // that turns a note without a settlement into 0.
  return q->IsEmpty() || q->Fields(0)->IsNull() ? 0 : q->Fields(0)->AsFloat();
}

// One closed batch among the order's settlements is enough for true. Closed means a closing date
// and a situation other than A; the NVL matters because comparing a null situation with A would
// not be true in SQL and would drop a closed tally from the count.
bool TeDoc_NFe::apuracaoAbateFechada(int id_ordem_compra_gado) {
  auto q = framework::ConsultaAvulsa(
      "SELECT COUNT(*)\n"
      "  FROM NORVA_PEC.ACERTO A, NORVA_PEC.ACERTO_LOTE AL, NORVA_PEC.LOTE_ABATE L,\n"
      "       NORVA_PCP.SIGSIF_APURACAO_ABATE S, NORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE SL\n"
      " WHERE AL.ID_ACERTO = A.ID_ACERTO AND L.ID_LOTE_ABATE = AL.ID_LOTE_ABATE AND S.DATA_ABATE = L.DATA\n"
      "   AND SL.ID_SIGSIF_APURACAO_ABATE = S.ID_SIGSIF_APURACAO_ABATE AND SL.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
      "   AND S.FECHAMENTO_DATA IS NOT NULL AND NVL(S.SITUACAO, ' ') <> 'A'\n"
      "   AND A.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO");
  q->ParamByName("ID_ORDEM_COMPRA_GADO")->SetAsInteger(id_ordem_compra_gado);
  q->Open();
  return q->Fields(0)->AsInteger() > 0;
}

void TeDoc_NFe::coletarSelecaoRomaneio() {
  // The counter is reset here because its address goes to the collector and the member outlives
  // the call; otherwise a second selection would start from the first one's figure.
  V_QtdeReentradaSelecionado = 0;
  Vista->coletarMarcados(TAbaEDoc::Romaneio, Q_Romaneio, "ID_NOTA_FISCAL", &V_QtdeReentradaSelecionado);
}

void TeDoc_NFe::coletarSelecaoOrdemCompra() {
  Vista->coletarMarcados(TAbaEDoc::OrdemCompra, Q_OrdemCompra, "ID_NOTA_FISCAL");
}

// Rebuilds the working selection from the active tab and returns Q_NFeSelecionada, which this
// object owns and reuses, so the next call replaces what an earlier caller still holds. With no
// matching tab or no row, key 1 stays empty and the dataset comes back open and empty;
// verificarEnvioResolucaoNFe turns that into a warning.
TQuery* TeDoc_NFe::selecionarNFe() {
  // Both keys are cleared before any tab is looked at. Key 10 is filled by the NFS-e branch alone,
  // so without this a title of an earlier service invoice would remain when another tab is
  // selected.
  LimpaClausulaIn(1);
  LimpaClausulaIn(10);
  if (Vista->abaAtiva(TAbaEDoc::NFe)) {
    // This tab holds a single invoice, so its current row is taken without looking at SEL, unlike
    // the two list tabs, which collect the ticked rows.
    if (Q_NFe->Active() && !Q_NFe->IsEmpty()) InsereClausulaIn(1, Q_NFe->FieldByName("ID_NOTA_FISCAL")->Value());
  } else if (Vista->abaAtiva(TAbaEDoc::NFSe) && FamiliaNFSe) {
    TQuery* nfse = FamiliaNFSe->Q_NFSe;
    if (nfse->Active() && !nfse->IsEmpty()) {
      InsereClausulaIn(1, nfse->FieldByName("ID_NOTA_FISCAL")->Value());
      // an NFS-e without a receivable title lists none
      TField* t = nfse->FindField("SEQUENCIAL_TITULO_RECEBER");
      if (t && !t->IsNull()) InsereClausulaIn(10, t->Value());
    }
  } else if (Vista->abaAtiva(TAbaEDoc::OrdemCompra)) {
    coletarSelecaoOrdemCompra();
  } else if (Vista->abaAtiva(TAbaEDoc::Romaneio)) {
    coletarSelecaoRomaneio();
  }
  // The dataset filters on key 1, so it has to be run again after the key is filled; left open, it
  // would keep showing the previous selection.
  Q_NFeSelecionada->Close();
  Q_NFeSelecionada->Open();
  return Q_NFeSelecionada;
}

// Checks a selection for sending (E) or resolving (R). It relies on selecionarNFe having run,
// since it reads both the open dataset and key 1. A failed check mostly just marks the result, so
// the user can get more than one message in a call; the size limit is the one that returns at
// once.
bool TeDoc_NFe::verificarEnvioResolucaoNFe(const std::string& Operacao) {
  bool valida = true;
  if (Q_NFeSelecionada->IsEmpty()) {
    MessageDlg("Atenção! Selecione uma nota para prosseguir! ", mtWarning, {mbOK});
    valida = false;
  }
  // Exactly 50 invoices pass and 51 are refused. Resolving has no such limit.
  if (Operacao == "E" && Q_NFeSelecionada->RecordCount() > 50) {
    MessageDlg("Atenção! Envio não permitido, selecione no máximo 50 NFe´s", mtWarning, {mbOK});
    return false;
  }
  // The query looks for offenders, so a single one refuses the whole selection. Sending accepts D
  // and resolving accepts P; a null situation is read as D and can thus be sent but not resolved.
  // With one invoice in D and one in P, both operations are refused.
  auto q = framework::ConsultaAvulsa(
      "SELECT NUMERO_DOCUMENTO FROM NORVA_NFE.NOTA_FISCAL\n"
      " WHERE ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)\n"
      "   AND ((:OPERACAO = 'E' AND NVL(SITUACAO, 'D') <> 'D') OR (:OPERACAO = 'R' AND NVL(SITUACAO, 'D') <> 'P'))");
  q->ParamByName("OPERACAO")->SetAsString(Operacao);
  q->Open();
  if (!q->IsEmpty()) {
    MessageDlg(Operacao == "E" ? "Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver caso "
                                 "tenha NFe em Processamento."
                               : "Atenção! Somente é permitido resolver NFe em Processamento!\rUtilize o botão enviar "
                                 "caso tenha NFe em Digitação.",
               mtWarning, {mbOK});
    valida = false;
  }
  if (Operacao == "E") {
    // Emission code 1 is the normal mode, for which the helper is told that no contingency
    // applies. Any other code passes true along with the reason, and a false answer blocks the
    // send.
    const TFormaEmissao forma = formaEmissao();
    if (!edoc::MotivoContingenciaInformado(forma.codigo != 1, forma.MotivoContingencia)) valida = false;
  }
  return valida;
}

// Reopening the tab's dataset reads the new situations but also resets SEL to what the SQL gives,
// because ticks live in memory. The ticks are then restored by invoice id from query, which must
// still hold the selection the operation worked on.
void TeDoc_NFe::remarcarSelecao(TQuery* query) {
  try {
    TQuery* dados = Vista->datasetAbaAtiva(Q_NFe);
    dados->Close();
    dados->Open();
    // The dataset may come back empty after the operation, so that is tested before SITUACAO is
    // read; the cancellation display is then switched off.
    if (Vista->abaAtiva(TAbaEDoc::NFe))
      Vista->mostrarCancelamentoNFe(!dados->IsEmpty() && dados->FieldByName("SITUACAO")->AsString() == "C");
    edoc::RemarcaSelecao(dados, query, "ID_NOTA_FISCAL");
  } catch (const std::exception& e) {
    // The operation has already been carried out by now, so a failure to refresh the screen is
    // logged and not raised to the caller.
    Nucleo->exibirLog(e.what(), clBlack);
  }
}

namespace {

// Runs a statement with one numeric parameter and returns the first column of its first row. No
// row and a null value both come back as an empty string, so callers choose a default without
// telling the two apart.
std::string Texto(const std::string& sql, const char* parametro, double valor) {
  auto q = framework::ConsultaAvulsa(sql);
  q->ParamByName(parametro)->SetAsFloat(valor);
  q->Open();
  return q->IsEmpty() || q->Fields(0)->IsNull() ? std::string() : q->Fields(0)->AsString();
}

}  // namespace

// The normal mode is filled in first and the view may overwrite it, so a view that leaves the
// structure untouched yields code 1 with no contingency reason.
TFormaEmissao TeDoc_NFe::formaEmissao() {
  TFormaEmissao forma{1, "Normal", ""};
  Vista->formaEmissaoAtual(forma);
  return forma;
}

// While the TX2 text of this same invoice is being built, the answer comes from the data already
// read for it, which saves a query per group; at other times the database is asked. An unknown
// invoice and one without a model both give 55.
std::string TeDoc_NFe::modeloDocumentoNota(double id_nota_fiscal) {
  if (const NotaTX2* n = notaTX2(id_nota_fiscal)) return n->modelo;
  const std::string m = Texto(
      "SELECT NVL(M.CODIGO, '55') FROM NORVA_NFE.NOTA_FISCAL N, NORVA_FIS.MODELO_DOCUMENTO_EFD M\n"
      " WHERE M.ID_MODELO_DOCUMENTO_EFD (+) = N.ID_MODELO_DOCUMENTO_EFD AND N.ID_NOTA_FISCAL = :NOTA",
      "NOTA", id_nota_fiscal);
  return m.empty() ? "55" : m;
}

double TeDoc_NFe::tipoDocumentoNota(double id_nota_fiscal) {
  if (const NotaTX2* n = notaTX2(id_nota_fiscal)) return n->tipo;
  const std::string t =
      Texto("SELECT TIPO_DOCUMENTO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :NOTA", "NOTA", id_nota_fiscal);
  // Zero stands for an invoice that does not exist or has no type, so a caller must not take 0 as
  // proof that the invoice was found.
  return t.empty() ? 0 : StrToFloat(t);
}

bool TeDoc_NFe::romaneioTemItemComLote(double sequencial_romaneio) {
  // MAX(1) returns one row in either case: 1 when some item of the load has a batch, null when
  // none has. Texto turns the null into an empty string, which is what makes the answer false.
  return !Texto("SELECT MAX(1) FROM NORVA_VEN.PEDIDO P, NORVA_VEN.ITEM_PEDIDO I, NORVA_VEN.ITEM_PEDIDO_LOTE L\n"
                " WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO\n"
                "   AND P.SEQUENCIAL_ROMANEIO = :ROMANEIO",
                "ROMANEIO", sequencial_romaneio)
              .empty();
}

// Follows the same path as modeloDocumentoNota, memory first and then the database. The category
// is inner joined here, so an invoice without one gives an empty string, the same as a category
// with no intermediary.
std::string TeDoc_NFe::retornaCNPJIntermediadorNFe(double idNotaFiscal) {
  if (const NotaTX2* n = notaTX2(idNotaFiscal)) return n->cnpjIntermediador;
  return Texto(
      "SELECT C.CNPJ_INTERMEDIADOR FROM NORVA_VEN.CATEGORIA_PEDIDO C, NORVA_NFE.NOTA_FISCAL N\n"
      " WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = N.CATEGORIA AND N.ID_NOTA_FISCAL = :ID",
      "ID", idNotaFiscal);
}

// Comes from the same category row as the intermediary's CNPJ and is likewise empty without a
// category. A change to how that row is found has to be made in both methods and in the
// Q_DadosNotaTX2 statement, or the answer could differ between building a text and asking outside
// it.
std::string TeDoc_NFe::retornaPerfilNFe(double idNotaFiscal) {
  if (const NotaTX2* n = notaTX2(idNotaFiscal)) return n->perfil;
  return Texto(
      "SELECT C.IDENTIFICACAO_PERFIL FROM NORVA_VEN.CATEGORIA_PEDIDO C, NORVA_NFE.NOTA_FISCAL N\n"
      " WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = N.CATEGORIA AND N.ID_NOTA_FISCAL = :ID",
      "ID", idNotaFiscal);
}
