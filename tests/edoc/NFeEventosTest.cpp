// Cancelling authorised NF-e and CT-e through the Manager eDoc stand-in: the form fields each
// encoded, no write lock held while the Manager answers, the database cancel committed once the
// Manager has cancelled, a refusal and a hung Manager writing nothing, and the cancellation data
// written for the given document.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "EdocFixture.h"
#include "ManagerIntermediario.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_NFe.h"
#include "peers/manager_edoc/FormFields.h"
#include "net/HttpClient.h"
#include "host/U_Datamodule_Library.h"
#include "edoc/U_eDocCancelamento.h"

namespace {

using manager_edoc::Action;

const char* const kJustificativaAmpersand = "Pedido desfeito &CNPJ=99999999000191&Grupo=OUTRO pelo cliente";

class Cancelamento : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
  }
  // Replaces the rows of one key. Key 14 names the loads or trips the screen opens on, key 1 the
  // documents selected for an operation.
  void Lista(int chave, std::initializer_list<int> ids) {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = " + std::to_string(chave));
    for (int id : ids)
      Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (" + std::to_string(chave) + ", " + std::to_string(id) +
           ")");
  }
  // Sends the load (or trip) through the screen, then runs `acao` with the screen open; the error
  // an action raises is kept.
  void Roda(bool cte, const std::function<void()>& acao) {
    // Both entries take their list from key 14, so the flag decides what the number means: 512 is
    // a trip of CT-e, 801 a load of NF-e.
    if (cte) {
      Lista(14, {512});
      user->QueueAction([this] { tela->gerenciarViagem(); }, "entrada");
    } else {
      Lista(14, {801});
      user->QueueAction([this] { tela->gerenciarRomaneio(); }, "entrada");
    }
    user->Queue("click F_eDoc.btnEnvia");
    // Queued behind the send, so the action finds the documents as the send left them: authorised
    // by default, in processing under ResolveNFe.
    QueueAcao(acao, resultado_);
    user->Queue("close F_eDoc");
    user->Run();
  }
  // Matches by prefix and looks at every request the server has logged, those of the send
  // included, so callers pass the full path of one operation.
  std::vector<std::string> Corpos(const std::string& alvo) const {
    std::vector<std::string> r;
    for (const auto& q : server->requests())
      if (q.target.rfind(alvo, 0) == 0) r.push_back(q.body);
    return r;
  }
  std::string Nota(int id, const std::string& coluna) {
    return Scalar("SELECT " + coluna + " FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  }
  std::string CTe(int id, const std::string& coluna) {
    return Scalar("SELECT " + coluna + " FROM NORVA_FIS.CTE WHERE ID_CTE = " + std::to_string(id));
  }
  // A fresh database and stand-in, reached through a Manager on loopback that a case can make
  // misbehave.
  std::unique_ptr<ManagerIntermediario> DeNovoComIntermediario() {
    // Run by hand so that a loop can start each case from a clean state. The calls are virtual: in
    // ResolveNFe they reach its own SetUp, which registers the processing answers again on the new
    // server. The framework's own TearDown then closes the last set-up.
    TearDown();
    SetUp();
    auto intermediario = std::make_unique<ManagerIntermediario>(port);
    Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(intermediario->Porta()));
    return intermediario;
  }
  // dadosCancelamento must come first: it leaves the justification and the other data with the
  // form, while cancelarNFe is told only which invoice to cancel.
  void Cancela(double id, const std::string& justificativa = kJustificativaAmpersand) {
    tela->dadosCancelamento(justificativa, "", 0, 0, 0, true);
    tela->NFe->cancelarNFe("", id);
  }
  // The three references below are names for parts of this object, so writing erro_ writes
  // resultado_.erro. It is declared before them because members are initialised in order of
  // declaration.
  ResultadoAcao resultado_;
  std::string& erro_ = resultado_.erro;
  bool& emTransacao_ = resultado_.emTransacao;
  std::vector<std::string>& log_ = resultado_.log;
};

TEST_F(Cancelamento, AnAuthorisedNFeIsCancelledWithEachFieldEncoded) {
  Roda(false, [this] { Cancela(8001); });
  EXPECT_EQ(erro_, "") << testing::PrintToString(log_);
  const auto corpos = Corpos("/ManagerAPIWeb/nfe/cancela");
  ASSERT_EQ(corpos.size(), 1u) << testing::PrintToString(log_);
  const manager_edoc::FormFields campos = manager_edoc::parse_body(corpos[0]);
  EXPECT_EQ(campos.get("Justificativa"), kJustificativaAmpersand);
  // Sent without encoding, the text after each & would be read as a field, and CNPJ could come out
  // as 99999999000191.
  EXPECT_EQ(campos.get("CNPJ"), kCnpjEmpresa1) << "the justification overrides no field";
  EXPECT_EQ(campos.get("Grupo"), "SERRAAZUL");
  EXPECT_EQ(campos.get("ChaveNota"), Nota(8001, "CHAVE_ACESSO"));
  EXPECT_EQ(Nota(8001, "SITUACAO"), "C");
  EXPECT_EQ(Nota(8001, "LENGTH(NUMERO_PROTOCOLO_CANCELAMENTO)"), "15");
  EXPECT_EQ(Nota(8001, "JUSTIFICATIVA_CANCELAMENTO"), kJustificativaAmpersand);
  EXPECT_EQ(Nota(8001, "USUARIO_TRANSMISSAO"), "NORVA");
  EXPECT_EQ(Nota(8001, "TRUNC(DATA_CANCELAMENTO) - TRUNC(SYSDATE)"), "0");
  EXPECT_NE(Nota(8001, "XML_CANCELAMENTO").find("</procCancNFe>"), std::string::npos);
  EXPECT_FALSE(emTransacao_);
  EXPECT_EQ(Nota(8002, "SITUACAO"), "A") << "only the given invoice";
  EXPECT_EQ(Nota(8002, "XML_CANCELAMENTO"), "");
}

// While the Manager answers a cancellation no write lock is held: another station's write with a
// short lock wait goes through, and the document is cancelled once the Manager has answered.
TEST_F(Cancelamento, AnotherStationWritesWhileTheManagerAnswersACancellation) {
  // tabela holds the table together with its WHERE clause, so one SELECT serves both kinds of
  // document.
  const struct {
    const char* nome;
    bool cte;
    const char* caminho;
    const char* tabela;
  } casos[] = {{"NF-e 8001", false, "/ManagerAPIWeb/nfe/cancela", "NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8001"},
               {"CT-e 1201", true, "/ManagerAPIWeb/cte/cancela", "NORVA_FIS.CTE WHERE ID_CTE = 1201"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto intermediario = DeNovoComIntermediario();
    // Starts as a complaint so that the test fails if the hook never meets the cancellation. The
    // other station's write replaces it, with an empty string when the write went through.
    std::string bloqueio = "no cancellation request";
    // The hook runs while the application is still waiting for its answer, which is the moment
    // when a lock would hurt.
    intermediario->antes = [&](const httplib::Request& req) {
      if (req.path == c.caminho)
        bloqueio = EscritaDeOutraEstacao(banco,
                                         "UPDATE NORVA_FIS.EMPRESA SET RAZAO_SOCIAL = RAZAO_SOCIAL WHERE CODIGO_EMPRESA = 1");
    };
    Roda(c.cte, [&] {
      if (c.cte) {
        tela->dadosCancelamento("Cancelamento pedido pelo cliente", "", 0, 0, 0, true);
        tela->CTe->cancelarCTe(1201);
      } else {
        Cancela(8001);
      }
    });
    EXPECT_EQ(bloqueio, "") << testing::PrintToString(log_) << transcript.str();
    EXPECT_EQ(erro_, "") << testing::PrintToString(log_);
    // C/15 means cancelled, with a protocol of 15 characters.
    EXPECT_EQ(Scalar(std::string("SELECT SITUACAO || '/' || LENGTH(NUMERO_PROTOCOLO_CANCELAMENTO) FROM ") + c.tabela),
              "C/15");
    EXPECT_FALSE(emTransacao_);
  }
}

// A CT-e cancellation the Manager took but whose answer cannot be read, or that the database
// cannot keep: the text says what happened, the CT-e stays in processing with nothing of the
// cancellation written, and one Resolve cancels it as the Manager holds it.
TEST_F(Cancelamento, ACTeCancellationLeftUnsettledIsSaidInWordsAndResolveCancelsIt) {
  const struct {
    const char* nome;
    int status;
    // With nullptr the hook leaves the answer alone, and status is not used either.
    const char* corpo;  // nullptr: the Manager's own answer
    std::string justificativa;
    // The expected start of the message, since in the third case the database's own error follows
    // it. In the first case the control byte and the lone UTF-8 lead byte of the answer each
    // appear as a question mark.
    const char* dito;
  } casos[] = {
      {"HTTP 500", 500, "falha interna\x01\xc3", "Cancelamento pedido pelo cliente",
       "No cancelamento, o Manager eDoc respondeu com o erro HTTP 500 (\"falha interna??\"); nada foi gravado e a CTe "
       "permanece em Processamento. Utilize o botão Resolver."},
      {"no status", 200, "<html><body>manutencao</body></html>", "Cancelamento pedido pelo cliente",
       "O Manager eDoc deu ao cancelamento uma resposta sem código de retorno (\"<html><body>manutencao</body></html>\"); "
       "a CTe permanece em Processamento. Utilize o botão Resolver."},
      {"justification the column cannot hold", 200, nullptr, std::string(334, 'j'),
       "O Manager eDoc cancelou a CTe, mas o cancelamento não foi gravado: "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto intermediario = DeNovoComIntermediario();
    intermediario->depois = [&](const httplib::Request& req, httplib::Response& res) {
      // Requests for other paths pass unchanged, so the send that comes first still succeeds.
      if (req.path != "/ManagerAPIWeb/cte/cancela" || !c.corpo) return;
      res.status = c.status;
      res.body = c.corpo;
    };
    std::string entre;
    Roda(true, [&] {
      tela->dadosCancelamento(c.justificativa, "", 0, 0, 0, true);
      // Caught here and not left to Roda, because the action still has to read the row and resolve
      // it.
      try {
        tela->CTe->cancelarCTe(1201);
      } catch (const std::exception& e) {
        erro_ = e.what();
      }
      // Read between the cancellation and the resolve. NVL turns a missing protocol or date into a
      // dash, so P/-/- is a CT-e in processing with neither of them written.
      entre = CTe(1201, "SITUACAO || '/' || NVL(NUMERO_PROTOCOLO_CANCELAMENTO, '-') || '/' || NVL(TO_CHAR(DATA_CANCELAMENTO), '-')");
      intermediario->depois = nullptr;
      tela->CTe->resolverCTe(1201, CTe(1201, "CHAVE_ACESSO"));
    });
    EXPECT_EQ(erro_.rfind(c.dito, 0), 0u) << erro_;
    EXPECT_NE(erro_.find("permanece em Processamento. Utilize o botão Resolver."), std::string::npos) << erro_;
    EXPECT_EQ(entre, "P/-/-");
    // Still one request after the resolve: it settles the CT-e from what the Manager holds and
    // does not cancel a second time.
    EXPECT_EQ(Corpos("/ManagerAPIWeb/cte/cancela").size(), 1u);
    // C/0 means cancelled, with a cancellation date of today.
    EXPECT_EQ(CTe(1201, "SITUACAO || '/' || (TRUNC(DATA_CANCELAMENTO) - TRUNC(SYSDATE))"), "C/0")
        << testing::PrintToString(log_);
    EXPECT_FALSE(emTransacao_);
  }
}

TEST_F(Cancelamento, ABlankJustificationSendsTheDefaultText) {
  // White space alone counts as blank.
  Roda(false, [this] { Cancela(8001, "  "); });
  const auto corpos = Corpos("/ManagerAPIWeb/nfe/cancela");
  ASSERT_EQ(corpos.size(), 1u) << erro_;
  EXPECT_EQ(manager_edoc::parse_body(corpos[0]).get("Justificativa"), "Erro na Digitação da Nota Fiscal");
}

TEST_F(Cancelamento, ARefusalLeavesTheNFeAuthorisedAndWritesNothing) {
  Roda(false, [this] {
    // Added inside the action, after the send, so the refusal meets the cancellation and not the
    // sending of the invoice.
    AddScenario(Action::Reject, 0, "Rejeição: Prazo de cancelamento superior ao previsto");
    Cancela(8001);
  });
  EXPECT_EQ(Corpos("/ManagerAPIWeb/nfe/cancela").size(), 1u);
  EXPECT_EQ(Nota(8001, "SITUACAO"), "A");
  EXPECT_EQ(Nota(8001, "NUMERO_PROTOCOLO_CANCELAMENTO"), "");
  EXPECT_EQ(Nota(8001, "DATA_CANCELAMENTO"), "");
  EXPECT_EQ(Nota(8001, "JUSTIFICATIVA_CANCELAMENTO"), "");
  EXPECT_FALSE(emTransacao_);
}

TEST_F(Cancelamento, AHungManagerEndsAtTheTimeOutAndRollsBack) {
  Roda(false, [this] {
    // The client gives up after 300 ms while the answer takes 5000. Both are set after the send,
    // which runs with the usual time-out.
    tela->Nucleo->IdHTTP1->SetTimeoutMs(300);
    AddScenario(Action::Slow, 5000);
    Cancela(8001);
  });
  EXPECT_NE(erro_.find("Falha de comunicação com o Manager eDoc no cancelamento"), std::string::npos) << erro_;
  EXPECT_FALSE(emTransacao_) << "the database is not held by the request";
  EXPECT_EQ(Nota(8001, "SITUACAO"), "P") << "the Manager may have cancelled it: Resolve settles it";
  EXPECT_EQ(Nota(8001, "NUMERO_PROTOCOLO_CANCELAMENTO"), "");
  EXPECT_EQ(Nota(8001, "DATA_CANCELAMENTO"), "");
}

TEST_F(Cancelamento, AnNFeNotAuthorisedIsRefusedBeforeAnyRequest) {
  Roda(false, [this] {
    // The send has just authorised 8003, so it is put back to typing here. The refusal comes as a
    // message, before the Manager is asked.
    Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 8003");
    tela->dadosCancelamento("Cancelamento pedido pelo cliente", "", 0, 0, 0, true);
    tela->NFe->cancelarNFe("", 8003);
  });
  EXPECT_TRUE(Corpos("/ManagerAPIWeb/nfe/cancela").empty());
  EXPECT_TRUE(Shown("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!"))
      << testing::PrintToString(Messages());
}

TEST_F(Cancelamento, AnAuthorisedCTeIsCancelledWithEachFieldEncoded) {
  Roda(true, [this] {
    // The same two steps as Cancela, which serves NF-e alone.
    tela->dadosCancelamento(kJustificativaAmpersand, "", 0, 0, 0, true);
    tela->CTe->cancelarCTe(1201);
  });
  EXPECT_EQ(erro_, "") << testing::PrintToString(log_);
  const auto corpos = Corpos("/ManagerAPIWeb/cte/cancela");
  ASSERT_EQ(corpos.size(), 1u) << testing::PrintToString(log_);
  const manager_edoc::FormFields campos = manager_edoc::parse_body(corpos[0]);
  EXPECT_EQ(campos.get("Justificativa"), kJustificativaAmpersand);
  EXPECT_EQ(campos.get("fuso"), "-03:00");
  EXPECT_EQ(campos.get("CNPJ"), "77888999000181") << "the emitter's";
  EXPECT_EQ(campos.get("Grupo"), "SERRAAZUL");
  EXPECT_EQ(CTe(1201, "SITUACAO"), "C");
  EXPECT_EQ(CTe(1201, "LENGTH(NUMERO_PROTOCOLO_CANCELAMENTO)"), "15");
  EXPECT_EQ(CTe(1201, "JUSTIFICATIVA_CANCELAMENTO"), kJustificativaAmpersand);
  EXPECT_EQ(CTe(1201, "USUARIO_CANCELAMENTO"), "NORVA");
  EXPECT_FALSE(emTransacao_);
  EXPECT_EQ(CTe(1202, "SITUACAO"), "A");
}

TEST_F(Cancelamento, ACTeIssuedOutsideTheSystemIsCancelledWithoutRequestAndNoTransactionIsLeftOpen) {
  Roda(true, [this] {
    // Set after the send, which issued the CT-e in the normal way. With this category the
    // cancellation skips the Manager and writes C by itself, and that shorter path must close its
    // transaction too.
    Exec("UPDATE NORVA_FIS.CTE SET ID_CATEGORIA_CTE = 2 WHERE ID_CTE = 1201");
    tela->dadosCancelamento("Cancelamento pedido pelo cliente", "", 0, 0, 0, true);
    tela->CTe->cancelarCTe(1201);
  });
  EXPECT_EQ(erro_, "");
  EXPECT_TRUE(Corpos("/ManagerAPIWeb/cte/cancela").empty());
  EXPECT_FALSE(emTransacao_);
  EXPECT_EQ(CTe(1201, "SITUACAO"), "C");
}

TEST_F(Cancelamento, ACTeCancellationTheManagerRefusesGoesBackToAuthorisedWithItsUserAndWritesNothing) {
  Roda(true, [this] {
    // The cancelling user is NORVA, so a different name here tells a restored value from one the
    // attempt wrote.
    Exec("UPDATE NORVA_FIS.CTE SET USUARIO_TRANSMISSAO = 'EMISSOR' WHERE ID_CTE = 1201");
    AddScenario(Action::Reject, 0, "Rejeição: Prazo de cancelamento superior ao previsto");
    tela->dadosCancelamento("Cancelamento pedido pelo cliente", "", 0, 0, 0, true);
    tela->CTe->cancelarCTe(1201);
  });
  // The refusal reaches the caller as an error that carries the Manager's reason.
  EXPECT_NE(erro_.find("Prazo de cancelamento superior ao previsto"), std::string::npos) << erro_;
  EXPECT_EQ(Corpos("/ManagerAPIWeb/cte/cancela").size(), 1u);
  EXPECT_EQ(CTe(1201, "SITUACAO"), "A");
  EXPECT_EQ(CTe(1201, "USUARIO_TRANSMISSAO"), "EMISSOR");
  EXPECT_EQ(CTe(1201, "NUMERO_PROTOCOLO_CANCELAMENTO"), "");
  EXPECT_EQ(CTe(1201, "JUSTIFICATIVA_CANCELAMENTO"), "");
  EXPECT_EQ(CTe(1201, "USUARIO_CANCELAMENTO"), "");
  EXPECT_EQ(CTe(1201, "DATA_CANCELAMENTO"), "");
  EXPECT_FALSE(emTransacao_);
}

TEST_F(Cancelamento, TheCTeFlowRefreshesTheServiceStatusBeforeCancellingEachCTe) {
  size_t consultas = 0;
  bool confirmou = false;
  TF_eDocCancelamento* dialogo = nullptr;
  Lista(14, {512});
  user->QueueAction([this] { tela->gerenciarViagem(); }, "entrada");
  user->Queue("click F_eDoc.btnEnvia");
  user->QueueAction(
      [&] {
        // The dialogue has to exist before the cancellation step below, and the action after that
        // fills it in through this pointer. Its owner is tela.
        dialogo = F_eDocCancelamento = TCustomForm::Create<TF_eDocCancelamento>(tela);
        Lista(1, {1201});
        tela->CTe->Q_CTeSelecionado->Close();
        tela->CTe->Q_CTeSelecionado->Open();
        tela->TimerAtualizaStatusTimer(nullptr);  // the status may be asked again
        // The send may already have asked for the status, so the count so far is kept and the
        // cancellation is measured as one more.
        consultas = Corpos("/ManagerAPIWeb/cte/status").size();
      },
      "prepara");
  // This step meets the dialogue prepared above; the action queued next supplies the justification
  // and confirms.
  QueueAcao([this] { tela->CTe->gerenciaCancelamentoCTe(tela->CTe->Q_CTeSelecionado); }, resultado_);
  user->QueueAction(
      [&] {
        // The text goes in before the click, since the click confirms with what the memo holds at
        // that moment.
        dialogo->MemoJustificativaCancelamento->Lines()->SetText("Cancelamento pedido pelo cliente");
        dialogo->SpeedButton3Click(nullptr);
        confirmou = tela->Cancelamento.cancelamento_nota;
      },
      "confirma");
  user->Queue("close F_eDoc");
  user->Run();
  // Cleared so that nothing after this test finds a pointer to its dialogue.
  F_eDocCancelamento = nullptr;
  EXPECT_EQ(erro_, "") << testing::PrintToString(log_);
  EXPECT_TRUE(confirmou);
  EXPECT_EQ(Corpos("/ManagerAPIWeb/cte/status").size(), consultas + 1);
  EXPECT_EQ(Corpos("/ManagerAPIWeb/cte/cancela").size(), 1u);
  EXPECT_EQ(CTe(1201, "SITUACAO"), "C");
}

TEST_F(Cancelamento, AnEventXMLWithoutItsClosingTagIsNotStoredAndTheLogSaysSo) {
  manager_edoc::Account a{kCnpjEmpresa1, "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""};
  a.xml_cancelamento_incompleto = true;
  server->add_account(a);
  Roda(false, [this] { Cancela(8001); });
  EXPECT_EQ(erro_, "") << testing::PrintToString(log_);
  // The cancellation stands without its XML: situation and protocol are kept, the XML column stays
  // empty and the log reports it.
  EXPECT_EQ(Nota(8001, "SITUACAO"), "C");
  EXPECT_EQ(Nota(8001, "LENGTH(NUMERO_PROTOCOLO_CANCELAMENTO)"), "15");
  EXPECT_EQ(Nota(8001, "XML_CANCELAMENTO"), "") << "no cut text is kept as the event's XML";
  const std::string linha = "red+bold: NFe " + Nota(8001, "CHAVE_ACESSO") +
                            ": o Manager eDoc não devolveu o XML do evento de cancelamento; nada foi gravado.";
  EXPECT_NE(std::find(log_.begin(), log_.end(), linha), log_.end()) << testing::PrintToString(log_);
}

// Resolve: the invoices are sent while the authority keeps them in processing, then resolved.
class ResolveNFe : public Cancelamento {
 protected:
  void SetUp() override {
    // The base comes first because it brings up the server that receives the account below.
    Cancelamento::SetUp();
    manager_edoc::Account a{kCnpjEmpresa1, "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""};
    a.respostas_nfe = {{"*", "processamento"}};
    server->add_account(a);
  }
  // Uses the key stored at the time of the call, so a test that changes CHAVE_ACESSO beforehand
  // resolves with the changed key. What comes back in ret is not looked at; the tests judge by the
  // row.
  void Resolve(int id) {
    TRetornoManager ret;
    tela->NFe->resolverNFe(id, Nota(id, "CHAVE_ACESSO"), ret);
  }
};

TEST_F(ResolveNFe, AnInvoiceTheManagerHoldsIsResolvedToAuthorised) {
  Roda(false, [this] {
    // Confirms the starting point; the invoice must be in processing for the later A to come from
    // the resolve. A failed ASSERT leaves the lambda, not the test.
    ASSERT_EQ(Nota(8001, "SITUACAO"), "P");
    manager_edoc::Scenario autoriza;
    // Ties the authorisation to this invoice's key, so the answer concerns 8001 alone.
    autoriza.chave = Nota(8001, "CHAVE_ACESSO");
    autoriza.action = Action::Authorise;
    server->add_scenario(autoriza);
    Resolve(8001);
  });
  EXPECT_EQ(Corpos("/ManagerAPIWeb/nfe/resolve").size(), 1u) << testing::PrintToString(log_);
  EXPECT_EQ(Nota(8001, "SITUACAO"), "A") << testing::PrintToString(log_);
}

TEST_F(ResolveNFe, AnInvoiceTheManagerDoesNotKnowGoesBackToTypingWithoutDiscard) {
  Roda(false, [this] {
    // Characters 26 to 34 of the access key are the invoice number. Replacing them with nines and
    // keeping the 25 before and the ten after gives a key the Manager never received.
    Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET CHAVE_ACESSO = SUBSTR(CHAVE_ACESSO, 1, 25) || '999999999' || "
         "SUBSTR(CHAVE_ACESSO, 35) WHERE ID_NOTA_FISCAL = 8001");
    Resolve(8001);
  });
  EXPECT_EQ(Nota(8001, "SITUACAO"), "D") << testing::PrintToString(log_);
  // The Manager holds nothing under this key, so going back to typing must not ask it to discard
  // anything.
  EXPECT_TRUE(Corpos("/ManagerAPIWeb/nfe/descarta").empty());
}

TEST_F(ResolveNFe, ATransportFailureOfTheResolveKeepsTheInvoiceInProcessing) {
  Roda(false, [this] {
    manager_edoc::Scenario s;
    s.action = Action::Drop;
    // Limits the dropped connection to the resolve, so the send goes through.
    s.operacao = "resolve";
    server->add_scenario(s);
    Resolve(8001);
  });
  EXPECT_EQ(Corpos("/ManagerAPIWeb/nfe/resolve").size(), 1u);
  // No answer is not the same as an unknown invoice: the Manager may still hold it, so it must not
  // go back to typing.
  EXPECT_EQ(Nota(8001, "SITUACAO"), "P");
  EXPECT_TRUE(Corpos("/ManagerAPIWeb/nfe/descarta").empty());
}

TEST_F(ResolveNFe, AnErrorStatusOfTheResolveKeepsTheInvoiceInProcessingAndSaysSo) {
  const auto intermediario = DeNovoComIntermediario();
  intermediario->depois = [](const httplib::Request& req, httplib::Response& res) {
    // The hook is in place before the send, so it has to let every other path through unchanged.
    if (req.path != "/ManagerAPIWeb/nfe/resolve") return;
    res.status = 500;
    res.body = "Erro interno do Manager";
  };
  Roda(false, [this] { Resolve(8001); });
  EXPECT_EQ(Nota(8001, "SITUACAO"), "P") << testing::PrintToString(log_);
  EXPECT_TRUE(Corpos("/ManagerAPIWeb/nfe/descarta").empty());
  EXPECT_NE(std::find(log_.begin(), log_.end(),
                      "red+bold: O Manager eDoc não resolveu a NFe: o Manager eDoc respondeu com o erro HTTP 500 "
                      "(\"Erro interno do Manager\"). A NFe permanece em Processamento. Utilize o botão Resolver."),
            log_.end())
      << testing::PrintToString(log_);
}

TEST_F(Cancelamento, TheEmailGoesToEachBillingAddressAndNoneWithoutOne) {
  const std::string entidade =
      Scalar("SELECT MIN(ID_ENTIDADE) FROM NORVA_VEN.ENTIDADE_EMAIL WHERE TIPO_MAIL = 'FA'");
  // Counted as DISTINCT because an address entered twice for the same recipient receives one
  // message.
  const std::string enderecos = Scalar("SELECT COUNT(DISTINCT EMAIL) FROM NORVA_VEN.ENTIDADE_EMAIL "
                                       "WHERE TIPO_MAIL = 'FA' AND ID_ENTIDADE = " + entidade);
  Roda(false, [this, entidade] {
    const std::string chave = Nota(8001, "CHAVE_ACESSO");
    // No billing address is expected for 987654, so this call logs its complaint and sends
    // nothing. The requests counted below all come from the next call.
    tela->NFe->enviarEmailNFe(chave, "SEM ENDERECO", "4001", 987654);
    tela->NFe->enviarEmailNFe(chave, "COM ENDERECO", "4001", std::stod(entidade));
  });
  EXPECT_NE(std::find(log_.begin(), log_.end(),
                      "red+bold: Não  existe email cadastrado para destinatário: SEM ENDERECO, nota :4001"),
            log_.end())
      << testing::PrintToString(log_);
  const auto corpos = Corpos("/ManagerAPIWeb/nfe/email");
  // Both sides are text, because Scalar returns the count as a string. It is an ASSERT since
  // corpos[0] is read next.
  ASSERT_EQ(std::to_string(corpos.size()), enderecos) << testing::PrintToString(log_);
  const auto campos = manager_edoc::parse_body(corpos[0]);
  EXPECT_EQ(campos.get("Assunto"), "NOTA FISCAL ELETRÔNICA : 4001");
  EXPECT_EQ(campos.get("AnexaPDF"), "1");
  EXPECT_NE(std::find(log_.begin(), log_.end(),
                      "green+bold: E-mail enviado com sucesso! Nota: 4001 ! Destinatário :COM ENDERECO"),
            log_.end())
      << testing::PrintToString(log_);
}

TEST_F(Cancelamento, TheXMLOfEachInvoiceIsWrittenIntoTheFolderUnderItsKey) {
  std::string chave;
  Roda(false, [this, &chave] {
    // Kept outside the lambda because the file name is built from it after the screen has closed.
    chave = Nota(8001, "CHAVE_ACESSO");
    tela->NFe->exportarXMLNFe(chave, dir.string(), 8001);
  });
  EXPECT_EQ(erro_, "");
  // If the file was not written, the stream stays closed and the text read from it is empty, so
  // the search below fails.
  std::ifstream arquivo(dir / (chave + ".xml"), std::ios::binary);
  std::stringstream conteudo;
  conteudo << arquivo.rdbuf();
  EXPECT_NE(conteudo.str().find("<nfeProc"), std::string::npos) << conteudo.str().substr(0, 200);
}

}  // namespace
