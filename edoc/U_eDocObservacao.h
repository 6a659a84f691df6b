#pragma once
// The observations dialog "Observações": the free remarks of the documents selected in the
// manager, edited in one memo over the manager's remarks row and written to every selected
// document of that kind.
#include <functional>
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"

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
  // The general remarks of the selected CT-e (NORVA_FIS.CTE.OBSERVACOES_GERAIS).
  void gravarObservacaoCTe();
  // The remarks of the selected notes: `atualizacao` is the UPDATE ... SET ... = :observacoes of
  // the entry or exit note table, applied to each note by ID_NOTA_FISCAL.
  void gravarObservacaoNota(const std::string& atualizacao);
  // One write: the selection confirmed when it has several `documento`s, then `bloco` (with
  // :observacoes and the key parameter `chave`) for each of them, in one transaction.
  void gravarObservacao(const std::function<TQuery*()>& selecionar, const std::string& documento,
                        const std::string& bloco, const char* chave);
};

extern TF_eDocObservacao* F_eDocObservacao;
