// The MDF-e road against a Manager that drops, cuts or holds its answers: after each fault the
// manifest is in a state the log explains, one Resolve brings the database and the Manager into
// agreement, and no other station waits on this one's write lock while the Manager answers.
#include <algorithm>

#include "EdocFixture.h"
#include "ManagerIntermediario.h"
#include "edoc/U_eDocCancelamento.h"
#include "edoc/U_eDoc_MDFe.h"

namespace {

class MDFeEstrada : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    intermediario = std::make_unique<ManagerIntermediario>(port);
    Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(intermediario->Porta()));
    // Another station writes while each event is with the Manager.
    intermediario->antes = [this](const httplib::Request& req) {
      // If the program kept a write transaction open while waiting for one of these answers, the
      // other session's write would fail and land in bloqueios, which the tests expect to stay
      // empty.
      for (const char* evento : {"/mdfe/cancela", "/mdfe/encerra", "/mdfe/inccond"})
        if (req.path.find(evento) != std::string::npos) OutraEstacao(evento);
    };
  }
  void TearDown() override {
    intermediario.reset();
    EdocTest::TearDown();
  }
  // A write of another session on the same database file, that waits little for the lock.
  void OutraEstacao(const std::string& quando,
                    const std::string& sql = "UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = SITUACAO_MDFE WHERE ID_MDFE = 1") {
    // The default statement sets a column to its own value, so it needs the write lock but changes
    // no data.
    const std::string erro = EscritaDeOutraEstacao(banco, sql);
    if (erro.empty()) return;
    // The hooks run on a thread of the HTTP server, not on the one that runs the test, so the
    // shared list is guarded.
    std::lock_guard trava(mutex);
    bloqueios.push_back(quando + ": " + erro);
  }
  // Only queues the entry. Steps added afterwards by Passos and Acao wait until Fecha, or a direct
  // Run, starts the queue.
  void Abre(std::initializer_list<int> ids) {
    Entrega(ids);
    CriaTela(true);
    Configura(tela->TabSheetMDFe);
    user->QueueAction([this] { tela->gerenciarMDFe(); }, "gerenciarMDFe");
  }
  void Passos(const std::string& passos) { user->QueueScript(passos); }
  void Acao(std::function<void()> acao) { user->QueueAction(std::move(acao), "test step"); }
  // Ends the queue and runs it: the log is copied while the screen is still open, and then the
  // screen is closed. A test that needs an earlier log copies it in its own step and skips this
  // method, which would overwrite it.
  void Fecha() {
    user->QueueAction([this] { log = Log(); }, "read the log");
    user->Queue("close F_eDoc");
    user->Run();
  }
  // Takes an SQL expression and not just a column, so that several values can be compared as one
  // string, such as "C/256".
  std::string Da(int id, const std::string& expressao) {
    return Scalar("SELECT " + expressao + " FROM NORVA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(id));
  }
  std::string Chave(int id) { return Da(id, "CHAVE_ACESSO"); }
  size_t Pedidos(const std::string& caminho, const std::string& contendo = "") {
    size_t n = 0;
    for (const auto& p : server->requests())
      n += p.target.rfind(caminho, 0) == 0 && (p.target + p.body).find(contendo) != std::string::npos;
    return n;
  }
  // Limits a fault to one manifest and one operation, so that the other steps of the same road are
  // answered normally. The key is read at the moment of the call.
  void Regra(int id, manager_edoc::Action a, const std::string& operacao, const std::string& texto = "") {
    manager_edoc::Scenario s;
    s.chave = Chave(id);
    s.action = a;
    s.operacao = operacao;
    s.exception_class = "EspdManConsultaException";
    s.text = texto;
    server->add_scenario(s);
  }
  // The colour is matched as a prefix, so "red" also accepts "red+bold". Colour and text must be
  // found in the same entry.
  bool NoLog(const std::string& cor, const std::string& texto) const {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) {
      return l.rfind(cor, 0) == 0 && l.find(texto) != std::string::npos;
    });
  }
  // Text for a failed assertion: the copied log followed by the transcript of the user's steps.
  std::string Diz() const { return ::testing::PrintToString(log) + transcript.str(); }

  std::unique_ptr<ManagerIntermediario> intermediario;
  std::mutex mutex;
  std::vector<std::string> bloqueios;
  std::vector<std::string> log;
};

TEST_F(MDFeEstrada, AJustificationLongerThanTheColumnIsRefusedBeforeAnythingIsSent) {
  Abre({2});
  // The answer is queued ahead of the click that raises the question. The two justifications lie
  // on either side of the limit: 257 characters are refused and 256 are accepted in the same
  // dialog.
  Passos("click F_eDoc.btnEnvia\n"
         "answer Yes\n"
         "click F_eDoc.btnCancela\n"
         "type F_eDocCancelamento.MemoJustificativaCancelamento " + std::string(257, 'x') + "\n"
         "click F_eDocCancelamento.SpeedButton3\n"
         "type F_eDocCancelamento.MemoJustificativaCancelamento " + std::string(256, 'y') + "\n"
         "click F_eDocCancelamento.SpeedButton3\n");
  Fecha();
  EXPECT_TRUE(Shown("MESSAGE error Erro: A justificativa deve conter no máximo 256 caracteres!")) << Diz();
  // One request for two attempts shows that the long text was stopped before anything was sent.
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/mdfe/cancela"), 1u);
  EXPECT_EQ(Da(2, "SITUACAO_MDFE || '/' || LENGTH(JUSTIFICATIVA_CANCELAMENTO)"), "C/256") << Diz();
  // The cancellation keeps the event's date and XML as the close keeps its own.
  EXPECT_EQ(Da(2, "TRUNC(DATA_CANCELAMENTO) - TRUNC(SYSDATE)"), "0");
  EXPECT_NE(Da(2, "XML_CANCELAMENTO").find(Chave(2)), std::string::npos);
  EXPECT_TRUE(bloqueios.empty()) << ::testing::PrintToString(bloqueios);
}

TEST_F(MDFeEstrada, ACancellationTheDatabaseCannotStoreStaysInProcessingAndResolveCancelsIt) {
  Abre({2});
  Passos("click F_eDoc.btnEnvia\n");
  std::string erro, entre;
  Acao([&] {
    // Past the dialog, a justification the column cannot hold: the Manager cancels, the write fails.
    tela->Cancelamento.cancJustificativa = std::string(334, 'j');
    // The exception is caught inside the step, so its text can be checked later and the queue goes
    // on to Resolve.
    try {
      tela->MDFe->cancelarDocumentoMDFe(2);
    } catch (const std::exception& e) {
      erro = e.what();
    }
    // NVL turns a missing justification into a dash, so "P/-" says that the state was set to
    // processing and nothing of the failed write remained.
    entre = Da(2, "SITUACAO_MDFE || '/' || NVL(JUSTIFICATIVA_CANCELAMENTO, '-')");
  });
  Passos("click F_eDoc.btnResolve\n");
  Fecha();
  EXPECT_EQ(entre, "P/-") << erro;
  EXPECT_NE(erro.find("O Manager eDoc cancelou o MDFe, mas o cancelamento não foi gravado"), std::string::npos) << erro;
  EXPECT_NE(erro.find("permanece em Processamento. Utilize o botão Resolver."), std::string::npos);
  const auto doc = server->document(Chave(2));
  ASSERT_TRUE(doc);
  // The protocol is compared with the one the Manager holds, which proves that Resolve took it
  // from there.
  EXPECT_EQ(Da(2, "SITUACAO_MDFE || '/' || NUMERO_PROTOCOLO_CANCELAMENTO"), "C/" + doc->nprotcanc) << Diz();
  EXPECT_EQ(Da(2, "TRUNC(DATA_CANCELAMENTO) - TRUNC(SYSDATE)"), "0");
  EXPECT_NE(Da(2, "XML_CANCELAMENTO").find(Chave(2)), std::string::npos);
  // Still one request after Resolve: it applied the cancellation already registered and did not
  // ask for a second one.
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/mdfe/cancela"), 1u);
  EXPECT_TRUE(bloqueios.empty()) << ::testing::PrintToString(bloqueios);
}

TEST_F(MDFeEstrada, ACloseWhoseConsultationDropsStaysInProcessingAndResolveClosesIt) {
  Abre({2});
  Passos("click F_eDoc.btnEnvia\n");
  // The button is hidden after a normal entry, so the test shows it in order to click it.
  Acao([this] { tela->btnInserirCondutor->SetVisible(true); });
  Passos("click F_eDoc.btnInserirCondutor\n"
         "type F_PesquisaGlobal5.Word_Search 345.678\n"
         "click F_PesquisaGlobal5.B_Localiza\n");
  // Added only after the send, whose own consultation must succeed. From here the next
  // consultation is the one that follows the close.
  Acao([this] { Regra(2, manager_edoc::Action::Drop, "consulta"); });
  Passos("answer Yes\nclick F_eDoc.btnEncerra\n");
  std::string entre;
  // State and log are captured between the close and Resolve, the only moment at which the
  // half-done operation can be seen.
  Acao([&] {
    entre = Da(2, "SITUACAO_MDFE");
    log = Log();
  });
  Passos("click F_eDoc.btnResolve\n");
  // Fecha is not used here, because it would replace the log saved above with the one read after
  // Resolve.
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_EQ(entre, "P");
  EXPECT_TRUE(NoLog("red", "O Manager eDoc registrou o encerramento, mas ele não foi gravado")) << Diz();
  EXPECT_TRUE(Shown("Ocorreu um erro durante o Encerramento da MDFe."));
  const auto doc = server->document(Chave(2));
  ASSERT_TRUE(doc);
  EXPECT_EQ(Da(2, "SITUACAO_MDFE || '/' || NUMERO_PROTOCOLO_ENCERRAMENTO"), "E/" + doc->nprotenc) << Diz();
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/mdfe/encerra"), 1u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 2 AND ID_ENTIDADE = 203"), "1");
  EXPECT_TRUE(bloqueios.empty()) << ::testing::PrintToString(bloqueios);
}

// An event the Manager took but answered with an error status or with bytes that are no answer:
// the text says so in words with a printable excerpt, the manifest stays in processing, and one
// Resolve applies what the Manager holds.
TEST_F(MDFeEstrada, AnEventAnswerThatIsNoAnswerIsSaidInWordsAndResolveSettlesIt) {
  // Each case gives the answer to forge for one path, the exact text that must be raised, and the
  // state that Resolve must reach.
  struct Caso {
    const char* nome;
    const char* caminho;
    int status;
    const char* corpo;
    const char* dito;
    const char* depois;
  };
  // Bytes that cannot be printed come out as question marks in the excerpt: "erro", byte 1,
  // "interno", byte 255 reads "erro?interno?". A status of 500 is reported as an HTTP error, while
  // a 200 whose body makes no sense is reported as an answer without a return code.
  const Caso casos[] = {
      {"cancel, HTTP 500", "/ManagerAPIWeb/mdfe/cancela", 500, "erro\x01interno\xff",
       "No cancelamento, o Manager eDoc respondeu com o erro HTTP 500 (\"erro?interno?\").\rO cancelamento pode ter "
       "chegado ao Manager eDoc: o MDFe permanece em Processamento. Utilize o botão Resolver.",
       "C"},
      {"cancel, no status", "/ManagerAPIWeb/mdfe/cancela", 200, "lixo\x02\x03 sem campos",
       "O Manager eDoc deu ao cancelamento uma resposta sem código de retorno (\"lixo?? sem campos\"); o MDFe permanece em "
       "Processamento. Utilize o botão Resolver.",
       "C"},
      {"close, no status", "/ManagerAPIWeb/mdfe/encerra", 200, "<html>",
       "O Manager eDoc deu ao encerramento uma resposta sem código de retorno (\"<html>\"); o MDFe permanece em "
       "Processamento. Utilize o botão Resolver.",
       "E"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Running the pair by hand gives each case a new database and a new Manager. The calls stay
    // balanced, since the framework has already done one set-up and will do the last tear-down.
    TearDown();
    SetUp();
    // The Manager has already handled the request when this runs, so only the program is misled.
    // The captured case stays valid because the queue is run to its end within this iteration.
    intermediario->depois = [&](const httplib::Request& req, httplib::Response& res) {
      if (req.path != c.caminho) return;
      res.status = c.status;
      res.body = c.corpo;
    };
    Abre({2});
    Passos("click F_eDoc.btnEnvia\n");
    std::string erro, entre;
    Acao([&] {
      try {
        // The path decides which event is called, so one step serves the cancel and the close
        // cases.
        if (std::string(c.caminho).find("cancela") != std::string::npos) {
          tela->Cancelamento.cancJustificativa = "Cancelamento pedido pelo cliente";
          tela->MDFe->cancelarDocumentoMDFe(2);
        } else {
          tela->MDFe->encerrarDocumentoMDFe(2);
        }
      } catch (const std::exception& e) {
        erro = e.what();
      }
      entre = Da(2, "SITUACAO_MDFE");
      // The hook is taken off before Resolve, which must read true answers.
      intermediario->depois = nullptr;
    });
    Passos("click F_eDoc.btnResolve\n");
    Fecha();
    EXPECT_EQ(erro, c.dito);
    EXPECT_EQ(entre, "P");
    EXPECT_EQ(Da(2, "SITUACAO_MDFE"), c.depois) << Diz();
  }
}

// The driver and the manifest in processing are written before the inclusion goes out: a lost
// answer leaves both, and Resolve asks the Manager again (it holds the event, or takes it now)
// and keeps the driver; a refusal takes the driver out again.
TEST_F(MDFeEstrada, ADriverInclusionWhoseAnswerIsLostIsSettledByResolve) {
  struct Caso {
    const char* nome;
    std::function<void(const httplib::Request&, httplib::Response&)> altera;
    const char* dito;
    size_t registros;  // inclusion events the Manager holds in the end
  };
  // Both cases end with one registered event, for opposite reasons. In the first the Manager
  // already holds it and Resolve must not add another; in the second it never arrived and Resolve
  // has to send it again.
  const std::vector<Caso> casos = {
      {"answer cut after the Manager registered it",
       [](const httplib::Request&, httplib::Response& r) { r.body = "EXCEP"; },
       "O Manager eDoc deu à inclusão do condutor uma resposta sem código de retorno (\"EXCEP\"); o MDFe permanece em "
       "Processamento. Utilize o botão Resolver.",
       1},
      {"request lost on the way",
       [](const httplib::Request&, httplib::Response& r) {
         r.status = 502;
         r.body.clear();
       },
       "Na inclusão do condutor, o Manager eDoc respondeu com o erro HTTP 502.\rA inclusão pode ter chegado ao Manager "
       "eDoc: o MDFe permanece em Processamento, com o condutor gravado. Utilize o botão Resolver.",
       1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TearDown();
    SetUp();
    // The case is recognised by the word "lost" in its name, so renaming it would switch off the
    // dropped request.
    const bool perdeu = std::string(c.nome).find("lost") != std::string::npos;
    intermediario->depois = [&](const httplib::Request& req, httplib::Response& res) {
      if (req.path == "/ManagerAPIWeb/mdfe/inccond") c.altera(req, res);
    };
    Abre({2});
    Passos("click F_eDoc.btnEnvia\n");
    // Queued after the send and limited to the inclusion, so the authorisation itself goes
    // through.
    if (perdeu) Acao([this] { Regra(2, manager_edoc::Action::Drop, "inccond"); });
    Acao([this] { tela->btnInserirCondutor->SetVisible(true); });
    Passos("click F_eDoc.btnInserirCondutor\n"
           "type F_PesquisaGlobal5.Word_Search 345.678\n"
           "click F_PesquisaGlobal5.B_Localiza\n");
    std::string entre;
    Acao([&] {
      // "P/1" means in processing with the driver row already present, the state written before
      // the event goes out.
      entre = Da(2, "SITUACAO_MDFE") + "/" +
              Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 2 AND ID_ENTIDADE = 203");
      log = Log();
      intermediario->depois = nullptr;
    });
    Passos("click F_eDoc.btnResolve\n");
    user->Queue("close F_eDoc");
    user->Run();
    EXPECT_EQ(entre, "P/1");
    EXPECT_TRUE(NoLog("red", c.dito)) << Diz();
    EXPECT_EQ(Da(2, "SITUACAO_MDFE"), "A") << Diz();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 2 AND ID_ENTIDADE = 203"), "1");
    size_t eventos = 0;
    // Only driver inclusions with code 135 are counted, so refused attempts and other kinds of
    // event do not disturb the figure.
    for (const auto& e : server->events(Chave(2))) eventos += e.tipo == "inclusao_condutor" && e.cstat == "135";
    EXPECT_EQ(eventos, c.registros);
    EXPECT_TRUE(bloqueios.empty()) << ::testing::PrintToString(bloqueios);
  }
}

TEST_F(MDFeEstrada, ADriverTheManagerRefusesIsTakenOutAgain) {
  Abre({2});
  Passos("click F_eDoc.btnEnvia\n");
  Acao([this] {
    // This scenario names a key but no operation, so it waits until after the send, which it could
    // otherwise reject too.
    manager_edoc::Scenario recusa;
    recusa.chave = Chave(2);
    recusa.action = manager_edoc::Action::Reject;
    recusa.cstat = 999;
    recusa.text = "Rejeição: Condutor não habilitado";
    server->add_scenario(recusa);
    tela->btnInserirCondutor->SetVisible(true);
  });
  Passos("click F_eDoc.btnInserirCondutor\n"
         "type F_PesquisaGlobal5.Word_Search 345.678\n"
         "click F_PesquisaGlobal5.B_Localiza\n");
  Fecha();
  EXPECT_TRUE(NoLog("red", "Rejeição: Condutor não habilitado")) << Diz();
  // After a clear refusal nothing is left open: the manifest returns to authorised and the driver
  // row is gone, so Resolve is not needed.
  EXPECT_EQ(Da(2, "SITUACAO_MDFE"), "A");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 2 AND ID_ENTIDADE = 203"), "0");
}

TEST_F(MDFeEstrada, EveryManifestOfTheBatchEndsWithALineAndOnlyItsKeysAreConsulted) {
  Exec("BEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(1); END;");
  // The batch's answer also names a key outside the batch; the consultation of manifest 1 fails.
  const std::string estranha = Chave(3);
  // Appends a copy of the real answer in which the 44 characters of manifest 2's key are replaced
  // by those of manifest 3. The answer then speaks of a manifest that was not in the batch.
  intermediario->depois = [&](const httplib::Request& req, httplib::Response& res) {
    if (req.path.find("/mdfe/envia") == std::string::npos) return;
    const std::string chave = Chave(2);
    std::string outra = res.body;
    // Both keys are 44 characters long, so the replacement keeps the layout. The search can go on
    // from the same place, because the new key no longer matches.
    for (size_t p = outra.find(chave); p != std::string::npos; p = outra.find(chave, p)) outra.replace(p, 44, estranha);
    res.body += "\r\n" + outra;
  };
  Regra(1, manager_edoc::Action::Exception, "consulta", "Consulta indisponível");
  Abre({1, 2});
  Passos("click F_eDoc.btnEnvia\n");
  Fecha();
  // The foreign key must not even be asked about, let alone be written to a row.
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/mdfe/consulta", estranha), 0u) << Diz();
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/mdfe/consulta", Chave(1)), 1u);
  // The failure of one consultation stays with its manifest: 101 remains in processing, while 102
  // is authorised in the same run.
  EXPECT_EQ(Da(1, "SITUACAO_MDFE"), "P");
  EXPECT_EQ(Da(2, "SITUACAO_MDFE"), "A");
  EXPECT_TRUE(NoLog("red", "MDFe: 101 : EspdManConsultaException Consulta indisponível O MDFe permanece em "
                           "Processamento. Utilize o botão Resolver."))
      << Diz();
  EXPECT_TRUE(NoLog("green", "MDFe: 102 : Resultado: 100"));
}

TEST_F(MDFeEstrada, AnAuthorisationCutBeforeItsProtocolKeepsTheManifestInProcessing) {
  intermediario->depois = [](const httplib::Request& req, httplib::Response& res) {
    // The request for the XML passes unchanged, so that only the answer about the state is cut.
    if (req.path.find("/mdfe/consulta") == std::string::npos || req.target.find("Campos=xml") != std::string::npos)
      return;
    // "|KEY|100|motivo|AUTORIZADA|" and nothing after: no protocol, no date.
    std::string corte;
    // Counts the bars seen so far. Copying starts at the first bar and stops after the fifth, so
    // whatever stands before the first is dropped and the last field kept is the state.
    size_t campo = 0;
    for (size_t i = 0; i < res.body.size() && campo < 5; ++i) {
      if (res.body[i] == '|') ++campo;
      if (campo > 0) corte += res.body[i];
    }
    res.body = corte;
  };
  Abre({2});
  Passos("click F_eDoc.btnEnvia\n");
  Fecha();
  // The word for authorised is not enough without a protocol: the state stays P and the column
  // stays null.
  EXPECT_EQ(Da(2, "SITUACAO_MDFE || '/' || NVL(NUMERO_PROTOCOLO, '-')"), "P/-") << Diz();
  EXPECT_TRUE(NoLog("red", "MDFe: 102 : O Manager eDoc respondeu Autorizado sem o protocolo de autorização")) << Diz();
  EXPECT_FALSE(NoLog("green", "Resultado: 100"));
}

TEST_F(MDFeEstrada, AManifestAnotherStationTookFirstIsNotSentTwice) {
  // The other station marks the manifest while this one asks the Manager about its numbering.
  intermediario->antes = [this](const httplib::Request& req) {
    // The question about numbering comes after the selection was checked and before the rows are
    // marked, which is the gap where another station can step in.
    if (req.target.find("GetConfig=1") != std::string::npos)
      OutraEstacao("numbering", "UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'P', USUARIO_TRANSMISSAO = 'OUTRA' WHERE ID_MDFE = 2");
  };
  Abre({2});
  Passos("click F_eDoc.btnEnvia\n");
  Fecha();
  EXPECT_TRUE(bloqueios.empty()) << ::testing::PrintToString(bloqueios);
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/mdfe/envia"), 0u) << Diz();
  // The user written by the other station must survive, which proves that this one did not mark
  // the row over it.
  EXPECT_EQ(Da(2, "SITUACAO_MDFE || '/' || USUARIO_TRANSMISSAO"), "P/OUTRA");
  EXPECT_TRUE(NoLog("red", "Atenção! O MDFe 102 não está mais em Digitação: outra estação já o enviou.")) << Diz();
}

TEST_F(MDFeEstrada, AManifestAnotherStationResolvedFirstIsNotResolvedAgain) {
  Exec("BEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(1); END;");
  // Both are put in processing directly, so the run starts at Resolve without a send before it.
  Exec("UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'P' WHERE ID_MDFE IN (1, 2)");
  // The keys are read beforehand, so the hook needs no query of its own to recognise the
  // consultation of manifest 1.
  const std::string primeira = Chave(1), segunda = Chave(2);
  // The other station settles manifest 2 while this one resolves manifest 1.
  intermediario->antes = [&](const httplib::Request& req) {
    if (req.path == "/ManagerAPIWeb/mdfe/consulta" && req.target.find(primeira) != std::string::npos)
      OutraEstacao("resolve", "UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'A' WHERE ID_MDFE = 2");
  };
  Abre({1, 2});
  Passos("click F_eDoc.btnResolve\n");
  Fecha();
  EXPECT_TRUE(bloqueios.empty()) << ::testing::PrintToString(bloqueios);
  EXPECT_GT(Pedidos("/ManagerAPIWeb/mdfe/consulta", primeira), 0u) << Diz();
  // The state of manifest 2 is looked at again when its turn comes, so neither a consultation nor
  // a resolve goes out for it.
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/mdfe/consulta", segunda), 0u);
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/mdfe/resolve", segunda), 0u);
  EXPECT_EQ(Da(2, "SITUACAO_MDFE"), "A");
  EXPECT_TRUE(NoLog("red", "Atenção! O MDFe de chave " + segunda +
                               " não está mais em Processamento: outra estação já o resolveu. Nada foi alterado."))
      << Diz();
}

TEST_F(MDFeEstrada, OnlyAWellFormedXmlOfTheManifestsOwnKeyIsStored) {
  struct Caso {
    const char* nome;
    std::function<void(const std::string& chave, httplib::Response&)> altera;
    const char* dito;
  };
  // Each case spoils the XML in its own way. Byte C3 opens a two-byte UTF-8 sequence, and the
  // bracket after it cannot continue one, so the text is invalid while the tags stay whole. In the
  // third case the XML is sound but carries the key of manifest 3.
  const std::vector<Caso> casos = {
      {"cut", [](const std::string&, httplib::Response& r) { r.body = "<?xml versio"; }, "não está bem formado"},
      {"invalid UTF-8", [](const std::string&, httplib::Response& r) { r.body.insert(r.body.rfind('<'), "\xC3("); },
       "tem caracteres inválidos"},
      {"another key",
       [this](const std::string& chave, httplib::Response& r) {
         for (size_t p = r.body.find(chave); p != std::string::npos; p = r.body.find(chave, p))
           r.body.replace(p, 44, Chave(3));
       },
       "não é o do MDFe de chave"},
      {"HTTP 500", [](const std::string&, httplib::Response& r) { r.status = 500; }, "o pedido do XML falhou"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TearDown();
    SetUp();
    const std::string chave = Chave(2);
    intermediario->depois = [&](const httplib::Request& req, httplib::Response& res) {
      // The closing ampersand restricts the change to requests for that field alone; the
      // consultation of the state is left as it is.
      if (req.target.find("Campos=xml&") != std::string::npos) caso.altera(chave, res);
    };
    Abre({2});
    Passos("click F_eDoc.btnEnvia\n");
    Fecha();
    // The state and its XML go together: without a usable XML the authorisation is not recorded
    // either, and the column stays null.
    EXPECT_EQ(Da(2, "SITUACAO_MDFE || '/' || NVL(ARQUIVO_MDFE, '-')"), "P/-") << Diz();
    EXPECT_TRUE(NoLog("red", "MDFe: 102 : O XML do MDFe não foi gravado: ")) << Diz();
    EXPECT_TRUE(NoLog("red", caso.dito));
    // The Manager answers again as it should: one Resolve stores the authorisation with its XML.
    intermediario->depois = nullptr;
    // The second pass starts from the row left in processing by the first one, on the same
    // database and Manager.
    Abre({2});
    Passos("click F_eDoc.btnResolve\n");
    Fecha();
    EXPECT_EQ(Da(2, "SITUACAO_MDFE"), "A") << Diz();
    // The stored XML must carry this manifest's own key in its Id attribute, the very thing the
    // third case had falsified.
    EXPECT_NE(Da(2, "ARQUIVO_MDFE").find("Id=\"MDFe" + chave + "\""), std::string::npos);
  }
}

}  // namespace
