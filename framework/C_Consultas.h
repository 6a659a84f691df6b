#pragma once
// Queries of the module's database ("Data_Base"), made the one way every screen and operation
// makes them.
#include <memory>
#include <string>

#include "C_Componentes.h"
#include "db/DBTables.h"
#include "host/U_Datamodule_Library.h"

namespace framework {

// A query named `Name`, owned by `Owner`, over `SQL`.
inline TQuery* CriaConsulta(TComponent* Owner, const std::string& Name, const std::string& SQL = "") {
  auto* q = Cria<TQuery>(Owner, Name);
  q->SetDatabaseName(TDataModule_Library::NomeBanco);
  if (!SQL.empty()) q->SQL().SetText(SQL);
  return q;
}

// The same, of no owner and no name, freed by the caller.
inline std::unique_ptr<TQuery> ConsultaAvulsa(const std::string& SQL) {
  return std::unique_ptr<TQuery>(CriaConsulta(nullptr, "", SQL));
}

// A stored procedure named `Name`, owned by `Owner`, calling `Procedimento`.
inline TStoredProc* CriaProcedimento(TComponent* Owner, const std::string& Name, const std::string& Procedimento) {
  auto* p = Cria<TStoredProc>(Owner, Name);
  p->SetDatabaseName(TDataModule_Library::NomeBanco);
  p->SetStoredProcName(Procedimento);
  return p;
}

}  // namespace framework
