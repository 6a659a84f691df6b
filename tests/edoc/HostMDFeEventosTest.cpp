// norva-host, headless, on a fresh demo database and the Manager eDoc stand-in on loopback: a
// person ticks manifests in the MDF-e list, opens the manager with e-Doc, cancels one and resolves
// another; the list and norva-sql show the new situations.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <regex>
#include <string>

#include "net/FormEncoding.h"
#include "net/HttpClient.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "shell/Shell.h"
#include "tests/mdfe/HostRun.h"

#ifdef NORVA_HOST_PROGRAM

namespace {

const char* const kSenha = "demo-serra-azul";

class HostMDFeEventos : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = PastaTemporaria("norva-edoc-host-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    RodaHost(dir, "close F_MDFe\n");  // makes the demo database
    manager_edoc::Options o;
    o.accounts.push_back({"44555666000181", "SERRAAZUL", "norva", kSenha, "|", "2", ""});
    server = std::make_unique<manager_edoc::ManagerServer>(o);
    port = server->start();
    RodaSql(dir, "UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(port) + ";\nCOMMIT;\n");
  }
  void TearDown() override {
    server.reset();
    std::filesystem::remove_all(dir);
  }
  // Takes the first run of 44 digits in the printed result, the length of an access key, and gives
  // an empty string when there is none. The result is kept in a named variable because the match
  // only points into it.
  std::string Chave(int id) {
    const std::string out = RodaSql(dir, "SELECT CHAVE_ACESSO FROM NORVA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(id) + ";\n");
    std::smatch m;
    return std::regex_search(out, m, std::regex("[0-9]{44}")) ? m.str() : std::string();
  }
  // The manifest as the send handed it to the Manager, which authorised it.
  void Envia(int id) {
    // The cookie must carry the same company, group, user and password as the account registered
    // in SetUp.
    net::HttpClient http;
    http.SetCustomHeader("Cookie: ManagerAPIWeb=cnpj=44555666000181&grupo=SERRAAZUL&usuario=norva&senha=" +
                         std::string(kSenha) + ";");
    // The text has line breaks and equals signs of its own, so it is form-encoded before it is
    // posted as the value of arquivo. Nothing is written to the database here: after Envia alone
    // the Manager knows the manifest as authorised while the row has no protocol from it, which is
    // the gap that Resolve has to close.
    const std::string tx2 = "Formato=tx2\r\nincluirenviMDFe\r\nidLote=7\r\nversao=3.00\r\nid_3=MDFe" + Chave(id) +
                            "\r\nsalvarenviMDFe";
    http.Post(server->base_url() + "/ManagerAPIWeb/mdfe/envia", {"arquivo=" + net::FormEncode(tx2)});
  }
  // As Envia, with the Manager's protocol stored as the send would store it.
  void Autoriza(int id) {
    Envia(id);
    RodaSql(dir, "UPDATE NORVA_FIS.MDFE SET NUMERO_PROTOCOLO = '" + server->document(Chave(id))->protocolo +
                     "' WHERE ID_MDFE = " + std::to_string(id) + ";\nCOMMIT;\n");
  }
  // Gives one line for each of the four manifests: id, situation, cancellation protocol and
  // closing protocol, with a dash for a missing one. A closed manifest 4 reads "4=E/-/" followed
  // by its closing protocol.
  std::string Situacoes() {
    return RodaSql(dir, "SELECT ID_MDFE || '=' || SITUACAO_MDFE || '/' || NVL(NUMERO_PROTOCOLO_CANCELAMENTO, '-') || '/' || "
                        "NVL(NUMERO_PROTOCOLO_ENCERRAMENTO, '-') R FROM NORVA_FIS.MDFE WHERE ID_MDFE IN (2, 3, 4, 9) "
                        "ORDER BY ID_MDFE;\n");
  }
  // The list's row of a manifest, as the grid shows it.
  int Linha(const std::string& grade, int numero) {
    std::istringstream in(grade);
    std::string l;
    // Counting starts at -1 because the first line with tabs after the GRID line holds the column
    // titles: it raises the count to 0, the index of the first manifest. A further GRID line for
    // the list starts the count again.
    int linha = -1;
    bool dentro = false;
    while (std::getline(in, l)) {
      if (l.rfind("GRID F_MDFe.grdMDFe", 0) == 0) {
        dentro = true;
        linha = -1;
        continue;
      }
      if (!dentro || l.find('\t') == std::string::npos) continue;
      // The tabs on both sides make the number match as a whole cell, so 104 is not found inside
      // 1040.
      if (l.find("\tMDF\t1\t" + std::to_string(numero) + "\t") != std::string::npos) return linha;
      ++linha;
    }
    return -1;
  }
  // Ticks the manifest of `numero` in the list, opens the manager with e-Doc and plays `passos`
  // in it; the list is shown again after the manager closes.
  std::string Joga(std::initializer_list<int> numeros, const std::string& passos) {
    // A run of its own finds the row indexes, as the tick command takes a row and not a manifest
    // number. The second run must therefore list the manifests in the same order.
    const std::string grade = RodaHost(dir, "grid F_MDFe.grdMDFe\nclose F_MDFe\n");
    std::string marcas;
    for (int numero : numeros) {
      const int linha = Linha(grade, numero);
      // A fatal assertion cannot be used in a function that returns a value, so a missing manifest
      // is reported here and the run still goes on with row -1.
      EXPECT_GE(linha, 0) << numero;
      marcas += "tick F_MDFe.grdMDFe " + std::to_string(linha) + "\n";
    }
    // The steps in passos must each end with a line break and leave F_eDoc open, because the
    // closing commands are appended directly after them.
    return RodaHost(dir, "type F_MDFe.edtEmitente 1001\n" + marcas + "click F_MDFe.B_eDoc\n" + passos +
                             "close F_eDoc\ngrid F_MDFe.grdMDFe\nclose F_MDFe\n");
  }
  std::filesystem::path dir;
  std::unique_ptr<manager_edoc::ManagerServer> server;
  int port = 0;
};

TEST_F(HostMDFeEventos, CancelFromTheListThroughTheManager) {
  Autoriza(4);
  const std::string chave = Chave(4);
  // The first reason has 14 characters and is refused; the full stop makes it 15 and it passes.
  // The dialog stays open after the refusal, so the second text goes into the same memo. Manifests
  // are ticked by their number, here 104 for id 4.
  const std::string out = Joga({104},
                               "answer Yes\n"
                               "click F_eDoc.btnCancela\n"
                               "type F_eDocCancelamento.MemoJustificativaCancelamento Carga desviada\n"
                               "click F_eDocCancelamento.SpeedButton3\n"
                               "type F_eDocCancelamento.MemoJustificativaCancelamento Carga desviada.\n"
                               "click F_eDocCancelamento.SpeedButton3\n");
  EXPECT_NE(out.find("MESSAGE confirmation Confirmação: Deseja realmente Cancelar esta(s) MDFe(s)?"), std::string::npos)
      << out;
  EXPECT_NE(out.find("A justificativa deve conter mais de 15 caracteres!"), std::string::npos) << out;
  EXPECT_NE(out.find("\tMDF\t1\t104\tCancelado\t"), std::string::npos) << out;
  const std::string sql = RodaSql(dir,
                                  "SELECT SITUACAO_MDFE || '/' || NUMERO_PROTOCOLO_CANCELAMENTO || '/' || "
                                  "USUARIO_CANCELAMENTO || '/' || JUSTIFICATIVA_CANCELAMENTO R FROM NORVA_FIS.MDFE "
                                  "WHERE ID_MDFE = 4;\n");
  EXPECT_NE(sql.find("C/" + server->document(chave)->nprotcanc + "/NORVA/Carga desviada."), std::string::npos) << sql;
}

TEST_F(HostMDFeEventos, ResolveFromTheListThroughTheManager) {
  // Envia is used instead of Autoriza so that the protocol checked below can only have reached the
  // row through Resolve.
  Envia(3);
  const std::string out = Joga({103}, "click F_eDoc.btnResolve\n");
  EXPECT_NE(out.find("\tMDF\t1\t103\tEmitido\t"), std::string::npos) << out;
  const std::string sql =
      RodaSql(dir, "SELECT SITUACAO_MDFE || '/' || NUMERO_PROTOCOLO R FROM NORVA_FIS.MDFE WHERE ID_MDFE = 3;\n");
  EXPECT_NE(sql.find("A/" + server->document(Chave(3))->protocolo), std::string::npos) << sql;
}

// A host killed (kill -9) while the Manager holds its request (a send, a cancellation, a close):
// the manifest stays in processing, the Manager finishes what it took, and the next host's
// Resolve brings the database to the Manager's state.
TEST_F(HostMDFeEventos, AHostKilledWhileTheManagerAnswersLeavesTheManifestForTheNextHostsResolve) {
  struct Caso {
    const char* operacao;
    int id;
    const char* passos;
    const char* manager;  // the Manager's situation in the end
    // The expected text is built by a function because the protocol exists only after the Manager
    // has dealt with the request.
    std::string (*esperado)(const manager_edoc::Document&);
    const char* coluna;
  };
  const Caso casos[] = {
      {"envia", 2, "click F_eDoc.btnEnvia\n", "AUTORIZADA",
       [](const manager_edoc::Document& d) { return "A/" + d.protocolo; }, "NUMERO_PROTOCOLO"},
      {"cancela", 4,
       "answer Yes\nclick F_eDoc.btnCancela\n"
       "type F_eDocCancelamento.MemoJustificativaCancelamento Carga desviada.\n"
       "click F_eDocCancelamento.SpeedButton3\n",
       "CANCELADA", [](const manager_edoc::Document& d) { return "C/" + d.nprotcanc; }, "NUMERO_PROTOCOLO_CANCELAMENTO"},
      {"encerra", 4, "answer Yes\nclick F_eDoc.btnEncerra\n", "ENCERRADA",
       [](const manager_edoc::Document& d) { return "E/" + d.nprotenc; }, "NUMERO_PROTOCOLO_ENCERRAMENTO"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.operacao);
    TearDown();
    SetUp();
    // The cancellation and the close need a manifest the Manager has already authorised; the send
    // case starts from one it has never received.
    if (c.id == 4) Autoriza(4);
    manager_edoc::Scenario lento;
    lento.action = manager_edoc::Action::Slow;
    // The delay has to outlast the polling for P and the half second after it. With a shorter one
    // the host could receive the answer and store it before it is killed.
    lento.ms = 3000;
    lento.operacao = c.operacao;
    server->add_scenario(lento);
    // This holds for the ids 2 and 4 used here, not for the whole list: id 9 has the number 108.
    const int numero = 100 + c.id;
    const int linha = Linha(RodaHost(dir, "grid F_MDFe.grdMDFe\nclose F_MDFe\n"), numero);
    ASSERT_GE(linha, 0);
    // The temporary stream is destroyed at the end of this statement, so the script is written and
    // closed before the child process starts to read it.
    std::ofstream(dir / "evento.txt") << "type F_MDFe.edtEmitente 1001\ntick F_MDFe.grdMDFe " << linha
                                      << "\nclick F_MDFe.B_eDoc\n" << c.passos << "close F_eDoc\nclose F_MDFe\n";
    // The host is started by hand because the test needs its process id to kill it midway.
    const pid_t host = fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
      // The script is named by a relative path, so the child moves into the folder first. It
      // leaves through _exit on failure, which keeps it from running the exit handlers and
      // flushing the output buffers it inherited from the test process.
      if (chdir(dir.c_str()) != 0 || !freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
        _exit(126);
      execl(NORVA_HOST_PROGRAM, NORVA_HOST_PROGRAM, "--module", NORVA_MODULE_LIBRARY, "--company", "1", "--headless",
            "--script", "evento.txt", static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string onde = " FROM NORVA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(c.id) + ";\n";
    // Gives the one letter after the opening mark, or the complete output when the mark is absent,
    // which never equals P.
    auto situacao = [&] {
      const std::string out = RodaSql(dir, "SELECT '<' || SITUACAO_MDFE || '>' S" + onde);
      const size_t p = out.find('<');
      return p == std::string::npos ? out : out.substr(p + 1, 1);
    };
    // One deadline of 30 seconds serves both waiting loops of the case. Running past it does not
    // fail by itself; the assertions after the loops do.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (situacao() != "P" && std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // in processing: the request is on its way, and the Manager holds it for a while
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(host, SIGKILL);
    int estado = 0;
    waitpid(host, &estado, 0);
    // This also catches a child that ended early, for instance with 126 or 127: it remains
    // unreaped until waitpid, the kill has no effect on it, and its status says exited instead of
    // signalled.
    ASSERT_TRUE(WIFSIGNALED(estado));
    const std::string chave = Chave(c.id);
    auto naManager = [&] {
      const auto d = server->document(chave);
      return d ? d->situacao : std::string();
    };
    while (naManager() != c.manager && std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(naManager(), c.manager) << "the Manager finishes the request it took";
    // The Manager is done, yet the row still says P, since the process that would have stored the
    // answer is gone. Only the Resolve of the next host run below changes it.
    EXPECT_EQ(situacao(), "P");
    Joga({numero}, "click F_eDoc.btnResolve\n");
    const std::string sql = RodaSql(dir, std::string("SELECT SITUACAO_MDFE || '/' || ") + c.coluna + " R" + onde);
    EXPECT_NE(sql.find(c.esperado(*server->document(chave))), std::string::npos) << sql;
  }
}

TEST_F(HostMDFeEventos, RefusedCancellationThenCloseFromTheList) {
  Autoriza(4);
  manager_edoc::Scenario s;
  s.chave = Chave(4);
  s.action = manager_edoc::Action::Reject;
  s.cstat = 573;
  s.text = "Rejeicao";
  server->add_scenario(s);
  // The snapshot covers all four manifests, so a change to a manifest that was not ticked would
  // show as well.
  const std::string antes = Situacoes();
  std::string out = Joga({104},
                         "answer Yes\n"
                         "click F_eDoc.btnCancela\n"
                         "type F_eDocCancelamento.MemoJustificativaCancelamento Carga desviada.\n"
                         "click F_eDocCancelamento.SpeedButton3\n"
                         "dump F_eDoc\n");
  EXPECT_EQ(Situacoes(), antes) << "a refused cancellation writes nothing";
  EXPECT_NE(out.find("Rejeicao"), std::string::npos) << "the log says why: " << out;
  EXPECT_NE(out.find("\tMDF\t1\t104\tEmitido\t"), std::string::npos) << out;
  out = Joga({104}, "answer Yes\nclick F_eDoc.btnEncerra\n");
  EXPECT_NE(out.find("MESSAGE confirmation Confirmação: Deseja realmente Encerrar esta(s) MDFe(s)?"), std::string::npos)
      << out;
  EXPECT_NE(out.find("\tMDF\t1\t104\tEncerrado\t"), std::string::npos) << out;
  EXPECT_NE(Situacoes().find("4=E/-/" + server->document(Chave(4))->nprotenc), std::string::npos) << Situacoes();
}

TEST_F(HostMDFeEventos, ResolveOfAManifestTheManagerDoesNotKnowAndInContingency) {
  RodaSql(dir, "UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'P' WHERE ID_MDFE = 2;\nCOMMIT;\n");
  // The Manager keeps the mode it was switched to: the person switches it back before leaving.
  std::string out = Joga({102}, "choose F_eDoc.comboModo Contingência\nclick F_eDoc.btnResolve\n"
                                "choose F_eDoc.comboModo Normal\n");
  EXPECT_NE(out.find("Atenção! Somente é possível utilizar o Resolve no modo Normal!"), std::string::npos) << out;
  EXPECT_NE(Situacoes().find("2=P/"), std::string::npos) << out;
  out = Joga({102}, "click F_eDoc.btnResolve\n");
  // The second run no longer shows the refusal, and the manifest the Manager does not know goes
  // from P back to D.
  EXPECT_EQ(out.find("modo Normal"), std::string::npos) << out;
  EXPECT_NE(Situacoes().find("2=D/"), std::string::npos) << Situacoes();
}

TEST_F(HostMDFeEventos, XmlExportOfTwoManifestsIntoAFolder) {
  Autoriza(4);
  Autoriza(9);
  const auto pasta = dir / "xml";
  std::filesystem::create_directories(pasta);
  // The list is ticked by number while the files are named by access key: 104 and 108 are the ids
  // 4 and 9 used in the check below. The two answers stand in the order in which the boxes ask for
  // them.
  const std::string out =
      Joga({104, 108}, "answer Yes\nanswer OK " + pasta.string() + "\nclick F_eDoc.btnExporta\n");
  EXPECT_NE(out.find("DIALOG folder"), std::string::npos) << out;
  for (int id : {4, 9}) EXPECT_TRUE(std::filesystem::exists(pasta / (Chave(id) + ".xml"))) << id << out;
}

TEST_F(HostMDFeEventos, PreviewOfAnAuthorisedATypingAndAContingencyManifest) {
  // Manifest 3 keeps the situation D but gets emission form 2, and it is sent below. It is printed
  // together with 104, whereas 102, which was never sent, is the one the warning names.
  RodaSql(dir, "UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'D', FORMA_EMISSAO = 2 WHERE ID_MDFE = 3;\nCOMMIT;\n");
  Envia(3);
  Envia(4);
  const std::string registro = (dir / "shell.txt").string();
  // The downloads and the merged file go to the host's temporary folder, here the test's own.
  const std::string antes = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
  setenv("TMPDIR", dir.c_str(), 1);
  const std::string out = Joga({102, 103, 104}, "click F_eDoc.btnPreview\n");
  // The environment is put back right after the run, because the fatal assertion further down
  // would leave the function early.
  unsetenv("NORVA_SHELL_RECORD");
  if (antes.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", antes.c_str(), 1);
  EXPECT_NE(out.find("MESSAGE warning Aviso: Os Documentos 102 não serão impressos pois não se encontram Autorizados, "
                     "Cancelados ou Denegados!\\nOS outros Documentos Selecionados foram impressos!"),
            std::string::npos)
      << out;
  const auto pedidos = shell::ReadRecordFile(registro);
  ASSERT_EQ(pedidos.size(), 1u) << out;
  EXPECT_EQ(pedidos[0].verb, "open");
  EXPECT_TRUE(std::regex_search(pedidos[0].file, std::regex("/MDFe[0-9]{14}\\.pdf$"))) << pedidos[0].file;
  // in the user's own folder of the temporary folder
  EXPECT_EQ(std::filesystem::path(pedidos[0].file).parent_path(), dir / ("norva-" + std::to_string(getuid())));
  EXPECT_TRUE(std::filesystem::exists(pedidos[0].file));
  int downloads = 0;
  for (const auto& r : server->requests()) downloads += r.target.rfind("/ManagerAPIWeb/arquivos/", 0) == 0;
  // Two manifests are fetched, yet just one open request was recorded above: the downloads end up
  // in a single merged file.
  EXPECT_EQ(downloads, 2);
}

// The merged manifest handed to a real opener first on PATH: one that fails (xdg-open's 3, no
// viewer) gives the box that names the file; one that opens it gives no box.
TEST_F(HostMDFeEventos, APreviewNoViewerCanShowIsToldByItsFile) {
  Envia(4);
  const auto programas = dir / "programas";
  std::filesystem::create_directories(programas);
  const std::string path = std::getenv("PATH");
  const std::string antes = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  setenv("PATH", (programas.string() + ":" + path).c_str(), 1);
  setenv("TMPDIR", dir.c_str(), 1);
  std::string saidas[2];
  // The first pass writes an opener that exits with 3, the second one that exits with 0.
  // NORVA_SHELL_RECORD is not set by this test, as the opener has to be really started.
  for (int i = 0; i < 2; ++i) {
    std::ofstream(programas / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (dir / "aberto").string()
                                          << "'\nexit " << (i == 0 ? 3 : 0) << "\n";
    // A newly written file has no execute permission, and without it the opener could not be run
    // from PATH.
    std::filesystem::permissions(programas / "xdg-open", std::filesystem::perms::owner_all);
    saidas[i] = Joga({104}, "click F_eDoc.btnPreview\n");
  }
  setenv("PATH", path.c_str(), 1);
  if (antes.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", antes.c_str(), 1);
  const std::string pasta = (dir / ("norva-" + std::to_string(getuid()))).string();
  EXPECT_TRUE(std::regex_search(saidas[0], std::regex("MESSAGE warning Aviso: Atenção! Não há programa neste computador "
                                                      "para abrir o arquivo " + pasta + "/MDFe[0-9]{14}\\.pdf\\.")))
      << saidas[0];
  EXPECT_EQ(saidas[1].find("Não há programa"), std::string::npos) << saidas[1];
  std::ifstream lido(dir / "aberto");
  // The opener writes its argument without a line break, so the whole content can be matched as a
  // path. Each run overwrites the file, which leaves the path of the second one. The extra
  // parentheses keep the line from being read as a function declaration.
  const std::string aberto((std::istreambuf_iterator<char>(lido)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(std::regex_match(aberto, std::regex(pasta + "/MDFe[0-9]{14}\\.pdf"))) << aberto;
  for (const std::string& out : saidas) EXPECT_EQ(out.find("norva-host:"), std::string::npos) << out;
}

}  // namespace

#endif
