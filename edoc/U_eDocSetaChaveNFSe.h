#pragma once
// "Informe Chave NFSe": the verification key of an NFS-e that the city hall's system did not
// return, typed by the user and written straight into the Manager eDoc's own NFS-e table, reached
// through the installation's data source "EdocNFSe".
#include <string>

#include "framework/C_Filter.h"
#include "db/DBTables.h"
#include "ui/StdCtrls.h"

class TF_eDocSetaChaveNFSe : public TFilter {
 public:
  explicit TF_eDocSetaChaveNFSe(TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDocSetaChaveNFSe"; }

  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TEdit* edChave;
  TEdit* edNFSe;  // the NFS-e (RPS) number, filled by the caller
  TDatabase* Database1;
  TQuery* Query1;

  void B_OKClick(TObject* Sender) override;
};
