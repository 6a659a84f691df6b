/*
 * Turns an exception into a dialog the user can read, or into a list of accounting
 * inconsistencies. Translate chooses the path by the message text: the usual one asks the database
 * for the wording and shows this form modally, the other hands over to Inconsistencias, which
 * shows a different form and clears its data afterwards. The technical text is kept in
 * sMensagemTecnica until the next ordinary error, and the copy command joins it with the displayed
 * one.
 */
#include "U_Erro.h"
#include "C_Consultas.h"

#include "C_Componentes.h"
#include "db/Query.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"

using framework::Cria;
using framework::CriaItem;

TF_Erro* F_Erro = nullptr;

namespace {

// Runs one PL/SQL block in a query of its own, so a block leaves no statement behind in a query
// used elsewhere.
void ExecutaBloco(const std::string& bloco) {
  auto q = framework::ConsultaAvulsa("");
  q->SQL().Add(bloco);
  q->ExecSQL();
}

// The memo's text without the line break after its last line.
std::string TextoSemQuebraFinal(std::string texto) {
  if (texto.size() >= 2 && texto.compare(texto.size() - 2, 2, "\r\n") == 0) texto.resize(texto.size() - 2);
  return texto;
}

}  // namespace

TF_Erro::TF_Erro(TComponent* AOwner) : TForm(AOwner) {
  SetName("F_Erro");
  SetCaption("Mensagem");
  SetBorderStyle(fbsNone);
  SetColor(clWhite);
  SetPosition(poScreenCenter);
  SetBounds(0, 0, 440, 170);
  Image1 = Cria<TImage>(this, "Image1", this);
  Image1->SetBounds(8, 8, 32, 32);
  Image2 = Cria<TImage>(this, "Image2", this);
  Image2->SetBounds(8, 48, 32, 32);
  Memo1 = Cria<TMemo>(this, "Memo1", this);
  Memo1->SetReadOnly(true);
  Memo1->Font()->SetColor(clNavy);
  Memo1->SetColor(clWhite);
  Memo1->SetBounds(48, 8, 380, 110);
  SpeedButton1 = framework::CriaBotao(this, this, "SpeedButton1", "&OK", "");
  SpeedButton1->SetBounds(185, 130, 70, 26);
  PopupMenu1 = Cria<TPopupMenu>(this, "PopupMenu1");
  Copiarinformaestcnicas1 = CriaItem(this, PopupMenu1, "Copiarinformaestcnicas1", "Copiar informações técnicas", "");
  Fechar1 = CriaItem(this, PopupMenu1, "Fechar1", "Fechar", "Enter");
  SetPopupMenu(PopupMenu1);
  SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
  Fechar1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
  Copiarinformaestcnicas1->OnClick = [this](TObject* s) { Copiarinformaestcnicas1Click(s); };
}

void TF_Erro::Translate(TObject*, Exception& E) {
  const std::string mensagem = E.Message();
  // Tested before anything is stored, so this path leaves the memo and sMensagemTecnica of the
  // previous error as they were.
  if (mensagem.find("CTB_ONLINE") != std::string::npos) {
    Inconsistencias();
    return;
  }
  sMensagemTecnica = mensagem;
  auto q = framework::ConsultaAvulsa("");
  q->SQL().Add("select norva.pkg_erro.mensagem_erro(:1) mensagem from dual");
  // Bound as a parameter, because a message may hold quotes that would break a statement built
  // from text.
  q->ParamByName("1")->SetAsString(mensagem);
  q->Open();
  Memo1->SetText(q->FieldByName("MENSAGEM")->AsString());
  q->Close();
  // The form is reused for later errors, so the mrOk of the last showing has to go before
  // ShowModal.
  SetModalResult(mrNone);
  ShowModal();
}

void TF_Erro::Inconsistencias() {
  // Runs before the form queries INCONSISTENCIA_CONTABILIZACAO; the block in limpa deletes that
  // table's rows once the list is done with.
  ExecutaBloco(std::string("BEGIN") + "  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;" + "END;");
  const std::string limpa = std::string("BEGIN") + "  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;" +
                            "  DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;" + "END;";
  // Declared outside the try so that the handler can free the form if a later step throws; it is
  // still null when the creation itself fails.
  TF_ProcessarContabilizacaoInconsistencia* tela = nullptr;
  try {
    tela = TCustomForm::Create<TF_ProcessarContabilizacaoInconsistencia>(Application);
    F_ProcessarContabilizacaoInconsistencia = tela;
    // The form opens this query in its own FormCreate, so it is closed and opened again to read
    // the current rows.
    tela->Q_Inconsistencia->Close();
    tela->Q_Inconsistencia->Open();
    // Without rows no window appears, but the clean-up below still runs.
    if (!tela->Q_Inconsistencia->IsEmpty()) tela->ShowModal();
  } catch (...) {
    if (tela) tela->Free();
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    // The same clean-up as on the normal path, done before the rethrow. If this block throws as
    // well, its exception replaces the first one.
    ExecutaBloco(limpa);
    throw;
  }
  tela->Free();
  // The global would otherwise point at a freed form.
  F_ProcessarContabilizacaoInconsistencia = nullptr;
  ExecutaBloco(limpa);
}

void TF_Erro::SpeedButton1Click(TObject*) { SetModalResult(mrOk); }

void TF_Erro::Copiarinformaestcnicas1Click(TObject*) {
  // The memo's final line break is cut and one added by hand, so the gap between the two sections
  // is one blank line whether or not the memo ends in a break.
  Clipboard()->SetAsText(std::string("****** Mensagem Exibida ******\r\n") + TextoSemQuebraFinal(Memo1->Text()) +
                         "\r\n" + "\r\n" + "****** Mensagem Técnica ******\r\n" + sMensagemTecnica + "\r\n");
}
