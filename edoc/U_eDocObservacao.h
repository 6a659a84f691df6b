#pragma once
// The observations dialog "Observações": the free remarks of the documents selected in the
// manager, edited in one memo over the manager's remarks row and written to every selected
// document of that kind.
#include <string>

#include "C_DetailGrid5.h"
#include "DBCtrls.h"

class TF_eDocObservacao : public TF_DetailGrid5 {
 public:
  explicit TF_eDocObservacao(TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDocObservacao"; }

  TPanel* pnlObservacoes;
  TDBMemo* DBMemoObservacoes;

  void FormShow(TObject* Sender) override;
  void B_GravaClick(TObject* Sender) override;
  // Writes the memo's text by the remarks row's kind; a failure rolls back and shows its box.
  void gravaObservacoes();
  // The manifests' complementary information (NORVA_FIS.MDFE.INFORMACAO_COMPLEMENTAR).
  void gravarObservacaoMDFe();
};

extern TF_eDocObservacao* F_eDocObservacao;
