/*
 * Prints the delivery receipts of the selected notes, followed by traceability pages for their
 * orders, and the list of receipt stubs. The constructor creates the queries and lays out both
 * reports once; the band events then open and filter those queries while a report prints.
 * imprimirComprovantes is the entry: it checks the notes, asks in a dialog what to print and runs
 * the chosen reports. Key 13 of NORVA.CLAUSULA_IN is shared: it holds order numbers while the
 * receipts print and note ids for the stub list, so the receipts must come first and the key must
 * be cleared between the two.
 */
#include "U_eDoc_Comprovantes.h"

#include <algorithm>

#include "db/Field.h"
#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "report/ppDBPipeline.h"
#include "report/ppReport.h"
#include "ui/Dialogs.h"
#include "U_eDoc_NFe.h"
#include "U_eDocApoio.h"
#include "printing/U_eDoc_Impressao_Comprovantes.h"
#include "U_eDocItensRelatorio.h"

using framework::Cria;
using framework::CriaConsulta;
using edoc::relatorio::Campo;
using edoc::relatorio::Item;
using edoc::relatorio::Rotulo;

namespace {

// The items of the notes under key 1, numbered per note.
const char* const kLinha =
    "ROW_NUMBER() OVER (PARTITION BY I.ID_NOTA_FISCAL ORDER BY I.NUMERO_ITEM, I.ID_ITEM_NOTA) LINHA";

const char* const kQuebra =
    "SELECT /*PRG# 9220*/ P.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.NOME_DEST, N.DATA_EMISSAO, P.QUEBRA,\n"
    "       P.QUEBRA_FINAL, P.QUEBRA * :linhas - (:linhas - 1) INICIO_SELECAO, P.QUEBRA * :linhas FIM_SELECAO,\n"
    "       TO_CHAR(P.ID_NOTA_FISCAL) || '-' || TO_CHAR(P.QUEBRA) PAGINA,\n"
    "       TO_CHAR(N.VALOR_TOTAL, 'FM999G999G990D00') VALOR_RECIBO,\n"
    "       (SELECT NVL(PV.IMPRIME_RECIBO_PGTO_ENTREGA, 0) FROM NORVA_VEN.PARAMETROS PV\n"
    "         WHERE PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA) IMPRIME_RECIBO_PGTO_ENTREGA\n"
    "  FROM (SELECT DISTINCT I.ID_NOTA_FISCAL, CEIL(I.LINHA / :linhas) QUEBRA, CEIL(I.ITENS / :linhas) QUEBRA_FINAL\n"
    "          FROM (SELECT I.ID_NOTA_FISCAL, COUNT(*) OVER (PARTITION BY I.ID_NOTA_FISCAL) ITENS, ";

// Completes kQuebra with the same kLinha expression that SqlItensNota uses. Both must number the
// items alike, since the line range computed here is the filter applied there. A note without
// items gives no row, and so no receipt.
std::string SqlQuebra() {
  return std::string(kQuebra) + kLinha +
         "\n                  FROM NORVA_NFE.ITEM_NOTA I\n"
         "                 WHERE I.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM NORVA.CLAUSULA_IN C WHERE C.CHAVE = 1)) I) P,\n"
         "       NORVA_NFE.NOTA_FISCAL N\n"
         " WHERE N.ID_NOTA_FISCAL = P.ID_NOTA_FISCAL\n"
         " ORDER BY P.ID_NOTA_FISCAL, P.QUEBRA";
}

// The items of one note numbered as its pages count them; each page shows its lines.
std::string SqlItensNota() {
  // LINHA is selected as a column so that the opened rows can be filtered by page without going
  // back to the database. The query reads the whole note; DetalheComprovante narrows it.
  return std::string("SELECT I.ID_NOTA_FISCAL, I.NUMERO_ITEM, I.CODIGO_MATERIAL, I.DESCRICAO, I.UNIDADE_MEDIDA,\n"
                     "       I.QUANTIDADE, I.VALOR_UNITARIO, I.VALOR_TOTAL, I.QUANTIDADE_VOLUMES, I.PESO, ") +
         kLinha +
         "\n  FROM NORVA_NFE.ITEM_NOTA I\n"
         " WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal\n"
         " ORDER BY LINHA";
}

// The order the note's items were sold by, listed once under key 13.
const char* const kListaPedido =
    "INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO)\n"
    "SELECT DISTINCT 13, S.SEQUENCIAL_PEDIDO FROM NORVA_MAT.NOTA_SAIDA S\n"
    " WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND S.SEQUENCIAL_PEDIDO IS NOT NULL\n"
    "   AND NOT EXISTS (SELECT 1 FROM NORVA.CLAUSULA_IN C WHERE C.CHAVE = 13 AND C.NUMERO = S.SEQUENCIAL_PEDIDO)";

// The receivable titles hang on the outgoing note, not on the electronic one, hence the step
// through NOTA_SAIDA. A note with no titles gives an empty list.
const char* const kTitulos =
    "SELECT T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR\n"
    "  FROM NORVA_MAT.NOTA_SAIDA S, NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORVA_FIN.TITULO_RECEBER T\n"
    " WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND R.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA\n"
    "   AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
    " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO";

// One row a note, holding both the totals of the last page and the sentence the customer signs.
// The company's and the recipient's columns are not in the GROUP BY, so MIN picks their single
// value. The recipient is outer joined, so a note without one still gets its totals; the items are
// not, so a note without items gives no row.
const char* const kTotal =
    "SELECT N.VALOR_TOTAL VALOR_TOTAL_GERAL, SUM(I.QUANTIDADE_VOLUMES) QUANTIDADE_VOLUMES, SUM(I.PESO) PESO,\n"
    "       COUNT(I.ID_ITEM_NOTA) ITENS,\n"
    "       'RECEBEMOS DE ' || MIN(E.RAZAO_SOCIAL) || ' OS PRODUTOS DA NOTA FISCAL ' || TO_CHAR(N.NUMERO_DOCUMENTO) ||\n"
    "       ' NO VALOR DE R$ ' || TO_CHAR(N.VALOR_TOTAL, 'FM999G999G990D00') || ' (' || NORVA.EXTENSO(N.VALOR_TOTAL) ||\n"
    "       '). ' || N.NOME_DEST || ' - CNPJ/CPF ' || MIN(D.CPF_CNPJ) FRASE\n"
    "  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_NFE.ITEM_NOTA I, NORVA_FIS.EMPRESA E, NORVA_VEN.ENTIDADE D\n"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "   AND E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    "   AND D.ID_ENTIDADE(+) = N.ID_ENTIDADE_DEST\n"
    " GROUP BY N.ID_NOTA_FISCAL, N.VALOR_TOTAL, N.NUMERO_DOCUMENTO, N.NOME_DEST";

// Each box of the orders under key 13 whose company prints traceability on the receipts, with
// every carcass it was deboned from: the quarters the box's production table weighed, or, for a
// smaller cut, the quarters weighed by the production order that made the piece it was cut from.
const char* const kRastreabilidade =
    "SELECT /*PRG# 9222*/ DISTINCT P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, C.RAZAO_SOCIAL CLIENTE,\n"
    "       (SELECT MAX(N.NUMERO_DOCUMENTO) FROM NORVA_MAT.NOTA_SAIDA S, NORVA_NFE.NOTA_FISCAL N\n"
    "         WHERE S.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL) NUMERO_NOTA,\n"
    "       LE.NUMERO_CAIXA, NVL(M.DESCRICAO, PD.DESCRICAO) PRODUTO, LE.PESO, LE.DATA_PRODUCAO DATA_DESOSSA,\n"
    "       LA.DATA DATA_ABATE, LA.SEQUENCIA LOTE_ABATE, RA.SEQUENCIAL_ABATE,\n"
    "       DECODE(RA.SEXO, 'M', 'MACHO', 'F', 'FÊMEA', RA.SEXO) SEXO, PR.DESCRICAO PROPRIEDADE,\n"
    "       CI.DESCRICAO || ' - ' || CI.UF MUNICIPIO,\n"
    "       (SELECT MAX(RG.NUMERO_GTA) FROM NORVA_PEC.RECEBIMENTO_GADO RG\n"
    "         WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) GTA, LE.CODIGO_SIF SIF\n"
    "  FROM NORVA_VEN.PEDIDO P, NORVA_VEN.PARAMETROS PV, NORVA_FIN.CLIENTE C, NORVA_VEN.ITEM_PEDIDO IP,\n"
    "       NORVA_VEN.ITEM_PEDIDO_LOTE IPL, NORVA_PCP.LOTE_ENTRADA LE, NORVA_VEN.PRODUTO PD, NORVA_MAT.MATERIAL M,\n"
    "       (SELECT OP.ID_TABELA_PCP, Q.ID_REGISTRO_ABATE\n"
    "          FROM NORVA_PCP.ORDEM_PRODUCAO OP, NORVA_PEC.PESAGEM_DESOSSA W, NORVA_PCP.QUARTEIO Q\n"
    "         WHERE W.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO\n"
    "           AND Q.ID_LOTE_ENTRADA = W.ID_LOTE_ENTRADA\n"
    "        UNION\n"
    "        SELECT OP.ID_TABELA_PCP, Q.ID_REGISTRO_ABATE\n"
    "          FROM NORVA_PCP.ORDEM_PRODUCAO OP, NORVA_PEC.PESAGEM_DESOSSA W, NORVA_PCP.LOTE_ENTRADA CO,\n"
    "               NORVA_PEC.PESAGEM_DESOSSA WC, NORVA_PCP.QUARTEIO Q\n"
    "         WHERE W.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO\n"
    "           AND CO.ID_LOTE_ENTRADA = W.ID_LOTE_ENTRADA\n"
    "           AND WC.ID_ORDEM_PRODUCAO = CO.ID_ORDEM_PRODUCAO\n"
    "           AND Q.ID_LOTE_ENTRADA = WC.ID_LOTE_ENTRADA) O,\n"
    "       NORVA_PEC.REGISTRO_ABATE RA, NORVA_PEC.LOTE_ABATE LA, NORVA_PEC.ORDEM_COMPRA_GADO OC,\n"
    "       NORVA_PEC.PROPRIEDADE_RURAL PR, NORVA_FIN.CEP CE, NORVA_FIN.CIDADE CI\n"
    " WHERE P.SEQUENCIAL_PEDIDO IN (SELECT K.NUMERO FROM NORVA.CLAUSULA_IN K WHERE K.CHAVE = 13)\n"
    "   AND PV.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "   AND PV.IMP_RASTREAB_COMPROV_ENTREGA = 1\n"
    "   AND C.CODIGO_CLIENTE (+) = P.CODIGO_CLIENTE\n"
    "   AND IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "   AND IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
    "   AND LE.ID_LOTE_ENTRADA = IPL.ID_LOTE\n"
    "   AND PD.SEQUENCIAL_PRODUTO (+) = LE.SEQUENCIAL_PRODUTO\n"
    "   AND M.CODIGO_MATERIAL (+) = PD.CODIGO_MATERIAL\n"
    "   AND O.ID_TABELA_PCP = LE.ID_TABELA_PCP\n"
    "   AND RA.ID_REGISTRO_ABATE = O.ID_REGISTRO_ABATE\n"
    "   AND LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE\n"
    "   AND OC.ID_ORDEM_COMPRA_GADO (+) = LA.ID_ORDEM_COMPRA_GADO\n"
    "   AND PR.ID_PROPRIEDADE_RURAL (+) = OC.ID_PROPRIEDADE_RURAL\n"
    "   AND CE.CEP (+) = PR.CEP\n"
    "   AND CI.ID_CIDADE (+) = CE.CODIGO_CIDADE\n"
    " ORDER BY P.SEQUENCIAL_PEDIDO, LE.NUMERO_CAIXA, RA.SEQUENCIAL_ABATE";

// Here key 13 is read as note ids, while kListaPedido and kRastreabilidade use the same key for
// orders. Dispatch list, order and representative are outer joined, so a note lacking them stays
// listed with those columns blank. Notes of an ESPECIE other than NFE are left out.
const char* const kCanhotos =
    "SELECT /*PRG# 9221*/ N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.DATA_EMISSAO, N.NOME_DEST CLIENTE,\n"
    "       S.SEQUENCIAL_ROMANEIO, R.PLACA_VEICULO PLACA, RP.NOME REPRESENTANTE, N.ESPECIE_COBRANCA,\n"
    "       N.VALOR_TOTAL\n"
    "  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_MAT.NOTA_SAIDA S, NORVA_VEN.ROMANEIO R, NORVA_VEN.PEDIDO P,\n"
    "       NORVA_VEN.ENTIDADE RP\n"
    " WHERE N.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM NORVA.CLAUSULA_IN C WHERE C.CHAVE = 13)\n"
    "   AND N.ESPECIE = 'NFE'\n"
    "   AND S.ID_NOTA_FISCAL(+) = N.ID_NOTA_FISCAL\n"
    "   AND R.SEQUENCIAL_ROMANEIO(+) = S.SEQUENCIAL_ROMANEIO\n"
    "   AND P.SEQUENCIAL_PEDIDO(+) = S.SEQUENCIAL_PEDIDO\n"
    "   AND RP.ID_ENTIDADE(+) = P.CODIGO_REPRESENTANTE\n"
    " ORDER BY N.NUMERO_DOCUMENTO";

// A field of a pipeline of its own (the totals beside the pages' pipeline).
class CampoDoPipe : public report::TextItem {
 public:
  report::DataPipe* pipe = nullptr;
  std::string field;
  // Reads the current row of its own pipeline and ignores the one the report is walking. With no
  // pipeline set, or no row to read, it prints an empty text.
  void Emit(const report::PrintContext&, double x0, double y0, report::PageContent& page) const override {
    EmitText(pipe && !pipe->Eof() ? pipe->Text(field) : std::string(), x0, y0, page);
  }
};

// The fixed height of 14 suits one line of text; a wrapping field, such as the receipt sentence,
// passes a larger one.
CampoDoPipe& CampoDe(report::Band& b, report::DataPipe* pipe, const std::string& campo, double left, double top,
                     double width, bool direita = false, double height = 14) {
  auto& f = Item<CampoDoPipe>(b, left, top, width, height);
  f.pipe = pipe;
  f.field = campo;
  f.font.size = 8;
  if (direita) f.alignment = report::Alignment::Right;
  return f;
}

// Shared by the items, the titles and the totals, none of which has all these columns, so
// FindField is used and a missing column is skipped.
void FormatosDoComprovante(TDataSet* d) {
  for (const char* c : {"VALOR_UNITARIO", "VALOR_TOTAL", "VALOR", "VALOR_TOTAL_GERAL"})
    if (TField* f = d->FindField(c)) f->SetDisplayFormat("#,0.00");
  for (const char* c : {"PESO", "QUANTIDADE"})
    if (TField* f = d->FindField(c)) f->SetDisplayFormat("#,0.###");
}

// Serves one query that selects all three columns, so FieldByName is enough; a column renamed in
// kRastreabilidade must be renamed here too.
void FormatosDaRastreabilidade(TDataSet* d) {
  d->FieldByName("PESO")->SetDisplayFormat("#,0.000");
  for (const char* c : {"DATA_DESOSSA", "DATA_ABATE"}) d->FieldByName(c)->SetDisplayFormat("dd/mm/yyyy");
}

// A report's logo: the company's, loaded once (the image's tag marks it) while it is shown; a logo
// that cannot be read leaves the box empty.
void CarregaLogo(report::Image& imagem) {
  if (!imagem.enabled || imagem.tag != 0) return;
  // Marked before the attempt, so a logo that fails to load is not tried again at each header. An
  // image that is not enabled returns above without the mark and can still load once it is shown.
  imagem.tag = 1;
  try {
    if (std::unique_ptr<TPicture> logo = RetornaLogotipoEmpresa()) imagem.SetPng(logo->Data());
  } catch (const std::exception&) {
  }
}

// Opens a query of one note's rows for the note, unless it holds them already: false then.
bool AbreDaNota(TQuery* q, const Variant& nota) {
  // The parameter keeps the value of the last opening, so it tells which note the open rows belong
  // to. A closed query is read again even for the same note, which is what imprimeComprovante
  // relies on when it closes them.
  if (q->Active() && q->ParamByName("id_nota_fiscal")->AsString() == VarToStr(nota)) return false;
  q->Close();
  // Drops the page filter left by the previous note; otherwise the new note's rows would open cut
  // to the old line range.
  q->SetFiltered(false);
  q->ParamByName("id_nota_fiscal")->SetValue(nota);
  q->Open();
  return true;
}

// Links query, data source and pipeline, the chain through which a report reads a query. The query
// may still be closed at this point, as the reports open most of them only while printing.
TppDBPipeline* PipelineDe(TComponent* dono, TQuery* q, const std::string& nome) {
  auto* ds = Cria<TDataSource>(dono, "DS_" + nome);
  ds->SetDataSet(q);
  auto* pp = Cria<TppDBPipeline>(dono, "pp" + nome);
  pp->SetDataSource(ds);
  pp->SetUserName(nome);
  return pp;
}

// A column of a list: its caption, the field under it, its place and width in report units, and
// whether both are aligned to the right.
struct Coluna {
  const char* titulo;
  const char* campo;
  double left, width;
  bool direita;
};

// A sub-report of `pipe` under the band: a caption row, then one row a record.
TppSubReport& Lista(report::Band& banda, TppDBPipeline* pipe, double topo, std::initializer_list<Coluna> colunas) {
  // The captions go in the Title band, printed once for each run of the sub-report, and the fields
  // in the Detail band, printed for each record. The sub-report is returned so that the caller can
  // adjust it: the receipt changes the row height of the items and hides the titles' list.
  auto& sub = banda.Add<TppSubReport>();
  sub.top = topo;
  sub.Report.DataPipeline = pipe;
  report::Band& t = sub.Report.AddBand(report::BandKind::Title, 16);
  report::Band& d = sub.Report.AddBand(report::BandKind::Detail, 15);
  for (const Coluna& c : colunas) {
    Rotulo(t, c.titulo, c.left, 0, c.width, 8, true).alignment = c.direita ? report::Alignment::Right : report::Alignment::Left;
    Campo(d, c.campo, c.left, 0, c.width, 8, c.direita);
  }
  return sub;
}

// A page holds 13 item rows; the footer under them takes the room the page's rows leave, so that
// what follows the items stands at the same height on every page.
constexpr double kAlturaItem = 0.1458 * report::kUnitsPerInch;
constexpr double kAlturaRodapePagina = 1.8954 * report::kUnitsPerInch;

}  // namespace

// The queries are created before the two layouts because CriaComprovante and CriaCanhotos tie
// their pipelines to them; the other order would tie them to null queries.
TeDoc_Comprovantes::TeDoc_Comprovantes(TComponent* AOwner, TeDoc_NFe* nfe, TVistaEDoc* vista)
    : TComponent(AOwner), Vista(TVistaEDoc::DaFamilia(vista)), FamiliaNFe(nfe) {
  SetName("Comprovantes");
  Q_ComprovanteQuebra = CriaConsulta(this, "Q_ComprovanteQuebra", SqlQuebra());
  Q_Comprovante = CriaConsulta(this, "Q_Comprovante", SqlItensNota());
  Q_ComprovanteTitulos = CriaConsulta(this, "Q_ComprovanteTitulos", kTitulos);
  Q_ComprovanteTotal = CriaConsulta(this, "Q_ComprovanteTotal", kTotal);
  Q_ListaPedido = CriaConsulta(this, "Q_ListaPedido", kListaPedido);
  Q_ComprovanteRastreabilidade = CriaConsulta(this, "Q_ComprovanteRastreabilidade", kRastreabilidade);
  Q_ComprovanteRastreabilidade->AfterOpen = [](TDataSet* d) { FormatosDaRastreabilidade(d); };
  Q_Canhotos = CriaConsulta(this, "Q_Canhotos", kCanhotos);
  Q_Canhotos->AfterOpen = [this](TDataSet* d) { Q_CanhotosAfterOpen(d); };
  CriaComprovante();
  CriaCanhotos();
}

void TeDoc_Comprovantes::CriaComprovante() {
  ppComprovante = Cria<TppReport>(this, "ppComprovante");
  TppReport& r = *ppComprovante;
  r.PrinterSetup.DocumentName = "Comprovante de Entrega";
  // The report walks the pages, not the items: each record of Q_ComprovanteQuebra is one page, and
  // the items come from a sub-report inside its detail band.
  r.DataPipeline = PipelineDe(this, Q_ComprovanteQuebra, "ComprovanteQuebra");
  TppDBPipeline* itens = PipelineDe(this, Q_Comprovante, "Comprovante");
  TppDBPipeline* titulos = PipelineDe(this, Q_ComprovanteTitulos, "ComprovanteTitulos");
  TppDBPipeline* total = PipelineDe(this, Q_ComprovanteTotal, "ComprovanteTotal");
  for (TQuery* q : {Q_Comprovante, Q_ComprovanteTitulos, Q_ComprovanteTotal})
    q->AfterOpen = [](TDataSet* d) { FormatosDoComprovante(d); };

  // a note's receipt, then each of its pages on a page of its own
  TppGroup& nota = r.AddGroup("ID_NOTA_FISCAL", 0, 110);
  // Nested in the note's group, so a change of note closes the page's footer first and the note's
  // footer after it. That order lets the receipt sentence come under the totals of the last page.
  TppGroup& pagina = r.AddGroup("PAGINA", 74, 80);
  pagina.NewPage = true;
  report::Band& titulo = pagina.HeaderBand;
  auto& nome = Item<report::Label>(titulo, 0, 0, 420, 20);
  nome.caption = "COMPROVANTE DE ENTREGA";
  nome.font = {"Arial", 14, true};
  lblVia = &Rotulo(titulo, "1a. Via", 600, 0, 100, 8, true);
  Rotulo(titulo, "Nota Fiscal", 0, 26, 70);
  Campo(titulo, "NUMERO_DOCUMENTO", 72, 26, 80);
  Rotulo(titulo, "Série", 160, 26, 30);
  Campo(titulo, "SERIE", 192, 26, 30);
  Rotulo(titulo, "Emissão", 230, 26, 44);
  Campo(titulo, "DATA_EMISSAO", 276, 26, 90);
  Rotulo(titulo, "Cliente", 0, 42, 70);
  Campo(titulo, "NOME_DEST", 72, 42, 420);
  lblPagina = &Rotulo(titulo, "", 560, 26, 140);
  lblPagina->alignment = report::Alignment::Right;
  // The page number comes from the query and not from the printer's page count, so it starts again
  // at 1 for each note.
  titulo.BeforePrint = [this](report::Band&, bool&) {
    lblPagina->caption = "Página " + Q_ComprovanteQuebra->FieldByName("QUEBRA")->AsString() + " de " +
                         Q_ComprovanteQuebra->FieldByName("QUEBRA_FINAL")->AsString();
  };

  // the page's items
  report::Band& d = r.AddBand(report::BandKind::Detail, 4);
  TppSubReport& listaItens = Lista(d, itens, 0,
        {{"Item", "NUMERO_ITEM", 0, 34, false},
         {"Código", "CODIGO_MATERIAL", 36, 50, false},
         {"Descrição", "DESCRICAO", 90, 250, false},
         {"Un.", "UNIDADE_MEDIDA", 344, 30, false},
         {"Quantidade", "QUANTIDADE", 376, 70, true},
         {"Volumes", "QUANTIDADE_VOLUMES", 448, 56, true},
         {"Peso", "PESO", 506, 60, true},
         {"Valor", "VALOR_TOTAL", 568, 80, true}});
  // Runs before the sub-report in this band is printed, so the items are already opened and
  // filtered to the page when the sub-report reads them.
  d.BeforePrint = [this](report::Band&, bool&) { DetalheComprovante(); };
  report::Band& item = *listaItens.Report.Band(report::BandKind::Detail);
  item.height = kAlturaItem;

  // under the items: the dotted continuation, or on the last page the totals and the titles
  report::Band& fim = pagina.FooterBand;
  // Kept because DetalheComprovante must give the footer its full height back at each page.
  rodapePagina_ = &fim;
  fim.height = kAlturaRodapePagina;
  // Each printed row takes its own height from the footer below, which keeps rows plus footer
  // constant. The floor at 0 absorbs rounding, and also rows beyond the thirteenth.
  item.AfterPrint = [&fim](report::Band& b) { fim.height = std::max(0.0, fim.height - b.height); };
  // The totals are opened here, just before they print. The note's footer, printed after this one,
  // reads its sentence from the same open row.
  fim.BeforePrint = [this](report::Band&, bool&) { AbreTotal(); };
  lblContinua = &Rotulo(fim, "...............", 0, 4, 700);
  lblItens = &Rotulo(fim, "Itens", 0, 4, 40, 8, true);
  // What belongs only to the note's last page, gathered so that DetalheComprovante can switch it
  // in one loop. The values use CampoDe because the report's own pipeline holds pages, not totals.
  // An item added to the totals must join this list, or it would print on every page of the note.
  Totais = {lblItens, &CampoDe(fim, total, "ITENS", 42, 4, 40), &Rotulo(fim, "Total Geral", 376, 4, 70, 8, true),
            &CampoDe(fim, total, "QUANTIDADE_VOLUMES", 448, 4, 56, true), &CampoDe(fim, total, "PESO", 506, 4, 60, true),
            &CampoDe(fim, total, "VALOR_TOTAL_GERAL", 568, 4, 80, true)};
  auto& parcelas = Lista(fim, titulos, 24, {{"Título", "NUMERO_TITULO", 0, 100, false},
                                            {"Vencimento", "DATA_VENCIMENTO", 104, 90, false},
                                            {"Valor", "VALOR", 198, 90, true}});
  Totais.push_back(&parcelas);

  // after the note's last page: the receipt sentence and the signature
  report::Band& rodape = nota.FooterBand;
  auto& frase = CampoDe(rodape, total, "FRASE", 0, 8, 700, false, 48);
  frase.wordWrap = true;
  frase.font.size = 9;
  Rotulo(rodape, "Data do Recebimento: ____/____/________", 0, 70, 300);
  Rotulo(rodape, "Assinatura do Recebedor", 360, 86, 300);
  Item<report::Shape>(rodape, 360, 84, 300, 1).kind = report::ShapeKind::HorizontalLine;

  // at the foot of each page, when the company prints it: the receipt of the note's payment
  report::Band& recibo = r.AddBand(report::BandKind::PageFooter, 64);
  // Kept as a member because the band is switched on and off during printing: by
  // DetalheComprovante for each page, and by the summary below for the traceability pages.
  ppReciboPagamento = &recibo;
  Item<report::Shape>(recibo, 0, 0, 700, 1).kind = report::ShapeKind::HorizontalLine;
  Rotulo(recibo, "RECIBO DE PAGAMENTO", 0, 4, 300, 9, true);
  // Left blank here; DetalheComprovante writes the sentence for each page.
  lblRecibo = &Rotulo(recibo, "", 0, 20, 700);
  Rotulo(recibo, "Data do Pagamento: ____/____/________", 0, 44, 300);
  Rotulo(recibo, "Assinatura do Recebedor do Pagamento", 360, 50, 300);
  Item<report::Shape>(recibo, 360, 48, 300, 1).kind = report::ShapeKind::HorizontalLine;
  report::Band& resumo = r.AddBand(report::BandKind::Summary, 0);
  // The traceability query runs only now because DetalheComprovante adds the orders to key 13 note
  // by note, and the list is complete only after the last note. It is closed first so that a
  // second print does not reuse the rows of the first. A new page is started only when there is
  // something to trace, so no blank page follows the receipts.
  resumo.BeforePrint = [this](report::Band& b, bool&) {
    Q_ComprovanteRastreabilidade->Close();
    Q_ComprovanteRastreabilidade->Open();
    b.newPage = !Q_ComprovanteRastreabilidade->IsEmpty();
  };
  resumo.AfterPrint = [this](report::Band&) {
    // the traceability pages have no payment receipt; without them the last page follows the parameter
    ppReciboPagamento->enabled = Q_ComprovanteRastreabilidade->IsEmpty() &&
                                 Q_ComprovanteQuebra->FieldByName("IMPRIME_RECIBO_PGTO_ENTREGA")->AsInteger() == 1;
  };
  CriaRastreabilidade(resumo);
}

// Builds the sub-report inside the receipt's summary band. The column captions stand in the group
// header, not in a title band as Lista would place them, so each order repeats them above its own
// boxes.
void TeDoc_Comprovantes::CriaRastreabilidade(report::Band& resumo) {
  auto& sub = resumo.Add<TppSubReport>();
  sub.Report.DataPipeline = PipelineDe(this, Q_ComprovanteRastreabilidade, "ComprovanteRastreabilidade");
  // one group an order: the logo, the order, its note and customer, the columns
  TppGroup& pedido = sub.Report.AddGroup("SEQUENCIAL_PEDIDO", 96, 8);
  report::Band& cabecalho = pedido.HeaderBand;
  ppImageRastreabilidade = &Item<report::Image>(cabecalho, 0, 0, 100, 46);
  cabecalho.BeforePrint = [this](report::Band&, bool&) { CarregaLogo(*ppImageRastreabilidade); };
  auto& t = Item<report::Label>(cabecalho, 110, 8, 500, 20);
  t.caption = "RASTREABILIDADE DOS PRODUTOS";
  t.font = {"Arial", 12, true};
  Rotulo(cabecalho, "Pedido", 0, 52, 40, 8, true);
  Campo(cabecalho, "NUMERO_PEDIDO", 42, 52, 90);
  Rotulo(cabecalho, "Nota Fiscal", 140, 52, 60, 8, true);
  Campo(cabecalho, "NUMERO_NOTA", 202, 52, 70);
  Rotulo(cabecalho, "Cliente", 280, 52, 40, 8, true);
  Campo(cabecalho, "CLIENTE", 322, 52, 390);
  // One list feeds both the captions in the header and the fields in the rows, so the two cannot
  // drift apart. Each column must start past the end of the one before it: Peso ends at 150 + 42 =
  // 192 and Desossa starts at 200.
  const std::initializer_list<Coluna> colunas = {
      {"Caixa", "NUMERO_CAIXA", 0, 44, false},          {"Produto", "PRODUTO", 46, 102, false},
      {"Peso", "PESO", 150, 42, true},                   {"Desossa", "DATA_DESOSSA", 200, 52, false},
      {"Abate", "DATA_ABATE", 256, 52, false},           {"Lote", "LOTE_ABATE", 310, 26, true},
      {"Animal", "SEQUENCIAL_ABATE", 338, 34, true},     {"Sexo", "SEXO", 378, 36, false},
      {"Propriedade", "PROPRIEDADE", 418, 112, false},  {"Município", "MUNICIPIO", 534, 106, false},
      {"GTA", "GTA", 644, 40, false},                    {"SIF", "SIF", 688, 28, false}};
  report::Band& linha = sub.Report.AddBand(report::BandKind::Detail, 13);
  for (const Coluna& c : colunas) {
    Rotulo(cabecalho, c.titulo, c.left, 76, c.width, 7, true).alignment =
        c.direita ? report::Alignment::Right : report::Alignment::Left;
    Campo(linha, c.campo, c.left, 0, c.width, 7, c.direita);
  }
  // Spans the columns exactly: the last one starts at 688 and is 28 wide, which gives 716.
  Item<report::Shape>(cabecalho, 0, 92, 716, 1).kind = report::ShapeKind::HorizontalLine;
}

// Called at the foot of each page, but a note of three pages reads its totals once, since
// AbreDaNota leaves them alone while the note is the same.
void TeDoc_Comprovantes::AbreTotal() {
  AbreDaNota(Q_ComprovanteTotal, Q_ComprovanteQuebra->FieldByName("ID_NOTA_FISCAL")->Value());
}

// Prepares one page from the current record of Q_ComprovanteQuebra: opens the note's rows if the
// note has changed, filters the items to the page, and sets what the footers show. The footers
// print after the detail, so they find these settings in place.
void TeDoc_Comprovantes::DetalheComprovante() {
  TQuery* q = Q_ComprovanteQuebra;
  const Variant nota = q->FieldByName("ID_NOTA_FISCAL")->Value();
  // the note's items and titles read once, each page filtered to its lines
  if (AbreDaNota(Q_Comprovante, nota)) {
    // the items' order, for the traceability lines after the receipts
    Q_ListaPedido->ParamByName("id_nota_fiscal")->SetValue(nota);
    Q_ListaPedido->ExecSQL();
  }
  // Page 2 with 13 lines a page gives "LINHA >= 14 AND LINHA <= 26". LINHA runs from 1 without
  // gaps in each note, while NUMERO_ITEM is stored data and need not, so only LINHA fits the page
  // ranges.
  Q_Comprovante->SetFilter("LINHA >= " + q->FieldByName("INICIO_SELECAO")->AsString() +
                           " AND LINHA <= " + q->FieldByName("FIM_SELECAO")->AsString());
  Q_Comprovante->SetFiltered(true);
  // The titles get no page filter: the whole list prints at once, on the last page.
  AbreDaNota(Q_ComprovanteTitulos, nota);
  // A note of one page has QUEBRA = QUEBRA_FINAL = 1, so it shows the totals at once and never the
  // dotted line.
  const bool ultima = q->FieldByName("QUEBRA")->AsInteger() == q->FieldByName("QUEBRA_FINAL")->AsInteger();
  for (report::Item* i : Totais) i->enabled = ultima;
  lblContinua->enabled = !ultima;
  lblVia->caption = detalheImpresso_ ? "2a. Via" : "1a. Via";
  detalheImpresso_ = true;
  // The rows of the previous page have shrunk the footer; without this reset it would shrink
  // further at each page until it reached 0.
  rodapePagina_->height = kAlturaRodapePagina;
  // The page footer is the note's payment receipt, printed for a company that prints them; the
  // page's own note, as the footer prints when the next note's page has begun.
  ppReciboPagamento->enabled = q->FieldByName("IMPRIME_RECIBO_PGTO_ENTREGA")->AsInteger() == 1;
  // VALOR_RECIBO comes as text already formatted by the query, so the display formats set on
  // opening play no part in this sentence.
  lblRecibo->caption = "Recebemos de " + q->FieldByName("NOME_DEST")->AsString() + " a importância de R$ " +
                       q->FieldByName("VALOR_RECIBO")->AsString() + " pelo pagamento da Nota Fiscal " +
                       q->FieldByName("NUMERO_DOCUMENTO")->AsString() + ".";
}

// The notes must already be listed under key 1 of CLAUSULA_IN, which this class reads but does not
// fill. linhas must be above zero, as the SQL divides by it, and at most 13 for the footer to even
// out the page.
void TeDoc_Comprovantes::imprimeComprovante(int linhas, bool Visualiza) {
  // Closing the three makes the first page read them afresh even when the same note was printed
  // last. It also makes DetalheComprovante list that note's order again, which is needed because
  // key 13 has been cleared since.
  for (TQuery* nota : {Q_Comprovante, Q_ComprovanteTitulos, Q_ComprovanteTotal}) nota->Close();
  Q_ComprovanteQuebra->Close();
  Q_ComprovanteQuebra->ParamByName("linhas")->SetAsInteger(linhas);
  Q_ComprovanteQuebra->Open();
  detalheImpresso_ = false;
  ppComprovante->DeviceType = Visualiza ? dtScreen : dtPrinter;
  ppComprovante->Print();
}

// Follows the note to its outgoing note, the order and the order's category. A note without an
// order, or an order without a category, gives no row and counts as false.
bool TeDoc_Comprovantes::categoriaSemValidadeFiscal(int IdNotaFiscal) {
  auto q = framework::ConsultaAvulsa(
      "SELECT NVL(CP.GERA_DOC_SEM_VALIDADE_FISCAL, 0)\n"
      "  FROM NORVA_MAT.NOTA_SAIDA S, NORVA_VEN.PEDIDO P, NORVA_VEN.CATEGORIA_PEDIDO CP\n"
      " WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal\n"
      "   AND P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
      "   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO");
  q->ParamByName("id_nota_fiscal")->SetAsInteger(IdNotaFiscal);
  q->Open();
  return !q->IsEmpty() && q->Fields(0)->AsInteger() != 0;
}

// ---- the stub list -------------------------------------------------------------------------------

void TeDoc_Comprovantes::CriaCanhotos() {
  // Unlike the receipt, this list is flat: one detail band a note, under a header repeated on each
  // page.
  ppCanhotos = Cria<TppReport>(this, "ppCanhotos");
  TppReport& r = *ppCanhotos;
  r.PrinterSetup.DocumentName = "Relação de Canhotos";
  r.DataPipeline = PipelineDe(this, Q_Canhotos, "Canhotos");
  // The logo is fetched when the list is printed, not when the class is created, so building the
  // reports does not depend on it.
  r.BeforePrint = [this](TObject* s) { ppRelatorioBeforePrint(s); };
  report::Band& cabecalho = r.AddBand(report::BandKind::PageHeader, 70);
  ppImage3 = &Item<report::Image>(cabecalho, 0, 0, 100, 46);
  auto& t = Item<report::Label>(cabecalho, 110, 8, 400, 20);
  t.caption = "Relação de Canhotos";
  t.font = {"Arial", 14, true};
  Item<report::SysData>(cabecalho, 560, 8, 140).kind = report::SysDataKind::DateTime;
  const std::initializer_list<Coluna> colunas = {
      {"Nota", "NUMERO_DOCUMENTO", 0, 50, false},     {"Cliente", "CLIENTE", 54, 200, false},
      {"Romaneio", "SEQUENCIAL_ROMANEIO", 258, 56, false}, {"Placa", "PLACA", 318, 60, false},
      {"Representante", "REPRESENTANTE", 382, 130, false}, {"Cobrança", "ESPECIE_COBRANCA", 516, 90, false},
      {"Valor", "VALOR_TOTAL", 610, 90, true}};
  report::Band& d = r.AddBand(report::BandKind::Detail, 28);
  for (const Coluna& c : colunas) {
    Rotulo(cabecalho, c.titulo, c.left, 54, c.width, 8, true).alignment =
        c.direita ? report::Alignment::Right : report::Alignment::Left;
    Campo(d, c.campo, c.left, 2, c.width, 8, c.direita);
  }
  // Each note takes two lines in a band 28 high: its fields at the top, then this space to date
  // the returned stub by hand, closed by a rule at 27.
  Rotulo(d, "Canhoto recebido em ____/____/________", 54, 15, 300);
  Item<report::Shape>(d, 0, 27, 700, 1).kind = report::ShapeKind::HorizontalLine;
}

// The format is set again at each opening, since it belongs to the field objects of the open
// dataset.
void TeDoc_Comprovantes::Q_CanhotosAfterOpen(TDataSet* DataSet) {
  if (TField* f = DataSet->FindField("VALOR_TOTAL")) f->SetDisplayFormat("#,0.00");
}

void TeDoc_Comprovantes::ppRelatorioBeforePrint(TObject*) { CarregaLogo(*ppImage3); }

// Clears key 13 before filling it: after a receipt run it holds order numbers, which kCanhotos
// would take for note ids.
void TeDoc_Comprovantes::imprimirRelacaoCanhotos(bool Visualiza) {
  LimpaClausulaIn(13);
  TQuery* notas = FamiliaNFe->Q_NFeSelecionada;
  for (notas->First(); !notas->Eof(); notas->Next()) InsereClausulaIn(13, notas->FieldByName("ID_NOTA_FISCAL")->Value());
  Q_Canhotos->Close();
  Q_Canhotos->Open();
  // Notes may be selected and still leave nothing to list, for instance when none has ESPECIE NFE;
  // the method then ends without a message or an empty report.
  if (Q_Canhotos->IsEmpty()) return;
  ppCanhotos->DeviceType = Visualiza ? dtScreen : dtPrinter;
  ppCanhotos->Print();
}

// Checks everything before the dialog opens, so the user chooses only when the whole selection can
// be printed. The refusal for an empty selection leaves through Abort, whose EAbort is caught at
// the end of this method.
void TeDoc_Comprovantes::imprimirComprovantes() {
  try {
    TQuery* notas = FamiliaNFe->selecionarNFe();
    if (notas->IsEmpty()) {
      MessageDlg("Nenhum Documento Selecionado para Impressão do Comprovante!", mtWarning, {mbOK});
      Abort();
    }
    std::string recusados;
    for (notas->First(); !notas->Eof(); notas->Next()) {
      const std::string situacao = notas->FieldByName("SITUACAO")->AsString();
      // A note is refused only when all the conditions hold: status other than A, C or G,
      // FORMA_EMISSAO equal to 1, and a category that does not issue documents without fiscal
      // validity. A note with FORMA_EMISSAO 2 passes whatever its status. The category is tested
      // last because it costs a query for each note.
      if (situacao != "A" && situacao != "C" && situacao != "G" && notas->FieldByName("FORMA_EMISSAO")->AsInteger() == 1 &&
          !categoriaSemValidadeFiscal(notas->FieldByName("ID_NOTA_FISCAL")->AsInteger()))
        recusados += (recusados.empty() ? "" : ", ") + notas->FieldByName("NUMERO_DOCUMENTO")->AsString();
    }
    // One refused note ends the run for the whole selection; the message lists all the refused
    // numbers, so they can be unticked together.
    if (!recusados.empty()) {
      MessageDlg("Os Documentos " + recusados +
                     " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!",
                 mtWarning, {mbOK});
      return;
    }
    // kListaPedido only adds orders, so those of an earlier print would otherwise appear in the
    // traceability pages of this one.
    LimpaClausulaIn(13);
    edoc::ComDialogo<TF_eDoc_Impressao_Comprovantes>(Owner(), F_eDoc_Impressao_Comprovantes,
                                                     [this](TF_eDoc_Impressao_Comprovantes* d) {
      if (d->ShowModal() != mrOk) return;
      // The receipts come before the stub list because that list refills key 13 with note ids,
      // which the traceability query would read as orders. The 13 here is the number of rows a
      // page, the figure the footer height is built on, and has nothing to do with key 13.
      if (d->cbxComprovanteEntrega->Checked()) imprimeComprovante(13, d->vVisualiza);
      if (d->cbxRelacaoCanhotos->Checked()) imprimirRelacaoCanhotos(d->vVisualiza);
    });
  } catch (const EAbort&) {
    // a refusal already spoke; any other error reaches the error dialog
  }
}

