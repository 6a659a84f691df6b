// The document models of the demo through norva-host and the test build of the module: the panel
// of the transport contract, its notes listed and the contract previewed; the commitment term of
// the ticked notes printed with the loads' values; the report model printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ModeloDocumentos.h"
#include "shell/Shell.h"
#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

// Every test works in a temporary folder of its own, and two environment variables steer the runs
// into it: NORVA_SHELL_RECORD names the log where requests to open or print are written instead of
// being carried out, and TMPDIR puts the filled documents under the same folder.
class ModelosHost : public ::testing::Test {
 protected:
  // The folder comes first because the log's path is built from it. Both variables must be in
  // place before a test starts a run.
  void SetUp() override {
    dir = PastaTemporaria("norva-modelos-host");
    registro = (dir / "shell.log").string();
    setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
  }
  // The variables go before the folder they point into, so a later test cannot inherit a path that
  // no longer exists. Unsetting one that a test has already unset does no harm.
  void TearDown() override {
    unsetenv("NORVA_SHELL_RECORD");
    unsetenv("TMPDIR");
    std::filesystem::remove_all(dir);
  }
  // Reads the log anew at each call, so the answer covers whatever the log holds at that moment; a
  // test with two runs has to delete the log between them.
  std::vector<shell::Request> Pedidos() const { return shell::ReadRecordFile(registro); }

  std::filesystem::path dir;
  std::string registro;
};

// The script's order matters: Tab leaves PLACA so that its lookup runs, and the search needs 5001
// typed before it is clicked. Grid rows count from 0, so the double-click on row 1 picks note
// 5002. The form is dumped before and after these steps.
TEST_F(ModelosHost, TheContractsPanelTakesItsNotesAndEachNoteGetsItsContract) {
  // the plate's description comes from its lookup; the notes' search lists the notes of the load
  // typed (a bound parameter), and the one chosen joins the list after the one typed
  const std::string out = RodaGerenciador(dir, "documento:852",
                                          "dump F_ImprimeDocumento\n"
                                          "type F_ImprimeDocumento.PLACA BAZ1A23\n"
                                          "key F_ImprimeDocumento.PLACA Tab\n"
                                          "type F_ImprimeDocumento.NOTAS 5001\n"
                                          "click F_ImprimeDocumento.psqNOTAS\n"
                                          "grid F_PesquisaGlobal5.DBGrid1\n"
                                          "dblclick F_PesquisaGlobal5.DBGrid1 1\n"
                                          "lines F_ImprimeDocumento.NOTAS\n"
                                          "dump F_ImprimeDocumento\n"
                                          "click F_ImprimeDocumento.B_Visualiza\n"
                                          "close F_ImprimeDocumento\n");
  // Both dumps are in one output: the empty PLACA and lblPsqPLACA come from the first, and
  // "Romaneio 601" in lblPsqPLACA from the second. The newline ahead of 5002 and 5004 pins those
  // ids to the start of a grid line.
  for (const char* linha : {"  TLabel lblDocumento \"CONTRATO DE TRANSPORTE\"", "    TEdit ROMANEIO \"601\"",
                            "    TEdit PLACA \"\"", "    TSpeedButton psqPLACA", "    TLabel lblPsqPLACA \"\"",
                            "    TcxDateEdit DATA_CONTRATO", "    TMemo NOTAS \"\"", "    TSpeedButton psqNOTAS",
                            "GRID F_PesquisaGlobal5.DBGrid1 3 rows\nId\tNúmero\tDestinatário\n5001\t3001\t",
                            "\n5002\t3002\t", "\n5004\t3004\t", "LINES F_ImprimeDocumento.NOTAS 2 lines\n5001\n5002\n",
                            "    TLabel lblPsqPLACA \"Romaneio 601\"",
                            "MESSAGE information .:: Aviso ::.: Processo Concluído!"})
    EXPECT_NE(out.find(linha), std::string::npos) << linha << "\n" << out;
  EXPECT_EQ(out.find("norva-host:"), std::string::npos) << out;
  const auto pedidos = Pedidos();
  // An ASSERT, because the checks below index entries 0 and 1 directly.
  ASSERT_EQ(pedidos.size(), 2u) << out;
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(pedidos[i].verb, "open");
    EXPECT_EQ(std::filesystem::path(pedidos[i].file).filename(), "contrato_transporte-" + std::to_string(i) + ".odt");
  }
  // Texto gives the words of a part with a "|" closing each paragraph, so a sentence can be found
  // whole whatever markup surrounds it.
  const std::string primeira = modelos::Texto(modelos::Entrada(pedidos[0].file, "content.xml"));
  EXPECT_NE(primeira.find("do romaneio 601, veículo BAZ1A23."), std::string::npos) << primeira;
  EXPECT_NE(primeira.find("Nota fiscal 3001 para PORTO SECO ITAJAÍ ARMAZÉNS GERAIS em Itajaí, no valor de R$ 18.500,00."),
            std::string::npos)
      << primeira;
  // The second document must carry the second note in its body and also in its header, which an
  // .odt keeps in styles.xml; a header filled once for all the documents would fail here.
  EXPECT_NE(modelos::Texto(modelos::Entrada(pedidos[1].file, "content.xml")).find("Nota fiscal 3002"), std::string::npos);
  EXPECT_EQ(modelos::Texto(modelos::Entrada(pedidos[1].file, "styles.xml")), "Contrato — nota 3002|");
}

TEST_F(ModelosHost, TheCommitmentTermOfTheTickedNotesIsPrintedWithTheirLoads) {
  // notes 5001 and 5002 are of load 601, 5006 of load 602: one term for each load
  const std::string out = RodaGerenciador(dir, "termo:5001,5002,5006", "");
  EXPECT_NE(out.find("MESSAGE information .:: Aviso ::.: Processo Concluído!"), std::string::npos) << out;
  const auto pedidos = Pedidos();
  // Two loads give two terms, and each is opened and printed. The opens come first, so entries 0
  // and 1 are the documents and entry 2 is the first print.
  ASSERT_EQ(pedidos.size(), 4u) << out;
  EXPECT_EQ(pedidos[0].verb, "open");
  EXPECT_EQ(pedidos[2].verb, "print");
  // Printing goes through a PDF that keeps the index of the document it was made from.
  EXPECT_EQ(std::filesystem::path(pedidos[2].file).filename(), "termo_compromisso-0.pdf");
  const std::string termo = modelos::Texto(modelos::Entrada(pedidos[0].file, "word/document.xml"));
  EXPECT_NE(termo.find("Romaneio n.º 601, de 09/03/2026."), std::string::npos) << termo;
  EXPECT_NE(termo.find("placa BAZ1A23 compromete-se"), std::string::npos) << termo;
  EXPECT_NE(termo.find("lacre LAC-601 intacto"), std::string::npos) << termo;
  EXPECT_NE(termo.find("R$ 27.700,50."), std::string::npos) << termo;
  EXPECT_EQ(modelos::Texto(modelos::Entrada(pedidos[1].file, "word/header1.xml")), "TRANSPORTADORA — romaneio 602|");
}

// The commitment term against real programs first on PATH: an opener and an lp that fail give
// one box per file, by its whole path and with lp's answer, and no "Processo Concluído!"; an
// opener and an lp that work give neither box.
TEST_F(ModelosHost, TheCommitmentTermTellsEachFileThatDidNotOpenOrPrint) {
  const std::filesystem::path programas = dir / "programas";
  std::filesystem::create_directories(programas);
  // Writes a small script and makes it executable. The stream is a temporary that closes at the
  // end of its statement, so the script is complete before a run starts it. Calling again with the
  // same name overwrites it, which is how the second run gets programs that work.
  auto programa = [&](const char* nome, const std::string& corpo) {
    std::ofstream(programas / nome) << "#!/bin/sh\n" << corpo << "\n";
    std::filesystem::permissions(programas / nome, std::filesystem::perms::owner_all);
  };
  // A copy, since the text getenv points to may change with the setenv that follows.
  const std::string path = std::getenv("PATH");
  // The folder is put ahead of the old PATH and does not replace it, so the other programs a run
  // needs are still found.
  setenv("PATH", (programas.string() + ":" + path).c_str(), 1);
  unsetenv("NORVA_SHELL_RECORD");
  programa("xdg-open", "exit 3");
  programa("lp", "echo 'lp: Error - No default destination.' >&2; exit 1");
  const std::string falha = RodaGerenciador(dir, "termo:5001,5006", "");
  programa("xdg-open", "exit 0");
  programa("lp", "echo 'request id is Sala-4 (1 file(s))'");
  const std::string certo = RodaGerenciador(dir, "termo:5001,5006", "");
  // Restored ahead of the first ASSERT, because a failing ASSERT leaves the test at once and later
  // tests would keep the altered PATH.
  setenv("PATH", path.c_str(), 1);

  // the two terms, loads 601 and 602, in the folder made for the output
  std::vector<std::string> documentos, pdfs;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.path().filename().string().rfind("termo_compromisso-", 0) == 0)
      (e.path().extension() == ".pdf" ? pdfs : documentos).push_back(e.path().string());
  // Both runs leave their files under dir: two runs with two loads each make four documents, and
  // four PDFs beside them.
  ASSERT_EQ(documentos.size(), 4u) << falha << certo;
  ASSERT_EQ(pdfs.size(), 4u) << falha << certo;
  // The paths do not tell which run made them, so all four are looked up in the failing run's
  // output, and just the two of that run may match.
  int abrir = 0, imprimir = 0;
  for (const std::string& d : documentos)
    abrir += falha.find("Atenção! Não há programa neste computador para abrir o arquivo " + d + ".") != std::string::npos;
  for (const std::string& p : pdfs)
    imprimir += falha.find("MESSAGE error .:: Advertência ::.: Nenhuma impressora aceitou o documento " + p +
                           "\\nlp: Error - No default destination.") != std::string::npos;
  EXPECT_EQ(abrir, 2) << falha;
  EXPECT_EQ(imprimir, 2) << falha;
  EXPECT_EQ(falha.find("Processo Concluído!"), std::string::npos) << falha;

  EXPECT_EQ(certo.find("Não há programa"), std::string::npos) << certo;
  EXPECT_EQ(certo.find("Nenhuma impressora"), std::string::npos) << certo;
  EXPECT_NE(certo.find("MESSAGE information .:: Aviso ::.: Processo Concluído!"), std::string::npos) << certo;
}

// The manager on the demo's loads 601 and 602, "Termo Compromisso" pressed on ticked notes of the
// load grid (rows 0 and 1 are notes 3001 and 3002 of load 601, row 3 is note 3006 of load 602).
TEST_F(ModelosHost, TheManagersTermButtonPrintsOneTermPerLoadOfTheTickedNotes) {
  const std::string out = RodaGerenciador(dir, "romaneio:601,602",
                                          "tick F_eDoc.cxGrid2 0\ntick F_eDoc.cxGrid2 1\n"
                                          "click F_eDoc.btnTermoCompromisso\nclose F_eDoc\n");
  EXPECT_NE(out.find("MESSAGE information .:: Aviso ::.: Processo Concluído!"), std::string::npos) << out;
  EXPECT_EQ(out.find("norva-host:"), std::string::npos) << out;
  const auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 2u) << out;
  EXPECT_EQ(pedidos[0].verb, "open");
  EXPECT_EQ(pedidos[1].verb, "print");
  const std::string termo = modelos::Texto(modelos::Entrada(pedidos[0].file, "word/document.xml"));
  EXPECT_NE(termo.find("Romaneio n.º 601, de 09/03/2026."), std::string::npos) << termo;
  EXPECT_NE(termo.find("placa BAZ1A23 compromete-se"), std::string::npos) << termo;

  // Without the old log the count below covers the second run alone.
  std::filesystem::remove(registro);
  const std::string dois = RodaGerenciador(dir, "romaneio:601,602",
                                           "tick F_eDoc.cxGrid2 0\ntick F_eDoc.cxGrid2 3\n"
                                           "click F_eDoc.btnTermoCompromisso\nclose F_eDoc\n");
  const auto ambos = Pedidos();
  // Rows 0 and 3 belong to different loads, so there are two opens followed by two prints; entry 1
  // is the document of load 602.
  ASSERT_EQ(ambos.size(), 4u) << dois;
  EXPECT_EQ(modelos::Texto(modelos::Entrada(ambos[1].file, "word/header1.xml")), "TRANSPORTADORA — romaneio 602|");
}

TEST_F(ModelosHost, TheManagersTermButtonWithoutAModelOnlyWarns) {
  RodaHost(dir, "close F_MDFe\n");
  // The COMMIT is needed for the manager, which runs afterwards in a session of its own, to see
  // the cleared parameter.
  RodaSql(dir, "UPDATE NORVA_VEN.PARAMETROS SET ID_DOCUMENTO_TERMO_COMPROMISSO = NULL;\nCOMMIT;\n");
  const std::string out = RodaGerenciador(dir, "romaneio:601,602",
                                          "tick F_eDoc.cxGrid2 0\nclick F_eDoc.btnTermoCompromisso\nclose F_eDoc\n");
  EXPECT_NE(out.find("MESSAGE warning Aviso: É necessário parametrizar o documento referente ao Termo de Compromisso "
                     "nos Parâmetros Comerciais aba Faturamento. Verifique!"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Processo Concluído"), std::string::npos) << out;
  // The warning has to come before any output: not one request may have been logged.
  EXPECT_TRUE(Pedidos().empty()) << out;
}

}  // namespace

#endif
