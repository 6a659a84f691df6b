#pragma once
// The report of the divergences the homologation guard found for a slip: the account, bank,
// agency and species of the title, and each field changed with its approved and current value.
#include <string>

#include "framework/C_Filter.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "report/Items.h"
#include "report/ppDBPipeline.h"
#include "report/ppReport.h"

class TF_Rel_DivergenciaHomologacao : public TFilter {
 public:
  explicit TF_Rel_DivergenciaHomologacao(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Rel_DivergenciaHomologacao"; }

  TQuery* Q_DivergenciaHomologacaoBoleto;
  TDataSource* DS_DivergenciaHomologacaoBoleto;
  TppDBPipeline* BDEPpDivergencia;
  TppReport* ppRpDivergencia;
  report::Label* ppLblUsuario = nullptr;
  report::Label* ppLblTitulo = nullptr;
  report::Image* ppImgLogo = nullptr;

  // Shows the divergences of the last validation in a preview window.
  void Pr_ImprimeDivergenciaHomologacao();

 private:
  bool logoCarregado_ = false;
  void CriaRelatorio();
};

extern TF_Rel_DivergenciaHomologacao* F_Rel_DivergenciaHomologacao;
