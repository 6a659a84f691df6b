// The test build of the module opens the manager on one family through norva-host --edoc; the
// shipped library refuses the option.
#include <gtest/gtest.h>

#include <string>

#include "peers/manager_edoc/ManagerServer.h"
#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

// Each test runs the host as a program of its own over this folder, so the checks read its output
// instead of objects in memory.
class EntradaTesteHost : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = PastaTemporaria("norva-edoc-entrada");
    RodaHost(dir, "close F_MDFe\n");  // makes the demo database
    manager_edoc::Options o;
    o.accounts.push_back({"44555666000181", "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""});
    server = std::make_unique<manager_edoc::ManagerServer>(o);
    const int port = server->start();
    // This needs the database made by the first run. The COMMIT makes the new port and the changed
    // state of manifest 1 visible to the host that each test starts later.
    RodaSql(dir, "UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(port) +
                     ";\nBEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(1); END;\n/\nCOMMIT;\n");
  }
  void TearDown() override {
    server.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<manager_edoc::ManagerServer> server;
};

TEST_F(EntradaTesteHost, OpensTheManagerOnTheManifestsNamed) {
  // The argument names the manifest by its id, 1, while the grid shows its number, 101.
  const std::string out = RodaGerenciador(dir, "mdfe:1", "grid F_eDoc.cxGridMDFe\nclose F_eDoc\n");
  EXPECT_NE(out.find("GRID F_eDoc.cxGridMDFe 1 row"), std::string::npos) << out;
  EXPECT_NE(out.find("\t101\tDigitação\t"), std::string::npos) << out;
  EXPECT_EQ(out.find("norva-host:"), std::string::npos) << out;
}

TEST_F(EntradaTesteHost, RefusesAnUnknownFamilyOrId) {
  std::string out = RodaGerenciador(dir, "xyz:1", "close F_eDoc\n");
  EXPECT_NE(out.find("unknown document family 'xyz' (known: mdfe"), std::string::npos) << out;
  // A valid id before the bad one does not keep the message away.
  out = RodaGerenciador(dir, "mdfe:1,a", "close F_eDoc\n");
  EXPECT_NE(out.find("the id 'a' is not a whole number"), std::string::npos) << out;
}

TEST_F(EntradaTesteHost, TheShippedModuleHasNoManagerEntry) {
  // RodaHost is used here because the module without the test entry has to answer the same option.
  const std::string out = RodaHost(dir, "close F_eDoc\n", "--edoc mdfe:1");
  EXPECT_NE(out.find("--edoc needs the test build of the module"), std::string::npos) << out;
}

}  // namespace

#endif
