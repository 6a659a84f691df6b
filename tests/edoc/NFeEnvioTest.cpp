// Sending invoices through the Manager eDoc stand-in: a load's batch, the answers applied to the
// invoices, the refusals before a request, and the failures that leave the invoices as they were.
#include <algorithm>

#include "EdocFixture.h"
#include "edoc/U_eDoc_NFe.h"
#include "peers/manager_edoc/FormFields.h"

namespace {

class NFeEnvio : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
    // the recipient 301's billing addresses, as these cases need them
    Exec("DELETE FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 301");
    // Two addresses of the same type, so that the batch text has to join them with a comma in its
    // EmailDestinatario line.
    Exec("INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL) "
         "VALUES (801, 301, 'nfe@cooperativacg.com.br', 'FA')");
    Exec("INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL) "
         "VALUES (802, 301, 'fiscal@cooperativacg.com.br', 'FA')");
  }
  // Keys are invoice numbers such as 4002, or "*" for all of them; values name the outcome. An
  // invoice without an entry is authorised, as 4001 is in the load of three.
  void Respostas(std::map<std::string, std::string> r) {
    manager_edoc::Account a{kCnpjEmpresa1, "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""};
    a.respostas_nfe = std::move(r);
    server->add_account(a);
  }
  void Carga(std::initializer_list<int> romaneios) {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
    for (int r : romaneios) Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, " + std::to_string(r) + ")");
  }
  // Opens the manager on the loads, runs `passos` and closes it.
  void Romaneio(std::initializer_list<int> romaneios, const std::vector<std::string>& passos = {"click F_eDoc.btnEnvia"}) {
    Carga(romaneios);
    user->QueueAction([this] { tela->gerenciarRomaneio(); }, "gerenciarRomaneio");
    for (const std::string& p : passos) user->Queue(p);
    // The log is copied before the close step is played, so log_ holds what the steps wrote while
    // the form was open.
    user->QueueAction([this] { log_ = Log(); }, "log");
    user->Queue("close F_eDoc");
    user->Run();
  }
  // rfind from position 0 can match at the start alone, so this is a prefix test:
  // ".../nfe/consulta" still finds a target with a query string, and ".../nfe/" takes in every
  // NF-e operation.
  std::vector<manager_edoc::LoggedRequest> Pedidos(const std::string& inicio) {
    std::vector<manager_edoc::LoggedRequest> r;
    for (const auto& p : server->requests())
      if (p.target.rfind(inicio, 0) == 0) r.push_back(p);
    return r;
  }
  // Cuts off the field name by length, without looking at it, and decodes the rest as one value.
  // This holds while arquivo is the body's single field; a body shorter than the name makes substr
  // throw.
  static std::string Lote(const manager_edoc::LoggedRequest& envio) {
    return manager_edoc::percent_decode(envio.body.substr(std::string("arquivo=").size()));
  }
  std::string Nota(int id, const std::string& coluna) {
    return Scalar("SELECT " + coluna + " FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  }
  // The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
  // twice in "aaa".
  static size_t Vezes(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
  }
  std::vector<std::string> log_;
};

TEST_F(NFeEnvio, ALoadOfThreeInvoicesGoesInOneBatchAndEachAnswerIsApplied) {
  Respostas({{"4002", "denegada"}, {"4003", "rejeitada"}});
  Romaneio({801});
  const auto envios = Pedidos("/ManagerAPIWeb/nfe/envia");
  // An ASSERT, because envios[0] is read next.
  ASSERT_EQ(envios.size(), 1u) << testing::PrintToString(log_) << testing::PrintToString(Messages());
  const std::string lote = Lote(envios[0]);
  // CURRVAL gives the last number this session drew from the sequence, which is the one the batch
  // has just used. Oracle raises an error if the session has drawn none.
  const std::string numero = Scalar("SELECT NORVA_NFE.SQ_NUMERO_LOTE.CURRVAL FROM DUAL");
  EXPECT_EQ(lote.rfind("NumLote=" + numero + "\r\nFormato=tx2\r\nINCLUIR\r\nversao_A02=4.00\r\n", 0), 0u) << lote;
  // The line break on both sides keeps INCLUIRITEM and INCLUIRPARTE out of the count. The first
  // frame is still found, because the header line before it ends with CRLF.
  EXPECT_EQ(Vezes(lote, "\r\nINCLUIR\r\n"), 3u);
  EXPECT_EQ(Vezes(lote, "\r\nSALVAR\r\n"), 3u);
  const auto consultas = Pedidos("/ManagerAPIWeb/nfe/consulta");
  ASSERT_EQ(consultas.size(), 1u);
  // One query filtered by batch number fetches the answers for all three invoices.
  EXPECT_EQ(consultas[0].target,
            "/ManagerAPIWeb/nfe/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,"
            "dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TspdNFe&Filtro=lote=" + numero);
  EXPECT_EQ(Nota(8001, "SITUACAO"), "A");
  EXPECT_EQ(Nota(8001, "LENGTH(NUMERO_PROTOCOLO)"), "15");
  EXPECT_EQ(Nota(8001, "TRUNC(DATA_AUTORIZACAO) - TRUNC(SYSDATE)"), "0");
  EXPECT_NE(Nota(8001, "ARQUIVO_NFE").find("<nfeProc"), std::string::npos);
  EXPECT_EQ(Nota(8001, "USUARIO_TRANSMISSAO"), "NORVA");
  EXPECT_EQ(Nota(8002, "SITUACAO"), "G");
  EXPECT_EQ(Nota(8003, "SITUACAO"), "D") << "a rejection goes back to typing";
  EXPECT_EQ(Nota(8003, "FORMA_EMISSAO"), "1");
  // The text is kept whatever the answer was. The 20 characters are INCLUIR (7), CRLF (2) and
  // versao_A02= (11).
  for (int id : {8001, 8002, 8003}) EXPECT_EQ(Nota(id, "SUBSTR(ARQUIVO_TX2, 1, 20)"), "INCLUIR\r\nversao_A02=");
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/descarta").size(), 1u) << "the rejected invoice leaves the Manager";
  EXPECT_EQ(log_.front(), "black: Montando lote de envio NFe...");
  EXPECT_NE(std::find(log_.begin(), log_.end(), "black: NFe 4002 adicionado ao lote."), log_.end());
  EXPECT_NE(std::find(log_.begin(), log_.end(), "green+bold: NFe: 4001 : Autorizado o uso da NF-e"), log_.end())
      << testing::PrintToString(log_);
}

TEST_F(NFeEnvio, AnInvoiceInProcessingStaysInProcessing) {
  Respostas({{"*", "processamento"}});
  Romaneio({801});
  for (int id : {8001, 8002, 8003}) EXPECT_EQ(Nota(id, "SITUACAO"), "P");
  // A rejection is discarded at the Manager, but an invoice still in processing must stay there so
  // that it can be resolved later.
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfe/descarta").empty());
}

TEST_F(NFeEnvio, AnEPECAnswerIsDiscardedAndSentOnceMoreIgnoringTheMode) {
  Respostas({{"4001", "epec"}});
  // With the other two already authorised, 4001 is the one invoice of the load left to send, so
  // the two requests below are its first send and its resend.
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL IN (8002, 8003)");
  Romaneio({801}, {"choose F_eDoc.comboModo EPEC", "choose F_eDoc.ComboBoxMotivoContingencia Falha de comunicação com a SEFAZ",
                   "click F_eDoc.btnEnvia"});
  const auto envios = Pedidos("/ManagerAPIWeb/nfe/envia");
  ASSERT_EQ(envios.size(), 2u) << testing::PrintToString(log_) << testing::PrintToString(Messages());
  EXPECT_EQ(Lote(envios[0]).find("ignorarmodo"), std::string::npos);
  const std::string segundo = Lote(envios[1]);
  // ignorarmodo=true is 16 characters and CRLF 2, so the last 18 characters show that the line
  // closes the batch.
  EXPECT_EQ(segundo.substr(segundo.size() - 18), "ignorarmodo=true\r\n") << segundo;
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/descarta").size(), 1u);
  EXPECT_EQ(Nota(8001, "SITUACAO"), "A");
  EXPECT_EQ(Nota(8001, "FORMA_EMISSAO"), "4");
  // In the NF-e access key, 34 digits come before this one: state (2), year and month (4), CNPJ
  // (14), model (2), series (3) and number (9). Digit 35 is the emission form.
  EXPECT_EQ(Nota(8001, "SUBSTR(CHAVE_ACESSO, 35, 1)"), "4") << "the key follows the emission form";
  // the resend's own result is shown within the first one's, whose line follows it
  const auto linha = [this](const std::string& texto) {
    return std::find_if(log_.begin(), log_.end(), [&](const std::string& l) { return l.find(texto) != std::string::npos; });
  };
  const auto reenvio = linha("NFe: 4001 : Autorizado o uso da NF-e");
  const auto epec = linha("NFe: 4001 : NFe emitida em Contingência EPEC");
  ASSERT_NE(reenvio, log_.end()) << testing::PrintToString(log_);
  ASSERT_NE(epec, log_.end()) << testing::PrintToString(log_);
  EXPECT_LT(reenvio - log_.begin(), epec - log_.begin()) << testing::PrintToString(log_);
  // If the line is missing, linha returns end(), whose distance is the size of the log, so the
  // comparison fails instead of passing by accident.
  EXPECT_LT(linha("Envio NFe...") - log_.begin(), reenvio - log_.begin());
}

TEST_F(NFeEnvio, AutomaticNumberingAtTheManagerRefusesWithTheNFeWording) {
  AddScenario(manager_edoc::Action::AutomaticNumbering);
  Romaneio({801});
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfe/envia").empty());
  EXPECT_NE(std::find(log_.begin(), log_.end(),
                      "red+bold: Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      "
                      "automática ativa no ManagerEdoc."),
            log_.end())
      << testing::PrintToString(log_);
  for (int id : {8001, 8002, 8003}) EXPECT_EQ(Nota(id, "SITUACAO"), "D");
}

TEST_F(NFeEnvio, AFailingTextBeforeThePostLeavesEveryInvoiceAsItWas) {
  // The third invoice's series is refused for a natural-person issuer once the first two are built.
  Exec("UPDATE NORVA_VEN.ENTIDADE SET TIPO_PESSOA = 'F' WHERE ID_ENTIDADE = 101");
  // Invoice 8003 keeps series 1, outside the 920 to 969 that a natural-person issuer needs, so two
  // texts are built before the third fails.
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SERIE = 920 WHERE ID_NOTA_FISCAL IN (8001, 8002)");
  Romaneio({801});
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfe/envia").empty());
  for (int id : {8001, 8002, 8003}) {
    EXPECT_EQ(Nota(id, "SITUACAO"), "D") << id;
    // The transmitting user stays empty even on the two invoices whose text had been built.
    EXPECT_EQ(Nota(id, "USUARIO_TRANSMISSAO"), "") << id;
  }
  EXPECT_NE(std::find(log_.begin(), log_.end(),
                      "red+bold: Atenção! Série 1 não permitida para emitente Pessoa Física. Para este tipo de "
                      "emitente utilize série entre 920 e 969"),
            log_.end())
      << testing::PrintToString(log_);
}

TEST_F(NFeEnvio, TheSelectionCheckRefusesInvoicesNotInTyping) {
  Romaneio({802});
  EXPECT_TRUE(Shown("Atenção! Somente é permitido enviar NFe em Digitação!")) << testing::PrintToString(Messages());
  EXPECT_TRUE(server->requests().empty() || Pedidos("/ManagerAPIWeb/nfe/envia").empty());
}

TEST_F(NFeEnvio, PurchaseOrderEntryAndReturnTogetherAreRefused) {
  user->QueueAction([this] { tela->gerenciarOrdemCompra(901); }, "gerenciarOrdemCompra");
  user->Queue("click F_eDoc.btnEnvia");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_TRUE(Shown("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!"))
      << testing::PrintToString(Messages());
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfe/envia").empty());
  EXPECT_EQ(Nota(8010, "SITUACAO"), "D");
}

TEST_F(NFeEnvio, TypedAddressesTravelInsideTheBatchFieldOnly) {
  // In a form body & and = separate fields, so the typed address would add fields of its own if it
  // were not encoded. The raw body must hold no &, and the decoded batch must hold the address
  // exactly as typed.
  Exec("UPDATE NORVA_VEN.ENTIDADE_EMAIL SET EMAIL = 'nfe@cooperativacg.com.br&Formato=xml&arquivo=x' "
       "WHERE ID_ENTIDADE_EMAIL = 801");
  // Leaves 8003 as the one invoice to send.
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL IN (8001, 8002)");
  Romaneio({801});
  const auto envios = Pedidos("/ManagerAPIWeb/nfe/envia");
  ASSERT_EQ(envios.size(), 1u) << testing::PrintToString(log_);
  EXPECT_EQ(envios[0].body.find('&'), std::string::npos) << "one form field";
  EXPECT_NE(Lote(envios[0]).find("\r\nEmailDestinatario=nfe@cooperativacg.com.br&Formato=xml&arquivo=x,"
                                 "fiscal@cooperativacg.com.br\r\n"),
            std::string::npos);
  EXPECT_EQ(Nota(8003, "SITUACAO"), "A");
}

TEST_F(NFeEnvio, TheEntryOnOneInvoiceReturnsItsSituationAfterTheScreenCloses) {
  TNFe resultado;
  // The assignment takes place when gerenciarNFe returns, after the queued click and close have
  // been played, so resultado carries the situation the send produced. It is captured by reference
  // and must outlive Run.
  user->QueueAction([&] { resultado = tela->gerenciarNFe(8012); }, "gerenciarNFe");
  user->Queue("click F_eDoc.btnEnvia");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_EQ(resultado.id_nota, 8012);
  EXPECT_EQ(resultado.situacao, "A") << transcript.str();
  EXPECT_EQ(resultado.descricao_situacao, "Autorizada");
  EXPECT_FALSE(tela->GroupCancelamento->Visible());
}

// Without the slip subsystem in the build, the slip step after the batch does nothing.
TEST_F(NFeEnvio, WithoutTheSlipServicesTheSendMakesNoSlip) {
  Romaneio({801});
  // The send must have gone through first; otherwise a log without slip lines would prove nothing.
  ASSERT_EQ(Nota(8001, "SITUACAO"), "A") << testing::PrintToString(log_);
  for (const std::string& linha : log_) EXPECT_EQ(linha.find("Boletos"), std::string::npos) << linha;
}

TEST_F(NFeEnvio, AnAnswerWordLeftUnmappedChangesNothing) {
  TRetornoManager r;
  r.id_documento = 8001;
  // No rule applies to this word, so neither the situation nor the transmitting user is written,
  // and no follow-up request goes out.
  r.situacao = "RECEBIDA";
  tela->NFe->aplicarRetornoNFe(r, true);
  EXPECT_EQ(Nota(8001, "SITUACAO"), "D");
  EXPECT_EQ(Nota(8001, "USUARIO_TRANSMISSAO"), "");
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfe/").empty());
}

TEST_F(NFeEnvio, TheFamilyAppliesAnAuthorisationWithoutTheScreen) {
  // an NF-e family made without any screen, over its own core: the answer carries the XML, so no
  // request is made
  TNucleoEDoc nucleo(nullptr);
  // The family keeps using the core it is given, so nucleo is declared first and is destroyed
  // after familia.
  TeDoc_NFe familia(nullptr, &nucleo);
  TRetornoManager r;
  r.id_documento = 8001;
  r.situacao = "A";
  r.protocolo = "141260000008001";
  r.dataAutorizacao = "10/03/2026 09:15:00";
  r.xmlDestinatario = "<nfeProc versao=\"4.00\"/>";
  // Empties the request log, so that the last check sees nothing but what applying the answer
  // causes.
  server->clear_requests();
  familia.aplicarRetornoNFe(r, true);
  EXPECT_EQ(Nota(8001, "SITUACAO"), "A");
  EXPECT_EQ(Nota(8001, "NUMERO_PROTOCOLO"), "141260000008001");
  EXPECT_EQ(Nota(8001, "TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS')"), "10/03/2026 09:15:00");
  EXPECT_EQ(Nota(8001, "ARQUIVO_NFE"), "<nfeProc versao=\"4.00\"/>");
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfe/").empty());
}

TEST_F(NFeEnvio, LoadsWithoutInvoicesWarnAndKeyFourteenIsCleared) {
  // No load 999 has invoices, so the entry warns and returns by itself; that is why no close step
  // is queued. The key 14 row written here must be gone even on this early way out.
  Carga({999});
  user->QueueAction([this] { tela->gerenciarRomaneio(); }, "gerenciarRomaneio");
  user->Run();
  EXPECT_TRUE(Shown("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14"), "0");
}

}  // namespace
