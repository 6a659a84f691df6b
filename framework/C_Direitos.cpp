/*
 * Fetches the three denial flags for the session in a single one-row query.
 */
#include "C_Direitos.h"
#include "C_Consultas.h"

#include "db/Field.h"
#include "db/Query.h"

namespace framework {

Direitos LeDireitos() {
  auto q = framework::ConsultaAvulsa("");
  q->SQL().Add(
      "SELECT NVL(norva.pkg_norva.get_NO_INSERT,0) NO_INSERT, NVL(norva.pkg_norva.get_NO_UPDATE,0) NO_UPDATE, "
      "NVL(norva.pkg_norva.get_NO_DELETE,0) NO_DELETE from DUAL");
  q->Open();
  Direitos d;
  // NVL turns an unset package value into 0, so a right never set counts as not denied.
  d.NO_Insert = q->FieldByName("NO_INSERT")->AsInteger() == 1;
  d.NO_Update = q->FieldByName("NO_UPDATE")->AsInteger() == 1;
  d.NO_Delete = q->FieldByName("NO_DELETE")->AsInteger() == 1;
  q->Close();
  return d;
}

}  // namespace framework
