// The undo of a billing.
//
// NORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO (seq_romaneio, sequencial_pedido):
//   refuses ORA-20301 "Pedido <p> não pertence ao romaneio <r>." when the order is not on the load;
//   a re-delivery order (REENTREGA 1) only gets REENTREGA_FINALIZADA back to 0, its notes stay;
//   any other order: each of its outgoing notes on the load must still be in typing (NVL 'D'),
//   else ORA-20302 "A nota <número> do pedido <p> não está em digitação.", and have no settled
//   receivable (DATA_BAIXA), else ORA-20303 "A nota <número> possui títulos a receber baixados.";
//   then the notes' receivables and their links, the outgoing notes, and their invoices with
//   items, duplicates, authorised parties and references are deleted, and the order goes back
//   from 'F' (billed) to 'A' (approved). Nothing is committed here.
// NORVA_FIS.PKG_CTE.DESFATURAR_CTE (p_id_viagem, p_id_cte):
//   refuses ORA-20310 "CTe <id> não encontrado.", ORA-20311 "CTe <id> não pertence à viagem <v>."
//   (neither its own trip nor an order of the trip names it) and ORA-20312 "O CTe <número> não está
//   em digitação."; then deletes the CT-e's receivables and reopens it (FECHADO 0), which takes it
//   off the trip's closed CT-e. Nothing is committed here.
// NORVA_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO (p_sequencial_romaneio, p_id_cte): the same for a
//   CT-e of a load's orders, without the trip's check (the load is not read; the manager passes 0).
#include <string>
#include <vector>

#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

std::string Primeiro(Session& s, const std::string& sql, std::vector<Bind>& binds) {
  auto c = s.Execute(sql, binds);
  if (!c || !c->Next() || c->Get(0).IsNull()) return {};
  return c->Get(0).text;
}

void DesfazCTe(RoutineCall& c, const Value& viagem, bool confereViagem) {
  std::vector<Bind> id = {{"ID", c.Arg(1)}};
  auto cte = c.session.Execute("SELECT NVL(SITUACAO, 'D'), NUMERO_DOCUMENTO FROM NORVA_FIS.CTE WHERE ID_CTE = :ID", id);
  if (!cte || !cte->Next()) RaiseApplicationError(20310, "CTe " + c.Text(1) + " não encontrado.");
  const std::string situacao = cte->Get(0).text, numero = cte->Get(1).IsNull() ? c.Text(1) : cte->Get(1).text;
  if (confereViagem) {
    std::vector<Bind> b = {{"ID", c.Arg(1)}, {"VIAGEM", viagem}};
    if (Primeiro(c.session,
                 "SELECT COUNT(*) FROM NORVA_FIS.CTE C WHERE C.ID_CTE = :ID AND (C.ID_CTE_VIAGEM = :VIAGEM OR EXISTS\n"
                 " (SELECT 1 FROM NORVA_FIS.CTE_VIAGEM_PEDIDO P WHERE P.ID_CTE = C.ID_CTE AND P.ID_CTE_VIAGEM = :VIAGEM))",
                 b) == "0")
      RaiseApplicationError(20311, "CTe " + c.Text(1) + " não pertence à viagem " + c.Text(0) + ".");
  }
  if (situacao != "D") RaiseApplicationError(20312, "O CTe " + numero + " não está em digitação.");
  c.session.Execute("DELETE FROM NORVA_FIS.CTE_TITULO_RECEBER WHERE ID_CTE = :ID", id);
  c.session.Execute("UPDATE NORVA_FIS.CTE SET FECHADO = 0 WHERE ID_CTE = :ID", id);
}

}  // namespace

void RegisterPkgDesfaturamento() {
  auto& r = Routines::Instance();
  r.Add({"NORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO", false, 2, 2, {}, [](RoutineCall& c) {
           std::vector<Bind> pedido = {{"ROMANEIO", c.Arg(0)}, {"PEDIDO", c.Arg(1)}};
           const std::string reentrega = Primeiro(
               c.session,
               "SELECT NVL(REENTREGA, 0) FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :PEDIDO AND "
               "SEQUENCIAL_ROMANEIO = :ROMANEIO",
               pedido);
           if (reentrega.empty())
             RaiseApplicationError(20301, "Pedido " + c.Text(1) + " não pertence ao romaneio " + c.Text(0) + ".");
           if (reentrega == "1") {
             c.session.Execute("UPDATE NORVA_VEN.PEDIDO SET REENTREGA_FINALIZADA = 0 WHERE SEQUENCIAL_PEDIDO = :PEDIDO "
                               "AND SEQUENCIAL_ROMANEIO = :ROMANEIO",
                               pedido);
             return Value::Null();
           }
           struct Nota {
             Value saida, nota;
             std::string numero, situacao;
           };
           std::vector<Nota> notas;
           auto cur = c.session.Execute(
               "SELECT S.SEQUENCIAL_NOTA_SAIDA, S.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, NVL(N.SITUACAO, 'D')\n"
               "  FROM NORVA_MAT.NOTA_SAIDA S, NORVA_NFE.NOTA_FISCAL N\n"
               " WHERE S.SEQUENCIAL_PEDIDO = :PEDIDO AND S.SEQUENCIAL_ROMANEIO = :ROMANEIO\n"
               "   AND N.ID_NOTA_FISCAL (+) = S.ID_NOTA_FISCAL\n"
               " ORDER BY S.SEQUENCIAL_NOTA_SAIDA",
               pedido);
           while (cur && cur->Next())
             notas.push_back({cur->Get(0), cur->Get(1), cur->Get(2).IsNull() ? std::string() : cur->Get(2).text,
                              cur->Get(3).text});
           for (const Nota& n : notas) {
             if (n.situacao != "D")
               RaiseApplicationError(20302,
                                     "A nota " + n.numero + " do pedido " + c.Text(1) + " não está em digitação.");
             std::vector<Bind> s = {{"SAIDA", n.saida}};
             if (Primeiro(c.session,
                          "SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER T, NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
                          " WHERE R.SEQUENCIAL_NOTA_SAIDA = :SAIDA AND T.SEQUENCIAL_TITULO_RECEBER = "
                          "R.SEQUENCIAL_TITULO_RECEBER AND T.DATA_BAIXA IS NOT NULL",
                          s) != "0")
               RaiseApplicationError(20303, "A nota " + n.numero + " possui títulos a receber baixados.");
           }
           for (const Nota& n : notas) {
             std::vector<Bind> s = {{"SAIDA", n.saida}};
             c.session.Execute("DELETE FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN\n"
                               " (SELECT SEQUENCIAL_TITULO_RECEBER FROM NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER\n"
                               "   WHERE SEQUENCIAL_NOTA_SAIDA = :SAIDA)",
                               s);
             c.session.Execute("DELETE FROM NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = :SAIDA", s);
             c.session.Execute("DELETE FROM NORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SAIDA", s);
             if (n.nota.IsNull()) continue;
             std::vector<Bind> nf = {{"NOTA", n.nota}};
             for (const char* tabela : {"NORVA_NFE.ITEM_NOTA", "NORVA_NFE.DUPLICATA_NOTA",
                                        "NORVA_NFE.NOTA_FISCAL_AUTORIZA_XML", "NORVA_NFE.NOTA_FISCAL_REFERENCIADA",
                                        "NORVA_NFE.NOTA_FISCAL"})
               c.session.Execute(std::string("DELETE FROM ") + tabela + " WHERE ID_NOTA_FISCAL = :NOTA", nf);
           }
           c.session.Execute("UPDATE NORVA_VEN.PEDIDO SET SITUACAO = 'A' WHERE SEQUENCIAL_PEDIDO = :PEDIDO AND "
                             "SEQUENCIAL_ROMANEIO = :ROMANEIO AND SITUACAO = 'F'",
                             pedido);
           return Value::Null();
         }});
  r.Add({"NORVA_FIS.PKG_CTE.DESFATURAR_CTE", false, 2, 2, {}, [](RoutineCall& c) {
           DesfazCTe(c, c.Arg(0), true);
           return Value::Null();
         }});
  r.Add({"NORVA_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO", false, 2, 2, {}, [](RoutineCall& c) {
           DesfazCTe(c, c.Arg(0), false);
           return Value::Null();
         }});
}

}  // namespace oracle::packages
