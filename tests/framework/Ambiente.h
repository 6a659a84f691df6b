#pragma once
// What every framework test stands on: a real embedded database in memory adopted by the
// "Data_Base" connection, the application object, and a scripted user that drives the screens.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "oracle/Database.h"
#include "db/DBDatabase.h"
#include "ui/Forms.h"
#include "ui/ScriptedUser.h"

class Ambiente : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a statement on the connection (DDL, DML, blocks).
  void Executa(const std::string& sql);
  // Denies (1) or allows (0) the rights of the session's user.
  void Direitos(int noInsert, int noUpdate, int noDelete);
  // Queues steps for the scripted user; they run inside the next modal loops.
  void Roteiro(const std::string& script) { user->QueueScript(script); }
  // The MESSAGE lines printed so far.
  std::string Mensagens() const;

  std::unique_ptr<oracle::Session> sessao;
  std::unique_ptr<TDatabase> database;
  std::ostringstream saida;
  std::unique_ptr<ui::ScriptedUser> user;
};
