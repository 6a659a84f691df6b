#pragma once
// The server configuration of the database tests: with NORVA_TEST_DB set to a PostgreSQL URI
// (postgresql:///postgres?host=/socket/folder), every fresh database is a new database on that
// server, copied from one holding the NORVA schemas, and dropped when the test that made it ends.
#include <string>

namespace oracle::test {

std::string ServerUnderTest();  // NORVA_TEST_DB, empty for the embedded database
// The URI of a new database with the schemas and, when `demoFolder` is given, the demo rows of
// that folder's SQL files (peers/host/demo).
std::string FreshServerDatabase(const std::string& demoFolder = "");
std::string WithDatabase(const std::string& uri, const std::string& database);
// Whether another session is connected to the database `uri` names.
bool InUse(const std::string& uri);

}  // namespace oracle::test
