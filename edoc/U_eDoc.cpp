/*
 * Builds the main window of the electronic document manager and ties its controls to the objects
 * that work on each document family. The constructor runs the steps in a fixed order: the shared
 * core and the families first, since the grids and fields bind to their data sources, then
 * queries, alert bars, panels and tabs, then timers and event handlers. A few local helpers create
 * labels, buttons, bound fields and selection grids, so each tab is mostly a table of captions,
 * columns and positions. Once the window is built, control enters through the lambdas set at the
 * end, which forward to handler methods of the form.
 */
#include "U_eDoc.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_CartaFrete.h"
#include "U_eDoc_Comprovantes.h"

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "U_eDoc_MDFe.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDoc_NFCe.h"
#include "U_eDoc_Nucleo.h"
#include "U_eDocApoio.h"
#include "U_eDocValidaNumeroNota.h"
#include "printing/U_NotaFiscalFormulario.h"

using framework::Cria;
using framework::CriaBotao;

// The shared pointer to the open form, null until someone assigns it. The constructor leaves it
// alone and the destructor resets it, so whoever reads it must allow for null.
TF_eDoc* F_eDoc = nullptr;

namespace {

// Places a 13-pixel-high label and returns it, so that a caller can restyle it or drop the pointer
// when the text is fixed. Left and Top are relative to Parent, not to the form. Names must stay
// unique within Owner, which is why even throwaway labels get one.
TLabel* Rotulo(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption, int Left,
               int Top, int Width = 120) {
  auto* l = Cria<TLabel>(Owner, Name, Parent);
  l->SetCaption(Caption);
  l->SetBounds(Left, Top, Width, 13);
  return l;
}

// Starts each button at 76 by 24 pixels; callers that need another width set it afterwards.
// Neighbours have to be placed by hand to match: with a start at 4 and a width of 130,
// btnDesfazerFaturamentoCTe ends at 134, and the next button on that strip starts at 138.
TSpeedButton* Botao(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                    int Left, int Top, const std::string& Hint = "") {
  TSpeedButton* b = CriaBotao(Owner, Parent, Name, Caption, Hint);
  b->SetBounds(Left, Top, 76, 24);
  return b;
}

// A read-only text bound to one field of Source. It follows the current row by itself, so no code
// here copies values into it. Source must already exist when this is called, which ties the tabs
// to the families being created first.
TDBText* Campo(TComponent* Owner, TWinControl* Parent, const std::string& Name, TDataSource* Source,
               const std::string& Field, int Left, int Top, int Width) {
  auto* t = Cria<TDBText>(Owner, Name, Parent);
  t->SetDataSource(Source);
  t->SetDataField(Field);
  t->SetBounds(Left, Top, Width, 17);
  t->Font()->SetStyle(fsBold);
  return t;
}

// One row of a grid definition, filled by position in the brace lists, so the order of these
// fields cannot change without rewriting the lists. nome is just a suffix for the component name,
// campo is the dataset field and titulo the heading. visivel may be left out, and then the column
// shows. The pointers are kept as they are and are given string literals here.
struct Coluna {
  const char* nome;
  const char* titulo;
  const char* campo;
  int largura;
  bool visivel = true;
};

// A tab's grid over its dataset: the tick column bound to SEL first, then the listed columns.
TcxGridDBTableView* Grade(TComponent* Owner, TWinControl* Parent, const std::string& GridName,
                          const std::string& ViewName, TDataSource* Source, const std::string& Chave,
                          std::initializer_list<Coluna> colunas, TcxGrid*& Grid) {
  // Grid is an output parameter: the form keeps both the grid, through this reference, and the
  // view, through the return value. The view is not given a parent; it reaches the screen through
  // the level that links it to the grid.
  Grid = Cria<TcxGrid>(Owner, GridName, Parent);
  Grid->SetAlign(alClient);
  auto* view = Cria<TcxGridDBTableView>(Owner, ViewName);
  view->DataController()->SetDataSource(Source);
  view->DataController()->SetKeyFieldNames(Chave);
  view->OptionsView().GroupByBox = false;
  TcxGridLevel* level = Grid->AddLevel();
  level->SetName(GridName + "Level1");
  level->SetGridView(view);
  // The tick column must be created first. LigaEventos reaches it as Columns(0) on the CT-e and
  // trip grids, so a column put before it would receive the tick handlers instead.
  TcxGridDBColumn* sel = view->CreateColumn();
  sel->SetName(ViewName + "Sel");
  sel->SetCaption("");
  sel->DataBinding()->SetFieldName("SEL");
  sel->SetWidth(24);
  sel->SetPropertiesClassName("TcxCheckBoxProperties");
  // SEL is a number in the dataset, so the checkbox is told to write 1 for ticked and 0 for not
  // ticked rather than a boolean.
  sel->CheckProperties()->SetValueChecked(1);
  sel->CheckProperties()->SetValueUnchecked(0);
  sel->Options().Editing = true;
  for (const Coluna& c : colunas) {
    TcxGridDBColumn* col = view->CreateColumn();
    // The view name is put in front because the tabs reuse suffixes: Mod becomes
    // cxGridDBTCTeAvulsoMod on one tab and cxGridNFSeDBTbMod on another, and both belong to the
    // same owner.
    col->SetName(ViewName + c.nome);
    col->SetCaption(c.titulo);
    col->DataBinding()->SetFieldName(c.campo);
    col->SetWidth(c.largura);
    col->SetVisible(c.visivel);
    // Listed columns are for display; the tick is the one cell a user can edit. A hidden column is
    // still created, so its value stays within reach of code that works on the view.
    col->Options().Editing = false;
  }
  return view;
}

// The strip at the foot of a tab that holds the tab's own buttons.
TPanel* Rodape(TComponent* Owner, TTabSheet* Aba) {
  // The panel name comes from the tab name with its first 8 characters, "TabSheet", cut off:
  // TabSheetRomaneio gives pnlRodapeRomaneio. Tabs passed here must therefore carry that prefix,
  // and a name shorter than 8 characters would make substr throw.
  const std::string nome = "pnlRodape" + Aba->Name().substr(std::string("TabSheet").size());
  // The first call for a tab creates the strip and later calls find it by name. That is how
  // btnObservacoesRomaneio and btnDesfazer land on the same panel though each of them calls Rodape
  // again.
  if (auto* p = dynamic_cast<TPanel*>(Owner->FindComponent(nome))) return p;
  auto* p = Cria<TPanel>(Owner, nome, Aba);
  p->SetAlign(alBottom);
  p->SetHeight(30);
  p->SetBevelOuter(bvNone);
  return p;
}


}  // namespace

// The order of the steps matters. Families come before the tabs that bind to them, Panel2 before
// the panels placed on it, and LigaEventos last because it dereferences the controls made by the
// earlier steps. A new control has to be created before that final call if it needs a handler.
TF_eDoc::TF_eDoc(TComponent* AOwner) : TF_Single_Form5(AOwner) {
  SetName("F_eDoc");
  SetCaption("Gerenciador e-Doc");
  // The core comes first because the MDF-e, NF-e, CT-e, NFS-e and NFC-e objects receive it in
  // their constructors. Its progress text box does not exist yet and is handed over later, in
  // CriaPainelOperacoes.
  Nucleo = new TNucleoEDoc(this, this);
  MDFe = new TeDoc_MDFe(this, Nucleo, this);
  NFe = new TeDoc_NFe(this, Nucleo, this);
  // NFe must already exist here, as CTe, NFSe and Comprovantes take it as an argument. In the same
  // way CartaFrete takes CTe and has to follow it.
  CTe = new TeDoc_CTe(this, Nucleo, this, NFe);
  NFSe = new TeDoc_NFSe(this, Nucleo, NFe, this);
  // NFe and NFSe refer to each other. NFSe gets NFe through its constructor, and the way back can
  // be set just now, so until this line NFe has no link to NFSe.
  NFe->FamiliaNFSe = NFSe;
  NFCe = new TeDoc_NFCe(this, Nucleo, this);
  CartaFrete = new TeDoc_CartaFrete(this, CTe, this);
  Comprovantes = new TeDoc_Comprovantes(this, NFe, this);
  SetBounds(0, 0, 1000, 605);
  SetPosition(poScreenCenter);
  CriaConsultas();
  CriaConsultasImpressao();
  CriaAlertas();
  // Panel2 fills what the top alert bars leave free, and it is the parent of the print panel, the
  // operations panel, the selection strip and the page control. The bottom-aligned ones take their
  // heights first and the page control gets the rest.
  Panel2 = Cria<TPanel>(this, "Panel2", this);
  Panel2->SetAlign(alClient);
  Panel2->SetBevelOuter(bvNone);
  CriaPainelImpressao();
  CriaPainelOperacoes();
  Panel4 = Cria<TPanel>(this, "Panel4", Panel2);
  Panel4->SetAlign(alBottom);
  Panel4->SetHeight(28);
  Panel4->SetBevelOuter(bvNone);
  // The small selection buttons show a symbol and rely on the hint for their meaning. At 26 pixels
  // wide they sit 28 apart, at 4, 32, 60 and 88, which leaves a gap of 2.
  b_SelecionarTodos = Botao(this, Panel4, "b_SelecionarTodos", "☑", 4, 2, "Selecionar Todos");
  b_SelecionarTodos->SetWidth(26);
  b_DesmarcarTodos = Botao(this, Panel4, "b_DesmarcarTodos", "☐", 32, 2, "Desmarcar Todos");
  b_DesmarcarTodos->SetWidth(26);
  b_InverterSelecao = Botao(this, Panel4, "b_InverterSelecao", "⇄", 60, 2, "Inverter Seleção");
  b_InverterSelecao->SetWidth(26);
  btnExportaRomaneioExcel = Botao(this, Panel4, "btnExportaRomaneioExcel", "X", 88, 2, "Exportar para Excel");
  btnExportaRomaneioExcel->SetWidth(26);
  // Starts hidden, as it belongs to the delivery list while the form opens on the NF-e tab.
  btnExportaRomaneioExcel->SetVisible(false);
  CriaAbas();

  TimerAtualizaStatus = Cria<TTimer>(this, "TimerAtualizaStatus");
  // Timer intervals are in milliseconds: 180000 is three minutes between status updates, and the
  // 60000 below is one minute. The status timer runs from the start, while TimerStandBy stays off
  // until other code enables it.
  TimerAtualizaStatus->SetInterval(180000);
  TimerAtualizaStatus->SetEnabled(true);
  TimerStandBy = Cria<TTimer>(this, "TimerStandBy");
  TimerStandBy->SetInterval(60000);
  TimerStandBy->SetEnabled(false);
  LigaEventos();
}

TF_eDoc::~TF_eDoc() {
  // The pointer is cleared just when it refers to this object. If another instance has been stored
  // there meanwhile, destroying this one must not make that one unreachable.
  if (F_eDoc == this) F_eDoc = nullptr;
}

// Creates the two queries the form itself owns; neither is opened here. In Q_Observacoes the note
// id feeds both the entry and the exit branch, and TIPO tells which one a row came from. A branch
// whose parameter is null returns nothing, since a comparison with null is not true in SQL.
void TF_eDoc::CriaConsultas() {

  // the remarks of an entry note, an exit note or a manifest: one parameter is given
  Q_Observacoes = framework::CriaConsulta(this, "Q_Observacoes",
                               "SELECT 'ne' TIPO, ID_NOTA_FISCAL ID, OBSERVACOES_ADICIONAIS OBSERVACOES\n"
                               "  FROM NORVA_MAT.NOTA_ENTRADA WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
                               "UNION ALL\n"
                               "SELECT 'ns', ID_NOTA_FISCAL, OBSERVACOES_CORPO\n"
                               "  FROM NORVA_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
                               "UNION ALL\n"
                               "SELECT 'ct', ID_CTE, OBSERVACOES_GERAIS\n"
                               "  FROM NORVA_FIS.CTE WHERE ID_CTE = :ID_CTE\n"
                               "UNION ALL\n"
                               "SELECT 'mdf', ID_MDFE, INFORMACAO_COMPLEMENTAR\n"
                               "  FROM NORVA_FIS.MDFE WHERE ID_MDFE = :ID_MDFE");
  UPD_Observacoes = framework::Cria<TUpdateSQL>(this, "UPD_Observacoes");  // never applied: the dialog writes
  // With cached updates on, edits to the remarks stay in memory and posting a row does not write
  // to the table by itself.
  Q_Observacoes->SetCachedUpdates(true);
  Q_Observacoes->SetUpdateObject(UPD_Observacoes);
  DS_Observacoes = framework::Cria<TDataSource>(this, "DS_Observacoes");
  DS_Observacoes->SetDataSet(Q_Observacoes);
  Q_UsuarioPreferencias = framework::CriaConsulta(this, "Q_UsuarioPreferencias",
      "SELECT ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE\n"
      "  FROM NORVA.USUARIO_PREFERENCIAS\n"
      " WHERE ID_ENTIDADE = :ID_ENTIDADE");
  // The three statements let the cached preference rows be written back. The OLD_ prefix binds the
  // key as it was when the row was read, so an update or delete still finds its row. The insert
  // takes ID_USUARIO_PREFERENCIAS from the row, which must therefore be filled before the updates
  // are applied.
  UPD_UsuarioPreferencias = Cria<TUpdateSQL>(this, "UPD_UsuarioPreferencias");
  UPD_UsuarioPreferencias->ModifySQL().SetText(
      "UPDATE NORVA.USUARIO_PREFERENCIAS SET UTILIZA_IMPRESSAO_EDOC = :UTILIZA_IMPRESSAO_EDOC,\n"
      "       IMPRESSORA = :IMPRESSORA\n"
      " WHERE ID_USUARIO_PREFERENCIAS = :OLD_ID_USUARIO_PREFERENCIAS");
  UPD_UsuarioPreferencias->InsertSQL().SetText(
      "INSERT INTO NORVA.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE)\n"
      "VALUES (:ID_USUARIO_PREFERENCIAS, :UTILIZA_IMPRESSAO_EDOC, :IMPRESSORA, :ID_ENTIDADE)");
  UPD_UsuarioPreferencias->DeleteSQL().SetText(
      "DELETE FROM NORVA.USUARIO_PREFERENCIAS WHERE ID_USUARIO_PREFERENCIAS = :OLD_ID_USUARIO_PREFERENCIAS");
  // Posting a preference changes the cache alone; the database sees it once the updates are
  // applied. The AfterPost handler set in LigaEventos runs right after each post.
  Q_UsuarioPreferencias->SetCachedUpdates(true);
  Q_UsuarioPreferencias->SetUpdateObject(UPD_UsuarioPreferencias);
}

// Both bars have the form as their parent, not Panel2, so they sit above all the tabs and push
// them down when visible. The contingency bar starts hidden. The certificate bar is not hidden
// here and begins with empty texts apart from its fixed date caption.
void TF_eDoc::CriaAlertas() {
  pnlAlerta = Cria<TPanel>(this, "pnlAlerta", this);
  pnlAlerta->SetAlign(alTop);
  pnlAlerta->SetHeight(30);
  pnlAlerta->SetBevelOuter(bvNone);
  pnlAlerta->SetVisible(false);
  btnContingencia = Botao(this, pnlAlerta, "btnContingencia", "!", 4, 3,
                          "Visualizar e Transmitir Documentos EPEC não Autorizados");
  btnContingencia->SetWidth(26);
  shpAlerta = Cria<TShape>(this, "shpAlerta", pnlAlerta);
  shpAlerta->SetBounds(34, 3, 600, 24);
  shpAlerta->Brush()->SetColor(clRed);
  // Created after the red shape on purpose: both draw on the panel's own surface in creation
  // order, so the white text lands on top of the red. Swapping the two would hide it.
  lblTextoDocumentosPendentes = Rotulo(this, pnlAlerta, "lblTextoDocumentosPendentes", "", 44, 8, 580);
  lblTextoDocumentosPendentes->Font()->SetColor(clWhite);
  lblTextoDocumentosPendentes->Font()->SetStyle(fsBold);

  pnlVerificaCertificado = Cria<TPanel>(this, "pnlVerificaCertificado", this);
  pnlVerificaCertificado->SetAlign(alTop);
  pnlVerificaCertificado->SetHeight(22);
  pnlVerificaCertificado->SetBevelOuter(bvNone);
  lblInfoCertificado = Rotulo(this, pnlVerificaCertificado, "lblInfoCertificado", "", 8, 4, 600);
  lblInfoCertificado->SetAlignment(taCenter);
  lblInfoCertificado->Font()->SetColor(clRed);
  lblInfoCertificado->Font()->SetStyle(fsBold);
  lblDataCertificado = Rotulo(this, pnlVerificaCertificado, "lblDataCertificado", "Data Certificado", 700, 4, 90);
  lblInfoDataCertificado = Rotulo(this, pnlVerificaCertificado, "lblInfoDataCertificado", "", 792, 4, 150);
  lblInfoDataCertificado->Font()->SetColor(clNavy);
  lblInfoDataCertificado->Font()->SetStyle(fsBold);
}

// Seven tabs are served by four families. NFe feeds the single note, Romaneio and Ordem de Compra;
// CTe feeds its own tab and Viagem; NFSe and MDFe feed one each. Tabs are made first, then filled
// one by one, because the grids and the button strips need a tab as their parent.
void TF_eDoc::CriaAbas() {
  PageControl1 = Cria<TPageControl>(this, "PageControl1", Panel2);
  PageControl1->SetAlign(alClient);
  // Tabs appear in the order of these calls. The name must begin with TabSheet, because Rodape
  // derives the name of the button strip from it.
  auto aba = [this](const std::string& nome, const std::string& titulo) {
    auto* t = Cria<TTabSheet>(this, nome);
    t->SetCaption(titulo);
    t->SetPageControl(PageControl1);
    return t;
  };
  TabSheetNFe = aba("TabSheetNFe", "NFe");
  TabSheetCTe = aba("TabSheetCTe", "CTe");
  TabSheetNFSe = aba("TabSheetNFSe", "NFSe");
  TabSheetRomaneio = aba("TabSheetRomaneio", "Romaneio");
  TabSheetOrdemCompra = aba("TabSheetOrdemCompra", "Ordem de Compra");
  TabSheetViagem = aba("TabSheetViagem", "Viagem");
  TabSheetMDFe = aba("TabSheetMDFe", "MDFe");

  // NF-e: the single note.
  const struct {
    const char* titulo;
    int left, top;
  } rotulos[] = {{"ID", 8, 8},           {"Tipo", 8, 30},       {"Documento", 8, 52},  {"Chave de Acesso", 8, 74},
                 {"Entidade", 8, 96},    {"Razão Social", 8, 118}, {"Data Emissão", 500, 8}, {"Valor", 500, 30},
                 {"Situação", 500, 52},  {"Modo", 500, 74},     {"Protocolo", 500, 96}, {"Feito por", 500, 118}};
  int n = 0;
  // The counter makes the names lblNFe1 to lblNFe12. Captions and values match by position alone:
  // "Valor" at left 500, top 30 belongs to DBText8 at left 600, top 30. Moving a caption means
  // moving its field as well.
  for (const auto& r : rotulos) Rotulo(this, TabSheetNFe, "lblNFe" + std::to_string(++n), r.titulo, r.left, r.top, 100);
  DBText1 = Campo(this, TabSheetNFe, "DBText1", NFe->DS_NFe, "ID_NOTA_FISCAL", 110, 8, 120);
  DBText2 = Campo(this, TabSheetNFe, "DBText2", NFe->DS_NFe, "TIPO", 110, 30, 120);
  DBText3 = Campo(this, TabSheetNFe, "DBText3", NFe->DS_NFe, "NUMERO_DOCUMENTO", 110, 52, 120);
  DBText4 = Campo(this, TabSheetNFe, "DBText4", NFe->DS_NFe, "CHAVE_ACESSO", 110, 74, 340);
  DBText5 = Campo(this, TabSheetNFe, "DBText5", NFe->DS_NFe, "ID_ENTIDADE", 110, 96, 120);
  DBText6 = Campo(this, TabSheetNFe, "DBText6", NFe->DS_NFe, "RAZAO_SOCIAL", 110, 118, 340);
  DBText7 = Campo(this, TabSheetNFe, "DBText7", NFe->DS_NFe, "DATA_EMISSAO", 600, 8, 150);
  DBText8 = Campo(this, TabSheetNFe, "DBText8", NFe->DS_NFe, "VALOR_TOTAL_NOTA", 600, 30, 150);
  DBText9 = Campo(this, TabSheetNFe, "DBText9", NFe->DS_NFe, "DESCRICAO_SITUACAO", 600, 52, 200);
  DBText10 = Campo(this, TabSheetNFe, "DBText10", NFe->DS_NFe, "DESCRICAO_FORMA_EMISSAO", 600, 74, 200);
  DBText11 = Campo(this, TabSheetNFe, "DBText11", NFe->DS_NFe, "PROTOCOLO_AUTORIZACAO", 600, 96, 300);
  DBText12 = Campo(this, TabSheetNFe, "DBText12", NFe->DS_NFe, "USUARIO_TRANSMISSAO", 600, 118, 200);
  GroupCancelamento = Cria<TGroupBox>(this, "GroupCancelamento", TabSheetNFe);
  GroupCancelamento->SetCaption("Cancelamento");
  GroupCancelamento->SetBounds(500, 140, 420, 64);
  Rotulo(this, GroupCancelamento, "lblNFeCancProtocolo", "Protocolo", 8, 18, 90);
  Rotulo(this, GroupCancelamento, "lblNFeCancFeitoPor", "Feito por", 8, 40, 90);
  DBText13 = Campo(this, GroupCancelamento, "DBText13", NFe->DS_NFe, "PROTOCOLO_CANCELAMENTO", 100, 18, 300);
  DBText14 = Campo(this, GroupCancelamento, "DBText14", NFe->DS_NFe, "USUARIO_CANCELAMENTO", 100, 40, 200);
  // The access key can be used in two ways: a click on the text, or the copy entry of this menu on
  // a right click. Both handlers are attached in LigaEventos.
  ppChaveAcesso = Cria<TPopupMenu>(this, "ppChaveAcesso");
  CopiarChaveAcesso1 = framework::CriaItem(this, ppChaveAcesso, "CopiarChaveAcesso1", "Copiar Chave Acesso", "");
  DBText4->SetPopupMenu(ppChaveAcesso);

  // Rows are identified by ID_CTE, which is also a hidden column, so the user does not see the id.
  // The view's first column carries the tick handler for single CT-e documents; the trip grid has
  // its own, and both views use the same key field over different data sources.
  cxGridDBTCTeAvulso = Grade(this, TabSheetCTe, "cxGridCTeAvulso", "cxGridDBTCTeAvulso", CTe->DS_Cte, "ID_CTE",
                             {{"Mod", "Mod", "MODELO", 40},
                              {"Esp", "Esp", "ESPECIE", 40},
                              {"Serie", "Série", "SERIE", 40},
                              {"Documento", "Documento", "NUMERO_DOCUMENTO", 80},
                              {"Situacao", "Situação", "DESCRICAO_SITUACAO", 90},
                              {"Modo", "Modo", "DESCRICAO_FORMA_EMISSAO", 80},
                              {"TipoCte", "Tipo Cte", "DESCRICAO_TIPO_CTE", 80},
                              {"Averbacao", "Averbação", "DESCRICAO_AVERBACAO", 80},
                              {"Sit", "Sit", "SITUACAO", 30},
                              {"Destinatario", "Destinatário", "CODIGO_DESTINATARIO", 80},
                              {"RazaoSocial", "Razão Social", "RAZAO_SOCIAL", 200},
                              {"Emissao", "Emissão", "DATA_EMISSAO", 90},
                              {"ValorTotal", "Valor Total", "VALOR_PRESTACAO_SERVICO_TOTAL", 90},
                              {"UsuarioCriacao", "Usuário Criação", "USUARIO_CRIACAO", 90},
                              {"ID", "ID", "ID", 60, false},
                              {"IDCTE", "ID_CTE", "ID_CTE", 60, false},
                              {"ChaveAcesso", "Chave Acesso", "CHAVE_ACESSO", 280}},
                             cxGridCTeAvulso);
  btnAverbarSeguroManual = Botao(this, Rodape(this, TabSheetCTe), "btnAverbarSeguroManual", "Averbar Seguro", 4, 4);

  cxGridNFSeDBTb = Grade(this, TabSheetNFSe, "cxGridNFSe", "cxGridNFSeDBTb", NFSe->DS_NFSe, "ID",
                         {{"Mod", "Mod", "MODELO", 40},
                          {"Esp", "Esp", "ESPECIE", 40},
                          {"Serie", "Série", "SERIE", 40},
                          {"Documento", "Documento", "NUMERO_DOCUMENTO", 80},
                          {"Situacao", "Situação", "DESCRICAO_SITUACAO", 90},
                          {"Modo", "Modo", "DESCRICAO_FORMA_EMISSAO", 80},
                          {"Categoria", "Categoria", "CATEGORIA", 90},
                          {"Destinatario", "Destinatário", "CODIGO_DESTINATARIO", 80},
                          {"RazaoSocial", "Razão Social", "RAZAO_SOCIAL", 240},
                          {"Emissao", "Emissão", "DATA_EMISSAO", 90},
                          {"ValorTotal", "Valor Total", "VALOR_TOTAL", 90},
                          {"UsuarioCriacao", "Usuário Criação", "USUARIO_CRIACAO", 90},
                          {"ID", "ID", "ID", 60, false}},
                         cxGridNFSe);

  // One row per note, identified by ID_NOTA_FISCAL. The dataset's AfterOpen and AfterScroll events
  // are also handled by the form, so opening it or moving through this grid runs form code and not
  // just a repaint.
  DBTVRomaneio = Grade(this, TabSheetRomaneio, "cxGrid2", "DBTVRomaneio", NFe->DS_Romaneio, "ID_NOTA_FISCAL",
                       {{"Mod", "Mod", "MODELO", 40},
                        {"Esp", "Esp", "ESPECIE", 40},
                        {"Serie", "Série", "SERIE", 40},
                        {"Documento", "Documento", "NUMERO_DOCUMENTO", 80},
                        {"Romaneio", "Romaneio", "SEQUENCIAL_ROMANEIO", 70},
                        {"Situacao", "Situação", "DESCRICAO_SITUACAO", 90},
                        {"Modo", "Modo", "DESCRICAO_FORMA_EMISSAO", 80},
                        {"Pedido", "Pedido", "SEQUENCIAL_PEDIDO", 70},
                        {"Reentrega", "Reentrega", "REENTREGA", 60},
                        {"Destinatario", "Destinatário", "CODIGO_DESTINATARIO", 80},
                        {"RazaoSocial", "Razão Social", "RAZAO_SOCIAL", 200},
                        {"Emissao", "Emissão", "DATA_EMISSAO", 90},
                        {"Movimento", "Movimento", "DATA_MOVIMENTO", 90},
                        {"ValorTotal", "Valor Total", "VALOR_TOTAL", 90},
                        {"EspCob", "Esp. Cob", "ESPECIE_COBRANCA", 70},
                        {"Banco", "Banco", "BANCO", 60},
                        {"Categoria", "Categoria", "CATEGORIA", 90},
                        {"UsuarioCriacao", "Usuário Criação", "USUARIO_CRIACAO", 90},
                        {"ID", "ID", "ID_NOTA_FISCAL", 60, false},
                        {"ChaveAcesso", "Chave de Acesso", "CHAVE_ACESSO", 280},
                        {"PesoBruto", "Peso Bruto", "PESO_BRUTO", 80},
                        {"Transportadora", "Transportadora", "TRANSPORTADORA", 160}},
                       cxGrid2);
  btnObservacoesRomaneio = Botao(this, Rodape(this, TabSheetRomaneio), "btnObservacoesRomaneio", "Observações", 4, 4);
  btnDesfazer = Botao(this, Rodape(this, TabSheetRomaneio), "btnDesfazer", "Desfazer Faturamento", 84, 4);
  btnDesfazer->SetWidth(130);

  DBTVOrdemCompra = Grade(this, TabSheetOrdemCompra, "cxGridOrdemCompra", "DBTVOrdemCompra", NFe->DS_OrdemCompra,
                          "NUMERO_DOCUMENTO",
                          {{"Documento", "Documento", "NUMERO_DOCUMENTO", 80},
                           {"Situacao", "Situação", "DESCRICAO_SITUACAO", 90},
                           {"RazaoSocial", "Razão Social", "RAZAO_SOCIAL", 240},
                           {"ID", "ID", "ID_NOTA_FISCAL", 60}},
                          cxGridOrdemCompra);
  btnObservacoesCompraGado = Botao(this, Rodape(this, TabSheetOrdemCompra), "btnObservacoesCompraGado", "Observações", 4, 4);

  // Shows the same kind of document as the CT-e tab but from DS_Viagem, the trip dataset of the
  // CTe object. Its insurance button runs the same handler as the one on the CT-e tab.
  cxGridDBTViagem = Grade(this, TabSheetViagem, "cxGridViagem", "cxGridDBTViagem", CTe->DS_Viagem, "ID_CTE",
                          {{"Documento", "Documento", "NUMERO_DOCUMENTO", 80},
                           {"Situacao", "Situação", "DESCRICAO_SITUACAO", 90},
                           {"RazaoSocial", "Razão Social", "RAZAO_SOCIAL", 240},
                           {"ChaveAcesso", "Chave Acesso", "CHAVE_ACESSO", 280},
                           {"IDCTE", "ID_CTE", "ID_CTE", 60, false}},
                          cxGridViagem);
  btnDesfazerFaturamentoCTe = Botao(this, Rodape(this, TabSheetViagem), "btnDesfazerFaturamentoCTe", "Desfazer Manifestação", 4, 4);
  btnDesfazerFaturamentoCTe->SetWidth(130);
  btnObservacoesViagem = Botao(this, Rodape(this, TabSheetViagem), "btnObservacoesViagem", "Observações", 138, 4);
  btnAverbarSeguro = Botao(this, Rodape(this, TabSheetViagem), "btnAverbarSeguro", "Averbar Seguro", 218, 4);

  // Two columns have the caption "Emitente". The one with the entity id is hidden, so the user
  // sees the company name; the differing suffixes, Emitente and RazaoSocial, keep the component
  // names apart.
  cxGridDBTVMDFe = Grade(this, TabSheetMDFe, "cxGridMDFe", "cxGridDBTVMDFe", MDFe->DS_MDFe, "ID_MDFE",
                         {{"Mod", "Mod", "MODELO_CODIGO_DOCUMENTO", 40},
                          {"Esp", "Esp", "ESPECIE", 40},
                          {"Serie", "Série", "SERIE", 40},
                          {"Documento", "Documento", "NUMERO_MDFE", 80},
                          {"ID", "ID", "ID_MDFE", 60, false},
                          {"Situacao", "Situação", "DESCRICAO_SITUACAO", 100},
                          {"Modo", "Modo", "MODO", 80},
                          {"TipoMDFe", "Tipo MDFe", "DESCRICAO_TIPO_EMITENTE", 120},
                          {"Emitente", "Emitente", "EMITENTE_ID_ENTIDADE", 60, false},
                          {"RazaoSocial", "Emitente", "EMITENTE_RAZAO_SOCIAL", 200},
                          {"Placa", "Placa", "VEICULO1_PLACA", 70},
                          {"Emissao", "Emissão", "DATA_EMISSAO", 110},
                          {"ValorCarga", "Valor Carga", "TOTAL_VALOR_MERCADORIA_TRANSP", 90},
                          {"UsuarioCriacao", "Usuário Criação", "USUARIO_CRIACAO", 90},
                          {"QtdDoc", "Qtd Doc.", "TOTAL_QUANTIDADE_DOC", 60},
                          {"UsuarioCancelamento", "Usuário Cancelamento", "USUARIO_CANCELAMENTO", 120},
                          {"DataCancelamento", "Data Cancelamento", "DATA_CANCELAMENTO", 110},
                          {"ChaveAcesso", "Chave Acesso", "CHAVE_ACESSO", 290}},
                         cxGridMDFe);
  btnObservacaoMDFe = Botao(this, Rodape(this, TabSheetMDFe), "btnObservacaoMDFe", "Observações", 4, 4);
  btnInserirCondutor = Botao(this, Rodape(this, TabSheetMDFe), "btnInserirCondutor", "Inserir Condutor", 84, 4);
  btnInserirCondutor->SetWidth(100);
  // The opening tab is chosen before PageControl1 has its OnChange handler, so PageControl1Change
  // cannot run while the form is still being built.
  PageControl1->SetActivePage(TabSheetNFe);
}

// Panel1 is 250 high and the manager area at its foot takes 142, which leaves 108 for the buttons.
// The second row starts at 76 and is 24 high, ending at 100, so it fits with 8 to spare. Changing
// one of these heights means checking the others.
void TF_eDoc::CriaPainelOperacoes() {
  Panel1 = Cria<TPanel>(this, "Panel1", Panel2);
  Panel1->SetAlign(alBottom);
  Panel1->SetHeight(250);
  Panel1->SetBevelOuter(bvNone);
  lblOperacoes = Rotulo(this, Panel1, "lblOperacoes", "Operações", 8, 4);
  lblOperacoes->Font()->SetStyle(fsBold);
  LblDanfeDacte = Rotulo(this, Panel1, "LblDanfeDacte", "DANFE", 273, 4);
  LblDanfeDacte->Font()->SetStyle(fsBold);
  lblExtras = Rotulo(this, Panel1, "lblExtras", "Extras", 8, 60);
  lblExtras->Font()->SetStyle(fsBold);
  btnEnvia = Botao(this, Panel1, "btnEnvia", "Envia", 8, 20);
  btnResolve = Botao(this, Panel1, "btnResolve", "Resolve", 86, 20);
  btnCancela = Botao(this, Panel1, "btnCancela", "Cancela", 164, 20);
  btnImprime = Botao(this, Panel1, "btnImprime", "Imprime", 274, 20);
  btnPreview = Botao(this, Panel1, "btnPreview", "Preview", 352, 20);
  btnReenvia = Botao(this, Panel1, "btnReenvia", "Reenvia Email", 430, 20);
  btnExporta = Botao(this, Panel1, "btnExporta", "Exporta XML", 508, 20);
  btnInutiliza = Botao(this, Panel1, "btnInutiliza", "Inutiliza", 586, 20);
  btnEncerra = Botao(this, Panel1, "btnEncerra", "Encerra", 664, 20);
  // Hidden at first, since the form opens on the NF-e tab and closing a document applies to the
  // manifest.
  btnEncerra->SetVisible(false);
  btnDocumentos = Botao(this, Panel1, "btnDocumentos", "Documentos", 8, 76);
  BtnCertificados = Botao(this, Panel1, "BtnCertificados", "Certificados", 86, 76);
  btnComprovante = Botao(this, Panel1, "btnComprovante", "Comprovantes", 164, 76);
  BtnMonitoramento = Botao(this, Panel1, "BtnMonitoramento", "Monitoramento", 242, 76);
  btnTermoCompromisso = Botao(this, Panel1, "btnTermoCompromisso", "Termo Compromisso", 320, 76);
  btnTermoCompromisso->SetWidth(110);

  pnlGerenciador = Cria<TPanel>(this, "pnlGerenciador", Panel1);
  pnlGerenciador->SetBounds(0, 108, 1000, 142);
  pnlGerenciador->SetAlign(alBottom);
  pnlGerenciador->SetBevelOuter(bvNone);
  GroupBoxProgresso = Cria<TGroupBox>(this, "GroupBoxProgresso", pnlGerenciador);
  GroupBoxProgresso->SetCaption("Progresso");
  GroupBoxProgresso->SetAlign(alClient);
  RichProgresso = Cria<TRichEdit>(this, "RichProgresso", GroupBoxProgresso);
  // Gives the core the text box it reports progress to. Work that logs through the core has to
  // wait until this line has run.
  Nucleo->SetRichProgresso(RichProgresso);
  RichProgresso->SetAlign(alClient);
  RichProgresso->SetReadOnly(true);
  GroupBoxEdoc = Cria<TGroupBox>(this, "GroupBoxEdoc", pnlGerenciador);
  GroupBoxEdoc->SetCaption("Gerenciador e-Doc");
  GroupBoxEdoc->SetAlign(alRight);
  GroupBoxEdoc->SetWidth(440);
  lblAmbienteTitulo = Rotulo(this, GroupBoxEdoc, "lblAmbienteTitulo", "Ambiente", 8, 18, 80);
  lblModoTitulo = Rotulo(this, GroupBoxEdoc, "lblModoTitulo", "Modo", 8, 40, 80);
  lblSefazTitulo = Rotulo(this, GroupBoxEdoc, "lblSefazTitulo", "Situação SEFAZ", 8, 66, 80);
  lblScanTitulo = Rotulo(this, GroupBoxEdoc, "lblScanTitulo", "Situação SCAN", 8, 88, 80);
  lblAmbiente = Rotulo(this, GroupBoxEdoc, "lblAmbiente", "", 96, 18, 180);
  lblAmbiente->Font()->SetStyle(fsBold);
  lblSituacao = Rotulo(this, GroupBoxEdoc, "lblSituacao", "", 232, 40, 40);
  lblSefaz = Rotulo(this, GroupBoxEdoc, "lblSefaz", "", 96, 66, 200);
  lblSefaz->Font()->SetStyle(fsBold);
  lblScan = Rotulo(this, GroupBoxEdoc, "lblScan", "", 96, 88, 200);
  lblScan->Font()->SetStyle(fsBold);
  comboModo = Cria<TComboBox>(this, "comboModo", GroupBoxEdoc);
  comboModo->SetBounds(96, 36, 130, 21);
  comboModo->SetStyle(csDropDownList);
  // The position in the list is the value that counts: Normal is 0, FS-DA 1, SCAN 2 and EPEC 3. A
  // new mode goes at the end, or code that reads the index would take one mode for another.
  for (const char* m : {"Normal", "FS-DA", "SCAN", "EPEC"}) comboModo->Items()->Add(m);
  // Normal is preselected while comboModo has no OnChange handler yet, so setting it does not
  // trigger a mode change.
  comboModo->SetItemIndex(0);
  btnAtualizaStatus = Botao(this, GroupBoxEdoc, "btnAtualizaStatus", "Atualiza", 280, 14,
                            "Consulta e Atualiza Status Serviço");
  GroupBoxMotivoContingencia = Cria<TGroupBox>(this, "GroupBoxMotivoContingencia", GroupBoxEdoc);
  GroupBoxMotivoContingencia->SetCaption("Motivo Contingência");
  GroupBoxMotivoContingencia->SetBounds(280, 42, 152, 44);
  // The reason for contingency stays out of sight while the mode is Normal, the mode selected
  // above.
  GroupBoxMotivoContingencia->SetVisible(false);
  ComboBoxMotivoContingencia = Cria<TComboBox>(this, "ComboBoxMotivoContingencia", GroupBoxMotivoContingencia);
  ComboBoxMotivoContingencia->SetBounds(6, 16, 140, 21);
  CheckUtilizaImpressaoEdoc = Cria<TCheckBox>(this, "CheckUtilizaImpressaoEdoc", GroupBoxEdoc);
  CheckUtilizaImpressaoEdoc->SetCaption("Utilizar Gerenciador eDoc");
  CheckUtilizaImpressaoEdoc->SetBounds(8, 112, 150, 17);
  ComboBoxImpressoras = Cria<TComboBox>(this, "ComboBoxImpressoras", GroupBoxEdoc);
  ComboBoxImpressoras->SetBounds(160, 110, 272, 21);
  ComboBoxImpressoras->SetStyle(csDropDownList);
  // The manager's default printer takes index 0. Entries added later follow it, so an index in
  // this list is one higher than the position among those later entries.
  ComboBoxImpressoras->Items()->Add("Impressora Padrão eDoc");

  // This panel and the progress group both fill the space left in pnlGerenciador, so they claim
  // the same area. It starts hidden, and showing it puts the red communication failure text where
  // the progress normally is.
  pnlStatusComunicacaoManager = Cria<TPanel>(this, "pnlStatusComunicacaoManager", pnlGerenciador);
  pnlStatusComunicacaoManager->SetAlign(alClient);
  pnlStatusComunicacaoManager->SetBevelOuter(bvNone);
  pnlStatusComunicacaoManager->SetVisible(false);
  MemoMensagemFalhaComunicacao = Cria<TMemo>(this, "MemoMensagemFalhaComunicacao", pnlStatusComunicacaoManager);
  MemoMensagemFalhaComunicacao->SetAlign(alClient);
  MemoMensagemFalhaComunicacao->SetReadOnly(true);
  MemoMensagemFalhaComunicacao->Font()->SetColor(clRed);
}

// The operations for notes printed on forms, with their own versions of the document and receipt
// buttons. The whole panel starts hidden. Besides the controls, this method creates the form
// printing object and gives it two callbacks, so that object can ask the user and refresh the
// selection without knowing this form.
void TF_eDoc::CriaPainelImpressao() {
  Pnl_Impressao = Cria<TPanel>(this, "Pnl_Impressao", Panel2);
  Pnl_Impressao->SetAlign(alBottom);
  Pnl_Impressao->SetHeight(60);
  Pnl_Impressao->SetBevelOuter(bvNone);
  Pnl_Impressao->SetVisible(false);
  lblOperacoesPy = Rotulo(this, Pnl_Impressao, "lblOperacoesPy", "Operações", 8, 4, 88);
  lblCancelamentoPy = Rotulo(this, Pnl_Impressao, "lblCancelamentoPy", "Cancelamento", 100, 4);
  lblExtrasPy = Rotulo(this, Pnl_Impressao, "lblExtrasPy", "Extras", 270, 4);
  Rotulo(this, Pnl_Impressao, "lblDataCertificadoPy", "Data Certificado", 500, 4);
  btnImprimeNota = Botao(this, Pnl_Impressao, "btnImprimeNota", "Imprime", 8, 22);
  BtnCancelaIntegral = Botao(this, Pnl_Impressao, "BtnCancelaIntegral", "Integral", 100, 22);
  BtnCancelaFormulario = Botao(this, Pnl_Impressao, "BtnCancelaFormulario", "Formulário", 178, 22);
  btnComprovantePy = Botao(this, Pnl_Impressao, "btnComprovantePy", "Comprovante", 270, 22);
  btnDocumentosPy = Botao(this, Pnl_Impressao, "btnDocumentosPy", "Documentos", 348, 22);
  ImpressaoNotaFormulario = new TImpressaoNotaFormulario(this);
  // Asks the user to confirm the number of the note. The answer is true just when the dialog
  // closes with mrOk; cancelling or closing the window gives false, as does a dialog that is never
  // shown. The result is read after ComDialogo returns, so the inner lambda has to run within that
  // call.
  ImpressaoNotaFormulario->ConfirmaNumeroNota = [this](double numero) {
    bool confirmado = false;
    TF_eDocValidaNumeroNota* dialogo = nullptr;
    edoc::ComDialogo<TF_eDocValidaNumeroNota>(this, dialogo, [&](TF_eDocValidaNumeroNota* d) {
      d->v_numero_nota = numero;
      confirmado = d->ShowModal() == mrOk;
    });
    return confirmado;
  };
  // Passes the selection back to NFe so the ticks can be set again. The parameter is a general
  // dataset and the cast yields null for anything other than a TQuery, so the printing object has
  // to supply a TQuery here.
  ImpressaoNotaFormulario->remarcarSelecaoNotas = [this](TDataSet* selecao) {
    NFe->remarcarSelecao(dynamic_cast<TQuery*>(selecao));
  };
}

// Attaches the handlers in one place, after the controls, queries and timers exist. The lambdas
// hold a plain pointer to the form, including those placed on NFe's dataset, so none of these
// events may fire once the form is gone. Handlers get the sender, which lets one method serve
// several buttons.
void TF_eDoc::LigaEventos() {
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  NFe->Q_Romaneio->AfterOpen = [this](TDataSet* d) { Q_RomaneioAfterOpen(d); };
  NFe->Q_Romaneio->AfterScroll = [this](TDataSet* d) { Q_RomaneioAfterScroll(d); };
  PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
  b_SelecionarTodos->OnClick = [this](TObject* s) { b_SelecionarTodosClick(s); };
  b_DesmarcarTodos->OnClick = [this](TObject* s) { b_DesmarcarTodosClick(s); };
  b_InverterSelecao->OnClick = [this](TObject* s) { b_InverterSelecaoClick(s); };
  btnExportaRomaneioExcel->OnClick = [this](TObject* s) { btnExportaRomaneioExcelClick(s); };
  btnAtualizaStatus->OnClick = [this](TObject* s) { btnAtualizaStatusClick(s); };
  BtnCertificados->OnClick = [this](TObject* s) { BtnCertificadosClick(s); };
  // The operations panel and the form printing panel each have this button; both copies share a
  // handler so they behave alike whichever panel is visible.
  for (TSpeedButton* b : {btnDocumentos, btnDocumentosPy}) b->OnClick = [this](TObject* s) { btnDocumentosClick(s); };
  for (TSpeedButton* b : {btnComprovante, btnComprovantePy}) b->OnClick = [this](TObject* s) { btnComprovanteClick(s); };
  BtnMonitoramento->OnClick = [this](TObject* s) { BtnMonitoramentoClick(s); };
  btnEnvia->OnClick = [this](TObject* s) { btnEnviaClick(s); };
  btnDesfazer->OnClick = [this](TObject* s) { btnDesfazerClick(s); };
  btnDesfazerFaturamentoCTe->OnClick = [this](TObject* s) { btnDesfazerFaturamentoCTeClick(s); };
  btnResolve->OnClick = [this](TObject* s) { btnResolveClick(s); };
  btnCancela->OnClick = [this](TObject* s) { btnCancelaClick(s); };
  // The trip tab and the CT-e tab share one insurance handler, so a change to it affects both.
  btnAverbarSeguro->OnClick = [this](TObject* s) { btnAverbarSeguroClick(s); };
  btnAverbarSeguroManual->OnClick = [this](TObject* s) { btnAverbarSeguroClick(s); };
  // Column 0 is the tick column that Grade creates first. These two CT-e views are the ones whose
  // ticks call form code when changed; on the other grids a tick just edits SEL.
  cxGridDBTViagem->Columns(0)->CheckProperties()->OnEditValueChanged = [this](TObject* s) {
    cxGridDBTViagemSelPropertiesEditValueChanged(s);
  };
  cxGridDBTCTeAvulso->Columns(0)->CheckProperties()->OnEditValueChanged = [this](TObject* s) {
    cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(s);
  };
  TimerAtualizaStatus->OnTimer = [this](TObject* s) { TimerAtualizaStatusTimer(s); };
  TimerStandBy->OnTimer = [this](TObject* s) { TimerStandByTimer(s); };
  CheckUtilizaImpressaoEdoc->OnClick = [this](TObject* s) { CheckUtilizaImpressaoEdocClick(s); };
  ComboBoxImpressoras->OnCloseUp = [this](TObject* s) { ComboBoxImpressorasCloseUp(s); };
  // Runs after a changed preference row is posted, which with cached updates is the moment when it
  // has reached the cache but not yet the table.
  Q_UsuarioPreferencias->AfterPost = [this](TDataSet* d) { Q_UsuarioPreferenciasAfterPost(d); };
  comboModo->OnChange = [this](TObject* s) { comboModoChange(s); };
  comboModo->OnDropDown = [this](TObject* s) { comboModoDropDown(s); };
  comboModo->OnCloseUp = [this](TObject* s) { comboModoCloseUp(s); };
  comboModo->OnDrawItem = [this](TWinControl* c, int i, TRect r, TOwnerDrawState st) { comboModoDrawItem(c, i, r, st); };
  btnContingencia->OnClick = [this](TObject* s) { btnContingenciaClick(s); };
  DBText4->OnClick = [this](TObject* s) { DBText4Click(s); };
  CopiarChaveAcesso1->OnClick = [this](TObject* s) { CopiarChaveAcesso1Click(s); };
  btnEncerra->OnClick = [this](TObject* s) { btnEncerraClick(s); };
  btnInserirCondutor->OnClick = [this](TObject* s) { btnInserirCondutorClick(s); };
  btnObservacaoMDFe->OnClick = [this](TObject* s) { btnObservacaoMDFeClick(s); };
  btnExporta->OnClick = [this](TObject* s) { btnExportaClick(s); };
  btnReenvia->OnClick = [this](TObject* s) { btnReenviaClick(s); };
  btnPreview->OnClick = [this](TObject* s) { btnPreviewClick(s); };
  btnObservacoesRomaneio->OnClick = [this](TObject* s) { btnObservacoesRomaneioClick(s); };
  btnObservacoesCompraGado->OnClick = [this](TObject* s) { btnObservacoesCompraGadoClick(s); };
  btnObservacoesViagem->OnClick = [this](TObject* s) { btnObservacoesViagemClick(s); };
  btnTermoCompromisso->OnClick = [this](TObject* s) { btnTermoCompromissoClick(s); };
  btnImprimeNota->OnClick = [this](TObject* s) { btnImprimeNotaClick(s); };
  BtnCancelaIntegral->OnClick = [this](TObject* s) { BtnCancelaIntegralClick(s); };
  BtnCancelaFormulario->OnClick = [this](TObject* s) { BtnCancelaFormularioClick(s); };
  btnImprime->OnClick = [this](TObject* s) { btnImprimeClick(s); };
  btnInutiliza->OnClick = [this](TObject* s) { btnInutilizaClick(s); };
}
