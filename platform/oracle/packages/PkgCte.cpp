// NORVA_FIS.PKG_CTE.CANCELAR_CTE (id_cte, data[, tipo]): records the end of a CT-e's life (tipo 'G'
// denied, 'C' cancelled) with its date, and cancels the receivables it billed.
#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

void RegisterPkgCte() {
  auto& r = Routines::Instance();
  r.Add({"NORVA_FIS.PKG_CTE.CANCELAR_CTE", false, 2, 3, {}, [](RoutineCall& c) {
           const std::string tipo = c.Arg(2).IsNull() ? std::string("C") : c.Text(2);
           if (tipo != "G" && tipo != "C") RaiseApplicationError(20021, "Tipo de cancelamento inválido: " + tipo + ".");
           std::vector<Bind> id = {{"ID", c.Arg(0)}};
           auto exists = c.session.Execute("SELECT 1 FROM NORVA_FIS.CTE WHERE ID_CTE = :ID", id);
           if (!exists || !exists->Next()) RaiseApplicationError(20020, "CTe " + c.Text(0) + " não encontrado.");
           std::vector<Bind> binds = {{"DATA", c.Arg(1)}, {"TIPO", Value::FromText(tipo)}, {"ID", c.Arg(0)}};
           c.session.Execute(
               "UPDATE NORVA_FIS.CTE SET DATA_CANCELAMENTO = :DATA, TIPO_CANCELAMENTO = :TIPO WHERE ID_CTE = :ID", binds);
           c.session.Execute("UPDATE NORVA_FIS.CTE_TITULO_RECEBER SET SITUACAO = 'C' WHERE ID_CTE = :ID", id);
           return Value::Null();
         }});
}

}  // namespace oracle::packages
