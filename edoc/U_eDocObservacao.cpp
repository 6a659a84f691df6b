#include "U_eDocObservacao.h"

#include "C_Componentes.h"
#include "Dialogs.h"
#include "U_Datamodule_Library.h"
#include "U_eDoc.h"

using framework::Cria;

TF_eDocObservacao* F_eDocObservacao = nullptr;

TF_eDocObservacao::TF_eDocObservacao(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_eDocObservacao");
  SetCaption("Observações");
  SetBounds(0, 0, 520, 300);
  pnlObservacoes = Cria<TPanel>(this, "pnlObservacoes", this);
  pnlObservacoes->SetAlign(alClient);
  pnlObservacoes->SetBevelOuter(bvNone);
  DBMemoObservacoes = Cria<TDBMemo>(this, "DBMemoObservacoes", pnlObservacoes);
  DBMemoObservacoes->SetAlign(alClient);
  DBMemoObservacoes->SetDataField("OBSERVACOES");
  if (F_eDoc) DBMemoObservacoes->SetDataSource(F_eDoc->DS_Observacoes);
  B_Novo->SetVisible(false);
}

void TF_eDocObservacao::FormShow(TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  bool cancelado = false;
  if (F_eDoc && F_eDoc->Q_Observacoes->FieldByName("TIPO")->AsString() == "mdf") {
    TQuery* selecao = F_eDoc->selecionarMDFe();
    selecao->First();
    cancelado = !selecao->IsEmpty() && selecao->FieldByName("SITUACAO_MDFE")->AsString() == "C";
  }
  DBMemoObservacoes->SetReadOnly(cancelado);
  DBMemoObservacoes->SetSelStart(static_cast<int>(DBMemoObservacoes->Text().size()));
}

void TF_eDocObservacao::B_GravaClick(TObject*) {
  gravaObservacoes();
  Close();
}

void TF_eDocObservacao::gravaObservacoes() {
  if (F_eDoc && F_eDoc->Q_Observacoes->FieldByName("TIPO")->AsString() == "mdf") gravarObservacaoMDFe();
}

void TF_eDocObservacao::gravarObservacaoMDFe() {
  TDatabase* conexao = DataModule_Library->Database1;
  try {
    TQuery* selecao = F_eDoc->selecionarMDFe();
    selecao->First();
    if (selecao->RecordCount() > 1 &&
        Application->MessageBox("Atenção! Existe mais de uma MDFe selecionada. Esta observação será aplicada em "
                                "todas MDFe´s selecionadas.\rCofirma a operação?",
                                "Atenção", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
      return;
    if (!conexao->InTransaction()) conexao->StartTransaction();
    const std::string texto = DBMemoObservacoes->Text();
    for (; !selecao->Eof(); selecao->Next()) {
      auto q = TF_eDoc::ConsultaAvulsa(
          "BEGIN UPDATE NORVA_FIS.MDFE SET INFORMACAO_COMPLEMENTAR = :observacoes WHERE ID_MDFE = :ID_MDFE; END;");
      q->ParamByName("observacoes")->SetAsString(texto);
      q->ParamByName("ID_MDFE")->SetAsFloat(selecao->FieldByName("ID_MDFE")->AsFloat());
      q->ExecSQL();
    }
    conexao->Commit();
  } catch (const std::exception& e) {
    if (conexao->InTransaction()) conexao->Rollback();
    Application->MessageBox("Problemas ao gravar Observações!\r" + std::string(e.what()), Caption(),
                            MB_OK | MB_ICONERROR);
  }
}
