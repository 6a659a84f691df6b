#pragma once
// norva-host, headless, in a folder of its own (where it makes its demo database).
#include <filesystem>
#include <string>

#ifdef NORVA_HOST_PROGRAM

// Runs the host with the module on `script` in `dir` (company 1), and returns what it printed.
std::string RodaHost(const std::filesystem::path& dir, const std::string& script, const std::string& options = "");
// The database the host in `dir` works on: its data/norva.db, or on the server under test (see
// tests/support/TestDatabase.h) a new server database with the demo rows, which data/norva-server.conf
// names for the host.
std::string BancoDoHost(const std::filesystem::path& dir);
// The output of norva-sql over the host's database in `dir`.
std::string RodaSql(const std::filesystem::path& dir, const std::string& sql);
std::filesystem::path PastaTemporaria(const std::string& nome);

#ifdef NORVA_MODULE_TESTE
// As RodaHost, with the test build of the module opening the manager on `familia` ("nfe:12,13").
std::string RodaGerenciador(const std::filesystem::path& dir, const std::string& familia, const std::string& script);
#endif

#endif
