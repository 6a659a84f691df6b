// The server functions of bank slips: the slip number drawn for a receivable title
// (NORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO), a title's open and updated value, its
// installment, the assignor code as the bank writes it, and two text helpers.
#include <functional>
#include <algorithm>
#include <cmath>
#include <memory>

#include "oracle/Database.h"
#include "Packages.h"
#include "oracle/SqliteSession.h"

namespace oracle::packages {

namespace {

std::unique_ptr<Cursor> Linha(RoutineCall& c, const std::string& sql, std::vector<Bind> binds) {
  auto cur = c.session.Execute(sql, binds);
  return cur && cur->Next() ? std::move(cur) : nullptr;
}

// The title's value less what was received of it (receipts carry no date here, so the date
// asked for does not change it); Null for an unknown title.
Value ValorAberto(RoutineCall& c) {
  auto cur = Linha(c,
                   "SELECT NVL(VALOR, 0) - NVL(VALOR_RECEBIDO, 0) FROM NORVA_FIN.TITULO_RECEBER "
                   "WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO",
                   {{"TITULO", c.Arg(0)}});
  return cur ? cur->Get(0) : Value::Null();
}

std::string ZerosEsquerda(const std::string& digitos, size_t largura) {
  return digitos.size() >= largura ? digitos : std::string(largura - digitos.size(), '0') + digitos;
}

}  // namespace

void RegisterPkgBoleto() {
  auto& r = Routines::Instance();
  // GERANOSSONUMERO(title): draws the title's next slip number and writes it, as text, into its
  // NUMERO_TITULO_BANCO. The counter is the one the bank's numbering kind names (TIPO_NUMERACAO_BOLETO
  // of the slip's bank, 'B' when null): 'B' the bank's NUMERO_BOLETO, 'C' the account's; the slip's
  // bank and account are the correspondent ones when the title has a correspondent bank, else the
  // title's bank and its account (the bank's default account when the title names none). The next
  // number is the last used plus one, and not below the account's NOSSO_NUMERO_INI. Every call
  // draws a new number; the caller commits.
  r.Add({"NORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO", false, 1, 1, {}, [](RoutineCall& c) {
           auto t = Linha(c,
                          "SELECT NVL(T.BANCO_CORRESPONDENTE, T.CODIGO_BANCO), "
                          "       DECODE(T.BANCO_CORRESPONDENTE, NULL, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE), "
                          "              T.SEQ_CONTA_CORRESPONDENTE) "
                          "  FROM NORVA_FIN.TITULO_RECEBER T, NORVA_FIN.BANCO B "
                          " WHERE B.CODIGO_BANCO(+) = T.CODIGO_BANCO AND T.SEQUENCIAL_TITULO_RECEBER = :TITULO",
                          {{"TITULO", c.Arg(0)}});
           if (!t) RaiseApplicationError(20001, "Título a receber " + c.Text(0) + " não encontrado!");
           const Value banco = t->Get(0), conta = t->Get(1);
           if (banco.IsNull()) RaiseApplicationError(20002, "Título a receber " + c.Text(0) + " sem banco!");
           auto b = Linha(c,
                          "SELECT NVL(B.TIPO_NUMERACAO_BOLETO, 'B'), "
                          "       (SELECT NVL(CC.NOSSO_NUMERO_INI, 0) FROM NORVA_FIN.CONTA_CORRENTE CC WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :CONTA) "
                          "  FROM NORVA_FIN.BANCO B WHERE B.CODIGO_BANCO = :BANCO",
                          {{"BANCO", banco}, {"CONTA", conta}});
           if (!b) RaiseApplicationError(20002, "Banco " + banco.text + " não cadastrado!");
           const bool porConta = b->Get(0).text == "C";
           if (porConta && conta.IsNull())
             RaiseApplicationError(20003, "Título a receber " + c.Text(0) + " sem conta corrente!");
           const double inicio = b->Get(1).IsNull() ? 0 : b->Get(1).number;
           // the counter's row held until the caller ends its transaction: another session drawing
           // from the same counter waits, then reads the number this one wrote
           auto contador = Linha(c,
                                 porConta ? "SELECT NVL(NUMERO_BOLETO, 0) FROM NORVA_FIN.CONTA_CORRENTE "
                                            " WHERE SEQUENCIAL_CONTA_CORRENTE = :CHAVE FOR UPDATE"
                                          : "SELECT NVL(NUMERO_BOLETO, 0) FROM NORVA_FIN.BANCO WHERE CODIGO_BANCO = :CHAVE FOR UPDATE",
                                 {{"CHAVE", porConta ? conta : banco}});
           const double ultimo = contador && !contador->Get(0).IsNull() ? contador->Get(0).number : 0;
           const Value proximo = Value::FromNumber(std::max(ultimo + 1, inicio));
           std::vector<Bind> grava{{"NUMERO", proximo}, {"CHAVE", porConta ? conta : banco}};
           c.session.Execute(porConta ? "UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = :NUMERO WHERE SEQUENCIAL_CONTA_CORRENTE = :CHAVE"
                                      : "UPDATE NORVA_FIN.BANCO SET NUMERO_BOLETO = :NUMERO WHERE CODIGO_BANCO = :CHAVE",
                             grava);
           std::vector<Bind> titulo{{"NUMERO", Value::FromText(proximo.text)}, {"TITULO", c.Arg(0)}};
           c.session.Execute(
               "UPDATE NORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :NUMERO WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO",
               titulo);
           return Value::Null();
         }});
  // VALOR_ABERTO(title, date): what is still open of the title (Null for an unknown title).
  r.Add({"NORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO", true, 1, 2, {}, ValorAberto});
  // VALOR_ATUALIZADO(title, date): the open value, and after the due date also the fine
  // (open value x MULTA / 100) and the daily interest MORA_DIARIA for each day late, rounded to
  // cents; Null for an unknown title.
  r.Add({"NORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO", true, 2, 2, {}, [](RoutineCall& c) {
           const Value aberto = ValorAberto(c);
           if (aberto.IsNull()) return aberto;
           auto t = Linha(c,
                          "SELECT DATA_VENCIMENTO, NVL(MULTA, 0), NVL(MORA_DIARIA, 0) "
                          "  FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO",
                          {{"TITULO", c.Arg(0)}});
           // the days between the two dates' days; a date given as text is read as the database reads it
           Value data = c.Arg(1);
           if (!data.IsNull() && data.type != ValueType::Date) {
             auto lida = Linha(c, "SELECT TO_DATE(:DATA) FROM DUAL", {{"DATA", data}});
             data = lida ? lida->Get(0) : Value::Null();
           }
           const Value vencimento = t ? t->Get(0) : Value::Null();
           const double dias =
               data.IsNull() || vencimento.IsNull() ? 0 : std::floor(data.date) - std::floor(vencimento.date);
           double valor = aberto.number;
           if (dias > 0) valor += aberto.number * t->Get(1).number / 100 + t->Get(2).number * dias;
           return Value::FromNumber(std::round(valor * 100) / 100);
         }});
  // PARCELA(title): the title's place among the titles of its first related note (the smallest, or
  // its order when it relates to no note), by due date and key, as three digits; "001" for a title
  // without one. Selections call it once a row: its counts are prepared once per session.
  r.Add({"NORVA_FIN.PARCELA", true, 1, 1, {}, [](RoutineCall& c) {
           // the titles related to the same note (or order) as the title, due before it or on the same
           // day with a key not above its own; `relacao` and `titulo` name the tables, `p` the title
           auto contagens = [](const std::string& relacao, const std::string& titulo, const std::string& p) {
             auto anteriores = [&](const std::string& mesmo) {
               return "SELECT COUNT(*) FROM " + relacao + " RX, " + titulo + " X, " + titulo +
                      " T WHERE T.SEQUENCIAL_TITULO_RECEBER = " + p + " AND " + mesmo +
                      " AND X.SEQUENCIAL_TITULO_RECEBER = RX.SEQUENCIAL_TITULO_RECEBER"
                      " AND (X.DATA_VENCIMENTO < T.DATA_VENCIMENTO OR (X.DATA_VENCIMENTO = T.DATA_VENCIMENTO"
                      " AND X.SEQUENCIAL_TITULO_RECEBER <= T.SEQUENCIAL_TITULO_RECEBER))";
             };
             return std::pair{anteriores("RX.SEQUENCIAL_NOTA_SAIDA = (SELECT MIN(R.SEQUENCIAL_NOTA_SAIDA) FROM " + relacao +
                                         " R WHERE R.SEQUENCIAL_TITULO_RECEBER = " + p + ")"),
                              anteriores("RX.SEQUENCIAL_NOTA_SAIDA IS NULL AND RX.SEQUENCIAL_PEDIDO = (SELECT "
                                         "MIN(R.SEQUENCIAL_PEDIDO) FROM " + relacao + " R WHERE R.SEQUENCIAL_TITULO_RECEBER = " +
                                         p + " AND R.SEQUENCIAL_NOTA_SAIDA IS NULL)")};
           };
           std::function<int64_t(const std::string&)> conta;
           static const auto embutida = contagens(SqliteTableName("NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER"),
                                                  SqliteTableName("NORVA_FIN.TITULO_RECEBER"), "?1");
           static const auto servidor =
               contagens("NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER", "NORVA_FIN.TITULO_RECEBER", ":TITULO");
           auto* sqlite = dynamic_cast<SqliteSession*>(&c.session);
           const auto& [daNota, doPedido] = sqlite ? embutida : servidor;
           if (sqlite) {
             conta = [&](const std::string& sql) {
               // kept by the session: reset for the next call however this one ends
               std::unique_ptr<sqlite3_stmt, void (*)(sqlite3_stmt*)> st(sqlite->RoutineStatement(sql), [](sqlite3_stmt* s) {
                 sqlite3_reset(s);
                 sqlite3_clear_bindings(s);
               });
               BindValue(st.get(), 1, c.Arg(0), BindTarget::Number, sqlite->nls);
               const int rc = sqlite3_step(st.get());
               if (rc != SQLITE_ROW) sqlite->ThrowSqlite(rc, "SELECT");
               return static_cast<int64_t>(sqlite3_column_int64(st.get(), 0));
             };
           } else {  // the server's session: the same counts in Oracle SQL
             conta = [&](const std::string& sql) {
               std::vector<Bind> titulo{{"TITULO", c.Arg(0)}};
               auto row = c.session.Execute(sql, titulo);
               row->Next();
               return row->Get(0).integer;
             };
           }
           int64_t n = conta(daNota);
           if (n == 0) n = conta(doPedido);
           return Value::FromText(ZerosEsquerda(std::to_string(n > 0 ? n : 1), 3));
         }});
  // FORMATA_CODIGO_CEDENTE(bank, code): the digits of the assignor code as the bank's slips and
  // files write it: zero-filled to 6 for bank 104 (7 digits stay 7), 7 for bank 33, 5 for bank
  // 748; other banks take the digits as they are. Null for a Null code.
  r.Add({"NORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE", true, 2, 2, {}, [](RoutineCall& c) {
           if (c.Arg(1).IsNull()) return Value::Null();
           const std::string d = Digits(c.Text(1));
           const int banco = c.Arg(0).IsNull() ? 0 : static_cast<int>(c.Number(0));
           const size_t largura = banco == 104 ? 6 : banco == 33 ? 7 : banco == 748 ? 5 : 0;
           return Value::FromText(ZerosEsquerda(d, largura));
         }, true});
  // RETIRA_ESPACOS(text): the text without its blanks.
  r.Add({"NORVA.RETIRA_ESPACOS", true, 1, 1, {}, [](RoutineCall& c) {
           std::string s = c.Text(0);
           s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
           return Value::FromText(s);
         }, true});
  // FORMATA_CNPJ(text): a CNPJ (14 digits) as 99.999.999/9999-99, a CPF (11) as 999.999.999-99,
  // anything else as given.
  r.Add({"NORVA.FORMATA_CNPJ", true, 1, 1, {}, [](RoutineCall& c) {
           const std::string d = Digits(c.Text(0));
           if (d.size() == 14)
             return Value::FromText(d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) +
                                    "-" + d.substr(12, 2));
           if (d.size() == 11)
             return Value::FromText(d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2));
           return c.Arg(0);
         }, true});
}

}  // namespace oracle::packages
