#pragma once
// An NF-e line of a manifest: the NF-e of the system (by id or access key) or one typed by hand,
// its unloading and loading cities and its recipient by entity code.
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"

class TF_MDFeDetalheDocNfe : public TF_DetailGrid5 {
 public:
  explicit TF_MDFeDetalheDocNfe(TComponent* AOwner);
  std::string ClassName() const override { return "TF_MDFeDetalheDocNfe"; }

  TPanel* pnlDados;
  TDBCheckBox* chkInformarNFe;
  TDBEdit* edtNFe;
  TSpeedButton* btnNFe;
  TDBText* txtSerie;
  TDBText* txtDataEmissao;
  TDBText* txtTomador;
  TDBEdit* edtChaveAcesso;
  TDBEdit* edtValor;
  TDBEdit* edtPeso;
  TDBEdit* edtMunicipioDescarregamento;
  TSpeedButton* btnMunicipioDescarregamento;
  TDBText* txtMunicipioDescarregamento;
  TDBEdit* edtMunicipioCarregamento;
  TSpeedButton* btnMunicipioCarregamento;
  TDBText* txtMunicipioCarregamento;
  TDBEdit* edtDestinatario;
  TSpeedButton* btnDestinatario;
  TDBText* txtDestinatario;

  // Binds the controls to the record editor's document lines.
  void Liga(TDataSource* Fonte);
  // Fills the line from the NF-e with id nfe (0: any) and, when chave is not empty, the line's key.
  void buscaInformacoesNFe(double nfe, const std::string& chave);

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  virtual void chkInformarNFeClick(TObject* Sender);
  virtual void edtNFeExit(TObject* Sender);
  virtual void btnNFeClick(TObject* Sender);
  virtual void edtChaveAcessoExit(TObject* Sender);
  virtual void edtMunicipioDescarregamentoExit(TObject* Sender);
  virtual void edtMunicipioCarregamentoExit(TObject* Sender);
  virtual void edtDestinatarioExit(TObject* Sender);

 private:
  TDataSet* Linha() const;
};

extern TF_MDFeDetalheDocNfe* F_MDFeDetalheDocNfe;
