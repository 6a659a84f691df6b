// NORVA_FIS.PKG_CTE.CANCELAR_CTE (id_cte, data[, tipo]): records the end of a CT-e's life (tipo 'G'
// denied, 'C' cancelled) with its date, and cancels the receivables it billed.
// NORVA_FIS.PKG_CTE.GERAR_NOTA_ENTRADA_CARTA_FRETE (id_cte): one entry invoice of the subcontracted
// carrier for each freight letter of the CT-e that has none yet, for the letter's total.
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
  r.Add({"NORVA_FIS.PKG_CTE.GERAR_NOTA_ENTRADA_CARTA_FRETE", false, 1, 1, {}, [](RoutineCall& c) {
           std::vector<Bind> id = {{"ID", c.Arg(0)}};
           c.session.Execute(
               "INSERT INTO NORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_CARTA_FRETE, CODIGO_EMPRESA,\n"
               "       NUMERO_NOTA, ID_ENTIDADE_FORNECEDOR, DATA_ENTRADA, VALOR_TOTAL)\n"
               "SELECT NORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, CF.SEQUENCIAL_CARTA_FRETE, C.CODIGO_EMPRESA,\n"
               "       TO_NUMBER(TO_CHAR(C.SERIE) || TO_CHAR(C.NUMERO_DOCUMENTO)), C.SUBCONTRATADO_ID_ENTIDADE, SYSDATE,\n"
               "       CF.TOTAL_SUBCONTRATACAO\n"
               "  FROM NORVA_FIS.CTE_CARTA_FRETE CF, NORVA_FIS.CTE C\n"
               " WHERE CF.ID_CTE = :ID AND C.ID_CTE = CF.ID_CTE\n"
               "   AND NOT EXISTS (SELECT 1 FROM NORVA_MAT.NOTA_ENTRADA NE\n"
               "                    WHERE NE.SEQUENCIAL_CARTA_FRETE = CF.SEQUENCIAL_CARTA_FRETE)",
               id);
           return Value::Null();
         }});
}

}  // namespace oracle::packages
