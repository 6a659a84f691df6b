#pragma once
// A paper CT line of a manifest: series, date, number, value and weight typed by hand, its
// unloading city and recipient.
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"

class TF_MDFeDetalheDocCt : public TF_DetailGrid5 {
 public:
  explicit TF_MDFeDetalheDocCt(TComponent* AOwner);
  std::string ClassName() const override { return "TF_MDFeDetalheDocCt"; }

  TPanel* pnlDados;
  TDBEdit* edtSerie;
  TDBEdit* edtDataEmissao;
  TDBEdit* edtNumero;
  TDBEdit* edtValor;
  TDBEdit* edtPeso;
  TDBEdit* edtMunicipio;
  TSpeedButton* btnMunicipio;
  TDBText* txtMunicipio;
  TDBEdit* edtDestinatario;
  TSpeedButton* btnDestinatario;
  TDBText* txtDestinatario;

  // Binds the controls to the record editor's document lines.
  void Liga(TDataSource* Fonte);

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  virtual void edtMunicipioExit(TObject* Sender);
  virtual void edtDestinatarioExit(TObject* Sender);
};

extern TF_MDFeDetalheDocCt* F_MDFeDetalheDocCt;
