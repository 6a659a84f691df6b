#pragma once
// TF_eDoc_Impressao_Comprovantes: which delivery papers of the selected notes to make (the
// delivery receipt, the stub list) and whether to preview or print them. It prints nothing: the
// manager reads the answer, the two boxes and vVisualiza.
#include <string>

#include "C_Print_Form5.h"
#include "ui/cxEdit.h"

class TF_eDoc_Impressao_Comprovantes : public TF_Print_Form5 {
 public:
  explicit TF_eDoc_Impressao_Comprovantes(TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDoc_Impressao_Comprovantes"; }

  TcxCheckBox* cbxComprovanteEntrega;
  TcxCheckBox* cbxRelacaoCanhotos;
  bool vVisualiza = false;

  void FormShow(TObject* Sender) override;
  void B_VisualizaClick(TObject* Sender) override;
  void B_ImprimeClick(TObject* Sender) override;
  void B_SairClick(TObject* Sender) override;

 private:
  void Escolhe(bool visualiza);
};

extern TF_eDoc_Impressao_Comprovantes* F_eDoc_Impressao_Comprovantes;
