// A day at the manager as the back office walks it: norva-host with the test build of the module
// opens the manager on loads and invoices (--edoc romaneio:IDS, nfe:ID) over the Manager eDoc
// stand-in, and the script reads what the screen shows.
#include <gtest/gtest.h>

#include <string>

#include "HostGerenciador.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

class HostPasseio : public ::testing::Test, protected HostGerenciador {
 protected:
  void SetUp() override { Inicia("passeio-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())); }
  void TearDown() override { Termina(); }
  // The line of `saida` that starts with `inicio` (empty when none).
  static std::string Linha(const std::string& saida, const std::string& inicio) {
    size_t p = saida.find(inicio);
    if (p == std::string::npos) return "";
    return saida.substr(p, saida.find('\n', p) - p);
  }
};

// The load grid shows its money with two decimals and its weight with three, as the other grids do.
TEST_F(HostPasseio, LoadGridShowsValuesAndWeightsFormatted) {
  const std::string out = RodaGerenciador(dir, "romaneio:801", "grid F_eDoc.DBTVRomaneio\nclose F_eDoc\n");
  const std::string nota = Linha(out, "[x]\t55\tNFE\t1\t4001\t801\t");
  ASSERT_FALSE(nota.empty()) << out;
  EXPECT_NE(nota.find("\t10.400,00\t"), std::string::npos) << nota;
  EXPECT_NE(nota.find("\t26.000,000\t"), std::string::npos) << nota;
}

// Moving from a note of a load without CT-e to a note of a load with one brings that load's CT-e
// in the Viagem tab.
TEST_F(HostPasseio, MovingToAnotherLoadBringsItsCTe) {
  // CT-e 203 carries the orders of outgoing note 804, of load 802
  Sql("INSERT INTO NORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_NOTA_SAIDA)\n"
      "VALUES (96001, 511, 804);\n"
      "UPDATE NORVA_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 96001 WHERE ID_CTE = 1103;\nCOMMIT;\n");
  ASSERT_EQ(Valor("NORVA_FIS.CTE", "FECHADO", "ID_CTE = 1103"), "1");
  // first row, load 801: no CT-e, no Viagem tab to choose
  const std::string antes = RodaGerenciador(dir, "romaneio:801,802", "choose F_eDoc.PageControl1 Viagem\nclose F_eDoc\n");
  EXPECT_NE(antes.find("is not among the choices of F_eDoc.PageControl1: \"Romaneio\""), std::string::npos) << antes;
  // the row of note 4004, load 802: its CT-e
  const std::string out = RodaGerenciador(dir, "romaneio:801,802",
                                          "tick F_eDoc.DBTVRomaneio 3\n"
                                          "choose F_eDoc.PageControl1 Viagem\n"
                                          "grid F_eDoc.cxGridDBTViagem\n"
                                          "close F_eDoc\n");
  EXPECT_EQ(out.find("norva-host:"), std::string::npos) << out;
  EXPECT_NE(out.find("GRID F_eDoc.cxGridDBTViagem 1 row"), std::string::npos) << out;
  EXPECT_NE(out.find("\t203\tDigitação\t"), std::string::npos) << out;
}

// One invoice: the selection buttons are not offered.
TEST_F(HostPasseio, OneInvoiceHasNoSelectionButtons) {
  const std::string out = RodaGerenciador(dir, "nfe:8012", "dump F_eDoc\nclose F_eDoc\n");
  EXPECT_NE(out.find("TPanel Panel4 \"\" hidden"), std::string::npos) << out;
  const std::string romaneio = RodaGerenciador(dir, "romaneio:801", "dump F_eDoc\nclose F_eDoc\n");
  EXPECT_NE(romaneio.find("TPanel Panel4 \"\" visible"), std::string::npos) << romaneio;
}

}  // namespace

#endif
