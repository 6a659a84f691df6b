/*
 * Checks the script language that drives the screens: how its steps find forms and controls, how
 * its mistakes are reported and what it prints. Steps go in through Run, Queue, QueueScript or
 * QueueFile, act on the controls as a user would, and add their output to the transcript. A modal
 * form runs the waiting steps in its own loop, so a script has to hold the step that closes the
 * form. Mistakes come out as ui::ScriptError, which RunProgram turns into an exit status.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"
#include "UiFixture.h"

namespace {

// Offers one control for each kind of choice the steps can make, plus a disabled button for the
// refusal case. The combo box and the pages record their new text in changes, which shows that a
// step fires OnChange and does not just set the index.
class TF_Script : public TForm {
 public:
  // This name starts the form's line in a dump.
  std::string ClassName() const override { return "TF_Script"; }
  explicit TF_Script(TComponent* AOwner) : TForm(AOwner) {
    SetName("F_Script");
    SetCaption("Roteiro");
    cmbModo = new TComboBox(this);
    cmbModo->SetName("cmbModo");
    cmbModo->SetParent(this);
    cmbModo->SetStyle(csDropDownList);
    cmbModo->Items()->Add("1 - Normal");
    cmbModo->Items()->Add("2 - Contingência");
    cmbModo->OnChange = [this](TObject*) { changes.push_back(cmbModo->Text()); };
    rgTipo = new TRadioGroup(this);
    rgTipo->SetName("rgTipo");
    rgTipo->SetParent(this);
    rgTipo->SetCaption("Tipo");
    rgTipo->Items()->SetText("CTe\nCT Papel\nNFe");
    Pages = new TPageControl(this);
    Pages->SetName("Pages");
    Pages->SetParent(this);
    for (const char* caption : {"Dados", "Documentos"}) {
      auto* sheet = new TTabSheet(this);
      sheet->SetName(std::string("Tab") + caption);
      sheet->SetCaption(caption);
      // Makes the sheet a page of Pages, so in a dump it appears one level below the page control
      // and not directly under the form.
      sheet->SetPageControl(Pages);
    }
    // Assigned after the sheets are in place, so building the pages cannot write into changes.
    Pages->OnChange = [this](TObject*) { changes.push_back(Pages->ActivePage()->Caption()); };
    ckbPeriodo = new TCheckBox(this);
    ckbPeriodo->SetName("ckbPeriodo");
    ckbPeriodo->SetParent(this);
    ckbPeriodo->SetCaption("Período Emissão");
    B_Desabilitado = new TButton(this);
    B_Desabilitado->SetName("B_Desabilitado");
    B_Desabilitado->SetParent(this);
    B_Desabilitado->SetEnabled(false);
  }
  TComboBox* cmbModo;
  TRadioGroup* rgTipo;
  TPageControl* Pages;
  TCheckBox* ckbPeriodo;
  TButton* B_Desabilitado;
  std::vector<std::string> changes;
};

using ScriptTest = UiTest;

TEST_F(ScriptTest, ChooseReachesCombosRadioGroupsAndPages) {
  auto* f = TCustomForm::Create<TF_Script>(nullptr);
  f->Show();
  // The rest of the line after the control is the text to choose, spaces included. Case does not
  // matter: "nfe" finds "NFe" at index 2. The radio group has no handler, so changes gets two
  // entries, not three.
  user->Run("choose F_Script.cmbModo 2 - Contingência\nchoose F_Script.rgTipo nfe\nchoose F_Script.Pages Documentos\n"
            "click F_Script.ckbPeriodo");
  EXPECT_EQ(f->cmbModo->ItemIndex(), 1);
  EXPECT_EQ(f->rgTipo->ItemIndex(), 2);
  EXPECT_EQ(f->Pages->ActivePageIndex(), 1);
  EXPECT_TRUE(f->ckbPeriodo->Checked());
  EXPECT_EQ(f->changes, (std::vector<std::string>{"2 - Contingência", "Documentos"}));
}

TEST_F(ScriptTest, MistakesOfTheScriptStopItWithAClearError) {
  auto* f = TCustomForm::Create<TF_Script>(nullptr);
  f->Show();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"click F_Nada.B_OK", "no form F_Nada"},
      {"click F_Script.B_Nada", "no component B_Nada on F_Script"},
      {"click F_Script.B_Desabilitado", "B_Desabilitado is disabled"},
      {"choose F_Script.cmbModo 3 - EPEC", "\"3 - EPEC\" is not among the choices"},
      {"expect Atenção", "expected a box with \"Atenção\""},
      {"pular F_Script", "unknown step \"pular\""},
      {"answer Talvez", "unknown answer \"Talvez\""},
      {"key F_Script.cmbModo Ctrl+Nada", "unknown key"},
      {"type F_Script.ckbPeriodo x", "ckbPeriodo is a TCheckBox, which takes no typing"},
  };
  // Each line runs by itself, and the next must still work after the last one failed. The error
  // has to hold both the reason and the step as written, so that the faulty line can be found in a
  // long script.
  for (const auto& [line, message] : cases) {
    try {
      user->Run(line);
      ADD_FAILURE() << line;
    } catch (ui::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(line), std::string::npos) << e.what();
    }
  }
}

TEST_F(ScriptTest, StepsReachOnlyTheTopModalFormAndShowingForms) {
  auto* lista = TCustomForm::Create<TF_Script>(nullptr);
  auto* erro = TCustomForm::Create<TForm>(nullptr);
  erro->SetName("F_Erro");
  lista->ckbPeriodo->OnClick = [erro](TObject*) { erro->ShowModal(); };
  lista->Show();
  try {
    // The click opens F_Erro, whose modal loop takes the next step while the click is still
    // running. That step names the form behind it, and the error leaves both the loop and Run.
    user->Run("click F_Script.ckbPeriodo\nchoose F_Script.rgTipo NFe");
    ADD_FAILURE();
  } catch (ui::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("F_Script is behind the modal form F_Erro"), std::string::npos) << e.what();
  }
  // The error must not leave the dialog on screen when it breaks out of ShowModal.
  EXPECT_FALSE(erro->Visible());
  lista->Hide();
  // A form that exists but is hidden cannot be reached either.
  EXPECT_THROW(user->Run("close F_Script"), ui::ScriptError);
}

TEST_F(ScriptTest, AScriptThatEndsInsideAModalLoopFails) {
  auto* f = TCustomForm::Create<TF_Script>(nullptr);
  user->Queue("choose F_Script.rgTipo CTe");
  // After the one step nothing is left that could close the form. The loop raises an error here
  // instead of waiting forever, and the form is hidden again.
  EXPECT_THROW(f->ShowModal(), ui::ScriptError);
  EXPECT_FALSE(f->Visible());
}

TEST_F(ScriptTest, RunProgramGivesTheExitStatusOfTheScript) {
  auto* f = TCustomForm::Create<TF_Script>(nullptr);
  std::ostringstream err;
  user->QueueScript("choose F_Script.rgTipo NFe\nclose F_Script\nexpect nada");
  EXPECT_EQ(user->RunProgram([f] { f->ShowModal(); }, err), 1);
  EXPECT_EQ(err.str(), "SCRIPT ERROR: line 3: expect nada: expected a box with \"nada\"; shown since the previous expect: none\n");
  EXPECT_EQ(f->rgTipo->ItemIndex(), 2);
  user->QueueScript("close F_Script");
  EXPECT_EQ(user->RunProgram([f] { f->ShowModal(); }, err), 0);
  // Status 2 stands for an exception from the program itself, as opposed to 1 for a script error
  // and 0 for a run without either.
  EXPECT_EQ(user->RunProgram([] { throw Exception("Falha ao carregar"); }, err), 2);
}

TEST_F(ScriptTest, AScriptFileRunsLikeQueuedLines) {
  auto* f = TCustomForm::Create<TF_Script>(nullptr);
  std::string path = ::testing::TempDir() + "ui_script_test.txt";
  {
    // The inner block closes the file, so its text is written out before QueueFile reads it. The
    // comment line, the blank line and the \r at the line ends must not turn into steps.
    std::ofstream file(path);
    file << "# abre a lista\r\nchoose F_Script.Pages Documentos\r\n\r\nclose F_Script\r\n";
  }
  user->QueueFile(path);
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_EQ(f->Pages->ActivePageIndex(), 1);
  std::remove(path.c_str());
  // The file has just been removed: a missing script is an error and does not count as an empty
  // one.
  EXPECT_THROW(user->QueueFile(path), ui::ScriptError);
}

TEST_F(ScriptTest, ExpectLooksAtTheBoxesSinceThePreviousExpect) {
  user->QueueAction([] { MessageDlg("Atenção! Informe o Emitente!", mtInformation, {mbOK}); }, "first box");
  user->Queue("expect Informe o Emitente");
  user->Run();
  // The first expect has already used up the box, and none has been shown since, so the same text
  // is not found again.
  EXPECT_THROW(user->Run("expect Informe o Emitente"), ui::ScriptError);
}

TEST_F(ScriptTest, DumpPrintsTheControlTree) {
  auto* f = TCustomForm::Create<TF_Script>(nullptr);
  f->Show();
  f->ckbPeriodo->SetChecked(true);
  user->Run("dump F_Script");
  const auto& t = user->Transcript();
  EXPECT_EQ(t.front(), "TF_Script F_Script \"Roteiro\" visible enabled");
  // Each level is indented by two spaces, and a ticked check box adds [x] to its caption.
  // TabDocumentos, two levels down, is hidden because the other page is the active one.
  EXPECT_NE(std::find(t.begin(), t.end(), "  TCheckBox ckbPeriodo \"Período Emissão [x]\" visible enabled"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "  TButton B_Desabilitado \"\" visible disabled"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "    TTabSheet TabDocumentos \"Documentos\" hidden enabled"), t.end());
}

TEST_F(ScriptTest, LinesPrintsAMemoAndARichEditWithColourAndStyle) {
  auto* f = TCustomForm::Create<TF_Script>(nullptr);
  auto* log = new TRichEdit(f);
  log->SetName("RichLog");
  log->SetParent(f);
  auto* memo = new TMemo(f);
  memo->SetName("Memo");
  memo->SetParent(f);
  f->Show();
  // The attributes apply to text added afterwards, so they are set before each Add. The first line
  // prints as "clRed+bold", and the empty second one still prints its colour.
  log->SelAttributes()->SetColor(clRed);
  log->SelAttributes()->SetStyle(fsBold);
  log->Lines()->Add("Não  existe email");
  log->SelAttributes()->SetColor(clBlack);
  log->SelAttributes()->SetStyle(0);
  log->Lines()->Add("");
  memo->Lines()->Add("uma linha");
  user->Run("lines F_Script.RichLog\nlines F_Script.Memo");
  EXPECT_EQ(user->Transcript(), (std::vector<std::string>{"LINES F_Script.RichLog 2 lines", "clRed+bold: Não  existe email",
                                                          "clBlack: ", "LINES F_Script.Memo 1 line", "uma linha"}));
  // A check box has no lines to print, so the step is refused.
  EXPECT_THROW(user->Run("lines F_Script.ckbPeriodo"), ui::ScriptError);
}

TEST_F(ScriptTest, SelectMarksTextThatTheNextKeysReplace) {
  auto* f = TCustomForm::Create<TF_Script>(nullptr);
  auto* edit = new TEdit(f);
  edit->SetName("edtCodigo");
  edit->SetParent(f);
  f->Show();
  // Positions count from 0: "2 2" marks the last two characters of "1001", and the 5 replaces
  // them, giving "105".
  user->Run("type F_Script.edtCodigo 1001\nselect F_Script.edtCodigo 2 2\nkey F_Script.edtCodigo 5");
  EXPECT_EQ(edit->Text(), "105");
  user->Run("select F_Script.edtCodigo all\nkey F_Script.edtCodigo 7");
  EXPECT_EQ(edit->Text(), "7");
  // A negative length selects backwards, here the two characters before position 4. Positions
  // count characters, not bytes, although Ã takes two bytes in UTF-8.
  user->Run("type F_Script.edtCodigo JOÃO\nselect F_Script.edtCodigo 4 -2\nkey F_Script.edtCodigo Backspace");
  EXPECT_EQ(edit->Text(), "JO");
  // The edit holds "JO" by now, so a length of 5 from position 1 runs past the end. The others
  // fail on a position that is no number and on a control without text to select.
  for (const char* bad : {"select F_Script.edtCodigo 1 5", "select F_Script.edtCodigo x 1",
                          "select F_Script.ckbPeriodo all"})
    EXPECT_THROW(user->Run(bad), ui::ScriptError) << bad;
}

// The module's error dialog: a borderless form with the text in a memo.
class TF_Erro : public TForm {
 public:
  std::string ClassName() const override { return "TF_Erro"; }
  explicit TF_Erro(TComponent* AOwner) : TForm(AOwner) {
    SetName("F_Erro");
    SetCaption("Mensagem");
    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetParent(this);
    B_OK = new TButton(this);
    B_OK->SetName("B_OK");
    B_OK->SetParent(this);
    // Clicking the button ends ShowModal with mrOk, so the form needs no OnClick handler.
    B_OK->SetModalResult(mrOk);
  }
  TMemo* Memo1;
  TButton* B_OK;
};

TEST_F(ScriptTest, TheErrorDialogPrintsAsABox) {
  auto* erro = TCustomForm::Create<TF_Erro>(nullptr);
  erro->Memo1->SetText("Registro já existe.\r\nVerifique a chave.");
  // The expect runs inside the modal loop, so the form must already be printed as a box by then:
  // its caption as the title, the memo's text as the message.
  user->QueueScript("expect Registro já existe.\nclick F_Erro.B_OK");
  EXPECT_EQ(erro->ShowModal(), mrOk);
  EXPECT_EQ(user->Messages(),
            std::vector<std::string>{"MESSAGE error Mensagem: Registro já existe.\\nVerifique a chave."});
}

TEST_F(ScriptTest, ABeepIsPrintedWhereItHappens) {
  user->QueueAction([] { MessageDlg("Antes", mtInformation, {mbOK}); }, "box");
  user->QueueAction([] { ui::Beep(); }, "beep");
  user->QueueAction([] { MessageDlg("Depois", mtInformation, {mbOK}); }, "box");
  user->Run();
  const auto& t = user->Transcript();
  auto beep = std::find(t.begin(), t.end(), "BEEP");
  // Stops the test if there is no beep, because the lines below read the entries around the
  // iterator.
  ASSERT_NE(beep, t.end());
  // One more line follows the first box's message before the beep, so that message is two entries
  // back; the next box's message comes directly after the beep.
  EXPECT_NE(beep[-2].find("Antes"), std::string::npos) << beep[-2];
  EXPECT_NE(beep[1].find("Depois"), std::string::npos) << beep[1];
  EXPECT_EQ(std::count(t.begin(), t.end(), "BEEP"), 1);
  // The beep also reaches the output stream, on a line of its own.
  EXPECT_NE(out.str().find("\nBEEP\n"), std::string::npos);
}

}  // namespace
