// NORVA_VEN.PKG_SUPPLIER_PAY, the receivables-financing service's package, as a stand-in:
// REVALIDARPREAUTORIZACAO, ENVIARFATURAMENTO, SOLICITARBOLETOS and CANCELARFATURAMENTO
// (p_id_nota_fiscal) each record the call in NORVA_VEN.SUPPLIER_PAY_CHAMADA (operation, invoice,
// RECUSADA, date) and refuse with ORA-20401 and the row's MENSAGEM (or "Operação recusada pelo
// Supplier Pay.") when NORVA_VEN.SUPPLIER_PAY_RECUSA names the operation and the invoice. An
// accepted cancellation stamps the invoice's SUPPLIER_DATA_CANCELAMENTO. Nothing is committed.
#include <string>
#include <vector>

#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

void Chamada(RoutineCall& c, const std::string& operacao) {
  std::vector<Bind> b = {{"OPERACAO", Value::FromText(operacao)}, {"NOTA", c.Arg(0)}};
  auto recusa = c.session.Execute(
      "SELECT NVL(MENSAGEM, 'Operação recusada pelo Supplier Pay.') FROM NORVA_VEN.SUPPLIER_PAY_RECUSA\n"
      " WHERE OPERACAO = :OPERACAO AND ID_NOTA_FISCAL = :NOTA",
      b);
  const bool recusada = recusa && recusa->Next();
  const std::string mensagem = recusada ? recusa->Get(0).text : std::string();
  std::vector<Bind> r = {{"OPERACAO", Value::FromText(operacao)}, {"NOTA", c.Arg(0)},
                         {"RECUSADA", Value::FromText(recusada ? "1" : "0")}};
  c.session.Execute(
      "INSERT INTO NORVA_VEN.SUPPLIER_PAY_CHAMADA (ID_SUPPLIER_PAY_CHAMADA, OPERACAO, ID_NOTA_FISCAL, RECUSADA, DATA)\n"
      "SELECT NVL(MAX(ID_SUPPLIER_PAY_CHAMADA), 0) + 1, :OPERACAO, :NOTA, :RECUSADA, SYSDATE FROM NORVA_VEN.SUPPLIER_PAY_CHAMADA",
      r);
  if (recusada) RaiseApplicationError(20401, mensagem);
  if (operacao == "CANCELARFATURAMENTO") {
    std::vector<Bind> n = {{"NOTA", c.Arg(0)}};
    c.session.Execute("UPDATE NORVA_NFE.NOTA_FISCAL SET SUPPLIER_DATA_CANCELAMENTO = SYSDATE WHERE ID_NOTA_FISCAL = :NOTA", n);
  }
}

}  // namespace

void RegisterPkgSupplierPay() {
  auto& r = Routines::Instance();
  for (const char* operacao : {"REVALIDARPREAUTORIZACAO", "ENVIARFATURAMENTO", "SOLICITARBOLETOS", "CANCELARFATURAMENTO"}) {
    const std::string op = operacao;
    r.Add({"NORVA_VEN.PKG_SUPPLIER_PAY." + op, false, 1, 1, {}, [op](RoutineCall& c) {
             Chamada(c, op);
             return Value::Null();
           }});
  }
}

}  // namespace oracle::packages
