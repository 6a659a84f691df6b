/*
 * Gives each test its own session, a connection that works on that session and a scripted user
 * that writes to saida. SetUp builds them in that order and TearDown releases them. The SQL
 * helpers go straight through sessao, so they act on the same session as the connection.
 */
#include "Ambiente.h"

#include "db/DBDatabase.h"
#include "tests/support/TestDatabase.h"

void Ambiente::SetUp() {
  ui::Initialize();
  sessao = oracle::test::OpenTestDatabase(":memory:");
  database = std::make_unique<TDatabase>(nullptr);
  database->SetDatabaseName("Data_Base");
  database->SetLoginPrompt(false);
  database->SetHandle(sessao.get());
  user = std::make_unique<ui::ScriptedUser>(saida);
}

void Ambiente::TearDown() {
  user.reset();
  ui::Finalize();
  // The connection holds only a raw handle, so it must go before the session that owns it.
  database.reset();
  sessao.reset();
}

void Ambiente::Executa(const std::string& sql) { sessao->Execute(sql); }

void Ambiente::Direitos(int noInsert, int noUpdate, int noDelete) {
  Executa("DELETE FROM NORVA.DIREITO_USUARIO");
  std::vector<oracle::Bind> binds{{"U", oracle::Value::FromText(sessao->UserName())},
                                  {"I", oracle::Value::FromInteger(noInsert)},
                                  {"A", oracle::Value::FromInteger(noUpdate)},
                                  {"E", oracle::Value::FromInteger(noDelete)}};
  sessao->Execute(
      "INSERT INTO NORVA.DIREITO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES (:U, :I, :A, :E)", binds);
}

std::string Ambiente::Mensagens() const {
  std::string out;
  for (const std::string& m : user->Messages()) out += m + "\n";
  return out;
}
