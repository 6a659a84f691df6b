#pragma once
// Small pieces the manager's operations share: form fields, queries and the transaction of the
// module's connection.
#include <string>
#include <vector>

#include "C_Componentes.h"
#include "DBTables.h"
#include "FormEncoding.h"
#include "SysUtils.h"
#include "U_Datamodule_Library.h"

namespace edoc {

// One form field: the name as it stands, the value URL-encoded on its own.
inline std::string Campo(const std::string& nome, const std::string& valor) {
  return nome + "=" + net::FormEncode(valor);
}

// A query of the module's database owned by `dono`.
inline TQuery* NovaConsulta(TComponent* dono, const std::string& nome, const std::string& sql) {
  auto* q = framework::Cria<TQuery>(dono, nome);
  q->SetDatabaseName("Data_Base");
  q->SQL().SetText(sql);
  return q;
}

inline TDatabase* Conexao() { return DataModule_Library->Database1; }

inline void IniciaTransacao() {
  if (!Conexao()->InTransaction()) Conexao()->StartTransaction();
}

inline void ConfirmaTransacao() {
  if (Conexao()->InTransaction()) Conexao()->Commit();
}

inline void DesfazTransacao() {
  if (Conexao()->InTransaction()) Conexao()->Rollback();
}

// E-mail lines of a document's TX2: the recipients, the carriers in copy (or alone when there are no
// recipients); false when there is no address at all.
inline bool IncluiEnderecosEmail(std::vector<std::string>& linhas, const std::string& destinatarios,
                                 const std::string& transportadoras) {
  const bool d = !Trim(destinatarios).empty();
  const bool t = !Trim(transportadoras).empty();
  if (!d && !t) return false;
  linhas.push_back("EmailDestinatario=" + (d ? destinatarios : transportadoras));
  if (d && t) linhas.push_back("EmailCCo=" + transportadoras);
  return true;
}

}  // namespace edoc
