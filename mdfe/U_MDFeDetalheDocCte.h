#pragma once
// A CT-e line of a manifest: the CT-e of the system (by id or access key) or one typed by hand,
// its unloading city and recipient.
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"

class TF_MDFeDetalheDocCte : public TF_DetailGrid5 {
 public:
  explicit TF_MDFeDetalheDocCte(TComponent* AOwner);
  std::string ClassName() const override { return "TF_MDFeDetalheDocCte"; }

  TPanel* pnlDados;
  TDBCheckBox* chkInformarCTe;
  TDBEdit* edtCTe;
  TSpeedButton* btnCTe;
  TDBText* txtSerie;
  TDBText* txtDataEmissao;
  TDBText* txtTomador;
  TDBEdit* edtChaveAcesso;
  TDBEdit* edtMunicipio;
  TSpeedButton* btnMunicipio;
  TDBText* txtMunicipio;
  TDBEdit* edtDestinatario;
  TSpeedButton* btnDestinatario;
  TDBText* txtDestinatario;

  // Binds the controls to the record editor's document lines.
  void Liga(TDataSource* Fonte);
  // Fills the line from the CT-e with id cte (0: any) and, when chave is not empty, the line's key.
  void buscaInformacoesCTe(double cte, const std::string& chave);

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  virtual void chkInformarCTeClick(TObject* Sender);
  virtual void edtCTeExit(TObject* Sender);
  virtual void btnCTeClick(TObject* Sender);
  virtual void edtChaveAcessoExit(TObject* Sender);
  virtual void edtMunicipioExit(TObject* Sender);
  virtual void edtDestinatarioExit(TObject* Sender);

 private:
  TDataSet* Linha() const;
};

extern TF_MDFeDetalheDocCte* F_MDFeDetalheDocCte;
