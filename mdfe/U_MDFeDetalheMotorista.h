#pragma once
// The driver of a manifest: an active employee of the driver function, by code or search, with
// CPF and name filled from the employee register.
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"

class TF_MDFeDetalheMotorista : public TF_DetailGrid5 {
 public:
  explicit TF_MDFeDetalheMotorista(TComponent* AOwner);
  std::string ClassName() const override { return "TF_MDFeDetalheMotorista"; }

  TPanel* pnlDados;
  TDBEdit* dbeMotorista;
  TSpeedButton* btnPesquisaMotorista;
  TDBEdit* dbeCPF;
  TDBEdit* dbeNome;

  // Binds the controls to the record editor's driver rows.
  void Liga(TDataSource* Fonte);

  void FormCreate(TObject* Sender) override;
  virtual void btnPesquisaMotoristaClick(TObject* Sender);
  virtual void dbeMotoristaExit(TObject* Sender);
  virtual void dbeMotoristaKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
};

extern TF_MDFeDetalheMotorista* F_MDFeDetalheMotorista;
