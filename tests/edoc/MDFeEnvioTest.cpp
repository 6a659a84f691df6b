// Sending manifests through the Manager eDoc stand-in: the batch text, the answers applied to the
// manifests, and the roads where the send is refused or fails.
#include <algorithm>

#include "EdocFixture.h"
#include "edoc/U_eDoc_MDFe.h"
#include "peers/manager_edoc/FormFields.h"

namespace {

class MDFeEnvio : public EdocTest {
 protected:
  void Entra() { user->QueueAction([this] { tela->gerenciarMDFe(); }, "gerenciarMDFe"); }
  // Opens the manager on `ids`, presses Envia and closes it.
  void Envia(std::initializer_list<int> ids) {
    // The ids are handed over before the entry, since gerenciarMDFe lists from them. The rows open
    // ticked, so Envia can be pressed at once. The log is copied before the close step, while the
    // screen is still up.
    Entrega(ids);
    CriaTela(true);
    Entra();
    user->Queue("click F_eDoc.btnEnvia");
    user->QueueAction([this] { log_ = Log(); }, "log");
    user->Queue("close F_eDoc");
    user->Run();
  }
  // Manifest 1 of company 1 released beside the demo's released manifest 2.
  void Libera1() { Exec("BEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(1); END;"); }
  std::vector<std::string> log_;
  // Joins the bodies of all the send requests, still percent-encoded. An empty result therefore
  // means that nothing was posted, which is how the refusal tests use it.
  std::string Envios() {
    std::string corpo;
    for (const auto& r : server->requests())
      if (r.target == "/ManagerAPIWeb/mdfe/envia") corpo += r.body;
    return corpo;
  }
};

TEST_F(MDFeEnvio, TwoReleasedManifestsGoInOneBatchAndAreAuthorised) {
  Libera1();
  Envia({1, 2});
  std::vector<manager_edoc::LoggedRequest> envios;
  for (const auto& r : server->requests())
    if (r.target == "/ManagerAPIWeb/mdfe/envia") envios.push_back(r);
  ASSERT_EQ(envios.size(), 1u) << testing::PrintToString(log_);
  // Skips the eight characters of "arquivo=" and decodes the rest into the plain batch text.
  const std::string corpo = manager_edoc::percent_decode(envios[0].body.substr(std::string("arquivo=").size()));
  const size_t p = corpo.find("idLote=");
  ASSERT_NE(p, std::string::npos);
  // Takes the text between "idLote=" and the next carriage return. With batch 1 the name starts at
  // 30 and the return is at 38, so the length is 38 - 30 - 7 = 1.
  const std::string lote = corpo.substr(p + 7, corpo.find('\r', p) - p - 7);
  // The query gives 1, the number expected of the first batch in a new database.
  EXPECT_EQ(lote, Scalar("SELECT MAX(1) FROM DUAL")) << "the first number of the batch sequence";
  EXPECT_EQ(corpo.rfind("Formato=tx2\r\nincluirenviMDFe\r\nidLote=" + lote + "\r\nversao=3.00\r\n", 0), 0u) << corpo;
  // Counts the lines that carry this batch number. Moving one character past each hit is what lets
  // the search reach the next one and come to an end.
  size_t inicio = 0, vezes = 0;
  while ((inicio = corpo.find("idLote=" + lote + "\r\n", inicio)) != std::string::npos) ++vezes, ++inicio;
  EXPECT_EQ(vezes, 2u) << "both manifests share the batch number";
  // The search starts at 1 to step over the line at position 0, so a further hit would be a second
  // header inside the batch.
  EXPECT_EQ(corpo.find("Formato=tx2", 1), std::string::npos) << "one format line";
  EXPECT_NE(corpo.find("salvarenviMDFe"), std::string::npos);
  bool cookie = false;
  for (const auto& [nome, valor] : envios[0].headers)
    cookie |= nome == "Cookie" && valor.rfind("ManagerAPIWeb=cnpj=44555666000181&grupo=SERRAAZUL&usuario=norva&", 0) == 0;
  EXPECT_TRUE(cookie);
  // The log is compared whole and in order: each entry is the style, a colon and the text. Both
  // manifests are announced before the post and answered after it, and an empty line closes the
  // run.
  EXPECT_EQ(log_, (std::vector<std::string>{"black: Montando lote de envio MDFe...", "black: MDFe 101 adicionado ao lote.",
                                            "black: MDFe 102 adicionado ao lote.",
                                            "black: Enviando Lote...aguardando retorno da SEFAZ",
                                            "green+bold: MDFe: 101 : Resultado: 100  Autorizado o uso do MDF-e",
                                            "green+bold: MDFe: 102 : Resultado: 100  Autorizado o uso do MDF-e", "black: "}));
  // Checked per manifest, because the single answer has to be spread over both rows.
  for (int id : {1, 2}) {
    const std::string w = " FROM NORVA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(id);
    EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE" + w), "A");
    EXPECT_EQ(Scalar("SELECT LENGTH(NUMERO_PROTOCOLO)" + w), "15");
    EXPECT_EQ(Scalar("SELECT TRUNC(DATA_AUTORIZACAO) - TRUNC(SYSDATE)" + w), "0");
    EXPECT_EQ(Scalar("SELECT SUBSTR(ARQUIVO_TX2, 1, 15)" + w), "incluirenviMDFe");
    EXPECT_NE(Scalar("SELECT ARQUIVO_MDFE" + w).find("<mdfeProc"), std::string::npos);
    EXPECT_EQ(Scalar("SELECT FORMA_EMISSAO" + w), "1");
    EXPECT_EQ(Scalar("SELECT USUARIO_TRANSMISSAO" + w), "NORVA");
  }
  EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
}

TEST_F(MDFeEnvio, AnEmitterWithAnAlphanumericCnpjIsAuthorisedWithItsLettersInTheKey) {
  // The punctuated form is stored on purpose: the key, the batch and the cookie must all carry the
  // 14 characters without dots, slash or dash, and with the letters kept.
  Exec("UPDATE NORVA_VEN.ENTIDADE SET CPF_CNPJ = '12.ABC.345/01DE-35' WHERE ID_ENTIDADE = 101");
  // A fixed date makes the year and month in the key, 2607, independent of the day the test runs.
  // It is set before the release, as the key is read right after it.
  Exec("UPDATE NORVA_FIS.MDFE SET DATA_EMISSAO = TO_DATE('15/07/2026 10:00', 'DD/MM/YYYY HH24:MI') WHERE ID_MDFE = 1");
  server->add_account({"12ABC34501DE35", "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""});
  Libera1();
  // 41 2607 12ABC34501DE35 58 001 000000101 1 00000001, check digit 8 worked apart ("A" counts 17)
  const std::string chave = "41260712ABC34501DE35580010000001011000000018";
  // The check digit can be redone by hand: each character counts as its code minus 48, so A is 17
  // and E is 21, with weights 2 to 9 repeating from the right. The sum is 707, which leaves 3 when
  // divided by 11, and 11 - 3 = 8.
  EXPECT_EQ(Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), chave);
  Envia({1});
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "A") << testing::PrintToString(log_);
  const std::string corpo = Envios();
  // In the batch the key follows the prefix "MDFe", and it must be the same key as the one stored
  // in the row.
  EXPECT_NE(manager_edoc::percent_decode(corpo).find("ID_3=MDFe" + chave), std::string::npos);
  EXPECT_NE(manager_edoc::percent_decode(corpo).find("\r\nCNPJ_26=12ABC34501DE35\r\n"), std::string::npos);
  bool cookie = false;
  for (const auto& r : server->requests())
    for (const auto& [nome, valor] : r.headers)
      cookie |= r.target == "/ManagerAPIWeb/mdfe/envia" && nome == "Cookie" &&
                valor.rfind("ManagerAPIWeb=cnpj=12ABC34501DE35&", 0) == 0;
  EXPECT_TRUE(cookie);
}

// The text of the scenario has no accents, unlike the one of the rejecting account in the next
// test, so the log shows which of the two produced the answer.
TEST_F(MDFeEnvio, ARejectionLeavesTheManifestInProcessingInRed) {
  manager_edoc::Scenario s;
  s.action = manager_edoc::Action::Reject;
  s.cstat = 215;
  s.text = "Rejeicao: Falha no schema XML";
  server->add_scenario(s);
  Envia({2});
  // The state is P and not D: the manifest did reach the Manager, so it is not open for a plain
  // new send.
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "P");
  EXPECT_NE(std::find(log_.begin(), log_.end(), "red+bold: MDFe: 102 : Resultado: 215  Rejeicao: Falha no schema XML"),
            log_.end())
      << testing::PrintToString(log_);
}

TEST_F(MDFeEnvio, AnAccountThatRejectsEveryManifest) {
  server.reset();
  manager_edoc::Options o;
  manager_edoc::Account a{kCnpjEmpresa1, "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""};
  a.rejeicao_mdfe = 215;
  o.accounts.push_back(a);
  server = std::make_unique<manager_edoc::ManagerServer>(o);
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(server->start()));
  Envia({2});
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "P");
  EXPECT_NE(std::find(log_.begin(), log_.end(), "red+bold: MDFe: 102 : Resultado: 215  Rejeição: Falha no Schema XML"),
            log_.end())
      << testing::PrintToString(log_);
}

TEST_F(MDFeEnvio, ContingencyRegistrationAndItsReason) {
  Entrega({2});
  CriaTela(true);
  Entra();
  // The mode is changed in a queued step, after the entry, because opening the screen asks for the
  // status and the answer sets comboModo.
  user->QueueAction([this] { tela->comboModo->SetItemIndex(1); }, "Contingência shown");
  user->Queue("click F_eDoc.btnEnvia");
  user->QueueAction([this] { log_ = Log(); }, "log");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_TRUE(Shown("Atenção! Informe o motivo da Contingência para prosseguir! "));
  EXPECT_TRUE(Envios().empty());
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "D");

  // The first round ended in a refusal. Its screen is freed and the pointer cleared before a
  // second one is created for the round that carries a reason.
  tela->Free();
  tela = nullptr;
  manager_edoc::Scenario s;
  s.action = manager_edoc::Action::Contingency;
  server->add_scenario(s);
  CriaTela(true);
  Entra();
  user->QueueAction(
      [this] {
        tela->comboModo->SetItemIndex(1);
        tela->ComboBoxMotivoContingencia->SetText("Falha de comunicação com a SEFAZ");
        // With the button enabled the send would ask for the status again, and a Manager in normal
        // mode would move comboModo back to 0 before the batch is built.
        tela->btnAtualizaStatus->SetEnabled(false);  // status just asked: the selector stays
      },
      "Contingência with its reason");
  user->Queue("click F_eDoc.btnEnvia");
  user->QueueAction([this] { log_ = Log(); }, "log");
  user->Queue("close F_eDoc");
  user->Run();
  const std::string w = " FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2";
  // Contingency leaves the manifest in processing, with form 2, the reason and the date, although
  // the log line is green.
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE" + w), "P");
  EXPECT_EQ(Scalar("SELECT FORMA_EMISSAO" + w), "2");
  EXPECT_EQ(Scalar("SELECT CONTINGENCIA_JUSTIFICATIVA" + w), "Falha de comunicação com a SEFAZ");
  EXPECT_EQ(Scalar("SELECT TRUNC(CONTINGENCIA_DATA) - TRUNC(SYSDATE)" + w), "0") << "a date, of today";
  EXPECT_NE(std::find(log_.begin(), log_.end(), "green+bold: MDFe: 102 : Resultado: MDFe emitido em Contingência"), log_.end())
      << testing::PrintToString(log_);
}

TEST_F(MDFeEnvio, RefusalsBeforeAnythingIsSent) {
  // Automatic numbering at the Manager: the three-line message, no post, nothing marked.
  manager_edoc::Scenario s;
  // The scenario is tied to the CNPJ and not to a key, since the question about numbering concerns
  // the account and comes before any manifest is sent.
  s.action = manager_edoc::Action::AutomaticNumbering;
  s.cnpj = kCnpjEmpresa1;
  server->add_scenario(s);
  Envia({2});
  EXPECT_NE(std::find(log_.begin(), log_.end(),
                      "red+bold: Atenção! Operação não permitida!\r    O ducumento MDF-e está com numeração\r      automática "
                      "ativa no ManagerEdoc."),
            log_.end())
      << testing::PrintToString(log_);
  EXPECT_TRUE(Envios().empty());
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "D");
  // No batch text may have been stored either, which shows that the refusal comes before the rows
  // are written.
  EXPECT_EQ(Scalar("SELECT ARQUIVO_TX2 FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "");
}

TEST_F(MDFeEnvio, OnlyManifestsInTypingAndWithAnEmitterGoOut) {
  // Manifest 3 is not in typing, and one such row is enough to hold back manifest 2 as well.
  Envia({2, 3});
  EXPECT_TRUE(Shown("Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso tenha MDFe "
                    "em Processamento."));
  EXPECT_TRUE(Envios().empty());
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "D");
  tela->Free();
  tela = nullptr;

  // A CNPJ of '0' counts as missing, although the column is filled.
  Exec("UPDATE NORVA_FIS.MDFE SET EMITENTE_CNPJ = '0' WHERE ID_MDFE = 2");
  Envia({2});
  EXPECT_TRUE(Shown("Atenção! O MDFe 102 não possui o CNPJ do emitente!"));
  EXPECT_TRUE(Envios().empty());
  tela->Free();
  tela = nullptr;

  // The CNPJ is put back so that the last refusal can come only from the selection.
  Exec("UPDATE NORVA_FIS.MDFE SET EMITENTE_CNPJ = '44.555.666/0001-81' WHERE ID_MDFE = 2");
  Entrega({2});
  CriaTela(true);
  Entra();
  // Takes the tick off the only row, which leaves nothing selected.
  user->Queue("tick F_eDoc.cxGridMDFe 0");
  user->Queue("click F_eDoc.btnEnvia");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_TRUE(Shown("Atenção! Selecione um MDFe para prosseguir! "));
  EXPECT_TRUE(Envios().empty());
}

TEST_F(MDFeEnvio, ASelectionOfTwoEmittersIsRefused) {
  // Manifest 10 belongs to another emitter than manifest 2. The batch is refused as a whole, so
  // both remain in typing.
  Envia({2, 10});
  EXPECT_TRUE(Shown("Atenção! Os MDFe selecionados são de emitentes diferentes!"));
  EXPECT_TRUE(Envios().empty());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE WHERE ID_MDFE IN (2, 10) AND SITUACAO_MDFE = 'D'"), "2");
}

TEST_F(MDFeEnvio, TheLoadInvoicesOfEachSelectedManifestAreChecked) {
  // Demo load 71 of manifest 1: authorised, and typed in contingency (form 2); load 72: one
  // invoice in processing.
  Libera1();
  // Manifest 2 is moved to the load with the invoice still in processing, while manifest 1 keeps a
  // load that passes. Only 102 may then be named in the message.
  Exec("UPDATE NORVA_FIS.MDFE SET SEQUENCIAL_ROMANEIO = 72 WHERE ID_MDFE = 2");
  Envia({1, 2});
  EXPECT_TRUE(Shown("Atenção! Não foi possível transmitir MDFe: Documento 102\rPossui nota(s) em que a situação não "
                    "está Autorizada, Cancelada ou Contingência."))
      << "the second manifest's load is checked too";
  EXPECT_TRUE(Envios().empty());
  tela->Free();
  tela = nullptr;
  // Cancelling that one invoice is the only change between the refusal and the success, so it must
  // have been the cause.
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'C' WHERE ID_NOTA_FISCAL = 703");
  Envia({1, 2});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE WHERE ID_MDFE IN (1, 2) AND SITUACAO_MDFE = 'A'"), "2")
      << "an invoice in typing with form 2 and a cancelled one let the manifests go";
}

TEST_F(MDFeEnvio, AnExpiredCertificateStopsTheSendBeforeAnythingIsMarked) {
  Entrega({2});
  CriaTela(true);
  Entra();
  user->QueueAction(
      [this] {
        // The scenario is added in a queued step, once the screen has opened with a valid
        // certificate. Enabling btnAtualizaStatus lets the send ask again and find the expiry, the
        // reverse of what the contingency test does.
        manager_edoc::Scenario s;
        s.action = manager_edoc::Action::ExpiredCertificate;
        s.cnpj = kCnpjEmpresa1;
        server->add_scenario(s);
        tela->btnAtualizaStatus->SetEnabled(true);
      },
      "the certificate expires");
  user->Queue("click F_eDoc.btnEnvia");
  user->QueueAction([this] { log_ = Log(); }, "log");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_TRUE(Envios().empty());
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "D");
  EXPECT_NE(std::find(log_.begin(), log_.end(),
                      "red+bold: Envio não realizado: o certificado digital está vencido. Nenhum MDFe foi alterado."),
            log_.end())
      << testing::PrintToString(log_);
}

TEST_F(MDFeEnvio, AFailureWhileBuildingTheTextsLeavesTheManifestsAsTheyWere) {
  Libera1();
  // The text of manifest 1 can be built, but manifest 2 has no key. Neither row may change state
  // or form, so a failure on one undoes nothing halfway: the batch is all or none.
  Exec("UPDATE NORVA_FIS.MDFE SET CHAVE_ACESSO = NULL WHERE ID_MDFE = 2");
  Envia({1, 2});
  EXPECT_TRUE(Envios().empty());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE WHERE ID_MDFE IN (1, 2) AND SITUACAO_MDFE = 'D' "
                   "AND FORMA_EMISSAO = 1"),
            "2");
  EXPECT_NE(std::find(log_.begin(), log_.end(), "red+bold: Atenção! A Chave de acesso não foi gerada corretamente!"),
            log_.end())
      << testing::PrintToString(log_);
}

TEST_F(MDFeEnvio, ManagerDownBeforeTheSend) {
  Entrega({2});
  CriaTela(true);
  Entra();
  user->QueueAction(
      [this] {
        // The Manager goes away only after the screen has opened normally, so it is the send that
        // meets the dead port.
        server.reset();
        tela->btnAtualizaStatus->SetEnabled(true);
      },
      "the Manager stops");
  user->Queue("click F_eDoc.btnEnvia");
  user->QueueAction([this] { log_ = Log(); }, "log");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "D");
  // Stops the test on an empty log, because calling back() on an empty vector is undefined.
  ASSERT_FALSE(log_.empty());
  // Only the colour is checked, as the wording of a connection error can vary between systems.
  EXPECT_EQ(log_.back().rfind("red", 0), 0u) << testing::PrintToString(log_);
}

TEST_F(MDFeEnvio, ADroppedConnectionAfterThePostSaysWhichManifestsStayInProcessing) {
  const std::string chave = Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2");
  manager_edoc::Scenario s;
  s.action = manager_edoc::Action::Drop;
  // Tied to the key of this manifest, so the connection drops for its request alone.
  s.chave = chave;
  server->add_scenario(s);
  Envia({2});
  const std::string w = " FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2";
  // State P together with a stored batch text shows that both were written before the post went
  // out. Without that, a lost answer would leave a manifest in typing that the Manager may already
  // hold.
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE" + w), "P");
  EXPECT_EQ(Scalar("SELECT SUBSTR(ARQUIVO_TX2, 1, 15)" + w), "incluirenviMDFe");
  EXPECT_EQ(Scalar("SELECT ARQUIVO_MDFE" + w), "");
  bool dito = false;
  for (const std::string& l : log_)
    dito |= l.rfind("red", 0) == 0 && l.find("os MDFe 102 permanecem em Processamento. Utilize o botão Resolver.") !=
                                          std::string::npos;
  EXPECT_TRUE(dito) << testing::PrintToString(log_);
}

}  // namespace
