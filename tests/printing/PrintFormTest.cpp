// The print-form base: a second click while the heir's preview runs is dropped, Preview shows the
// report in the preview window and releases it, Enter moves on, and the spreadsheet is opened
// through the machine's programs, else the warning.
#include <cstdlib>

#include "printing/C_Print_Form5.h"
#include "Impressao.h"
#include "ui/StdCtrls.h"
#include "printing/U_Preview.h"

namespace {

class TF_Impressao5 : public TF_Print_Form5 {
 public:
  explicit TF_Impressao5(TComponent* AOwner) : TF_Print_Form5(AOwner) {
    SetName("F_Impressao5");
    Edit1 = new TEdit(this);
    Edit1->SetName("Edit1");
    Edit1->SetParent(this);
    Edit2 = new TEdit(this);
    Edit2->SetName("Edit2");
    Edit2->SetParent(this);
  }
  void B_VisualizaClick(TObject* Sender) override {
    ++visualizacoes;
    try {
      B_Visualiza->Click();  // a second click while the first runs
    } catch (const EAbort&) {
      ++recusados;
    }
    Preview(Sender, relatorio);
  }
  TEdit* Edit1;
  TEdit* Edit2;
  TppReport* relatorio = nullptr;
  int visualizacoes = 0;
  int recusados = 0;
};

class PrintForm : public Impressao {};

}  // namespace

TEST_F(PrintForm, ASecondClickIsDroppedAndPreviewShowsTheReport) {
  auto relatorio = RelatorioPorCodigo(TabelaT(2));
  auto* f = TCustomForm::Create<TF_Impressao5>(Application);
  f->relatorio = relatorio.get();
  EXPECT_EQ(f->Caption(), "Relatorio");
  EXPECT_FALSE(f->B_Exportar->Visible());
  Roteiro(R"(
    click F_Impressao5.B_Visualiza
    key F_Preview.NumEdit1 Ctrl+End
    key F_Preview Esc
    close F_Impressao5
  )");
  f->ShowModal();
  EXPECT_EQ(f->visualizacoes, 1);
  EXPECT_EQ(f->recusados, 1) << "silently, no message";
  EXPECT_EQ(Mensagens(), "");
  EXPECT_EQ(relatorio->AbsolutePageCount(), 2) << "generated into the preview";
  Application->ProcessMessages();
  f->Free();
}

TEST_F(PrintForm, EnterMovesToTheNextControl) {
  auto* f = TCustomForm::Create<TF_Impressao5>(Application);
  Roteiro(R"(
    type F_Impressao5.Edit1 abc
    key F_Impressao5.Edit1 Enter
    type F_Impressao5.Edit2 x
    close F_Impressao5
  )");
  TWinControl* focado = nullptr;
  f->Edit2->OnEnter = [&](TObject*) { focado = f->ActiveControl(); };
  f->ShowModal();
  EXPECT_EQ(focado, f->Edit2);
  f->Free();
}

TEST_F(PrintForm, WithoutASpreadsheetProgramNorOpenerTheWarningShows) {
  TQuery* q = TabelaT(1);
  auto* f = TCustomForm::Create<TF_Print_Form5>(Application);
  unsetenv("NORVA_SHELL_RECORD");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", pasta.c_str(), 1);
  user->QueueAnswer(mrYes);
  f->exportar_excel2(q, (pasta / "t.xlsx").string());
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(Mensagens(),
            "MESSAGE confirmation .:: Processo Concluído ::.: Exportação concluída! \\nDeseja visualizar a planilha?\n"
            "MESSAGE warning .:: Advertência ::.: Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\\n"
            "Verifique se algum destes softwares estão instalado!\n");
  f->Free();
}

// An error in the heir's handler reaches the caller, and the guard is open again for the next click.
TEST_F(PrintForm, AnErrorInTheHeirsHandlerPropagatesAndTheNextClickRunsAgain) {
  class TF_Falha5 : public TF_Print_Form5 {
   public:
    using TF_Print_Form5::TF_Print_Form5;
    void B_ImprimeClick(TObject*) override {
      if (++vezes == 1) throw Exception("falhou a impressão");
    }
    int vezes = 0;
  };
  auto* f = TCustomForm::Create<TF_Falha5>(Application);
  EXPECT_THROW(f->B_Imprime->Click(), Exception);
  EXPECT_NO_THROW(f->B_Imprime->Click());
  EXPECT_EQ(f->vezes, 2);
  f->Free();
}
