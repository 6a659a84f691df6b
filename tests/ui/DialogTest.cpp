/*
 * Checks what message boxes, input boxes and file dialogs return and print when a script takes the
 * place of the person at the screen. A test queues an answer with user->Step, opens a dialog, and
 * compares the result and the lines in Messages or Transcript with what it expects. The answer has
 * to be queued before the call, since the call comes back with its result already decided. Where
 * nothing is queued, the dialog settles on a default of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "UiFixture.h"

namespace {

using DialogTest = UiTest;

// The flags can be summed because kind, button set and default position use separate bits. With no
// answer queued the default button wins: MB_YESNO gives IDYES, and adding MB_DEFBUTTON2 moves the
// default to the second button, so the result is IDNO.
TEST_F(DialogTest, MessageBoxFlagsGiveKindButtonsAndDefault) {
  struct Case {
    unsigned flags;
    std::string answer;  // empty: none queued
    int result;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {MB_OK + MB_ICONWARNING, "", IDOK, "MESSAGE warning .:: Advertência ::.: Texto"},
      {MB_YESNO + MB_ICONQUESTION, "", IDYES, "MESSAGE confirmation .:: Advertência ::.: Texto"},
      {MB_YESNO + MB_ICONQUESTION + MB_DEFBUTTON2, "", IDNO, "MESSAGE confirmation .:: Advertência ::.: Texto"},
      {MB_YESNOCANCEL + MB_ICONINFORMATION, "Cancel", IDCANCEL, "MESSAGE information .:: Advertência ::.: Texto"},
      {MB_OK + MB_ICONERROR, "OK", IDOK, "MESSAGE error .:: Advertência ::.: Texto"},
      {MB_RETRYCANCEL, "Retry", IDRETRY, "MESSAGE none .:: Advertência ::.: Texto"},
  };
  for (const auto& c : cases) {
    if (!c.answer.empty()) user->Step("answer " + c.answer);
    EXPECT_EQ(Application->MessageBox("Texto", ".:: Advertência ::.", c.flags), c.result) << c.flags;
    auto messages = user->Messages();
    EXPECT_EQ(messages.back(), c.printed);
    // A box settled by its default says "(default)" in the last transcript line. A queued answer
    // must not say so, even when it names the only button, as OK does for MB_OK.
    const std::string& last = user->Transcript().back();
    EXPECT_EQ(last.find("(default)") != std::string::npos, c.answer.empty()) << last;
  }
}

TEST_F(DialogTest, MessageDlgDefaultsAndCaptions) {
  EXPECT_EQ(MessageDlg("Deseja excluir registro?", mtConfirmation, {mbYes, mbNo}), mrYes);
  EXPECT_EQ(MessageDlg("Dados alterados. Deseja gravar o registro?", mtConfirmation, mbYesNoCancel), mrYes);
  EXPECT_EQ(MessageDlg("Erro no filtro!", mtError, {mbOK}), mrOk);
  // With neither OK nor Yes among the buttons, the default falls on Retry, although Abort is
  // listed first.
  EXPECT_EQ(MessageDlg("Sem OK nem Sim", mtWarning, {mbAbort, mbRetry, mbIgnore}), mrRetry);
  // An explicit default button overrides the usual Yes.
  EXPECT_EQ(MessageDlg("Escolha", mtConfirmation, mbYesNo, 0, mbNo), mrNo);
  ShowMessage("Processo Concluído!");
  EXPECT_EQ(user->Messages(), (std::vector<std::string>{
                                  "MESSAGE confirmation Confirmação: Deseja excluir registro?",
                                  "MESSAGE confirmation Confirmação: Dados alterados. Deseja gravar o registro?",
                                  "MESSAGE error Erro: Erro no filtro!",
                                  "MESSAGE warning Aviso: Sem OK nem Sim",
                                  "MESSAGE confirmation Confirmação: Escolha",
                                  "MESSAGE none NORVA: Processo Concluído!",
                              }));
}

TEST_F(DialogTest, AnAnswerThatFitsNoButtonStopsTheScript) {
  user->Step("answer Yes");
  // The queued Yes is not dropped in favour of OK, the one button here: the mismatch raises
  // ScriptError, so a wrong script cannot go on unnoticed.
  EXPECT_THROW(MessageDlg("Só OK", mtInformation, {mbOK}), ui::ScriptError);
}

TEST_F(DialogTest, AConfirmationWithAnAddedCheckBoxGivesBackTheTick) {
  auto run = [&](const std::string& answer) {
    if (!answer.empty()) user->Step("answer " + answer);
    TMessageForm* dialog = CreateMessageDialog("Carta Frete  Nº [12] já impressa.\rDeseja reimprimir?",
                                               mtConfirmation, {mbYes, mbNo});
    dialog->SetCaption("Reimpressão de Carta frete");
    dialog->SetHeight(150);
    auto* box = new TCheckBox(dialog);
    box->SetParent(dialog);
    box->SetCaption("Modo Rascunho.");
    box->SetBounds(8, 100, 300, 17);
    box->SetChecked(true);
    int result = dialog->ShowModal();
    // The dialog owns the box and takes it along when freed, so the tick is read before Free.
    bool checked = box->Checked();
    dialog->Free();
    return std::make_pair(result, checked);
  };
  // The word after the button name clears the tick set before ShowModal; the other two runs leave
  // it at true.
  EXPECT_EQ(run("Yes unchecked"), std::make_pair(mrYes, false));
  EXPECT_EQ(run("No"), std::make_pair(mrNo, true));
  EXPECT_EQ(run(""), std::make_pair(mrYes, true));
  EXPECT_EQ(user->Messages().front(),
            "MESSAGE confirmation Reimpressão de Carta frete: Carta Frete  Nº [12] já impressa.\\nDeseja reimprimir?");
  EXPECT_NE(std::find(user->Transcript().begin(), user->Transcript().end(), "CHECK Modo Rascunho.: checked"),
            user->Transcript().end());
}

TEST_F(DialogTest, InputQueryTakesTheQueuedText) {
  std::string value = "1";
  user->Step("answer OK 123 456");
  EXPECT_TRUE(InputQuery("Número", "Informe o número:", value));
  EXPECT_EQ(value, "123 456");
  user->Step("answer Cancel");
  // Cancel must leave value as the earlier OK set it.
  EXPECT_FALSE(InputQuery("Número", "Informe o número:", value));
  EXPECT_EQ(value, "123 456");
  // With nothing queued, the text passed in comes back.
  EXPECT_EQ(InputBox("Número", "Informe o número:", "9"), "9");
  EXPECT_EQ(user->Transcript().front(), "INPUT Número: Informe o número:");
}

TEST_F(DialogTest, FileAndFolderDialogsTakeTheQueuedPath) {
  TSaveDialog save(nullptr);
  save.SetTitle("Exportar dados do grid");
  user->Step("answer OK /tmp/lista.xlsx");
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName(), "/tmp/lista.xlsx");
  TOpenDialog open(nullptr);
  EXPECT_FALSE(open.Execute());  // nothing preset, nobody answers: cancelled
  std::string dir;
  user->Step("answer OK /tmp/xml");
  EXPECT_TRUE(SelectDirectory("Selecione a pasta", "", dir));
  EXPECT_EQ(dir, "/tmp/xml");
  TPrintDialog print(nullptr);
  // Unlike the open dialog above, the print dialog accepts when nobody answers.
  EXPECT_TRUE(print.Execute());
  EXPECT_EQ(user->Transcript().front(), "DIALOG save Exportar dados do grid");
}

}  // namespace
