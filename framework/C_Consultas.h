#pragma once
// Queries of the module's database ("Data_Base"), made the one way every screen and operation
// makes them.
#include <memory>
#include <string>

#include "C_Componentes.h"
#include "db/DBTables.h"

namespace framework {

// A query named `Name`, owned by `Owner`, over `SQL`.
inline TQuery* CriaConsulta(TComponent* Owner, const std::string& Name, const std::string& SQL = "") {
  auto* q = Cria<TQuery>(Owner, Name);
  q->SetDatabaseName("Data_Base");
  if (!SQL.empty()) q->SQL().SetText(SQL);
  return q;
}

// The same, of no owner and no name, freed by the caller.
inline std::unique_ptr<TQuery> ConsultaAvulsa(const std::string& SQL) {
  return std::unique_ptr<TQuery>(CriaConsulta(nullptr, "", SQL));
}

}  // namespace framework
