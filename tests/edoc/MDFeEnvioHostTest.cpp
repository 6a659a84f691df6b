// The whole road as a person takes it: norva-host, headless, on a fresh demo database; two
// manifests released, ticked in the list, e-Doc, Envia; the Manager eDoc stand-in on loopback
// with the demo's accounts; what landed read back with norva-sql.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "peers/manager_edoc/FormFields.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_SQL_PROGRAM)

namespace {

namespace fs = std::filesystem;

// Runs a shell command and returns what it printed, with the error stream merged in. The exit
// status is not kept, so a failure shows only through the text, which is why the tests print it
// when an assertion fails.
std::string Executa(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  pclose(p);
  return out;
}

class MDFeEnvioHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number in the name keeps test programs that run at the same time out of each
    // other's database.
    dir = fs::temp_directory_path() / ("norva-edoc-host-" + std::to_string(getpid()));
    fs::remove_all(dir);  // a folder left by an earlier process of the same number
    fs::create_directories(dir / "data");
    // The demo's accounts: company 1 authorised, company 2's MDF-e rejected.
    manager_edoc::Options o;
    o.accounts.push_back({"44555666000181", "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""});
    manager_edoc::Account rejeita{"77888999000181", "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""};
    rejeita.rejeicao_mdfe = 215;
    o.accounts.push_back(rejeita);
    server = std::make_unique<manager_edoc::ManagerServer>(o);
    // The port is known only once the server has started, so it is kept here and written to the
    // parameters below.
    port = server->start();
    // This first run must come before the update that follows, because the parameters table does
    // not exist until the host has created the database.
    Host("close F_MDFe\n");  // creates the demo database
    Sql("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(port));
  }
  void TearDown() override {
    server.reset();
    fs::remove_all(dir);
  }
  std::string Host(const std::string& script, int empresa = 1) {
    BancoDoHost(dir);
    // The stream is a temporary that is destroyed at the end of this statement, so the script is
    // flushed and closed before the host starts to read it.
    std::ofstream(dir / "script.txt") << script;
    return Executa("cd '" + dir.string() + "' && '" NORVA_HOST_PROGRAM "' --module '" NORVA_MODULE_LIBRARY
               "' --company " + std::to_string(empresa) + " --headless --script script.txt");
  }
  // The statement travels inside double quotes on a shell command line. Single quotes pass
  // unchanged, but a double quote, a dollar sign or a backtick in it would be taken by the shell.
  std::string Sql(const std::string& sql) {
    return Executa("'" NORVA_SQL_PROGRAM "' --db '" + BancoDoHost(dir) + "' -c \"" + sql + "\"");
  }
  fs::path dir;
  std::unique_ptr<manager_edoc::ManagerServer> server;
  int port = 0;
};

TEST_F(MDFeEnvioHost, TwoManifestsTickedInTheListAreSentAndAuthorised) {
  // Manifest 1 is released first, so that the list offers two manifests to tick.
  Sql("BEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(1); END;");
  // Tab leaves the emitter field before the search is pressed. The dump is taken while F_eDoc is
  // still open, to capture its log, and the grid is printed after it closes, to show the states
  // the list has by then.
  const std::string out = Host(
      "type F_MDFe.edtEmitente 1001\n"
      "key F_MDFe.edtEmitente Tab\n"
      "click F_MDFe.B_Localiza\n"
      "tick F_MDFe.grdMDFe 0\n"
      "tick F_MDFe.grdMDFe 1\n"
      "click F_MDFe.B_eDoc\n"
      "click F_eDoc.btnEnvia\n"
      "dump F_eDoc\n"
      "close F_eDoc\n"
      "grid F_MDFe.grdMDFe\n"
      "close F_MDFe\n");
  std::string corpo, cookie;
  int envios = 0;
  for (const auto& r : server->requests()) {
    if (r.target != "/ManagerAPIWeb/mdfe/envia") continue;
    ++envios;
    // The batch is the value of a form field, so everything after the first equals sign is taken
    // and percent-decoded.
    corpo = manager_edoc::percent_decode(r.body.substr(r.body.find('=') + 1));
    for (const auto& [nome, valor] : r.headers)
      if (nome == "Cookie") cookie = valor;
  }
  EXPECT_EQ(envios, 1) << out;
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(corpo.rfind("Formato=tx2\r\nincluirenviMDFe\r\nidLote=", 0), 0u) << corpo;
  EXPECT_NE(corpo.find("\r\nversao=3.00\r\n"), std::string::npos);
  EXPECT_NE(corpo.find("\r\nsalvarenviMDFe\r\n"), std::string::npos);
  EXPECT_EQ(cookie.rfind("ManagerAPIWeb=cnpj=44555666000181&grupo=SERRAAZUL&usuario=norva&", 0), 0u) << cookie;
  EXPECT_NE(out.find("MDFe 101 adicionado ao lote."), std::string::npos) << out;
  EXPECT_NE(out.find("MDFe 102 adicionado ao lote."), std::string::npos) << out;
  EXPECT_NE(out.find("MDFe: 101 : Resultado: 100  Autorizado o uso do MDF-e"), std::string::npos) << out;
  EXPECT_NE(out.find("MDF\t1\t101\tEmitido"), std::string::npos) << out;
  EXPECT_NE(out.find("MDF\t1\t102\tEmitido"), std::string::npos) << out;
  // The conditions stand in the WHERE clause, so the row count alone decides: a manifest that
  // misses one of them drops out and "2 rows selected." is not printed. The selected columns are
  // there for the failure text.
  const std::string linhas = Sql(
      "SELECT ID_MDFE, SITUACAO_MDFE, NUMERO_PROTOCOLO, TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY') DATA, "
      "SUBSTR(ARQUIVO_TX2, 1, 15) TX2, INSTR(ARQUIVO_MDFE, '<mdfeProc') XML FROM NORVA_FIS.MDFE "
      "WHERE ID_MDFE IN (1, 2) AND SITUACAO_MDFE = 'A' AND LENGTH(NUMERO_PROTOCOLO) = 15 "
      "AND TRUNC(DATA_AUTORIZACAO) = TRUNC(SYSDATE) AND SUBSTR(ARQUIVO_TX2, 1, 15) = 'incluirenviMDFe' "
      "AND INSTR(ARQUIVO_MDFE, '<mdfeProc') > 0 ORDER BY ID_MDFE");
  EXPECT_NE(linhas.find("2 rows selected."), std::string::npos) << linhas;
}

TEST_F(MDFeEnvioHost, TheBranchWhoseManifestsTheManagerRejects) {
  // The script runs as company 2, whose account was set up to reject, and ticks a single row.
  const std::string out = Host(
      "type F_MDFe.edtEmitente 1002\n"
      "key F_MDFe.edtEmitente Tab\n"
      "click F_MDFe.B_Localiza\n"
      "tick F_MDFe.grdMDFe 0\n"
      "click F_MDFe.B_eDoc\n"
      "click F_eDoc.btnEnvia\n"
      "dump F_eDoc\n"
      "close F_eDoc\n"
      "close F_MDFe\n",
      2);
  EXPECT_NE(out.find("MDFe: 201 : Resultado: 215  Rejeição: Falha no Schema XML"), std::string::npos) << out;
  // A rejected manifest stays in processing and does not go back to typing. Its id is 10, while
  // the log shows its number, 201.
  EXPECT_NE(Sql("SELECT ID_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 10 AND SITUACAO_MDFE = 'P'").find("1 row selected."),
            std::string::npos);
  bool cookie = false;
  for (const auto& r : server->requests())
    for (const auto& [nome, valor] : r.headers)
      cookie |= r.target == "/ManagerAPIWeb/mdfe/envia" && nome == "Cookie" &&
                valor.rfind("ManagerAPIWeb=cnpj=77888999000181&", 0) == 0;
  EXPECT_TRUE(cookie);
}

}  // namespace

#endif
