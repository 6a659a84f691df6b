/*
 * Edits one invoice layout and opens its stored template in a modal designer. The button handler
 * stores pending changes, then DesignReport has LoadReport build a fresh report, recreate the data
 * pipelines and read the template, before the designer shows. Report, pipelines and template row
 * are shared by these steps, so their order matters. Saving on close goes through the report's
 * template, and the row's post commits it.
 */
#include "U_LayoutNotaFiscalDetalhe.h"
#include "framework/C_Consultas.h"

#include "framework/C_Componentes.h"
#include "framework/C_EntryGrid5.h"
#include "db/DBDatabase.h"
#include "ui/Dialogs.h"
#include "rtl/Exception.h"
#include "db/Field.h"
#include "db/Param.h"
#include "U_NotaFiscalFormulario.h"

using framework::Cria;

TF_LayoutNotaFiscalDetalhe* F_LayoutNotaFiscalDetalhe = nullptr;

namespace {

TDataSource* Fonte(TComponent* dono, const std::string& nome, TDataSet* dados) {
  auto* ds = Cria<TDataSource>(dono, nome);
  ds->SetDataSet(dados);
  return ds;
}

}  // namespace

TF_LayoutNotaFiscalDetalhe::TF_LayoutNotaFiscalDetalhe(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_LayoutNotaFiscalDetalhe");
  SetCaption("Detalhes Layout Nota Fiscal");
  SetBounds(0, 0, 619, 215);
  L_Codigo = Cria<TLabel>(this, "L_Codigo", this);
  L_Codigo->SetCaption("Código");
  L_Codigo->SetBounds(16, 52, 60, 13);
  DBTextCodigo = Cria<TDBText>(this, "DBTextCodigo", this);
  DBTextCodigo->SetBounds(90, 52, 100, 17);
  DBTextCodigo->SetDataField("ID_LAYOUT_NOTA_FISCAL");
  L_Descricao = Cria<TLabel>(this, "L_Descricao", this);
  L_Descricao->SetCaption("Descrição");
  L_Descricao->SetBounds(16, 82, 60, 13);
  DBEditDescricao = Cria<TDBEdit>(this, "DBEditDescricao", this);
  DBEditDescricao->SetBounds(90, 78, 400, 21);
  DBEditDescricao->SetDataField("DESCRICAO");
  DBEditDescricao->SetCharCase(ecUpperCase);
  FirstTabField = DBEditDescricao;
  GroupLayout = Cria<TGroupBox>(this, "GroupLayout", this);
  GroupLayout->SetCaption("Layout");
  GroupLayout->SetBounds(16, 112, 587, 80);
  B_AbrirArquivo = Cria<TButton>(this, "B_AbrirArquivo", GroupLayout);
  B_AbrirArquivo->SetCaption("A&brir Arquivo");
  B_AbrirArquivo->SetBounds(16, 28, 120, 30);
  B_AbrirArquivo->OnClick = [this](TObject* s) { B_AbrirArquivoClick(s); };

  Q_NotaFiscal = framework::CriaConsulta(this, "Q_NotaFiscal");
  DS_NotaFiscal = Fonte(this, "DS_NotaFiscal", Q_NotaFiscal);
  Q_ItemNota = framework::CriaConsulta(this, "Q_ItemNota");
  DS_ItemNota = Fonte(this, "DS_ItemNota", Q_ItemNota);
  Q_Imprime_Comprovante_Retencao = framework::CriaConsulta(this, "Q_Imprime_Comprovante_Retencao");
  // The parameter table is an inner join, so a receipt whose company has no row there yields
  // nothing, while a missing supplier or currency index only leaves its columns null. NVL keeps
  // the total when one rate is absent: 1200 at 5% and null at 10% give 1200.
  for (const char* linha : {
           "SELECT /*PRG# 7731*/ C.NUMERO_COMPROVANTE, C.DATA_PAGAMENTO DATA_PAGAMENTO_NOTA,",
           "       F.NOME NOME_FORNECEDOR, F.RUC RUC_FORNECEDOR, TRUNC(C.DATA_CRIACAO) DATA_COMPROVANTE,",
           "       NORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE(C.ID_RELACIONAMENTO_RETENCAO_IVA) TITULOS,",
           "       C.VALOR_TRANSACAO, C.IVA_INCLUIDO, C.VALOR_TOTAL_TRANSACAO,",
           "       C.VALOR_RETENCAO_5, C.VALOR_RETENCAO_10, NVL(C.VALOR_RETENCAO_5, 0) + NVL(C.VALOR_RETENCAO_10, 0) TOTAL_RETENCAO,",
           "       NORVA.EXTENSO_ESPANHOL(NVL(C.VALOR_RETENCAO_5, 0) + NVL(C.VALOR_RETENCAO_10, 0)) TOTAL_EXTENSO,",
           "       P.ID_LAYOUT_NOTA_FISCAL, P.PERCENTUAL_RETENCAO_5, P.PERCENTUAL_RETENCAO_10, I.CIFRA",
           "  FROM NORVA_FIS.COMPROVANTE_RETENCAO_IVA C",
           "  JOIN NORVA_FIS.PARAMETRO_RETENCAO_IVA P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA",
           "  LEFT JOIN NORVA_MAT.FORNECEDOR F ON F.SEQUENCIAL_FORNECEDOR = C.SEQUENCIAL_FORNECEDOR",
           "  LEFT JOIN NORVA_FIN.INDICE I ON I.SEQUENCIAL_INDICE = C.SEQUENCIAL_INDICE",
           " WHERE C.ID_RELACIONAMENTO_RETENCAO_IVA = :ID_RELACIONAMENTO_RETENCAO_IVA"})
    Q_Imprime_Comprovante_Retencao->SQL().Add(linha);
  DS_Imprime_Comprovante_Retencao = Fonte(this, "DS_Imprime_Comprovante_Retencao", Q_Imprime_Comprovante_Retencao);

  ppQ_Reports = framework::CriaConsulta(this, "ppQ_Reports");
  ppQ_Reports->SQL().Add("SELECT * FROM NORVA_FIS.LAYOUT_NOTA_FISCAL L");
  ppQ_Reports->SQL().Add("WHERE L.DESCRICAO = :NOME");
  // Only LAYOUT is written, on the row matched by its old id, so saving a template cannot change
  // the layout's code or description.
  ppUpd_Reports = Cria<TUpdateSQL>(this, "ppUpd_Reports");
  ppUpd_Reports->ModifySQL().Add(
      "UPDATE NORVA_FIS.LAYOUT_NOTA_FISCAL SET LAYOUT = :LAYOUT WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL");
  ppQ_Reports->SetUpdateObject(ppUpd_Reports);
  ppQ_Reports->AfterPost = [this](TDataSet* d) { ppQ_ReportsAfterPost(d); };
  ppDS_Reports = Fonte(this, "ppDS_Reports", ppQ_Reports);
  pp_Reports = Cria<TppDBPipeline>(this, "pp_Reports");
  pp_Reports->SetUserName("pp_Reports");
  pp_Reports->SetDataSource(ppDS_Reports);
  // LoadReport opens the query itself once NOME is set, so the pipeline must not open it. Being
  // invisible keeps the register's own row out of the data offered to the layout's designer.
  pp_Reports->OpenDataSource = false;
  pp_Reports->Visible = false;
}

void TF_LayoutNotaFiscalDetalhe::Liga(TDataSource* Fonte) {
  DBTextCodigo->SetDataSource(Fonte);
  DBEditDescricao->SetDataSource(Fonte);
}

void TF_LayoutNotaFiscalDetalhe::FormClose(TObject* Sender, TCloseAction& Action) {
  TF_DetailGrid5::FormClose(Sender, Action);
}

void TF_LayoutNotaFiscalDetalhe::B_AbrirArquivoClick(TObject*) {
  if (MainTable->State() == dsEdit || MainTable->State() == dsInsert) {
    // The template row is read from the database by description, so pending edits go through Grava
    // before the designer opens. Edit then puts the row back into edit state for the user.
    Grava();
    MainTable->Edit();
  }
  std::string descricao = MainTable->FieldByName("DESCRICAO")->AsString();
  // A description of spaces only counts as empty. Abort raises, so DesignReport is not reached.
  if (descricao.find_first_not_of(' ') == std::string::npos) {
    MessageDlg("É necessário preencher o campo Descrição! Por favor, verifique!", mtError, {mbOK});
    Abort();
  }
  DesignReport();
}

void TF_LayoutNotaFiscalDetalhe::DesignReport() {
  LoadReport();
  RB_Designer = new TppDesigner(this);
  RB_Designer->SetName("RB_Designer");
  RB_Designer->SetCaption("Gerador de Relatórios");
  RB_Designer->SetPosition(poScreenCenter);
  RB_Designer->SetWindowState(wsMaximized);
  RB_Designer->AllowSaveToFile = true;
  RB_Designer->OnClose = [this](TObject* s, TCloseAction& a) { DesignerClose(s, a); };
  RB_Designer->SetReport(CurrentReport);
  TDatabase* db = ppQ_Reports->Database();
  // The designer works inside a transaction. A save may already have ended it through
  // ppQ_ReportsAfterPost, which is why both exits test InTransaction before committing. Both also
  // free the designer, so its name is available for the next opening.
  if (!db->InTransaction()) db->StartTransaction();
  try {
    RB_Designer->ShowModal();
  } catch (...) {
    if (db->InTransaction()) db->Commit();
    delete RB_Designer;
    RB_Designer = nullptr;
    throw;
  }
  if (db->InTransaction()) db->Commit();
  delete RB_Designer;
  RB_Designer = nullptr;
}

void TF_LayoutNotaFiscalDetalhe::LoadReport() {
  // The old report goes before the pipelines it prints from, and the new pipelines exist before
  // the template that refers to them is loaded. The template's name must be set before
  // LoadFromDatabase, as it selects the row by DESCRICAO. With no row or a null LAYOUT the
  // designer starts with the blank template.
  NewReport();
  DestroiFonteDados();
  AtualizaQuerysReport();
  ppQ_Reports->Close();
  ppQ_Reports->ParamByName("NOME")->SetAsString(MainTable->FieldByName("DESCRICAO")->AsString());
  ppQ_Reports->Open();
  CurrentReport->Template().DatabaseSettings.Name = MainTable->FieldByName("DESCRICAO")->AsString();
  if (!ppQ_Reports->Eof() && !ppQ_Reports->FieldByName("LAYOUT")->IsNull()) CurrentReport->Template().LoadFromDatabase();
}

void TF_LayoutNotaFiscalDetalhe::NewReport() {
  // NovoReportLayout gives each report the same component name under this form, so the previous
  // one must be gone first. On the first call the pointer is null and the delete does nothing.
  delete CurrentReport;
  CurrentReport = NovoReportLayout(this, pp_Reports);
  CurrentReport->PrinterSetup.PrinterName = "Epson LX-300";
}

void TF_LayoutNotaFiscalDetalhe::DestroiFonteDados() {
  for (const char* nome : {"RBpp_NotaFiscal", "RBpp_ItemNota", "RBpp_Imprime_Comprovante_Retencao"})
    if (TComponent* c = FindComponent(nome)) delete c;
}

void TF_LayoutNotaFiscalDetalhe::AtualizaQuerysReport() {
  // The statements the printing runs, so that a layout designed here prints the same data.
  Q_NotaFiscal->Close();
  Q_ItemNota->Close();
  TImpressaoNotaFormulario::SqlNotaFiscal(Q_NotaFiscal->SQL());
  TImpressaoNotaFormulario::SqlItemNota(Q_ItemNota->SQL());
  struct Par {
    const char* nome;
    TDataSource* fonte;
  };
  // The first two names are the ones criarPipelinesNotaFiscal uses when printing. They must stay
  // equal in both places, because a stored template finds its data by pipeline name.
  for (const Par& p : {Par{"RBpp_NotaFiscal", DS_NotaFiscal}, Par{"RBpp_ItemNota", DS_ItemNota},
                       Par{"RBpp_Imprime_Comprovante_Retencao", DS_Imprime_Comprovante_Retencao}}) {
    auto* pp = Cria<TppDBPipeline>(this, p.nome);
    pp->SetUserName(p.nome);
    pp->SetDataSource(p.fonte);
    pp->OpenDataSource = true;
    pp->Visible = true;
  }
}

void TF_LayoutNotaFiscalDetalhe::DesignerClose(TObject*, TCloseAction& Action) {
  // An unchanged report closes without a question. Cancel sets caNone and keeps the designer open;
  // No closes it unsaved, and the next LoadReport discards the changed report.
  if (!CurrentReport->Modified) return;
  TppTemplate& modelo = CurrentReport->Template();
  if (modelo.DatabaseSettings.Name.empty()) modelo.DatabaseSettings.Name = MainTable->FieldByName("DESCRICAO")->AsString();
  switch (MessageDlg("Deseja salvar as alterações?", mtConfirmation, mbYesNoCancel, 0)) {
    case mrCancel:
      Action = caNone;
      break;
    case mrYes:
      modelo.Save();
      break;
    default:
      break;
  }
}

// Commits as soon as the template row is posted, so a saved template does not depend on how the
// designer is later closed.
void TF_LayoutNotaFiscalDetalhe::ppQ_ReportsAfterPost(TDataSet*) {
  TDatabase* db = ppQ_Reports->Database();
  if (db->InTransaction()) db->Commit();
}
