#pragma once
// A real database file with a small table, a second session on the same file, and the module's
// alias "Data_Base" adopting the first session.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "oracle/Database.h"
#include "db/DBTables.h"

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a statement on the adopted session, or on the second one.
  void Exec(const std::string& sql);
  void ExecOther(const std::string& sql);
  // The first column of the first row of a query on the second session, as text ("" for null).
  std::string ScalarOther(const std::string& sql);
  int CountOther(const std::string& where = "1 = 1");

  // A query on "Data_Base" with the SQL, owned by the fixture.
  TQuery* NewQuery(const std::string& sql);

  std::string file_;  // the test's own file name, a stem for scratch files
  std::string path_;  // the database: file_, or a server database's URI
  std::unique_ptr<oracle::Session> session_;
  std::unique_ptr<oracle::Session> other_;
  std::unique_ptr<TComponent> owner_;
  TDatabase* db_ = nullptr;
};
