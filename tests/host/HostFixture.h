#pragma once
// A real embedded database in a temporary folder, the module's data module with its connection
// "Data_Base" adopting a session on it, and
// a scripted user that answers and records every box.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/DBDatabase.h"
#include "oracle/Database.h"
#include "ui/ScriptedUser.h"
#include "host/U_Datamodule_Library.h"

// Options with a server clock of the test's own, so that shifting it touches no other test.
oracle::OpenOptions OwnClock();

class HostDatabaseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Another session on the same database file.
  std::unique_ptr<oracle::Session> OpenOther();
  void Exec(const std::string& sql);
  // The first column of the first row, as text ("" for Null or no row).
  std::string Scalar(const std::string& sql);
  std::string Scalar(oracle::Session& session, const std::string& sql);
  std::vector<std::string> Messages() const { return user->Messages(); }
  // The statements the session ran since the last call.
  std::vector<std::string> TakeTrace();

  std::filesystem::path dir;
  std::string banco;  // the database file, or the server database's URI
  std::unique_ptr<oracle::Session> session;
  TDataModule_Library* modulo = nullptr;
  TDatabase* database = nullptr;  // modulo->Database1
  std::ostringstream transcript;
  std::unique_ptr<ui::ScriptedUser> user;
  std::vector<std::string> trace;
};
