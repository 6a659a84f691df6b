/*
 * Builds a fresh scratch database for each test and takes it apart afterwards. SetUp opens two
 * sessions on it: db_ adopts the first, which also creates the table and its three rows, while the
 * second lets a test see what reached the database rather than what a dataset holds in memory.
 * Queries find the first session by the name Data_Base, so db_ needs its name and handle before
 * one of them opens.
 */
#include "DbFixture.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "tests/support/TestDatabase.h"

void DbTest::SetUp() {
  // The process id keeps parallel test programs apart, the counter the tests within one program.
  static std::atomic<int> counter{0};
  file_ = (std::filesystem::temp_directory_path() /
           ("norva_db_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".db"))
              .string();
  std::filesystem::remove(file_);
  path_ = oracle::test::TestDatabase(file_);
  session_ = oracle::OpenSession(path_);
  // Row 2 has no DATA, row 3 neither PESO nor DATA; the null checks in the tests rest on these
  // gaps.
  Exec("CREATE TABLE NORVA.DB_TESTE (ID NUMBER(10) NOT NULL, NOME VARCHAR2(60), VALOR NUMBER(15,2), "
       "PESO NUMBER, DATA DATE, OBS CLOB, FOTO BLOB, CONSTRAINT PK_DB_TESTE PRIMARY KEY (ID))");
  Exec("INSERT INTO NORVA.DB_TESTE (ID, NOME, VALOR, PESO, DATA) VALUES (1, 'Ana', 1234.5, 10.25, "
       "TO_DATE('15/03/2024', 'DD/MM/YYYY'))");
  Exec("INSERT INTO NORVA.DB_TESTE (ID, NOME, VALOR, PESO) VALUES (2, 'Bruno', 10, 0.5)");
  Exec("INSERT INTO NORVA.DB_TESTE (ID, NOME, VALOR) VALUES (3, 'Carla', 0.1)");
  other_ = oracle::OpenSession(path_);
  owner_ = std::make_unique<TComponent>(nullptr);
  db_ = new TDatabase(owner_.get());
  db_->SetDatabaseName("Data_Base");
  db_->SetLoginPrompt(false);
  db_->SetHandle(session_.get());
}

void DbTest::TearDown() {
  // The components go first, because db_ holds a bare pointer to the session that session_ owns.
  owner_.reset();
  other_.reset();
  session_.reset();
  std::filesystem::remove(file_);
}

void DbTest::Exec(const std::string& sql) { session_->Execute(sql); }
void DbTest::ExecOther(const std::string& sql) { other_->Execute(sql); }

std::string DbTest::ScalarOther(const std::string& sql) {
  auto cursor = other_->Execute(sql);
  // No row and a null both give "", so a caller can't tell them apart.
  if (!cursor || !cursor->Next()) return "";
  const oracle::Value& v = cursor->Get(0);
  if (v.IsNull()) return "";
  if (v.type == oracle::ValueType::Integer) return std::to_string(v.integer);
  return v.text;
}

int DbTest::CountOther(const std::string& where) {
  return std::stoi(ScalarOther("SELECT COUNT(*) FROM NORVA.DB_TESTE WHERE " + where));
}

TQuery* DbTest::NewQuery(const std::string& sql) {
  auto* q = new TQuery(owner_.get());
  q->SetDatabaseName("Data_Base");
  q->SQL().SetText(sql);
  return q;
}
