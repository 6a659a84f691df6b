/*
 * Edits one remarks text and writes it to the documents selected in the manager F_eDoc. The TIPO
 * of the manager's Q_Observacoes row steers both ends: on show it picks the selection whose status
 * can lock the memo, and on save it picks the table to update. The save paths meet in
 * gravarObservacao, which gets the selection as a callback, the SQL block and the key name, and
 * runs the block once per selected row.
 */
#include "U_eDocObservacao.h"

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "ui/Dialogs.h"
#include "host/U_Datamodule_Library.h"
#include "U_eDoc.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_MDFe.h"
#include "U_eDoc_NFe.h"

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
  // Without a manager the memo gets no data source; FormShow and gravaObservacoes test F_eDoc
  // again before using it.
  if (F_eDoc) DBMemoObservacoes->SetDataSource(F_eDoc->DS_Observacoes);
  B_Novo->SetVisible(false);
}

void TF_eDocObservacao::FormShow(TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  bool cancelado = false;
  // With no manager the kind is empty, so neither branch below runs and F_eDoc is not dereferenced
  // there.
  const std::string tipo = F_eDoc ? F_eDoc->Q_Observacoes->FieldByName("TIPO")->AsString() : std::string();
  if (tipo == "ne" || tipo == "ns") {
    TQuery* selecao = F_eDoc->NFe->selecionarNFe();
    selecao->First();
    cancelado = !selecao->IsEmpty() && selecao->FieldByName("SITUACAO")->AsString() == "C";
  } else if (tipo == "mdf") {
    TQuery* selecao = F_eDoc->MDFe->selecionarMDFe();
    selecao->First();
    cancelado = !selecao->IsEmpty() && selecao->FieldByName("SITUACAO_MDFE")->AsString() == "C";
  }
  // Set on each show, to true or false, so a lock from an earlier document does not linger. Kinds
  // outside the two branches, such as "ct", stay editable.
  DBMemoObservacoes->SetReadOnly(cancelado);
  DBMemoObservacoes->SetSelStart(static_cast<int>(DBMemoObservacoes->Text().size()));
}

void TF_eDocObservacao::B_GravaClick(TObject*) {
  gravaObservacoes();
  Close();
}

void TF_eDocObservacao::gravaObservacoes() {
  if (!F_eDoc) return;
  const std::string tipo = F_eDoc->Q_Observacoes->FieldByName("TIPO")->AsString();
  if (tipo == "mdf") gravarObservacaoMDFe();
  // This UPDATE has no WHERE yet: gravarObservacaoNota adds the key condition, so the text must
  // not be executed as it stands here.
  if (tipo == "ne") gravarObservacaoNota("UPDATE NORVA_MAT.NOTA_ENTRADA SET OBSERVACOES_ADICIONAIS = :observacoes");
  if (tipo == "ct") gravarObservacaoCTe();
  if (tipo == "ns") gravarObservacaoNota("UPDATE NORVA_MAT.NOTA_SAIDA SET OBSERVACOES_CORPO = :observacoes");
}

void TF_eDocObservacao::gravarObservacaoMDFe() {
  gravarObservacao(
      [] { return F_eDoc->MDFe->selecionarMDFe(); }, "MDFe",
      "BEGIN UPDATE NORVA_FIS.MDFE SET INFORMACAO_COMPLEMENTAR = :observacoes WHERE ID_MDFE = :ID_MDFE; END;", "ID_MDFE");
}

void TF_eDocObservacao::gravarObservacaoCTe() {
  gravarObservacao([] { return F_eDoc->CTe->selecionarCTe(); }, "CTe",
                   "BEGIN UPDATE NORVA_FIS.CTE SET OBSERVACOES_GERAIS = :observacoes WHERE ID_CTE = :ID_CTE; END;", "ID_CTE");
}

// For "ns" the finished block is BEGIN UPDATE NORVA_MAT.NOTA_SAIDA SET OBSERVACOES_CORPO =
// :observacoes WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL; END;
void TF_eDocObservacao::gravarObservacaoNota(const std::string& atualizacao) {
  gravarObservacao([] { return F_eDoc->NFe->selecionarNFe(); }, "NFe",
                   "BEGIN " + atualizacao + " WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL; END;", "ID_NOTA_FISCAL");
}

void TF_eDocObservacao::gravarObservacao(const std::function<TQuery*()>& selecionar, const std::string& documento,
                                         const std::string& bloco, const char* chave) {
  TDatabase* conexao = DataModule_Library->Database1;
  try {
    TQuery* selecao = selecionar();
    selecao->First();
    // Asked before the transaction starts, so a refusal leaves nothing to undo. "No" is the
    // default button.
    if (selecao->RecordCount() > 1 &&
        Application->MessageBox("Atenção! Existe mais de uma " + documento +
                                    " selecionada. Esta observação será aplicada em todas " + documento +
                                    "´s selecionadas.\rCofirma a operação?",
                                "Atenção", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
      return;
    // A transaction that is already open is joined, and the Commit below ends it as well.
    if (!conexao->InTransaction()) conexao->StartTransaction();
    // the typed text goes to the statement as a bound value only
    auto q = framework::ConsultaAvulsa(bloco);
    const std::string texto = DBMemoObservacoes->Text();
    for (; !selecao->Eof(); selecao->Next()) {
      q->ParamByName("observacoes")->SetAsString(texto);
      // `chave` names both the block's parameter and the selection's column, so the two must be
      // spelled the same.
      q->ParamByName(chave)->SetAsFloat(selecao->FieldByName(chave)->AsFloat());
      q->ExecSQL();
    }
    conexao->Commit();
  } catch (const std::exception& e) {
    // The error may come from selecionar(), before any transaction began, hence the test.
    if (conexao->InTransaction()) conexao->Rollback();
    Application->MessageBox("Problemas ao gravar Observações!\r" + std::string(e.what()), Caption(),
                            MB_OK | MB_ICONERROR);
  }
}
