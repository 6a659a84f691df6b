#pragma once
// The module's one data module: the connection every query runs on (alias NomeBanco), the
// language dispatcher of all forms, the grid and editor localizer, the shared grid styles, and the
// session hand-over.
#include <string>

#include "db/DBDatabase.h"
#include "ui/Forms.h"
#include "ui/ImgList.h"
#include "ui/cxGrid.h"
#include "cxLocalizer.h"
#include "ui/siLang.h"

class TDataModule_Library : public TDataModule {
 public:
  explicit TDataModule_Library(TComponent* AOwner);
  std::string ClassName() const override { return "TDataModule_Library"; }

  // The alias of Database1, by which every query of the module names its database: the query
  // helper (framework/C_Consultas.h) and the routines below it use this name.
  static constexpr const char* NomeBanco = "Data_Base";
  TDatabase* Database1;
  TsiLangDispatcher* siLangDispatcher_Main;
  TcxLocalizer* cxLocalizer;
  // Shared pictures of the vehicle and tyre screens, transparent.
  TImageList* imageListVeiculos;           // 256 x 150
  TImageList* ImageListCheckListVeiculos;  // 256 x 150
  TImageList* ImageListPneus;              // 48 x 70
  // cxStyle1 .. cxStyle23, and the two "Windows Standard" sheets: Default for table views,
  // Default2 (with the band header) for banded table views.
  TcxStyleRepository* Main_StyleRepository;
  TcxGridTableViewStyleSheet* Default;
  TcxGridTableViewStyleSheet* Default2;

  // Sets the server session's current company.
  void SetEmpresa(double CodigoEmpresa);
  // The host's connection parameters left in NORVA.NORVA_SESSION, as lines "NAME=value" in
  // N_VALUE order; the rows are deleted (the host's transaction makes that durable).
  std::string LeParametrosSessao();

  virtual void DataModuleCreate(TObject* Sender);
  // Prepares a connection that Database1 opened by itself: role, national-language settings,
  // company.
  virtual void Database1AfterConnect(TObject* Sender);
};

extern TDataModule_Library* DataModule_Library;

// Links a form's translation table to the module's language dispatcher, when the data module
// exists; the table takes the current language at once.
void LigaTraducao(TsiLang* siLang);

// The folder of the host program's executable (not the module's own file), ending in '/'.
std::string PastaProgramaHost();
