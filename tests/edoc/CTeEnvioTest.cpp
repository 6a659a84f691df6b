// Sending and resolving the demo trips' CT-e through the Manager eDoc stand-in: the batch mode
// (company 2, layout 3.00), the one-request-per-CT-e mode (company 1, layout 4.00), authorised,
// rejected and paralysed answers, the refusals, and the roads where a step fails.
#include <algorithm>
#include <fstream>

#include "EdocFixture.h"
#include "edoc/U_eDoc_CTe.h"
#include "peers/manager_edoc/FormFields.h"

namespace {

using manager_edoc::Action;

class CTeEnvio : public EdocTest {
 protected:
  // The form is created after the base set-up, and `tela` points at the same form as the global
  // F_eDoc. The queued lambdas use `tela`, the click scripts use the name F_eDoc.
  void SetUp() override {
    EdocTest::SetUp();
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
  }
  // The stand-in again, with the CT-e options of both companies' accounts.
  void Contas(int rejeicao, int paralisacao) {
    server.reset();
    manager_edoc::Options o;
    for (const char* cnpj : {kCnpjEmpresa1, "77888999000181"}) {
      manager_edoc::Account a{cnpj, "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""};
      // Zero switches the answer off: (539, 0) rejects, (0, 109) reports a paralysed service, (0,
      // 0) does neither. Both companies get the same options, so a test may use either trip.
      a.rejeicao_cte = rejeicao;
      a.paralisacao_cte = paralisacao;
      o.accounts.push_back(a);
    }
    server = std::make_unique<manager_edoc::ManagerServer>(o);
    port = server->start();
    Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(port));
  }
  // Replaces whatever the list held under this key, so ids of an earlier run in the same test do
  // not open again. Opera uses key 14 for trips and 15 for single CT-e.
  void Lista(int chave, std::initializer_list<int> ids) {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = " + std::to_string(chave));
    for (int id : ids)
      Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (" + std::to_string(chave) + ", " + std::to_string(id) +
           ")");
  }
  // Opens the manager on a trip (or on CT-e), presses `botao`, keeps the log and closes.
  void Opera(bool viagem, int id, const std::string& botao = "btnEnvia",
             const std::function<void()>& antes = nullptr) {
    // The list is written at once, while the steps below are merely queued and run in order inside
    // user->Run(). `antes` therefore finds the screen open and the button not yet pressed, and the
    // log has to be copied before the close step.
    Lista(viagem ? 14 : 15, {id});
    user->QueueAction([this, viagem] { viagem ? tela->gerenciarViagem() : tela->gerenciarCTe(); }, "entrada");
    if (antes) user->QueueAction(antes, "antes");
    user->Queue("click F_eDoc." + botao);
    user->QueueAction([this] { log_ = Log(); }, "log");
    user->Queue("close F_eDoc");
    user->Run();
  }
  std::vector<std::string> Corpos(const std::string& alvo) const {
    std::vector<std::string> r;
    for (const auto& q : server->requests())
      if (q.target.rfind(alvo, 0) == 0) r.push_back(q.body);
    return r;
  }
  // The same prefix filter as Corpos, but it keeps the whole target, for requests whose content
  // lies in the query string.
  std::vector<std::string> Alvos(const std::string& inicio) const {
    std::vector<std::string> r;
    for (const auto& q : server->requests())
      if (q.target.rfind(inicio, 0) == 0) r.push_back(q.target);
    return r;
  }
  // Cuts the first eight characters, the length of "arquivo=", without looking at them, then
  // undoes the percent encoding. It is meant for bodies of the send request; a body shorter than
  // eight characters makes substr throw.
  static std::string Arquivo(const std::string& corpo) {
    return manager_edoc::percent_decode(corpo.substr(std::string("arquivo=").size()));
  }
  std::string Situacao(int id) {
    return Scalar("SELECT SITUACAO FROM NORVA_FIS.CTE WHERE ID_CTE = " + std::to_string(id));
  }
  // Compares whole lines, colour and weight prefix included: "green+bold: CTe: 301 ..." does not
  // match the same text logged in black.
  bool NoLog(const std::string& linha) const { return std::find(log_.begin(), log_.end(), linha) != log_.end(); }
  std::vector<std::string> log_;
};

int Conta(const std::string& texto, const std::string& parte) {
  int n = 0;
  // The search resumes one character after the last hit, so overlapping hits count too: "aa" is
  // found twice in "aaa".
  for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

TEST_F(CTeEnvio, ATripOfThreeInOneBatchIsAuthorised) {
  Opera(true, 512);
  const auto envios = Corpos("/ManagerAPIWeb/cte/envia");
  ASSERT_EQ(envios.size(), 1u) << testing::PrintToString(log_);
  const std::string tx2 = Arquivo(envios[0]);
  // CURRVAL gives the last number this session drew from the sequence, so it must be read after
  // the send, which drew it for the batch.
  const std::string lote = Scalar("SELECT NORVA_FIS.SQ_CTE_NUMERO_LOTE.CURRVAL FROM DUAL");
  // The batch header comes first, with the lot number and layout, and the first document follows
  // it directly. rfind at position 0 returns 0 for a text that starts this way.
  EXPECT_EQ(tx2.rfind("incluirenviCTe\r\nidLote=" + lote + "\r\nversao=3.00\r\nsalvarenviCTe\r\nFormato=tx2\r\nincluirCTe\r\n",
                      0),
            0u)
      << tx2;
  // The header's "incluirenviCTe" does not contain "incluirCTe", so the count is that of the
  // documents alone.
  EXPECT_EQ(Conta(tx2, "incluirCTe\r\n"), 3);
  EXPECT_EQ(Conta(tx2, "emaildestinatario="), 3);
  const auto consultas = Alvos("/ManagerAPIWeb/cte/consulta?Campos=nprotenvio,chave,cstat,xmotivo");
  ASSERT_EQ(consultas.size(), 1u);
  // The consultation filters by the lot sent above, which is how one query covers the three CT-e.
  EXPECT_NE(consultas[0].find("&Visao=TspdCTe&Filtro=lote=" + lote), std::string::npos);
  // The flag gathers over every header of every request, so one send request with the right cookie
  // is enough.
  bool cookie = false;
  for (const auto& q : server->requests())
    for (const auto& [nome, valor] : q.headers)
      cookie |= q.target == "/ManagerAPIWeb/cte/envia" && nome == "Cookie" &&
                valor.rfind("ManagerAPIWeb=cnpj=77888999000181&grupo=SERRAAZUL&", 0) == 0;
  EXPECT_TRUE(cookie);
  for (const char* l : {"black: Montando lote de envio CTe...", "black: CTe 301 adicionado ao lote.",
                        "black: CTe 303 adicionado ao lote.", "black: Enviando Lote...aguardando retorno da SEFAZ",
                        "green+bold: CTe: 301 : Resultado: 100  Autorizado o uso do CT-e",
                        "green+bold: CTe: 303 : Resultado: 100  Autorizado o uso do CT-e"})
    EXPECT_TRUE(NoLog(l)) << l << testing::PrintToString(log_);
  for (int id : {1201, 1202, 1203}) {
    const std::string w = " FROM NORVA_FIS.CTE WHERE ID_CTE = " + std::to_string(id);
    EXPECT_EQ(Situacao(id), "A");
    EXPECT_EQ(Scalar("SELECT LENGTH(NUMERO_PROTOCOLO)" + w), "15");
    // TRUNC drops the time of day from both dates, so a difference of 0 means authorised today.
    EXPECT_EQ(Scalar("SELECT TRUNC(DATA_AUTORIZACAO) - TRUNC(SYSDATE)" + w), "0");
    EXPECT_NE(Scalar("SELECT ARQUIVO_CTE" + w).find("</cteProc>"), std::string::npos);
    EXPECT_EQ(Scalar("SELECT SUBSTR(ARQUIVO_TX2, 1, 10)" + w), "incluirCTe");
    EXPECT_EQ(Scalar("SELECT USUARIO_TRANSMISSAO" + w), "NORVA");
    EXPECT_EQ(Scalar("SELECT FORMA_EMISSAO" + w), "1");
  }
  EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
}

TEST_F(CTeEnvio, LayoutFourSendsOneRequestPerCTeInTheGridsOrder) {
  // The grid is sorted before the button is pressed. Descending order sets the expected sequence
  // apart from the ascending numbers 201 to 203.
  Opera(true, 511, "btnEnvia", [this] {
    tela->cxGridDBTViagem->GetColumnByFieldName("NUMERO_DOCUMENTO")->SetSortOrder(soDescending);
  });
  const auto envios = Corpos("/ManagerAPIWeb/cte/envia");
  ASSERT_EQ(envios.size(), 3u) << testing::PrintToString(log_);
  const char* numeros[] = {"203", "202", "201"};
  for (size_t i = 0; i < 3; ++i) {
    const std::string tx2 = Arquivo(envios[i]);
    // The text opens with the format line and goes straight to the document; this mode has no
    // batch header, which the last check of the loop confirms.
    EXPECT_EQ(tx2.rfind("Formato=tx2\r\nincluirCTe\r\n", 0), 0u) << tx2;
    EXPECT_EQ(Conta(tx2, "incluirCTe\r\n"), 1);
    EXPECT_NE(tx2.find(std::string("NCT_12=") + numeros[i] + "\r\n"), std::string::npos) << i;
    EXPECT_EQ(tx2.find("incluirenviCTe"), std::string::npos);
  }
  EXPECT_TRUE(NoLog("black: CTe 203 enviado a SEFAZ.")) << testing::PrintToString(log_);
  EXPECT_TRUE(NoLog("black: CTe 203 aguardando retorno da SEFAZ"));
  EXPECT_TRUE(NoLog("green+bold: CTe: 201 : Resultado: 100  Autorizado o uso do CT-e"));
  for (int id : {1101, 1102, 1103}) EXPECT_EQ(Situacao(id), "A");
}

TEST_F(CTeEnvio, AnEmitterWithAnAlphanumericCnpjIsAuthorisedWithItsLettersInTheText) {
  Exec("UPDATE NORVA_VEN.ENTIDADE SET CPF_CNPJ = '12.ABC.345/01DE-35' WHERE ID_ENTIDADE = 101");
  // The access key contains the year and month of issue, so the date is pinned to July 2026 to
  // give the fixed "2607" in the expected key.
  Exec("UPDATE NORVA_FIS.CTE SET DATA_EMISSAO = TO_DATE('15/07/2026 10:00', 'DD/MM/YYYY HH24:MI') WHERE ID_CTE = 1101");
  // Runs after the date has been changed, because it reads DATA_EMISSAO from the row. The document
  // number is passed twice, as the number and as the numeric code.
  Exec("UPDATE NORVA_FIS.CTE SET CHAVE_ACESSO = NORVA_FIS.CHAVE_ACESSO(41, DATA_EMISSAO, '12.ABC.345/01DE-35', 57, SERIE, "
       "NUMERO_DOCUMENTO, 1, NUMERO_DOCUMENTO) WHERE ID_CTE = 1101");
  server->add_account({"12ABC34501DE35", "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""});
  // 41 2607 12ABC34501DE35 57 001 000000201 1 00000201: the weighted sum of the characters' codes
  // minus 48 ("A" 17, "B" 18, "C" 19, "D" 20, "E" 21) is 713, rest 9, check digit 2
  const std::string chave = "41260712ABC34501DE35570010000002011000002012";
  // Checks the stored key first, so a wrong check digit shows up here and not as a puzzling answer
  // to the send.
  ASSERT_EQ(Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.CTE WHERE ID_CTE = 1101"), chave);
  Opera(false, 1101);
  const auto envios = Corpos("/ManagerAPIWeb/cte/envia");
  ASSERT_EQ(envios.size(), 1u) << testing::PrintToString(log_);
  const std::string tx2 = Arquivo(envios[0]);
  // The line breaks on both sides make this match a complete line, not a part of a longer value.
  EXPECT_NE(tx2.find("\r\nID_3=CTe" + chave + "\r\n"), std::string::npos) << tx2;
  EXPECT_NE(tx2.find("\r\nCDV_16=2\r\n"), std::string::npos);
  EXPECT_NE(tx2.find("\r\nCNPJ_95=12ABC34501DE35\r\n"), std::string::npos);
  EXPECT_EQ(Situacao(1101), "A") << testing::PrintToString(log_);
  EXPECT_TRUE(NoLog("green+bold: CTe: 201 : Resultado: 100  Autorizado o uso do CT-e")) << testing::PrintToString(log_);
}

TEST_F(CTeEnvio, RejectedCTeStayInProcessingWithARedLine) {
  Contas(539, 0);
  Opera(true, 512);
  EXPECT_TRUE(NoLog("red+bold: CTe: 301 : Resultado: 539  Rejeição: Falha no Schema XML")) << testing::PrintToString(log_);
  for (int id : {1201, 1202, 1203}) EXPECT_EQ(Situacao(id), "P") << "left for a resolve";
  EXPECT_EQ(Scalar("SELECT ARQUIVO_CTE FROM NORVA_FIS.CTE WHERE ID_CTE = 1201").find("cteProc"), std::string::npos)
      << "no authorised XML";
}

TEST_F(CTeEnvio, AParalysedServiceIsResolvedBackToTyping) {
  // The send itself leaves the three CT-e in processing; it is the later resolve that finds the
  // service paralysed and takes them back to typing.
  Contas(0, 109);
  Opera(true, 512);
  for (int id : {1201, 1202, 1203}) EXPECT_EQ(Situacao(id), "P");
  server->clear_requests();
  Opera(true, 512, "btnResolve");
  EXPECT_TRUE(NoLog("red+bold: SEFAZ: Serviço paralizado sem Previsão")) << testing::PrintToString(log_);
  EXPECT_TRUE(NoLog("red+bold: Serviço da SEFAZ paralisado: o CTe voltou para Digitação."));
  for (const std::string& linha : log_) EXPECT_EQ(linha.find("Operation aborted"), std::string::npos) << linha;
  // One discard for each CT-e of the trip, while the first resolve request is that of CT-e 301.
  EXPECT_EQ(Corpos("/ManagerAPIWeb/cte/descarta").size(), 3u);
  EXPECT_EQ(Corpos("/ManagerAPIWeb/cte/resolve").front(),
            "chaveNota=42261277888999000181570010000003011000003015");
  for (int id : {1201, 1202, 1203}) EXPECT_EQ(Situacao(id), "D");
  EXPECT_FALSE(server->document("42261277888999000181570010000003011000003015").has_value());
}

TEST_F(CTeEnvio, ACTeNotInTypingIsRefused) {
  // SEL is set directly in the dataset, so the CT-e counts as selected when the button is pressed
  // and the refusal has to come from the send. The situation "A" afterwards shows that the
  // document was left alone.
  Opera(false, 1105, "btnEnvia", [this] {
    tela->CTe->Q_Cte->Edit();
    tela->CTe->Q_Cte->FieldByName("SEL")->SetAsInteger(1);
    tela->CTe->Q_Cte->Post();
  });
  EXPECT_TRUE(Shown("Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o botão resolver caso "
                    "tenha CTe em Processamento."))
      << testing::PrintToString(Messages());
  EXPECT_TRUE(Corpos("/ManagerAPIWeb/cte/envia").empty());
  EXPECT_EQ(Situacao(1105), "A");
}

TEST_F(CTeEnvio, AFailingPreSendCheckKeepsTheCTeOutOfTheBatch) {
  // Seven digits, one more than the six the check allows for the capacity.
  Exec("UPDATE NORVA_FIS.CTE_VEICULO SET CAPACIDADE_KG = 1234567 WHERE ID_CTE = 1202");
  Opera(true, 512);
  const auto envios = Corpos("/ManagerAPIWeb/cte/envia");
  ASSERT_EQ(envios.size(), 1u);
  // The other two CT-e of the trip still travel in one batch; the failing one is left out and
  // stays in typing.
  EXPECT_EQ(Conta(Arquivo(envios[0]), "incluirCTe\r\n"), 2);
  EXPECT_TRUE(NoLog("red+bold: ERRO TAG CTe 302.O campo Capacidade (KG) do Veículo MAR3C45 ultrapassou 6 caracteres."));
  EXPECT_EQ(Situacao(1202), "D");
  EXPECT_EQ(Situacao(1201), "A");
}

TEST_F(CTeEnvio, AnEmptyKeyLeavesEveryCTeOfTheBatchAsItWas) {
  // Takes the key from the middle one of three. The fault of one CT-e stops the whole batch, so
  // 1201 and 1203 must be back in typing as well.
  Exec("UPDATE NORVA_FIS.CTE SET CHAVE_ACESSO = NULL WHERE ID_CTE = 1202");
  Opera(true, 512);
  EXPECT_TRUE(NoLog("red+bold: Atenção! A Chave de acesso não foi gerada corretamente!")) << testing::PrintToString(log_);
  EXPECT_TRUE(Corpos("/ManagerAPIWeb/cte/envia").empty());
  for (int id : {1201, 1202, 1203}) EXPECT_EQ(Situacao(id), "D") << "nothing was sent";
}

TEST_F(CTeEnvio, ContingencyReasonIsBoundAndRequiredInFSDA) {
  // First attempt without a reason: the message appears and no request leaves. The second attempt
  // below picks the same mode and fills the reason in.
  Opera(true, 512, "btnEnvia", [this] { tela->comboModo->SetItemIndex(1); });
  EXPECT_TRUE(Shown("Atenção! Informe o motivo da Contingência para prosseguir! "));
  EXPECT_TRUE(Corpos("/ManagerAPIWeb/cte/envia").empty());
  server->clear_requests();
  // The quote and the statement text are there on purpose: the column must return the very same
  // characters, which works when the value is bound and not pasted into the SQL.
  const std::string motivo = "Falha na SEFAZ'; DELETE FROM NORVA_FIS.CTE; --";
  Opera(true, 512, "btnEnvia", [this, motivo] {
    tela->comboModo->SetItemIndex(1);
    tela->ComboBoxMotivoContingencia->SetText(motivo);
  });
  EXPECT_EQ(Scalar("SELECT CONTINGENCIA_JUSTIFICATIVA FROM NORVA_FIS.CTE WHERE ID_CTE = 1201"), motivo)
      << testing::PrintToString(log_) << testing::PrintToString(Messages());
  EXPECT_EQ(Scalar("SELECT FORMA_EMISSAO FROM NORVA_FIS.CTE WHERE ID_CTE = 1201"), "5");
  // Eight CT-e lie in this id range, and all must still exist after the send.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.CTE WHERE ID_CTE BETWEEN 1101 AND 1203"), "8");
}

TEST_F(CTeEnvio, ARefusedOrLostRequest) {
  // Each case ties one scenario to the key of the trip's first CT-e. Trip 511 sends one request
  // per CT-e, so the refusal meets 201 alone; trip 512 sends a single batch, so the lost answer
  // concerns all three.
  const struct {
    bool viagem511;
    Action acao;
    const char* chave;
    const char* situacao;  // of the CT-e named
    const char* linha;
  } casos[] = {
      // The Manager refuses the request: it holds nothing, the CT-e is put back; the walk ends.
      {true, Action::Exception, "41261244555666000181570010000002011000002016", "D", "red+bold: EspdManException falhou"},
      // No answer to the batch: it may have arrived, the CT-e stay in processing for a resolve.
      {false, Action::Drop, "42261277888999000181570010000003011000003015", "P", nullptr},
  };
  for (const auto& c : casos) {
    manager_edoc::Scenario s;
    s.action = c.acao;
    s.chave = c.chave;
    s.text = "falhou";
    // The rule is added before the screen opens and waits for a request that concerns its key.
    server->add_scenario(s);
    Opera(true, c.viagem511 ? 511 : 512);
    const std::string id = c.viagem511 ? "1101" : "1201";
    // Situation and form of issue are read as one text: "D1" for the refused CT-e, "P1" for the
    // one whose answer was lost.
    EXPECT_EQ(Scalar("SELECT SITUACAO || FORMA_EMISSAO FROM NORVA_FIS.CTE WHERE ID_CTE = " + id),
              std::string(c.situacao) + "1")
        << testing::PrintToString(log_);
    if (c.linha) {
      EXPECT_TRUE(NoLog(c.linha)) << testing::PrintToString(log_);
      EXPECT_EQ(Corpos("/ManagerAPIWeb/cte/envia").size(), 1u) << "the walk ends at the refusal";
      // The second CT-e of the trip was not reached, so it is still in typing.
      EXPECT_EQ(Situacao(1102), "D");
    } else {
      // A lost answer must end the log with the notice that the request may have arrived, since
      // putting the CT-e back to typing could lead to a second send.
      EXPECT_NE(log_.back().find("pode ter chegado ao Manager eDoc: os CTe permanecem em Processamento."),
                std::string::npos)
          << testing::PrintToString(log_);
    }
    // Without this the next case would count the send of this one too.
    server->clear_requests();
  }
}

// ---- resolve and discard ---------------------------------------------------------------------

class CTeResolve : public CTeEnvio {
 protected:
  // CT-e 301 of the batch left in processing at the Manager.
  void EmProcessamento() {
    // Drops the rules of an earlier case, so a Resolve without a call to Regras adds none.
    regras_.clear();
    manager_edoc::Scenario s;
    s.action = Action::Processing;
    s.times = 3;
    server->add_scenario(s);
    Opera(true, 512);
    // A failed ASSERT returns from this helper alone: the requests are then not cleared and the
    // calling test goes on.
    ASSERT_EQ(Situacao(1201), "P");
    server->clear_requests();
  }
  // Request rules for CT-e 301, in the order its requests come: the first lets the
  // consultation through, the others answer the resolve (and the discard).
  void Regras(std::initializer_list<std::pair<Action, const char*>> regras) {
    // With two pairs given, three rules result: one that lets the consultation through, one for
    // the resolve and one for the discard. The order matters, as each rule is meant for the next
    // request on the same key.
    std::vector<manager_edoc::Scenario> r;
    manager_edoc::Scenario passa;
    passa.action = Action::Slow;
    passa.chave = kChave;
    r.push_back(passa);
    for (const auto& [acao, classe] : regras) {
      manager_edoc::Scenario s;
      s.action = acao;
      s.chave = kChave;
      s.exception_class = classe;
      s.text = "falhou";
      r.push_back(s);
    }
    regras_ = r;
  }
  void Resolve() {
    // The rules are added once the screen is open, right before the click, so requests made while
    // opening it cannot use them up.
    Opera(true, 512, "btnResolve", [this] {
      for (const auto& s : regras_) server->add_scenario(s);
    });
  }
  std::vector<manager_edoc::Scenario> regras_;
  // The access key of CT-e 301, id 1201: the number stands in it as 000000301 and again in the
  // code 00000301, with the check digit 5 at the end.
  static constexpr const char* kChave = "42261277888999000181570010000003011000003015";
};

TEST_F(CTeResolve, AProcessingCTeIsResolvedToAuthorised) {
  EmProcessamento();
  Resolve();
  EXPECT_EQ(Situacao(1201), "A") << testing::PrintToString(log_);
  EXPECT_TRUE(NoLog("black: Consultando CTe ..."));
  EXPECT_TRUE(NoLog("black: Resolvendo CTe..."));
  EXPECT_TRUE(NoLog("green+bold: CTe: 301 : Resultado: 100  Autorizado o uso do CT-e"));
}

TEST_F(CTeResolve, FailuresOfTheResolve) {
  // `descartes` counts the discard requests that were made, not those that succeeded: it is 1 in
  // the third case although that discard is refused. A null `linha` means that no log line is
  // checked.
  const struct {
    std::initializer_list<std::pair<Action, const char*>> regras;
    const char* situacao;
    size_t descartes;
    const char* linha;
  } casos[] = {
      // A refused resolve: discarded at the Manager, back to typing.
      {{{Action::Exception, "EspdManException"}}, "D", 1, "red+bold: EspdManException falhou"},
      // The Manager does not know the CT-e: back to typing without a discard.
      {{{Action::Exception, "EspdManCTeHandleNotFoundException"}}, "D", 0,
       "red+bold: EspdManCTeHandleNotFoundException falhou"},
      // The discard fails too: the CT-e stays in processing.
      {{{Action::Exception, "EspdManException"}, {Action::Exception, "EspdManException"}}, "P", 1,
       "red+bold: Problemas ao descartar CTe do Manager e-Doc!EspdManException falhou"},
      // No answer: the authority may hold it, it stays in processing and nothing is discarded.
      {{{Action::Drop, ""}}, "P", 0, nullptr},
  };
  for (const auto& c : casos) {
    // Each case sends the trip anew, so that CT-e 301 is in processing when its rules come into
    // play.
    EmProcessamento();
    Regras(c.regras);
    Resolve();
    EXPECT_EQ(Situacao(1201), c.situacao) << testing::PrintToString(log_);
    EXPECT_EQ(Corpos("/ManagerAPIWeb/cte/descarta").size(), c.descartes) << testing::PrintToString(log_);
    if (c.linha) {
      EXPECT_TRUE(NoLog(c.linha)) << testing::PrintToString(log_);
    }
    server->clear_scenarios();
    Exec("UPDATE NORVA_FIS.CTE SET SITUACAO = 'D' WHERE ID_CTE BETWEEN 1201 AND 1203");
    server.reset();
    Contas(0, 0);
  }
}

TEST_F(CTeResolve, OnlyInNormalMode) {
  EmProcessamento();
  // Index 2 selects a mode other than Normal. The refusal comes before any resolve request, and
  // the CT-e stays in processing.
  Opera(true, 512, "btnResolve", [this] { tela->comboModo->SetItemIndex(2); });
  EXPECT_TRUE(Shown("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
  EXPECT_TRUE(Corpos("/ManagerAPIWeb/cte/resolve").empty());
  EXPECT_EQ(Situacao(1201), "P");
}

}  // namespace

// Queues a series of ticks on the first grid row, changing the documents in between, and records
// the buttons after each one. Nothing happens until user->Run(), so the expectations come after
// it.
TEST_F(CTeEnvio, ATickInTheCTeGridsSetsTheButtonsByTheLastCTeTicked) {
  struct Estado {
    bool envia, imprime, preview, cancela, certificados, termo;
  };
  std::vector<Estado> estados;
  // Runs later, inside user->Run(), and appends to `estados`. The term button is judged by whether
  // it is visible, the others by whether they are enabled.
  auto le = [&] {
    estados.push_back({tela->btnEnvia->Enabled(), tela->btnImprime->Enabled(), tela->btnPreview->Enabled(),
                       tela->btnCancela->Enabled(), tela->BtnCertificados->Enabled(),
                       tela->btnTermoCompromisso->Visible()});
  };
  // the term button shown before each tick: only a paper CT hides it
  auto mostraTermo = [&] { user->QueueAction([this] { tela->btnTermoCompromisso->SetVisible(true); }, "term"); };
  // One round: clear the ticks, show the term button, tick row 0, record. Clearing comes first
  // because a tick on a row already ticked would take it off.
  auto marca = [&](const std::string& grade) {
    user->Queue("click F_eDoc.b_DesmarcarTodos");
    mostraTermo();
    user->Queue("tick F_eDoc." + grade + " 0");
    user->QueueAction(le, "buttons");
  };
  Lista(14, {511});
  user->QueueAction([this] { tela->gerenciarViagem(); }, "gerenciarViagem");
  marca("cxGridDBTViagem");  // an electronic CT-e: every button
  // a paper CT: printing only; issued outside the system, it may be cancelled
  user->QueueAction([this] { Exec("UPDATE NORVA_FIS.CTE SET MODELO = '08' WHERE ID_CTE_VIAGEM = 511"); }, "paper");
  // The model has become '08' in the database since the first round, and the new tick must pick
  // that up without the screen being opened again.
  marca("cxGridDBTViagem");
  // The category changes while the model stays '08', so the difference to the second round is the
  // cancel button alone.
  user->QueueAction([this] { Exec("UPDATE NORVA_FIS.CTE SET ID_CATEGORIA_CTE = 2 WHERE ID_CTE_VIAGEM = 511"); },
                    "outside");
  marca("cxGridDBTViagem");
  // the tick taken back: nothing ticked, no button
  mostraTermo();
  // Row 0 is still ticked from the third round and the ticks are not cleared here, so this takes
  // the tick off.
  user->Queue("tick F_eDoc.cxGridDBTViagem 0");
  user->QueueAction(le, "buttons");
  user->Queue("close F_eDoc");
  user->Run();
  // Three rounds and the tick taken back make four records; the indexes below need all four.
  ASSERT_EQ(estados.size(), 4u) << transcript.str();
  // One letter for each button in a fixed place, a dash where it is off: "-IP--" leaves print and
  // preview. The certificates button has no letter, hence its separate checks.
  auto texto = [](const Estado& e) {
    return std::string(e.envia ? "E" : "-") + (e.imprime ? "I" : "-") + (e.preview ? "P" : "-") +
           (e.cancela ? "C" : "-") + (e.termo ? "T" : "-");
  };
  EXPECT_EQ(texto(estados[0]), "EIPCT");
  EXPECT_EQ(texto(estados[1]), "-IP--");
  EXPECT_FALSE(estados[1].certificados);
  EXPECT_EQ(texto(estados[2]), "-IPC-");
  EXPECT_FALSE(estados[2].certificados);
  // With nothing ticked the four action buttons go off, but the term button shown beforehand stays
  // visible.
  EXPECT_EQ(texto(estados[3]), "----T");
  // The ticked CT-e are kept under key 1, so the tick taken back must leave no row there.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1"), "0");

  // the standalone grid the same way
  Exec("UPDATE NORVA_FIS.CTE SET MODELO = '57', ID_CATEGORIA_CTE = 1 WHERE ID_CTE_VIAGEM = 511");
  // Empties the four earlier records, so the size check below counts the standalone grid alone.
  estados.clear();
  Lista(15, {1101, 1102});
  user->QueueAction([this] { tela->gerenciarCTe(); }, "gerenciarCTe");
  marca("cxGridDBTCTeAvulso");
  user->Queue("close F_eDoc");
  user->Run();
  ASSERT_EQ(estados.size(), 1u) << transcript.str();
  EXPECT_EQ(texto(estados[0]), "EIPCT");
  // Two CT-e are listed but one is ticked, and the list under key 1 follows the tick.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1"), "1");
}
