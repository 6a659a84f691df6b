/*
 * Provides a report window with view and print buttons, and the exports of a query or report to a
 * spreadsheet or PDF. The constructor sets the click handlers; FormCreate later keeps them and
 * puts wrappers in front, which run them through Protegido so that one cannot start while another
 * is running. The spreadsheet exports read the query record by record into a table in memory and
 * write the file at the end. exportar_relatorio instead hands the query and report to a modal
 * form.
 */
#include "C_Print_Form5.h"

#include <algorithm>
#include <filesystem>

#include "C_BotaoBarra.h"
#include "framework/C_Componentes.h"
#include "framework/C_TeclaEnter.h"
#include "db/Field.h"
#include "shell/SpreadsheetExport.h"
#include "shell/Shell.h"
#include "host/U_Datamodule_Library.h"
#include "U_Preview.h"
#include "U_RelatorioExportar.h"

using framework::Cria;

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

TSpeedButton* Botao(TF_Print_Form5* f, const std::string& name, const std::string& caption, const std::string& hint) {
  return printing::CriaBotaoBarra(f, f->ToolBar1, name, caption, hint);
}

const char* const kSobrescrever = "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?";
const char* const kExportado = "Relatório exportado com sucesso";
constexpr double kLarguraPadrao = 8.43;  // a new worksheet's column width, in characters

bool Numerico(TFieldType t) {
  switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint: case ftFMTBcd:
      return true;
    default:
      return false;
  }
}

shell::SpreadsheetCell DataHora(TField* f) {
  const bool soData = f->DataType() == ftDate;
  // The value stays a number with a display format, so the sheet can sort and calculate with it.
  // Types other than ftDate get the time as well.
  return shell::SpreadsheetCell::Number(f->AsDateTime(), soData ? "dd/mm/yyyy" : "dd/mm/yyyy hh:mm:ss");
}

// Counts characters, not bytes: "São" takes four bytes in UTF-8 but counts as 3.
double Comprimento(const std::string& texto) { return static_cast<double>(ui::ToUtf32(texto).size()); }

}  // namespace

TF_Print_Form5::TF_Print_Form5(TComponent* AOwner) : TForm(AOwner) {
  SetName("F_Print_Form5");
  // Each Botao call below reads ToolBar1, so the bar has to be set up first.
  framework::CriaBarraFerramentas(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel);
  SetCaption("Relatorio");
  SetBorderStyle(fbsSingle);
  // The form sees keys before the focused control does, which FormKeyPress relies on.
  SetKeyPreview(true);
  SetBounds(0, 0, 481, 199);
  B_Visualiza = Botao(this, "B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo");
  B_Imprime = Botao(this, "B_Imprime", "&Imprime", "Imprimir o relatório");
  B_Exportar = Botao(this, "B_Exportar", "E&xportar", "Exportar");
  B_Exportar->SetVisible(false);
  B_Envia = Botao(this, "B_Envia", "&Envia", "Enviar E-mail");
  B_Envia->SetVisible(false);
  B_Sair = Botao(this, "B_Sair", "&Sair", "Fechar a janela");
  ToolButton1 = Cria<TToolButton>(this, "ToolButton1", ToolBar1);
  ToolButton1->SetStyle(tbsDivider);
  PrintDialog1 = Cria<TPrintDialog>(this, "PrintDialog1");
  siLang_F_Print_Form5 = Cria<TsiLang>(this, "siLang_F_Print_Form5");
  LigaTraducao(siLang_F_Print_Form5);

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnKeyPress = [this](TObject* s, char32_t& k) { FormKeyPress(s, k); };
  B_Visualiza->OnClick = [this](TObject* s) { B_VisualizaClick(s); };
  B_Imprime->OnClick = [this](TObject* s) { B_ImprimeClick(s); };
  B_Sair->OnClick = [this](TObject* s) { B_SairClick(s); };
}

// Swaps the buttons' handlers for the guarded ones. It must run once, after the handlers are set:
// a second run would save the wrapper as the handler, and a click would then call Protegido inside
// itself and end in Abort. A handler assigned to OnClick later replaces the wrapper and is not
// guarded.
void TF_Print_Form5::FormCreate(TObject*) {
  Application->ProcessMessages();
  EventoVisualizaFilho = B_Visualiza->OnClick;
  EventoImprimeFilho = B_Imprime->OnClick;
  B_Visualiza->OnClick = [this](TObject* s) { VisualizaFilhoClick(s); };
  B_Imprime->OnClick = [this](TObject* s) { ImprimeFilhoClick(s); };
  BotaoClicado = false;
}

void TF_Print_Form5::VisualizaFilhoClick(TObject* Sender) { Protegido(Sender, EventoVisualizaFilho); }

void TF_Print_Form5::ImprimeFilhoClick(TObject* Sender) { Protegido(Sender, EventoImprimeFilho); }

void TF_Print_Form5::Protegido(TObject* Sender, const TNotifyEvent& Evento) {
  SetActiveControl(nullptr);
  // Both buttons share the flag, so a click on print while the view handler is still running is
  // stopped too. Abort comes before the try, so the rejected click leaves the flag of the running
  // one set.
  if (BotaoClicado) Abort();
  BotaoClicado = true;
  try {
    if (Evento) Evento(Sender);
  } catch (...) {
    // Without this reset a failed handler would leave both buttons blocked.
    BotaoClicado = false;
    throw;
  }
  BotaoClicado = false;
}

void TF_Print_Form5::FormShow(TObject*) {}

void TF_Print_Form5::B_VisualizaClick(TObject*) {}

void TF_Print_Form5::B_ImprimeClick(TObject*) {}

void TF_Print_Form5::FormKeyPress(TObject*, char32_t& Key) {
  framework::TrataEnter(*this, Key, framework::EnterNoMemo::QuebraLinha);
}

void TF_Print_Form5::B_SairClick(TObject*) { Close(); }

void TF_Print_Form5::ToolButton6Click(TObject*) { Close(); }

void TF_Print_Form5::B_ConfiguraClick(TObject*) { PrintDialog1->Execute(); }

// The form is released whether Execute returns or throws, and the exception still goes on to the
// caller.
void TF_Print_Form5::Preview(TObject*, TppReport* Report) {
  F_Preview = TCustomForm::Create<TF_Preview>(Application);
  try {
    F_Preview->Execute(Report);
  } catch (...) {
    F_Preview->Release();
    throw;
  }
  F_Preview->Release();
}

bool TF_Print_Form5::PodeSobrescrever(const std::string& arquivo) {
  if (!std::filesystem::exists(arquivo)) return true;
  // Any answer but Yes counts as a refusal, and the calling export then returns without writing.
  return MessageDlg(kSobrescrever, mtWarning, mbYesNo, 0) == mrYes;
}

void TF_Print_Form5::exportar_excel(TQuery* Q_Registro, const std::string& caminho, int NumeroTotalColunas) {
  if (!PodeSobrescrever(caminho)) return;
  // Zero stands for all fields. Another number takes that many from the left and is used as an
  // index below, so it must not exceed FieldCount().
  if (NumeroTotalColunas == 0) NumeroTotalColunas = Q_Registro->FieldCount();
  shell::SpreadsheetTable planilha;
  planilha.columnWidths.assign(static_cast<size_t>(NumeroTotalColunas), kLarguraPadrao);
  {
    // The inner block ends the life of espera before the file is written and the message is shown.
    framework::CursorEspera espera;
    Q_Registro->First();
    bool primeira = true;
    while (!Q_Registro->Eof()) {
      std::vector<shell::SpreadsheetCell> linha;
      for (int c = 0; c < NumeroTotalColunas; ++c) {
        TField* f = Q_Registro->Fields(c);
        double& largura = planilha.columnWidths[static_cast<size_t>(c)];
        if (primeira) {
          // A column only grows, and by more than it needs, so that slightly longer values still
          // fit. A 12-character caption lifts 8.43 to 15; a 20-character value then lifts 15 to
          // 30, and a later one of 25 changes nothing.
          if (largura < Comprimento(f->DisplayName())) largura = Comprimento(f->DisplayName()) + 3;
          planilha.captions.push_back(f->DisplayName());
        }
        if (!f->IsNull() && largura < Comprimento(f->AsString())) largura = Comprimento(f->AsString()) + 10;
        // Typed by the field, never guessed from the text: codes with leading zeros, access keys
        // and CNPJ stay text.
        if (f->IsNull())
          linha.push_back({});
        else if (Numerico(f->DataType()))
          linha.push_back(shell::SpreadsheetCell::Number(f->AsFloat()));
        else if (f->DataType() == ftDate || f->DataType() == ftDateTime || f->DataType() == ftTime)
          linha.push_back(DataHora(f));
        else
          linha.push_back(shell::SpreadsheetCell::Text(f->AsString()));
      }
      planilha.rows.push_back(std::move(linha));
      primeira = false;
      Q_Registro->Next();
    }
  }
  shell::WriteXlsx(planilha, caminho);
  MessageDlg(kExportado, mtInformation, TMsgDlgButtons{mbOK}, 0);
}

// A simpler export than exportar_excel: all fields are taken, column widths are left alone, and
// only ftFloat and ftInteger become numbers. Other types, apart from dates, go out as the text the
// field displays.
void TF_Print_Form5::exportar_excel2(TQuery* Q_Registro, const std::string& caminho) {
  try {
    shell::SpreadsheetTable planilha;
    planilha.sheetName = "Relatório";
    for (int i = 0; i < Q_Registro->FieldCount(); ++i) planilha.captions.push_back(Q_Registro->Fields(i)->DisplayName());
    for (Q_Registro->First(); !Q_Registro->Eof(); Q_Registro->Next()) {
      std::vector<shell::SpreadsheetCell> linha;
      for (int i = 0; i < Q_Registro->FieldCount(); ++i) {
        TField* f = Q_Registro->Fields(i);
        if (f->IsNull())
          linha.push_back({});
        else if (f->DataType() == ftFloat || f->DataType() == ftInteger)
          linha.push_back(shell::SpreadsheetCell::Number(f->AsFloat()));
        else if (f->DataType() == ftDate || f->DataType() == ftDateTime)
          linha.push_back(DataHora(f));
        else
          linha.push_back(shell::SpreadsheetCell::Text(f->DisplayText()));
      }
      planilha.rows.push_back(std::move(linha));
    }
    shell::WriteXlsx(planilha, caminho);
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    MessageDlg("Erro ao Gerar Arquivo!\r\n" + std::string(e.what()), mtInformation, TMsgDlgButtons{mbOK}, 0);
    // After a failure the offer to open the sheet is skipped.
    return;
  }
  if (Application->MessageBox("Exportação concluída! \r\nDeseja visualizar a planilha?", ".:: Processo Concluído ::.",
                 MB_ICONQUESTION | MB_YESNO) == IDYES)
    abrirPlanilha(caminho);
}

// Shows a warning when no program could be started for the file.
void TF_Print_Form5::abrirPlanilha(const std::string& arquivo) {
  if (!shell::OpenSpreadsheet(arquivo))
    Application->MessageBox("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares estão instalado!",
               ".:: Advertência ::.", MB_ICONWARNING | MB_OK);
}

void TF_Print_Form5::exportar_pdf(TppReport* ppRelatorio, const std::string& caminho) {
  if (!PodeSobrescrever(caminho)) return;
  // The device, file name and dialog setting must be in place before Print. They are not put back
  // afterwards, so a caller that prints the same report again has to set them itself.
  ppRelatorio->DeviceType = dtPDFFile;
  ppRelatorio->TextFileName = caminho;
  ppRelatorio->ShowPrintDialog = false;
  ppRelatorio->Print();
  MessageDlg(kExportado, mtInformation, TMsgDlgButtons{mbOK}, 0);
}

void TF_Print_Form5::exportar_relatorio(TQuery* Q_Registro, TppReport* ppRelatorio, int NumeroTotalColunas) {
  F_RelatorioExportar = TCustomForm::Create<TF_RelatorioExportar>(Application);
  // The form gets its query, report and column count before ShowModal, which returns only once the
  // form is closed.
  F_RelatorioExportar->Q_Registro = Q_Registro;
  F_RelatorioExportar->ppRelatorio = ppRelatorio;
  F_RelatorioExportar->NumeroTotalColunas = NumeroTotalColunas;
  try {
    F_RelatorioExportar->ShowModal();
  } catch (...) {
    F_RelatorioExportar->Release();
    throw;
  }
  F_RelatorioExportar->Release();
}
