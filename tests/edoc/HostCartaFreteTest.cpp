// The trip documents of demo trip 930 and the delivery papers of load 931 through norva-host, the
// test build of the module and the scripted user: every kind printed to the recorded spool, the
// freight letters' text, their print rows and entry invoices in norva-sql, the reprint for a user
// allowed a second copy and the draft for one who is not; the receipt of the 27-item invoice, and the
// traceability lines after the receipts of load 996.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "peers/manager_edoc/ManagerServer.h"
#include "shell/Shell.h"
#include "TextoPdf.h"
#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

using texto_pdf::Pagina;
using texto_pdf::Saida;
using texto_pdf::Paginas;
using texto_pdf::Vezes;

bool Tem(const std::string& texto, const std::string& trecho) { return texto.find(trecho) != std::string::npos; }

// Ticks the three CT-e of the trip and prints every kind of trip document.
const char* const kImprimeTudo =
    "tick F_eDoc.cxGridViagem 0\ntick F_eDoc.cxGridViagem 1\ntick F_eDoc.cxGridViagem 2\n"
    "click F_eDoc.btnDocumentos\ndump F_eDocImpressaoDocumentos\nclick F_eDocImpressaoDocumentos.B_Imprime\n"
    "close F_eDocImpressaoDocumentos\nclose F_eDoc\n";

class HostCartaFrete : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = PastaTemporaria("norva-carta-frete-" +
                          std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    RodaHost(dir, "close F_MDFe\n");  // makes the demo database
    manager_edoc::Options o;
    o.accounts.push_back({"44555666000181", "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""});
    server = std::make_unique<manager_edoc::ManagerServer>(o);
    RodaSql(dir, "UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(server->start()) + ";\nCOMMIT;\n");
    registro = (dir / "shell.txt").string();
    setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
    if (const char* t = std::getenv("TMPDIR")) tmpdir = t;
    std::filesystem::create_directories(dir / "tmp");
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("NORVA_SHELL_RECORD");
    if (tmpdir.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", tmpdir.c_str(), 1);
    server.reset();
    std::filesystem::remove_all(dir);
  }
  // The files of the requests recorded since the last call, each with its verb.
  std::vector<shell::Request> Pedidos() {
    std::vector<shell::Request> todos = shell::ReadRecordFile(registro), novos;
    for (size_t i = vistos; i < todos.size(); ++i) novos.push_back(todos[i]);
    vistos = todos.size();
    return novos;
  }
  // The printed spool file whose name starts with `nome`.
  static std::string Impresso(const std::vector<shell::Request>& pedidos, const std::string& nome) {
    for (const auto& p : pedidos)
      if (p.verb == "print" && std::filesystem::path(p.file).filename().string().rfind(nome, 0) == 0) return p.file;
    return "";
  }
  std::string Emissoes() {
    return RodaSql(dir, "SELECT ID_CTE_CARTA_FRETE, USUARIO FROM NORVA_FIS.CTE_CARTA_FRETE_EMISSAO ORDER BY 1, 2;\n");
  }
  std::string NotasEntrada() {
    return RodaSql(dir, "SELECT SEQUENCIAL_CARTA_FRETE, NUMERO_NOTA, VALOR_TOTAL FROM NORVA_MAT.NOTA_ENTRADA\n"
                        " WHERE SEQUENCIAL_CARTA_FRETE IS NOT NULL ORDER BY 1;\n");
  }

  std::filesystem::path dir;
  std::unique_ptr<manager_edoc::ManagerServer> server;
  std::string registro, tmpdir;
  size_t vistos = 0;
};

TEST_F(HostCartaFrete, EveryKindPrintsAndEachLetterHasItsOwnWordingAndBalance) {
  const std::string out = RodaGerenciador(dir, "viagem:930", kImprimeTudo);
  for (const char* linha : {"  TCheckBox chkCartaFrete \"Carta Frete [x]\" visible enabled",
                            "  TCheckBox chkAbastecimento \"Abastecimento Viagem [x]\" visible enabled",
                            "  TCheckBox chkContrato \"Contrato Prestação Serviço [x]\" visible enabled",
                            "  TCheckBox chkDeclaracao \"Declaração [x]\" visible enabled",
                            "MESSAGE information .:: Aviso ::.: Processo Concluído!"})
    EXPECT_TRUE(Tem(out, linha)) << linha << "\n" << out;
  EXPECT_FALSE(Tem(out, "Reimpressão")) << out;
  const auto pedidos = Pedidos();
  // the contracts of the two subcontracted CT-e (not of the own fleet's 9303), a declaration for
  // each CT-e, their numbered copies with the extension last; the letters and the fuelling
  std::vector<std::string> nomes;
  for (const auto& p : pedidos) nomes.push_back(std::filesystem::path(p.file).filename().string());
  const std::vector<std::string> esperados = {"contrato-9301-0.pdf",   "declaracao-9301-0.pdf", "contrato-9302-0.pdf",
                                              "declaracao-9302-0.pdf", "declaracao-9303-0.pdf", "Carta_Frete-1.pdf",
                                              "Ordem_de_Abastecimento-2.pdf"};
  EXPECT_EQ(nomes, esperados) << out;
  const std::string carta = Impresso(pedidos, "Carta_Frete");
  ASSERT_FALSE(carta.empty()) << out;
  // one page a letter, three copies on it; 9303 goes with the company's own fleet
  ASSERT_EQ(Paginas(carta), 2);
  const std::string comCiot = Pagina(carta, 1), semCiot = Pagina(carta, 2);
  EXPECT_EQ(Vezes(comCiot, "0000000001931"), 3u) << comCiot;
  EXPECT_EQ(Vezes(comCiot, "REGISTRO NO CIOT: 123456789012"), 3u) << comCiot;
  EXPECT_EQ(Vezes(comCiot, "NÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS"), 3u) << comCiot;
  EXPECT_TRUE(Tem(comCiot, "RODOVIÁRIO DE BENS")) << comCiot;
  // 5.000,00 - 110,00 - 75,00 - 1.500,00 - 180,00 - 45,50 - 30,00; the 20,00 of other discounts stay
  EXPECT_EQ(Vezes(comCiot, "3.059,50"), 3u) << comCiot;
  EXPECT_EQ(Vezes(comCiot, "20,00"), 3u) << comCiot;
  // company 1's carrier prints the transport contracts with its header, the title hidden
  EXPECT_EQ(Vezes(comCiot, "TRANSPORTES SERRA AZUL LTDA"), 3u) << comCiot;
  EXPECT_FALSE(Tem(comCiot, "CARTA FRETE")) << comCiot;
  EXPECT_EQ(Vezes(semCiot, "0000000001932"), 3u) << semCiot;
  for (const char* aviso : {"NÃO VALE PARA RECEBIMENTO DE FRETE", "PLACA E DADOS DO MOTORISTA",
                            "EM ATÉ 10 DIAS DA EMISSÃO"})
    EXPECT_EQ(Vezes(semCiot, aviso), 1u) << aviso << "\n" << semCiot;
  EXPECT_FALSE(Tem(semCiot, "CIOT")) << semCiot;
  EXPECT_FALSE(Tem(semCiot, "TRANSPORTES SERRA AZUL LTDA")) << semCiot;
  EXPECT_EQ(Vezes(semCiot, "1.600,00"), 3u) << semCiot;  // 2.400,00 less the advance of 800,00
  EXPECT_FALSE(Tem(comCiot + semCiot, "Sem Valor"));
  // the contract holds its own CT-e's carrier
  const std::string contrato = Saida("pdftotext '" + pedidos[0].file + "' - 2>/dev/null");
  EXPECT_TRUE(Tem(contrato, "RODOSUL FRETES LTDA")) << contrato;
  EXPECT_TRUE(Tem(contrato, "0000000001931")) << contrato;
  const std::string contrato2 = Saida("pdftotext '" + pedidos[2].file + "' - 2>/dev/null");
  EXPECT_TRUE(Tem(contrato2, "EXPRESSO PLANALTO LTDA")) << contrato2;
  // one print row for each letter printed for the first time, and one entry invoice each
  const std::string emissoes = Emissoes();
  EXPECT_TRUE(Tem(emissoes, "9301 NORVA")) << emissoes;
  EXPECT_TRUE(Tem(emissoes, "9302 NORVA")) << emissoes;
  EXPECT_TRUE(Tem(emissoes, "2 rows selected.")) << emissoes;
  const std::string notas = NotasEntrada();
  EXPECT_TRUE(Tem(notas, "9301        1931        5000")) << notas;
  EXPECT_TRUE(Tem(notas, "9302        1932        2400")) << notas;
  EXPECT_TRUE(Tem(notas, "2 rows selected.")) << notas;
}

// The contracts and declarations against a real opener and lp first on PATH that both fail: each
// document gets the box that names it (lp's answer with the print's), and the run no
// "Processo Concluído!".
TEST_F(HostCartaFrete, ATripDocumentThatDidNotOpenOrPrintIsToldAndTheRunNotConcluded) {
  const auto programas = dir / "programas";
  std::filesystem::create_directories(programas);
  for (const auto& [nome, corpo] : {std::pair<const char*, const char*>{"xdg-open", "exit 3"},
                                    {"lp", "echo 'lp: Error - No default destination.' >&2; exit 1"}}) {
    std::ofstream(programas / nome) << "#!/bin/sh\n" << corpo << "\n";
    std::filesystem::permissions(programas / nome, std::filesystem::perms::owner_all);
  }
  const std::string path = std::getenv("PATH");
  setenv("PATH", (programas.string() + ":" + path).c_str(), 1);
  unsetenv("NORVA_SHELL_RECORD");
  const std::string soModelos =
      "tick F_eDoc.cxGridViagem 0\ntick F_eDoc.cxGridViagem 1\ntick F_eDoc.cxGridViagem 2\n"
      "click F_eDoc.btnDocumentos\nclick F_eDocImpressaoDocumentos.chkCartaFrete\n"
      "click F_eDocImpressaoDocumentos.chkAbastecimento\n";
  const std::string previa = RodaGerenciador(
      dir, "viagem:930", soModelos + "click F_eDocImpressaoDocumentos.B_Visualiza\nclose F_eDocImpressaoDocumentos\nclose F_eDoc\n");
  const std::string impressao = RodaGerenciador(
      dir, "viagem:930", soModelos + "click F_eDocImpressaoDocumentos.B_Imprime\nclose F_eDocImpressaoDocumentos\nclose F_eDoc\n");
  setenv("PATH", path.c_str(), 1);
  // two contracts and three declarations, each run in a folder of its own
  int abrir = 0, imprimir = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "tmp")) {
    const std::string f = e.path().string();
    abrir += Tem(previa, "MESSAGE warning Aviso: Atenção! Não há programa neste computador para abrir o arquivo " + f + ".");
    imprimir += Tem(impressao, "MESSAGE error .:: Advertência ::.: Nenhuma impressora aceitou o documento " + f +
                                   "\\nlp: Error - No default destination.");
  }
  EXPECT_EQ(abrir, 5) << previa;
  EXPECT_EQ(imprimir, 5) << impressao;
  for (const std::string& out : {previa, impressao}) {
    EXPECT_FALSE(Tem(out, "Processo Concluído!")) << out;
    EXPECT_FALSE(Tem(out, "norva-host:")) << out;
  }
}

TEST_F(HostCartaFrete, AReprintIsCleanForAnAllowedUserAndADraftForAnother) {
  // first print: only the letters
  const std::string soCarta =
      "tick F_eDoc.cxGridViagem 0\ntick F_eDoc.cxGridViagem 1\nclick F_eDoc.btnDocumentos\n"
      "click F_eDocImpressaoDocumentos.chkAbastecimento\nclick F_eDocImpressaoDocumentos.chkContrato\n"
      "click F_eDocImpressaoDocumentos.chkDeclaracao\n";
  RodaGerenciador(dir, "viagem:930", soCarta + "click F_eDocImpressaoDocumentos.B_Imprime\nclose F_eDocImpressaoDocumentos\nclose F_eDoc\n");
  Pedidos();
  struct Caso {
    const char* quem;
    const char* sql;       // run before the reprint
    const char* resposta;  // the reprint dialog's answer, empty when none is asked
    bool rascunho, impresso;
    const char* emissoes;  // the print rows after it
  };
  const Caso casos[] = {
      {"allowed, draft box left ticked", "", "Yes", true, true, "2 rows selected."},
      {"allowed, declines", "", "No", false, false, "2 rows selected."},
      {"allowed, draft box unticked", "", "Yes unchecked", false, true, "4 rows selected."},
      {"not allowed", "DELETE FROM NORVA_FIS.PARAMETROS_USUARIO_2VIA;\nCOMMIT;\n", "", true, true, "4 rows selected."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.quem);
    if (*c.sql) RodaSql(dir, c.sql);
    const std::string out = RodaGerenciador(
        dir, "viagem:930",
        soCarta + (*c.resposta ? "answer " + std::string(c.resposta) + "\n" : std::string()) +
            "click F_eDocImpressaoDocumentos.B_Imprime\nclose F_eDocImpressaoDocumentos\nclose F_eDoc\n");
    const bool perguntou = Tem(out, "MESSAGE confirmation Reimpressão de Carta frete: Carta Frete  Nº [1931, 1932] já "
                                    "impressa.\\nDeseja reimprimir?");
    EXPECT_EQ(perguntou, *c.resposta != 0) << out;
    if (perguntou) EXPECT_TRUE(Tem(out, "CHECK Modo Rascunho.: checked")) << out;
    const std::string carta = Impresso(Pedidos(), "Carta_Frete");
    EXPECT_EQ(!carta.empty(), c.impresso) << out;
    if (!carta.empty()) {
      ASSERT_EQ(Paginas(carta), 2);
      for (int p = 1; p <= 2; ++p) EXPECT_EQ(Vezes(Pagina(carta, p), "Sem Valor"), c.rascunho ? 3u : 0u) << p;
    }
    EXPECT_TRUE(Tem(Emissoes(), c.emissoes)) << Emissoes();
    // the entry invoices were made once, at the first print
    EXPECT_TRUE(Tem(NotasEntrada(), "2 rows selected.")) << NotasEntrada();
  }
}

TEST_F(HostCartaFrete, TheReceiptOfTwentySevenItemsTakesThreePagesAndTheStubListFollows) {
  const std::string out = RodaGerenciador(
      dir, "romaneio:931",
      // the typed notes come ticked: 9301 and 9302 (typed, of a category that prints documents without
      // fiscal validity) are printed, then 9303 (typed, of a category that does not) is refused
      "tick F_eDoc.cxGrid2 0\ntick F_eDoc.cxGrid2 2\nclick F_eDoc.btnComprovante\ndump F_eDoc_Impressao_Comprovantes\n"
      "click F_eDoc_Impressao_Comprovantes.B_Imprime\n"
      "tick F_eDoc.cxGrid2 2\nclick F_eDoc.btnComprovante\nclose F_eDoc\n");
  EXPECT_TRUE(Tem(out, "  TcxCheckBox cbxComprovanteEntrega \"Comprovante de Entrega [x]\"")) << out;
  EXPECT_TRUE(Tem(out, "MESSAGE warning Aviso: Os Documentos 9303 não serão impressos pois não se encontram Autorizados, "
                       "Cancelados ou Denegados!"))
      << out;
  const auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 2u) << out;
  const std::string recibo = Impresso(pedidos, "Comprovante_de_Entrega");
  ASSERT_FALSE(recibo.empty()) << out;
  ASSERT_EQ(Paginas(recibo), 4);
  const int itens[] = {13, 13, 1};
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE(p);
    const std::string texto = Pagina(recibo, p);
    EXPECT_EQ(Vezes(texto, "CAIXA DE CORTES BOVINOS"), static_cast<size_t>(itens[p - 1])) << texto;
    EXPECT_TRUE(Tem(texto, "Página " + std::to_string(p) + " de 3")) << texto;
    EXPECT_EQ(Tem(texto, "Total Geral"), p == 3) << texto;
    EXPECT_EQ(Tem(texto, "..............."), p != 3) << texto;
  }
  // the last page's totals: 27 items, 270 volumes, 2.700 kg, 27 x 285,00; the receipt sentence
  const std::string ultima = Pagina(recibo, 3);
  for (const char* v : {"CAIXA DE CORTES BOVINOS 27", "7.695,00", "RECEBEMOS DE TRANSPORTES SERRA AZUL LTDA", "9301-1",
                        "3.847,50"})
    EXPECT_TRUE(Tem(ultima, v)) << v << "\n" << ultima;
  // the one item of 9302 on a page of its own
  const std::string quarta = Pagina(recibo, 4);
  EXPECT_TRUE(Tem(quarta, "Página 1 de 1")) << quarta;
  EXPECT_TRUE(Tem(quarta, "AMOSTRA DE CORTES")) << quarta;
  EXPECT_TRUE(Tem(quarta, "Total Geral")) << quarta;
  const std::string canhotos = Impresso(pedidos, "Rela");
  ASSERT_FALSE(canhotos.empty()) << out;
  const std::string lista = Pagina(canhotos, 1);
  EXPECT_TRUE(Tem(lista, "9301")) << lista;
  EXPECT_TRUE(Tem(lista, "9302")) << lista;
  EXPECT_TRUE(Tem(lista, "1.500,00")) << lista;
  EXPECT_TRUE(Tem(lista, "SAZ9C31")) << lista;
  EXPECT_TRUE(Tem(lista, "RODOSUL FRETES LTDA")) << lista;
}

// Load 996: the traceability lines of its order on a page after the receipts; once the company stops
// printing them (norva-sql), the same receipts without that page.
TEST_F(HostCartaFrete, TheTraceabilityLinesFollowTheReceiptsOnlyWhileTheCompanyPrintsThem) {
  auto imprime = [this] {
    const std::string out = RodaGerenciador(
        dir, "romaneio:996",
        "tick F_eDoc.cxGrid2 0\ntick F_eDoc.cxGrid2 1\nclick F_eDoc.btnComprovante\n"
        "click F_eDoc_Impressao_Comprovantes.cbxRelacaoCanhotos\nclick F_eDoc_Impressao_Comprovantes.B_Imprime\n"
        "close F_eDoc\n");
    const auto pedidos = Pedidos();
    EXPECT_EQ(pedidos.size(), 1u) << out;
    return Impresso(pedidos, "Comprovante_de_Entrega");
  };
  const std::string com = imprime();
  ASSERT_FALSE(com.empty());
  ASSERT_EQ(Paginas(com), 3);
  const std::string linhas = Pagina(com, 3);
  EXPECT_EQ(Vezes(linhas, "RASTREABILIDADE DOS PRODUTOS"), 1u) << linhas;
  EXPECT_EQ(Vezes(linhas, "PV-9961"), 1u) << linhas;
  EXPECT_EQ(Vezes(linhas, "PV-9962"), 0u) << linhas;  // its order has no boxes
  // four boxes, each from the two carcasses of batch 12
  for (const char* caixa : {"996011", "996012", "996013", "996014"}) EXPECT_EQ(Vezes(linhas, caixa), 2u) << caixa;
  EXPECT_EQ(Vezes(linhas, "FAZENDA SANTA LUZIA"), 8u) << linhas;
  EXPECT_EQ(Vezes(linhas, "MACHO"), 4u) << linhas;
  EXPECT_EQ(Vezes(linhas, "FÊMEA"), 4u) << linhas;

  RodaSql(dir, "UPDATE NORVA_VEN.PARAMETROS SET IMP_RASTREAB_COMPROV_ENTREGA = 0 WHERE CODIGO_EMPRESA = 1;\nCOMMIT;\n");
  const std::string sem = imprime();
  ASSERT_FALSE(sem.empty());
  ASSERT_EQ(Paginas(sem), 2);
  for (int p = 1; p <= 2; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(Pagina(sem, p), Pagina(com, p));
    EXPECT_EQ(Vezes(Pagina(sem, p), "RASTREABILIDADE"), 0u);
  }
  EXPECT_EQ(Vezes(Pagina(sem, 1), "NOTA FISCAL 9961 NO VALOR DE R$ 1.660,00"), 1u) << Pagina(sem, 1);
  EXPECT_EQ(Vezes(Pagina(sem, 2), "NOTA FISCAL 9962 NO VALOR DE R$ 300,00"), 1u) << Pagina(sem, 2);
}

}  // namespace

#endif
