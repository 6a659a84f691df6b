// The NFC-e print of an authorised coupon by each terminal's print form: what the Manager stand-in
// receives, the PDF it hands out and what goes to the shell.
#include "NFCeFixture.h"

#include <fstream>

#include "edoc/U_eDocTexto.h"
#include "shell/Shell.h"

namespace {

const char* const kChave1001 = "41261244555666000181650010000010011000010018";

class NFCeImpressaoTest : public NFCeTest {
 protected:
  void SetUp() override {
    NFCeTest::SetUp();
    RegistraShell();
    Digitando(1001);
    ASSERT_TRUE(nfce->EnviarNFCe(1001, fita, Forma(1, "Normal"), teNFCE));
  }
};

}  // namespace

// Terminal 2 with each print form, on the first print ("I") and on a reprint ("R").
TEST_F(NFCeImpressaoTest, FormasDeImpressao) {
  const std::string pdf = "/ManagerAPIWeb/nfce/imprime?chavenota=" + std::string(kChave1001) + "&url=1";
  const std::string segunda = "&TextoLivre=SEGUNDA%20VIA";
  struct Caso {
    const char* forma;
    const char* tipo;
    std::vector<std::string> pedidos;  // method and target of each request the stand-in receives
    const char* corpo;                 // the body of the last one
    const char* resultado;
    bool impresso;                     // a PDF printed here
  } casos[] = {
      // "L": the Manager's PDF fetched and printed on this machine, the reprint marked as a second copy
      {"L", "I", {"GET " + pdf, "GET /ManagerAPIWeb/arquivos/"}, "", "", true},
      {"L", "R", {"GET " + pdf + segunda, "GET /ManagerAPIWeb/arquivos/"}, "", "", true},
      // "P": a reprint goes to the Manager's print manager; a first print goes nowhere
      {"P", "R", {"POST /ManagerAPIWeb/printmanager"},
       "chave=41261244555666000181650010000010011000010018&Visao=TspdNFCe&sincronizadopm=0&cnpj=44555666000181&"
       "grupo=SERRAAZUL",
       "OK|Documento enviado ao PrintManager", false},
      {"P", "I", {}, "", "", false},
      {"E", "I", {}, "", "", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.forma) + " " + c.tipo);
    Exec(std::string("UPDATE NORVA_PDV.PDV SET FORMA_IMPRESSAO = '") + c.forma + "' WHERE SEQUENCIAL_PDV = 2");
    nfce->setarParametrosEDocNFCe(1, tcDBE, 2, oePDV);
    std::remove(registro.c_str());
    const std::string arquivo = edoc::ArquivoDoDocumento(tela->GetNomeDiretorioTemp(), kChave1001, ".pdf");
    std::remove(arquivo.c_str());
    server->clear_requests();
    EXPECT_EQ(nfce->ImprimirNFe_NFCeManagerEdoc("", kChave1001, teNFCE, c.tipo), c.resultado);
    const auto pedidos = server->requests();
    ASSERT_EQ(pedidos.size(), c.pedidos.size());
    for (size_t i = 0; i < pedidos.size(); ++i)
      EXPECT_EQ((pedidos[i].method + " " + pedidos[i].target).rfind(c.pedidos[i], 0), 0u) << pedidos[i].target;
    if (!pedidos.empty()) {
      EXPECT_EQ(pedidos.back().body, c.corpo);
    }
    const auto shell = shell::ReadRecordFile(registro);
    ASSERT_EQ(shell.size(), c.impresso ? 1u : 0u);
    if (!c.impresso) continue;
    EXPECT_EQ(shell[0].verb, "print");
    EXPECT_TRUE(shell[0].hidden);
    EXPECT_EQ(shell[0].file, arquivo);
    std::ifstream f(arquivo, std::ios::binary);
    std::string inicio(5, '\0');
    f.read(inicio.data(), 5);
    EXPECT_EQ(inicio, "%PDF-");
  }
  // the print manager recorded the reprint on the document
  bool registrada = false;
  for (const auto& e : server->events(kChave1001))
    registrada = registrada || (e.tipo == "impressao" && e.detalhe == "PrintManager;sincronizadopm=0");
  EXPECT_TRUE(registrada);
}

// The cashier's reprint on a terminal that prints here: the second copy's PDF printed.
TEST_F(NFCeImpressaoTest, ReimpressaoNoCaixa) {
  nfce->setarParametrosEDocNFCe(1, tcDBE, 2, oePDV);
  server->clear_requests();
  fita->Lines()->Clear();
  nfce->ImprimirNFCe(kChave1001, fita);
  EXPECT_EQ(LogDe(fita), (std::vector<std::string>{"black:    ----------------------------------------",
                                                   "black:      Imprimindo..."}));
  ASSERT_FALSE(server->requests().empty());
  EXPECT_NE(server->requests()[0].target.find("&TextoLivre=SEGUNDA%20VIA"), std::string::npos);
  const auto shell = shell::ReadRecordFile(registro);
  ASSERT_EQ(shell.size(), 1u);
  EXPECT_EQ(shell[0].verb, "print");
}
