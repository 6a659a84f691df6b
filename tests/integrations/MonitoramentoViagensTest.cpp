// The Pathfind and Trafegus layouts of the trip-monitoring screen against the monitoring stand-in,
// on the demo rows of companies 98 (Pathfind) and 99 (Trafegus).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>

#include "IntegracoesFixture.h"
#include "integrations/console/U_ConsoleIntegracao.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "peers/monitoramento/MonitoramentoServer.h"
#include "rtl/DateUtils.h"
#include "ui/Forms.h"
#include "ui/ScriptedUser.h"

namespace {

class MonitoramentoViagensTest : public IntegracoesTest {
 public:
  using IntegracoesTest::Exec;
  // The accounts are overwritten on each call, while routes and drivers get their defaults only
  // when the list is empty. A test that passes its own rotas therefore keeps them, as the
  // encoded-route test does with "RT 98/01".
  void Inicia(int empresa, double romaneio, monitoramento::Options o = {}) {
    o.server.accounts = {{"pathfind", "demo-pathfind-chave", "token-pathfind-demo"},
                         {"trafegus", "demo-trafegus-senha", ""}};
    if (o.rotas.empty()) o.rotas = {{"RT-9801", {"POI-A", "POI-B"}}};
    if (o.motoristas.empty()) o.motoristas = {{"567.891.234-56", "MOT-77"}};
    standIn = monitoramento::make_server(o);
    standIn->start();
    // Both API rows are redirected whatever the company, so neither layout can reach the address
    // stored with the demo rows. The base address is read from the server once it has been
    // started.
    Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + standIn->base_url() + "/pathfind/' WHERE ID_INTEGRACAO_API = 981");
    Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + standIn->base_url() + "/trafegus/' WHERE ID_INTEGRACAO_API = 982");
    user = std::make_unique<ui::ScriptedUser>(transcript);
    Abre(empresa, romaneio);
  }
  // Opens the form on one load, freeing the form opened before. Company and load are set before
  // FormShow, which is called by hand because no window is shown. Called again after a change to
  // the load's row, it gives a form set up on the new state.
  void Abre(int empresa, double romaneio) {
    if (tela) tela->Free();
    tela = TCustomForm::Create<TF_IntegracaoMonitoramentoViagens>(nullptr);
    tela->vCodigoEmpresa = empresa;
    tela->vSequencialRomaneio = romaneio;
    tela->FormShow(nullptr);
  }
  // The form goes first, while the server and the scripted user it worked with still exist, and
  // the base class tears down last. The pointer keeps its value after Free, so a test that calls
  // this in mid-body must clear it before opening another form.
  void TearDown() override {
    if (tela) tela->Free();
    standIn.reset();
    user.reset();
    IntegracoesTest::TearDown();
  }
  // "METHOD target" of every call the stand-in served.
  std::vector<std::string> Chamadas() {
    std::vector<std::string> out;
    for (const auto& r : standIn->requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
  std::string Corpo(const std::string& operacao) {
    for (const auto& r : standIn->requests())
      if (r.operation == operacao) return r.body;
    return "<none>";
  }
  // The progress box's lines, each ended by "\n".
  std::string Texto() {
    std::string t = tela->memoRetorno->Lines()->Text();
    // Carriage returns are dropped so that an expected text can span two lines with a plain "\n"
    // between them.
    t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
    return t;
  }
  // A substring search over the whole box: the expected text may be just the start of a line or
  // run over a line break.
  bool Mostra(const std::string& linha) { return Texto().find(linha) != std::string::npos; }
  // A load whose status is NULL reads as "". The number is cast to an integer because to_string of
  // a double would write 9801 as "9801.000000".
  std::string Status(double romaneio) {
    return Scalar("SELECT STATUS_MONITORAMENTO FROM NORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " +
                  std::to_string(static_cast<long long>(romaneio)));
  }
  // Identifier and situation of every log row of the API, oldest first.
  std::vector<std::string> Log(int api) {
    // A log row names its resource but not its API, so the API is reached through the resource
    // table. Ordering by the row's id keeps the rows in the order the steps were logged.
    return Rows("SELECT L.IDENTIFICADOR || ' | ' || L.SITUACAO FROM NORVA_MAT.INTEGRACAO_LOG L"
                "  JOIN NORVA_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO"
                " WHERE R.ID_INTEGRACAO_API = " + std::to_string(api) + " ORDER BY L.ID_INTEGRACAO_LOG");
  }
  void Roteiro(const std::string& operacao, int status, const std::string& corpo) {
    standin::Script s;
    s.operation = operacao;
    s.status = status;
    s.body = corpo;
    standIn->script(s);
  }

  // Declared ahead of the scripted user, which is built on it, so it is destroyed after the user.
  std::ostringstream transcript;
  std::unique_ptr<ui::ScriptedUser> user;
  std::unique_ptr<standin::Server> standIn;
  // Created without an owner, so the fixture frees it, in Abre or TearDown.
  TF_IntegracaoMonitoramentoViagens* tela = nullptr;
};

// ---- Pathfind ----------------------------------------------------------------------------------

TEST_F(MonitoramentoViagensTest, PathfindLoadIsConfirmedReleasedAndRevertedWithOneToken) {
  Inicia(98, 9801);
  tela->btn_EnviaClick(nullptr);
  // One click runs three requests in a fixed order: the login for the token, the confirmation of
  // the loading, then the release of the route.
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"POST /pathfind/auth/login", "POST /pathfind/routes/confirm-loading",
                                                  "POST /pathfind/routes/RT-9801/release"}))
      << Texto();
  // every POI of the load under the first row's route
  EXPECT_EQ(Corpo("confirmarCarregamento"), R"([{"idRoute":"RT-9801","pois":["POI-A","POI-B"]}])");
  EXPECT_EQ(Status(9801), "2");
  // the release requested is a complete send: the manager reports it as one
  EXPECT_TRUE(tela->vViagemFaturada);
  // One row for each of the three requests, the login included, each closed as concluded.
  EXPECT_EQ(Log(981), (std::vector<std::string>{"Atualização Token INCLUSÃO | Integração Concluida",
                                                "Confirmação de Careregamento Concluído INCLUSÃO | Integração Concluida",
                                                "Liberação de Viagem Concluído INCLUSÃO | Integração Concluida"}));
  // neither the key nor the token reaches the log
  EXPECT_EQ(Scalar("SELECT JSON_ENVIO || ' ' || JSON_RETORNO FROM NORVA_MAT.INTEGRACAO_LOG L"
                   " WHERE L.ID_INTEGRACAO_RECURSO = 9811"),
            R"({"operationCode":"OP-DEMO","userCode":"pathfind"} {"expiresIn":7200})");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG WHERE JSON_RETORNO LIKE '%token-pathfind-demo%'"
                   " OR JSON_ENVIO LIKE '%demo-pathfind-chave%'"),
            "0");

  // From here each list starts empty. Neither of the next two lists holds a login, which shows
  // that the token obtained by the send is used again.
  standIn->clear_requests();
  tela->btnCorrigeClick(nullptr);
  // Resolve asks for the release with a GET and changes nothing at the provider; the answer moves
  // the load from "2", in release, to "3", released.
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"GET /pathfind/routes/RT-9801/release"})) << Texto();
  EXPECT_EQ(Status(9801), "3");
  EXPECT_TRUE(Mostra("Processo de Liberação de Viagem Concluído"));

  standIn->clear_requests();
  // The answer is queued before the click because the handler runs to its end inside the call,
  // with no chance to answer its question later.
  user->QueueAnswer(mrYes);
  tela->btnCancelaClick(nullptr);
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"POST /pathfind/routes/RT-9801/revert"})) << Texto();
  // A reverted load goes to "0", not back to the NULL it had before the first send.
  EXPECT_EQ(Status(9801), "0");
  EXPECT_TRUE(Mostra("Liberação de Viagem Cancelada"));
}

// Each case puts the load in a state, presses a button that does not fit it and expects the
// matching message, with no request, no log row and the status unchanged.
TEST_F(MonitoramentoViagensTest, PathfindChecksRefuseTheStepsOutOfOrderBeforeAnyRequest) {
  struct Caso {
    double romaneio;
    const char* status;  // NULL: not sent
    void (TF_IntegracaoMonitoramentoViagens::*botao)(TObject*);
    const char* linha;
  };
  // The first four cases are refused by the load's status. The last is refused by its data: load
  // 9802 has not been sent, but its order 9803 has no monitoring id.
  const Caso casos[] = {
      {9801, "NULL", &TF_IntegracaoMonitoramentoViagens::btnCorrigeClick,
       "Atenção, viagem não enviada, utilize o botão Envia"},
      {9801, "'2'", &TF_IntegracaoMonitoramentoViagens::btn_EnviaClick, "Viagem em Liberação, utilize a opção Resolve"},
      {9801, "'3'", &TF_IntegracaoMonitoramentoViagens::btn_EnviaClick, "Viagem Liberada"},
      {9801, "'1'", &TF_IntegracaoMonitoramentoViagens::btnCancelaClick, "Atenção viagem não liberada!"},
      {9802, "NULL", &TF_IntegracaoMonitoramentoViagens::btn_EnviaClick,
       "Atenção, pedido 9803 não possui id de monitoramento informado "},
  };
  Inicia(98, 9801);
  for (const Caso& c : casos) {
    // The status is pasted in as an SQL literal, so the table can hold both NULL and a quoted
    // digit.
    Exec(std::string("UPDATE NORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = ") + c.status +
         " WHERE SEQUENCIAL_ROMANEIO = " + std::to_string(static_cast<long long>(c.romaneio)));
    // The form is opened again after the update so that it starts from the status just written.
    Abre(98, c.romaneio);
    // A Yes stands ready for any question the button asks, so a refusal cannot be put down to the
    // user declining.
    user->QueueAnswer(mrYes);
    (tela->*c.botao)(nullptr);
    EXPECT_TRUE(Mostra(c.linha)) << c.linha << "\n" << Texto();
    // The request list is not cleared between cases, so this also covers the cases before it.
    EXPECT_TRUE(Chamadas().empty()) << c.linha;
    // Character 1 of the literal "'2'" is the digit 2; NULL is read back as an empty text.
    EXPECT_EQ(Status(c.romaneio), c.status == std::string("NULL") ? "" : std::string(c.status).substr(1, 1));
  }
  EXPECT_TRUE(Log(981).empty());
}

TEST_F(MonitoramentoViagensTest, PathfindRefusalsAreLoggedAndLeaveTheStateAsItWas) {
  Inicia(98, 9801);
  // the confirmation refused: its failure line, the abort, one row under the resource
  Roteiro("confirmarCarregamento", 400, R"({"message":"POI fora da rota"})");
  // The click itself returns normally: the refusal and the abort that follows are found as lines
  // in the progress box, not as an exception reaching the test.
  tela->btn_EnviaClick(nullptr);
  EXPECT_TRUE(Mostra("Atenção! Falha na Confirmação do Carregamento de Pedidos - {\"message\":\"POI fora da rota\"}, "
                     "verique no console de integração"))
      << Texto();
  EXPECT_TRUE(Mostra("Operation aborted"));
  EXPECT_EQ(Status(9801), "");
  EXPECT_FALSE(tela->vViagemFaturada);
  // The confirmation is the last call, so the release that would follow it was not requested.
  EXPECT_EQ(Chamadas().back(), "POST /pathfind/routes/confirm-loading");
  // Two columns are selected here, and Rows joins them with " | ", the same separator other
  // queries write out themselves. The body sent is kept in the log even though the provider
  // refused it.
  EXPECT_EQ(Rows("SELECT L.IDENTIFICADOR, L.JSON_ENVIO FROM NORVA_MAT.INTEGRACAO_LOG L WHERE L.ID_INTEGRACAO_RECURSO = 9812"),
            (std::vector<std::string>{"Confirmação de Careregamento Pendente INCLUSÃO | "
                                      R"([{"idRoute":"RT-9801","pois":["POI-A","POI-B"]}])"}));

  // a revert the provider refuses (nothing released there): its line, and now a row of its own
  Exec("UPDATE NORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '3' WHERE SEQUENCIAL_ROMANEIO = 9801");
  // Cleared so that the next check cannot match text from the refused confirmation.
  tela->memoRetorno->Lines()->Clear();
  user->QueueAnswer(mrYes);
  tela->btnCancelaClick(nullptr);
  EXPECT_TRUE(Mostra("statuscode: 409 error: {\"message\":\"Fora de ordem: viagem não liberada\"}")) << Texto();
  EXPECT_EQ(Status(9801), "3");
  // For the revert, JSON_ENVIO holds the address called.
  EXPECT_EQ(Rows("SELECT L.IDENTIFICADOR || ' | ' || L.JSON_ENVIO FROM NORVA_MAT.INTEGRACAO_LOG L"
                 " WHERE L.ID_INTEGRACAO_RECURSO = 9816"),
            (std::vector<std::string>{"Processo de Cancelamento da Liberação de Viagem Pendente INCLUSÃO | " +
                                      standIn->base_url() + "/pathfind/routes/RT-9801/revert"}))
      << Texto();

  // and one that fails outright (a server error): the failure line and its row too
  Roteiro("reverterliberacaoViagem", 500, "{}");
  tela->memoRetorno->Lines()->Clear();
  user->QueueAnswer(mrYes);
  tela->btnCancelaClick(nullptr);
  EXPECT_TRUE(Mostra("Atenção! Falha no Cancelamento da Liberação da Viagem - ")) << Texto();
  // Two rows: the 409 refusal above and this 500. Each failed attempt adds its own row instead of
  // updating the earlier one.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO = 9816"), "2");
}

TEST_F(MonitoramentoViagensTest, AFailedTokenRequestKeepsNoValidityAndTheNextRunAsksAgain) {
  Inicia(98, 9801);
  // Sets a wrong key and leaves an old token in the row, to show whether a failed login would fall
  // back on that token or overwrite it.
  Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET SENHA = 'chave-errada', TOKEN = 'token-antigo' WHERE ID_INTEGRACAO_API = 981");
  tela->btn_EnviaClick(nullptr);
  EXPECT_TRUE(Mostra("Erro ao executar {\"message\":\"Usuário ou chave inválidos\"}")) << Texto();
  // The login is the only call: without a new token the send stops before the confirmation.
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"POST /pathfind/auth/login"}));
  // NVL turns a missing validity into "none". The old token text stays in the row, but with no
  // validity beside it the next run asks for a new one.
  EXPECT_EQ(Scalar("SELECT NVL(TO_CHAR(VALIDADE_TOKEN), 'none') || ' ' || TOKEN FROM NORVA_MAT.INTEGRACAO_API"
                   " WHERE ID_INTEGRACAO_API = 981"),
            "none token-antigo");
  EXPECT_EQ(Log(981), (std::vector<std::string>{"Atualização Token Falha INCLUSÃO | Integração Pendente (Falha)"}));

  Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET SENHA = 'demo-pathfind-chave' WHERE ID_INTEGRACAO_API = 981");
  standIn->clear_requests();
  tela->memoRetorno->Lines()->Clear();
  tela->btn_EnviaClick(nullptr);
  // The login comes first again on the same open form, so the corrected key is picked up without
  // reopening it.
  EXPECT_EQ(Chamadas().front(), "POST /pathfind/auth/login");
  EXPECT_EQ(Status(9801), "2") << Texto();
  EXPECT_EQ(Scalar("SELECT TOKEN FROM NORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 981"), "token-pathfind-demo");
}

TEST_F(MonitoramentoViagensTest, TheRouteIdGoesIntoThePathEncoded) {
  monitoramento::Options o;
  o.rotas = {{"RT 98/01", {"POI-A"}}};
  Exec("UPDATE NORVA_VEN.PEDIDO SET ROTA_MONITORAMENTO_ID = 'RT 98/01', ROTA_MONITORAMENTO_POI = 'POI-A'"
       " WHERE SEQUENCIAL_ROMANEIO = 9801");
  Inicia(98, 9801, o);
  tela->btn_EnviaClick(nullptr);
  // The blank becomes %20 and the slash %2F, so "RT 98/01" stays a single path segment; a bare
  // slash would split it in two.
  EXPECT_EQ(Chamadas().back(), "POST /pathfind/routes/RT%2098%2F01/release") << Texto();
  EXPECT_EQ(Status(9801), "2");
}

TEST_F(MonitoramentoViagensTest, AMissingResourceRowStopsWithItsMessage) {
  // 9812 is the resource of the loading confirmation; the login's resource stays in place.
  Exec("DELETE FROM NORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 9812");
  Inicia(98, 9801);
  tela->btn_EnviaClick(nullptr);
  // The "\n" inside the expected text requires the abort line to follow the message directly.
  EXPECT_TRUE(Mostra("Atenção, recurso confirmarCarregamento não parametrizado na API 981, verifique no console de "
                     "Integração.\nOperation aborted"))
      << Texto();
  // The login still went out, so a resource row is looked up when its step is reached, not for the
  // whole chain beforehand.
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"POST /pathfind/auth/login"}));
  EXPECT_EQ(Status(9801), "");
}

TEST_F(MonitoramentoViagensTest, TheButtonsStayDisabledWhileADispatchRuns) {
  Inicia(98, 9801);
  std::vector<bool> habilitados;
  // The hook is called for the progress lines while the send is still running, which makes it a
  // probe into the middle of the dispatch: each line adds one sample for each of the three
  // buttons.
  tela->LogGerenciador = [&](const std::string&, TColor) {
    for (TButton* b : {tela->btn_Envia, tela->btnCorrige, tela->btnCancela}) habilitados.push_back(b->Enabled());
    return false;
  };
  tela->btn_EnviaClick(nullptr);
  // Without this check the count of zero below would also hold if the hook had not been called at
  // all.
  ASSERT_FALSE(habilitados.empty());
  EXPECT_EQ(std::count(habilitados.begin(), habilitados.end(), true), 0);
  EXPECT_TRUE(tela->btn_Envia->Enabled() && tela->btnCorrige->Enabled() && tela->btnCancela->Enabled());
}

TEST_F(MonitoramentoViagensTest, TheManagerShownTakesEveryLine) {
  Inicia(98, 9801);
  std::vector<std::string> gerenciador;
  // Returning true tells the form that the manager has taken the line, so the line is kept out of
  // the form's own progress box.
  tela->LogGerenciador = [&](const std::string& texto, TColor) {
    gerenciador.push_back(texto);
    return true;
  };
  tela->btn_EnviaClick(nullptr);
  EXPECT_EQ(gerenciador.front(), "Integração Monitoramento de Viagens..");
  EXPECT_EQ(gerenciador.size(), 5u);
  // Trimmed, as the box may still give back blank space or a line end when nothing was written to
  // it.
  EXPECT_EQ(Trim(Texto()), "");
}

// ---- Trafegus ----------------------------------------------------------------------------------

TEST_F(MonitoramentoViagensTest, TrafegusTripGoesOutWithItsPartiesIsMadeEffectiveAndCancelled) {
  Inicia(99, 9901);
  tela->btn_EnviaClick(nullptr);
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{
                            "GET /trafegus/veiculo/TRF2B22", "POST /trafegus/veiculo",
                            "GET /trafegus/motorista/567.891.234-56", "GET /trafegus/ajudante/678.912.345-67",
                            "POST /trafegus/ajudante", "GET /trafegus/transportador/33.444.555%2F0001-81",
                            "POST /trafegus/transportador", "POST /trafegus/viagem", "PUT /trafegus/viagem/5003/status"}))
      << Texto();
  // Every request is checked, lookups included, for both the application header and the account.
  for (const auto& r : standIn->requests()) {
    EXPECT_EQ(r.Header("X-App-Trafegus"), "517") << r.target;
    EXPECT_EQ(r.account, "trafegus") << r.target;
  }
  EXPECT_EQ(Corpo("Enviarveiculo"), R"({"veiculo":[{"placa":"TRF2B22","tipo_veiculo":"2"}]})");
  EXPECT_EQ(Corpo("Enviarajudante"), R"({"ajudante":[{"cpf_ajudante":"678.912.345-67","nome":"CLÁUDIO DE SOUZA"}]})");
  EXPECT_EQ(Corpo("Enviartransportador"),
            R"({"transportador":[{"documento_transportador":"33.444.555/0001-81","tipo_pessoa":"pjur",)"
            R"("nome":"RODOFRIO TRANSPORTES LTDA","razao_social":"RODOFRIO TRANSPORTES LTDA"}]})");
  // The leading blank is part of the body as sent. Status 1 makes the trip effective; the
  // cancellation further down sends 2.
  EXPECT_EQ(Corpo("StatusViagem"), R"( {"status_viagem":{"id_novo_status":1}})");
  EXPECT_EQ(Rows("SELECT STATUS_MONITORAMENTO || ' ' || ID_VIAGEM_TRAFEGUS FROM NORVA_VEN.ROMANEIO"
                 " WHERE SEQUENCIAL_ROMANEIO = 9901"),
            (std::vector<std::string>{"2 5003"}));
  EXPECT_TRUE(tela->vViagemFaturada);
  // the ids the provider gave: the vehicle and the helper created, the driver found
  EXPECT_EQ(Scalar("SELECT ID_INTEGRACAO_TRAFEGUS FROM NORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 9901"), "5000");
  // MOT-77 is the id Inicia gives the driver by default, saved from the lookup's answer; 5001
  // comes from the answer to the helper's create.
  EXPECT_EQ(Rows("SELECT CODIGO_FUNCIONARIO || ' ' || ID_MOTORISTA_TRAFEGUS FROM NORVA_RH.FUNCIONARIO"
                 " WHERE CODIGO_FUNCIONARIO IN (9901, 9902) ORDER BY 1"),
            (std::vector<std::string>{"9901 MOT-77", "9902 5001"}));
  // Nine rows for nine calls. A lookup that finds nobody is logged as pending and is followed by a
  // create; the driver's lookup, which finds him, is logged as concluded.
  EXPECT_EQ(Log(982), (std::vector<std::string>{
                          "BuscarVeiculo Placa: TRF2B22 CONSULTA | Integração Pendente (Cliente)",
                          "EnviarVeiculo Placa: TRF2B22 INCLUSÃO | Integração Concluida",
                          "BuscarMotorista Romaneio: 9901 CONSULTA | Integração Concluida",
                          "BuscarAjudante Romaneio:9901 CONSULTA | Integração Pendente (Cliente)",
                          "EnviarAjudante Romaneio: 9901 INCLUSÃO | Integração Concluida",
                          "BuscarTransportador Romaneio: 9901 CONSULTA | Integração Pendente (Cliente)",
                          "EnviarTransportador Romaneio: 9901 INCLUSÃO | Integração Concluida",
                          "InserirViagem Romaneio: 9901 INCLUSÃO | Integração Concluida",
                          "Efetivando viagem INCLUSÃO | Integração Concluida"}));

  standIn->clear_requests();
  user->QueueAnswer(mrYes);
  tela->btnCancelaClick(nullptr);
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"PUT /trafegus/viagem/5003/status"}));
  EXPECT_EQ(Corpo("StatusViagem"), R"( {"status_viagem":{"id_novo_status":2}})");
  // The status codes depend on the layout: "3" is a cancelled trip here, while for Pathfind it is
  // a released one.
  EXPECT_EQ(Status(9901), "3");
  EXPECT_TRUE(Mostra("Viagem Cancelada com sucesso!"));

  // cancelled: Envia, Resolve and Cancela are refused by the checks
  standIn->clear_requests();
  tela->memoRetorno->Lines()->Clear();
  user->QueueAnswer(mrYes);
  tela->btnCancelaClick(nullptr);
  tela->btn_EnviaClick(nullptr);
  // The two messages differ only by the comma, so neither contains the other and each button's
  // refusal is proved separately.
  EXPECT_TRUE(Mostra("Atenção, Viagem Cancelada")) << Texto();
  EXPECT_TRUE(Mostra("Atenção Viagem Cancelada"));
  EXPECT_TRUE(Chamadas().empty());
}

TEST_F(MonitoramentoViagensTest, TheTrafegusTripDocumentCarriesTheLoadAsWorkedOutByHand) {
  Inicia(99, 9901);
  // Builds the document without sending anything, so the test can read it before any trip exists
  // at the provider.
  const std::string texto = tela->DocumentoViagemTrafegus();
  const TJSONObject doc = TJSONObject::parse(texto);
  // laid out two blanks a level, each member on a line of its own
  EXPECT_EQ(texto, doc.dump(2));
  // The 49 characters are the four opening lines, 2 + 14 + 6 + 27. This fixes the first member of
  // the trip, which the comparison with the dump does not do by itself.
  EXPECT_EQ(texto.substr(0, 49), "{\n  \"viagem\": [\n    {\n      \"viag_codigo_externo\"");
  const TJSONObject& v = doc.at("viagem").at(0);
  // 1234.56 + 765.44; one invoice to SC: an interstate trip
  EXPECT_EQ(v.at("viag_valor_carga"), "2000.00");
  EXPECT_EQ(v.at("viag_ttra_codigo"), "2");
  EXPECT_EQ(v.at("viag_pgpg_codigo"), "PGR-77");
  EXPECT_EQ(v.at("coordenadas"), "hmt{Cxbi_H~cBqgC");
  // Compared as dumped text, so the order of the members counts as well as their values.
  EXPECT_EQ(v.at("origem").dump(),
            R"({"vloc_descricao":"SERRA AZUL DISTRIBUIÇÃO","logradouro":"AVENIDA VISCONDE DE TAUNAY","complemento":"",)"
            R"("cep":"84051-000","numero":"2100","bairro":"RONDA","cida_descricao_ibge":"PONTA GROSSA",)"
            R"("sigla_estado":"PR","pais":"","refe_latitude":"-25.0916","refe_longitude":"-50.1668"})");
  // Fatal when it fails, because the checks below index both deliveries.
  ASSERT_EQ(v.at("locais").size(), 2u);
  // the first delivery at the customer's dock, its trade name without Ç and Ã, its CT-e and invoice
  EXPECT_EQ(v.at("locais")[0].dump(),
            R"({"vloc_descricao":"CACADOR GONCALVES","logradouro":"AVENIDA DAS TORRES,1800","complemento":"",)"
            R"("cep":"83005450","numero":"1800","bairro":"SÃO JOSÉ DOS PINHAIS","cida_descricao_ibge":"4106902",)"
            R"("sigla_estado":"PR","pais":"","refe_latitude":"-25.53","refe_longitude":"-49.203",)"
            R"("conhecimentos":[{"vlco_numero":"99021","vlco_valor":"350.75","notas_fiscais":)"
            R"([{"vnfi_numero":"99011","vnfi_pedido":"9901","vnfi_valor":"1234.56"}]}]})");
  // A delivery without documents leaves the member out altogether instead of sending an empty
  // array.
  EXPECT_FALSE(v.at("locais")[1].contains("conhecimentos"));
  EXPECT_EQ(v.at("locais")[1].at("logradouro"), "RUA DO PRÍNCIPE,330");
  // The destination gives the street alone, while the entries in locais add a comma and the number
  // to it.
  EXPECT_EQ(v.at("destino").at("logradouro"), "AVENIDA DAS TORRES");
  EXPECT_EQ(v.at("destino").at("conhecimentos").size(), 1u);
  // the dates: ten minutes and a day ahead of the workstation's clock, with its offset
  const std::string inicio = v.at("viag_previsao_inicio");
  // Date, "T" and time with milliseconds take 23 characters and "Z" one more. This holds where the
  // workstation runs on UTC; an offset such as -03:00 would make it 29.
  ASSERT_EQ(inicio.size(), 24u) << inicio;
  EXPECT_EQ(inicio[10], 'T');
  EXPECT_EQ(inicio.back(), 'Z');
}

// Texts with quotes, backslashes, control characters or accents are written as the library
// escapes them; plain ones as they are.
TEST_F(MonitoramentoViagensTest, TheTrafegusTripDocumentEscapesItsTextsAsTheLibraryDoes) {
  // One name each for quotes with an accent, a backslash, a tab, and a slash with a tilde, plus
  // one with nothing to escape.
  const char* nomes[] = {"MERCADO \"BOM\" JOSÉ", "DEPÓSITO C:\\CARGAS", "LOJA\tUM", "ARMAZÉM/01 ~", "SIMPLES 123"};
  Inicia(99, 9901);
  for (const char* nome : nomes) {
    std::string sql = "UPDATE NORVA_FIN.CLIENTE SET NOME_FANTASIA = '";
    sql += nome;
    // The name is pasted between single quotes, so a name added to the list must not contain one.
    Exec(sql + "' WHERE CODIGO_CLIENTE = 9901");
    // The form is not reopened between names, so the document has to read the customer from the
    // database each time it is built.
    const std::string texto = tela->DocumentoViagemTrafegus();
    const TJSONObject doc = TJSONObject::parse(texto);
    EXPECT_EQ(texto, doc.dump(2)) << nome;
    // The five names are all shorter than 30 bytes, so the cut changes none of them here; it
    // matters only for a longer name, and it counts bytes, not letters.
    EXPECT_EQ(doc.at("viagem").at(0).at("destino").at("vloc_descricao"), std::string(nome).substr(0, 30)) << nome;
  }
}

TEST_F(MonitoramentoViagensTest, TrafegusDatesCarryTheWorkstationsOffsetFromUtc) {
  struct Caso {
    const char* tz;
    const char* fim;
  };
  // The sign in a POSIX TZ value runs the other way: "BRT3" is three hours behind UTC and gives
  // -03:00, while "IST-5:30" is ahead of it and gives +05:30.
  const Caso casos[] = {{"UTC0", "Z"}, {"BRT3", "-03:00"}, {"IST-5:30", "+05:30"}};
  const char* antes = getenv("TZ");
  // Copied because the pointer from getenv may no longer be valid once setenv has changed the
  // variable.
  const std::string guardado = antes ? antes : "";
  for (const Caso& c : casos) {
    setenv("TZ", c.tz, 1);
    // Makes the C library take up the new TZ before the date is formatted.
    tzset();
    const std::string data = TF_IntegracaoMonitoramentoViagens::DataTrafegus(EncodeDateTime(2026, 12, 19, 8, 5, 9, 42));
    // The 42 milliseconds are padded to ".042". A non-fatal check is used so that a failure still
    // reaches the lines that restore the zone.
    EXPECT_EQ(data, std::string("2026-12-19T08:05:09.042") + c.fim) << c.tz;
  }
  // A variable that was not set is removed again rather than left empty, so later tests run in the
  // zone they started with.
  if (antes) setenv("TZ", guardado.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST_F(MonitoramentoViagensTest, TheUpdatesAddressThePartyAndKeepItsId) {
  Inicia(99, 9901);
  tela->btn_EnviaClick(nullptr);
  // The updates build on the ids saved by a complete send, so nothing below makes sense if the
  // send failed.
  ASSERT_EQ(Status(9901), "2") << Texto();
  standIn->clear_requests();
  EXPECT_TRUE(tela->AtualizarVeiculo(982, "AtualizarVeiculo"));
  EXPECT_TRUE(tela->AtualizarAjudante(982, "AtualizarAjudante"));
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"PUT /trafegus/veiculo/TRF2B22", "PUT /trafegus/ajudante/678.912.345-67"}));
  // An update sends the bare object, while the create wraps the same members in an array under
  // "veiculo".
  EXPECT_EQ(Corpo("Atualizarveiculo"), R"({"placa":"TRF2B22","tipo_veiculo":"2"})");
  EXPECT_EQ(Corpo("Atualizarajudante"), R"({"cpf_ajudante":"678.912.345-67","nome":"CLÁUDIO DE SOUZA"})");
  EXPECT_EQ(Scalar("SELECT ID_INTEGRACAO_TRAFEGUS FROM NORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 9901"), "5000");
  EXPECT_EQ(Scalar("SELECT ID_MOTORISTA_TRAFEGUS FROM NORVA_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = 9902"), "5001");
  // The vehicle's row is identified by its plate, the helper's by 9901 and not by his employee
  // code 9902.
  EXPECT_EQ(Rows("SELECT IDENTIFICADOR FROM NORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO IN (9834, 9836)"
                 " ORDER BY ID_INTEGRACAO_LOG"),
            (std::vector<std::string>{"TRF2B22 ALTERAÇÃO", "9901 ALTERAÇÃO"}));
}

TEST_F(MonitoramentoViagensTest, TheDeliveryAddressKeepsWithinFiftyCharacters) {
  struct Caso {
    std::string endereco;
    const char* numero;  // NULL: none
    std::string logradouro;
  };
  const std::string a48(48, 'A'), a50(50, 'B'), a30(30, 'C');
  // With "1800" the whole text would take 48 + 5 = 53 characters, so the street is cut to 44 and
  // the number stays complete. A street of 30 fits with or without a number, and the comma is
  // written even when none follows. A street of 50 without a number leaves only the comma.
  const Caso casos[] = {
      {a48, "'1800'", std::string(44, 'A') + ",1800"},  // 49 characters
      {a30, "NULL", a30 + ","},
      {a50, "NULL", ","},
      {a30, "'12'", a30 + ",12"},
  };
  Inicia(99, 9901);
  for (const Caso& c : casos) {
    Exec("UPDATE NORVA_FIN.LOCAL_ENTREGA SET ENDERECO = '" + c.endereco + "', NUMERO = " + c.numero +
         " WHERE SEQUENCIAL_LOCAL_ENTREGA = 9901");
    const TJSONObject doc = TJSONObject::parse(tela->DocumentoViagemTrafegus());
    EXPECT_EQ(doc.at("viagem").at(0).at("locais")[0].at("logradouro"), c.logradouro) << c.endereco << " " << c.numero;
  }
}

// The destination is the first delivery by loading order: orders abroad left out, orders without
// a position after the others.
TEST_F(MonitoramentoViagensTest, TheTrafegusDestinationIsTheFirstDeliveryByLoadingOrder) {
  struct Caso {
    const char* muda;
    // Puts the row back after the case, so each case starts from the same data. The first case
    // uses an empty PL/SQL block for both, which checks the demo rows as they are.
    const char* desfaz;
    const char* destino;
    size_t locais;
  };
  // Order 9901 comes first while its position is 1. With NULL or 3 it falls behind the other order
  // and the destination changes, though both deliveries remain. With the state "ex", written in
  // lower case, it drops out and only one delivery is left.
  const Caso casos[] = {
      {"BEGIN NULL; END;", "BEGIN NULL; END;", "AVENIDA DAS TORRES", 2},
      {"UPDATE NORVA_VEN.PEDIDO SET ORDEM_CARREGAMENTO = NULL WHERE SEQUENCIAL_PEDIDO = 9901",
       "UPDATE NORVA_VEN.PEDIDO SET ORDEM_CARREGAMENTO = 1 WHERE SEQUENCIAL_PEDIDO = 9901", "RUA DO PRÍNCIPE", 2},
      {"UPDATE NORVA_VEN.PEDIDO SET ORDEM_CARREGAMENTO = 3 WHERE SEQUENCIAL_PEDIDO = 9901",
       "UPDATE NORVA_VEN.PEDIDO SET ORDEM_CARREGAMENTO = 1 WHERE SEQUENCIAL_PEDIDO = 9901", "RUA DO PRÍNCIPE", 2},
      {"UPDATE NORVA_FIN.LOCAL_ENTREGA SET UF = 'ex' WHERE SEQUENCIAL_LOCAL_ENTREGA = 9901",
       "UPDATE NORVA_FIN.LOCAL_ENTREGA SET UF = 'PR' WHERE SEQUENCIAL_LOCAL_ENTREGA = 9901", "RUA DO PRÍNCIPE", 1},
  };
  Inicia(99, 9901);
  for (const Caso& c : casos) {
    Exec(c.muda);
    const TJSONObject doc = TJSONObject::parse(tela->DocumentoViagemTrafegus());
    const TJSONObject& v = doc.at("viagem").at(0);
    EXPECT_EQ(v.at("destino").at("logradouro"), c.destino) << c.muda;
    ASSERT_EQ(v.at("locais").size(), c.locais) << c.muda;
    // Ties the two parts of the document together: the destination is the same place as the first
    // entry in locais.
    EXPECT_EQ(v.at("destino").at("vloc_descricao"), v.at("locais")[0].at("vloc_descricao")) << c.muda;
    Exec(c.desfaz);
  }
}

TEST_F(MonitoramentoViagensTest, TrafegusRefusalsStopTheChainWhereTheyHappen) {
  struct Caso {
    const char* nome;
    // Receives the fixture as an argument because the table is built before the cases run. The
    // lambdas reach it from outside, which is why Exec and the helpers are public.
    std::function<void(MonitoramentoViagensTest&)> prepara;
    std::string linha;
    std::string ultimaChamada;
    const char* status;
  };
  const Caso casos[] = {
      // a lookup's answer is read whatever its status: the refusal shows at the create
      {"wrong application code: 403",
       [](MonitoramentoViagensTest& t) { t.Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET DOMINIO = '999' WHERE ID_INTEGRACAO_API = 982"); },
       R"(Falha! [{"mensagem":"Aplicação não autorizada"}])", "POST /trafegus/veiculo", ""},
      {"wrong password: 401",
       [](MonitoramentoViagensTest& t) { t.Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET SENHA = 'x' WHERE ID_INTEGRACAO_API = 982"); },
       R"(Falha! [{"mensagem":"Usuário ou senha inválidos"}])", "POST /trafegus/veiculo", ""},
      {"a lookup answered with no JSON object",
       [](MonitoramentoViagensTest& t) { t.Roteiro("Buscarveiculo", 200, "[]"); },
       "Atenção! Falha na Busca de Veículo - []\nOperation aborted", "GET /trafegus/veiculo/TRF2B22", ""},
      {"driver create refused with an error array: the chain stops before the helper",
       [](MonitoramentoViagensTest& t) {
         t.Roteiro("Buscarmotorista", 404, R"({"error":[{"mensagem":"não encontrado"}]})");
         t.Roteiro("Enviarmotorista", 400, R"({"error":[{"mensagem":"CPF inválido"}]})");
       },
       R"(Falha! [{"mensagem":"CPF inválido"}])", "POST /trafegus/motorista", ""},
      {"helper not created: a red line, and the chain goes on to the carrier and the trip",
       [](MonitoramentoViagensTest& t) { t.Roteiro("Enviarajudante", 409, R"({"error":"ajudante duplicado"})"); },
       "Falha! ajudante duplicado", "PUT /trafegus/viagem/5002/status", "2"},
      {"effectuation out of order: the load stays scheduled",
       [](MonitoramentoViagensTest& t) { t.Roteiro("StatusViagem", 409, R"({"error":[{"mensagem":"Viagem não está agendada"}]})"); },
       R"({"error":[{"mensagem":"Viagem não está agendada"}]})", "PUT /trafegus/viagem/5003/status", "1"},
      {"trip answered with errors only: no state change",
       [](MonitoramentoViagensTest& t) { t.Roteiro("InserirViagem", 400, R"({"error":[{"mensagem":"PGR inválido"}]})"); },
       R"([{"mensagem":"PGR inválido"}])", "POST /trafegus/viagem", ""},
  };
  for (const Caso& c : casos) {
    // The whole fixture is rebuilt for each case, so a changed password or a scripted answer does
    // not carry over into the next one.
    TearDown();
    SetUp();
    // TearDown has freed the form but left the pointer set; clearing it keeps Abre from freeing
    // the same form again.
    tela = nullptr;
    Inicia(99, 9901);
    // Runs after Inicia because scripting an answer needs the server to exist. The API settings
    // changed here still take effect, as they are read when the button is pressed and not when the
    // form opens.
    c.prepara(*this);
    tela->btn_EnviaClick(nullptr);
    EXPECT_TRUE(Mostra(c.linha)) << c.nome << "\n" << Texto();
    // The last call shows where the chain stopped. When the helper is not created the trip is 5002
    // instead of 5003, as one id fewer was handed out before it.
    EXPECT_EQ(Chamadas().back(), c.ultimaChamada) << c.nome;
    EXPECT_EQ(Status(9901), c.status) << c.nome;
    // A trip that was inserted but not made effective, status "1", already counts as sent; without
    // a status it does not.
    EXPECT_EQ(tela->vViagemFaturada, std::string(c.status) == "1" || std::string(c.status) == "2") << c.nome;
  }
}

// A helper without a document is looked up all the same: the address ends with the resource path.
TEST_F(MonitoramentoViagensTest, AHelperWithoutDocumentIsLookedUpWithAnEmptyOne) {
  Exec("UPDATE NORVA_VEN.ENTIDADE SET CPF_CNPJ = NULL WHERE ID_ENTIDADE = 9902");
  Inicia(99, 9901);
  tela->btn_EnviaClick(nullptr);
  // Kept in a variable because Chamadas builds a new list on each call, and find needs both ends
  // of the same one.
  const auto feitas = Chamadas();
  EXPECT_NE(std::find(feitas.begin(), feitas.end(), "GET /trafegus/ajudante/"), feitas.end()) << Texto();
  EXPECT_TRUE(Mostra("Buscando Ajudante")) << Texto();
}

TEST_F(MonitoramentoViagensTest, ACancellationThatFailsIsLoggedAndKeepsTheState) {
  Inicia(99, 9901);
  tela->btn_EnviaClick(nullptr);
  ASSERT_EQ(Status(9901), "2") << Texto();
  // Scripted only after the send: making the trip effective and cancelling it are the same
  // operation, so an earlier script would have hit the send instead.
  Roteiro("StatusViagem", 500, "{}");
  tela->memoRetorno->Lines()->Clear();
  user->QueueAnswer(mrYes);
  tela->btnCancelaClick(nullptr);
  // The answer "{}" holds no error text, so nothing stands between the dash and the comma.
  EXPECT_TRUE(Mostra("Atenção! Falha no cancelamento da viagem - , verique no console de integração")) << Texto();
  EXPECT_EQ(Status(9901), "2");
  EXPECT_EQ(Rows("SELECT IDENTIFICADOR || ' | ' || SITUACAO FROM NORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO = 9832"),
            (std::vector<std::string>{"Cancelamento viagem Pendente INCLUSÃO | ERRO DESCONHECIDO"}));
}

}  // namespace
