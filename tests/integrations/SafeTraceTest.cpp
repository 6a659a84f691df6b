// The beef traceability of demo load 9710: its document built from the database, stored per load and
// per order, and sent through the service's library (beside this program) to the receiver stand-in
// over loopback; the settings refused, the answers that are not a success, the notice of a failure,
// the raw material read through another unit's database link.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <cstdlib>
#include <unistd.h>

#include "IntegracoesFixture.h"
#include "tests/support/TestDatabase.h"
#include "integrations/traceability/U_IntegracaoSafeTrace.h"
#include "integrations/traceability/WSIntegracaoSafeTraceDocumento.h"
#include "peers/safetrace/ReceiverServer.h"
#include "soap/InvokeRegistry.h"
#include "soap/TypeRegistry.h"

namespace {

// The document of order 9711 as the service must receive it, worked out by hand from the demo rows:
// two picanha boxes of deboning table 9701, whose weighings consumed a quarter of each of the two
// carcasses of slaughter batch 12; the property has no tax number of its own, so its owner's name and
// CPF stand for it.
const std::string kEntrada1 =
    "<entrada><codigoArquivo>1</codigoArquivo><numeroPedido>9701</numeroPedido>"
    "<dataAbate>2026-12-10 06:30:00 UTC</dataAbate><loteAbate>12</loteAbate><sequencialAbateLote>101</sequencialAbateLote>"
    "<sexo>M</sexo><idBanda>1</idBanda><qtdeDentes>4</qtdeDentes><acabamento>MEDIANA</acabamento>"
    "<pesoCarcacaQuente>128.400</pesoCarcacaQuente><dataDesossa>2026-12-12 08:00:00 UTC</dataDesossa>"
    "<loteDesossa>97011</loteDesossa><nomeQuarto>TRASEIRO</nomeQuarto><sifFrigorifico>4321</sifFrigorifico>"
    "<razaosocialFrigorifico>TRANSPORTES SERRA AZUL LTDA</razaosocialFrigorifico>"
    "<cnpjFrigorifico>44555666000181</cnpjFrigorifico><ufFrigorifico>PR</ufFrigorifico>"
    "<municipioFrigorifico>CURITIBA</municipioFrigorifico><nomePropriedade>FAZENDA SANTA LUZIA</nomePropriedade>"
    "<razaoSocialPropriedade>JOÃO CARLOS DA SILVA</razaoSocialPropriedade><cnpjPropriedade>12345678909</cnpjPropriedade>"
    "<ufPropriedade>PR</ufPropriedade><nirfPropriedade>1234567-8</nirfPropriedade>"
    "<municipioPropriedade>PONTA GROSSA</municipioPropriedade><latitudePropriedade>-25.0945</latitudePropriedade>"
    "<longitudePropriedade>-50.1633</longitudePropriedade><CAR>PR-4119905-A1B2C3D4</CAR>"
    "<codPropriedade>9701</codPropriedade><nfPropriedade>1502</nfPropriedade><GTA>880012</GTA>"
    "<sifDesossa>4321</sifDesossa></entrada>";
// The second carcass. It differs from the first in animal number, sex, side, teeth, finish,
// weight, deboning time and deboning batch. Its tooth count of 0 is written as a value, while
// other numbers that are 0, such as a tax number, come out as empty elements.
const std::string kEntrada2 =
    "<entrada><codigoArquivo>1</codigoArquivo><numeroPedido>9701</numeroPedido>"
    "<dataAbate>2026-12-10 06:30:00 UTC</dataAbate><loteAbate>12</loteAbate><sequencialAbateLote>102</sequencialAbateLote>"
    "<sexo>F</sexo><idBanda>2</idBanda><qtdeDentes>0</qtdeDentes><acabamento>UNIFORME</acabamento>"
    "<pesoCarcacaQuente>109.500</pesoCarcacaQuente><dataDesossa>2026-12-12 09:15:00 UTC</dataDesossa>"
    "<loteDesossa>97012</loteDesossa><nomeQuarto>TRASEIRO</nomeQuarto><sifFrigorifico>4321</sifFrigorifico>"
    "<razaosocialFrigorifico>TRANSPORTES SERRA AZUL LTDA</razaosocialFrigorifico>"
    "<cnpjFrigorifico>44555666000181</cnpjFrigorifico><ufFrigorifico>PR</ufFrigorifico>"
    "<municipioFrigorifico>CURITIBA</municipioFrigorifico><nomePropriedade>FAZENDA SANTA LUZIA</nomePropriedade>"
    "<razaoSocialPropriedade>JOÃO CARLOS DA SILVA</razaoSocialPropriedade><cnpjPropriedade>12345678909</cnpjPropriedade>"
    "<ufPropriedade>PR</ufPropriedade><nirfPropriedade>1234567-8</nirfPropriedade>"
    "<municipioPropriedade>PONTA GROSSA</municipioPropriedade><latitudePropriedade>-25.0945</latitudePropriedade>"
    "<longitudePropriedade>-50.1633</longitudePropriedade><CAR>PR-4119905-A1B2C3D4</CAR>"
    "<codPropriedade>9701</codPropriedade><nfPropriedade>1502</nfPropriedade><GTA>880012</GTA>"
    "<sifDesossa>4321</sifDesossa></entrada>";
// Compared byte for byte, so the CR LF after the declaration and at the end count. Product names
// are cut to 25 characters, which is why this one ends in a space. An entry holds its deboning
// batch as plain text, while a box nests it in an inter element.
const std::string kPedido9711 =
    "<?xml version=\"1.0\"?>\r\n"
    "<pedido><tipoProteina>BOVINO</tipoProteina><numeroPedido>9711</numeroPedido>"
    "<emailRetorno>rastreabilidade@serraazul.com.br</emailRetorno><sifFrigorifico>4321</sifFrigorifico>"
    "<siglaWebService>SAFETRACE</siglaWebService><entradas>" + kEntrada1 + kEntrada2 + "</entradas><caixas>"
    "<caixa><codigoArquivo>2</codigoArquivo><numeroPedido>9711</numeroPedido><codigoProduto>7891234567895</codigoProduto>"
    "<nomeProduto>PICANHA BOVINA RESFRIADA </nomeProduto><pesoLiquidoProduto>18.450</pesoLiquidoProduto>"
    "<idCaixa>9797111</idCaixa><dataDesossa>2026-12-12 10:00:00 UTC</dataDesossa>"
    "<loteDesossa><inter>2026-12-10 UTC</inter></loteDesossa><sifFrigorifico>4321</sifFrigorifico>"
    "<numeroNota>59711</numeroNota><palete>55</palete><cnpjDestino>33444555000181</cnpjDestino></caixa>"
    "<caixa><codigoArquivo>2</codigoArquivo><numeroPedido>9711</numeroPedido><codigoProduto>7891234567895</codigoProduto>"
    "<nomeProduto>PICANHA BOVINA RESFRIADA </nomeProduto><pesoLiquidoProduto>1,234.500</pesoLiquidoProduto>"
    "<idCaixa>9797112</idCaixa><dataDesossa>2026-12-12 10:05:30 UTC</dataDesossa>"
    "<loteDesossa><inter>2026-12-10 UTC</inter></loteDesossa><sifFrigorifico>4321</sifFrigorifico>"
    "<numeroNota>59711</numeroNota><palete>55</palete><cnpjDestino>33444555000181</cnpjDestino></caixa>"
    "</caixas></pedido>\r\n";

class SafeTraceTest : public IntegracoesTest {
 protected:
  void SetUp() override {
    IntegracoesTest::SetUp();
    safetrace::Options o;
    o.server.accounts = {{"serraazul-rastreio", "demo-safetrace-senha", ""}};
    receptor = safetrace::make_server(o);
    receptor->start();
    // Comes after the start because the setting needs the address the receiver is running at. The
    // integration reads it from the database, not from the test.
    Exec("UPDATE NORVA_VEN.PARAMETROS SET URL_SAFE_TRACE = '" + receptor->base_url() +
         "/safetrace/receber' WHERE CODIGO_EMPRESA = 1");
  }
  void TearDown() override {
    receptor.reset();
    IntegracoesTest::TearDown();
  }
  // Runs the integration of load 9710; the error it raised, empty for none.
  std::string Integra() {
    try {
      std::string mensagem;
      IntegrarSafeTrace(mensagem, true, 9710, 1);
      return {};
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  // Scripts the receiver's next answer. It holds for one call: in a load of two orders the first
  // gets this answer and the second the receiver's usual one.
  void Roteiro(int status, const std::string& corpo) {
    standin::Script s;
    s.operation = "receber";
    s.status = status;
    s.body = corpo;
    s.content_type = "text/plain";
    receptor->script(s);
  }
  // State of the load's row: "E" once its orders were taken, "P" when one was refused.
  std::string Situacao() { return Scalar("SELECT SITUACAO FROM NORVA_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = 9710"); }
  std::unique_ptr<standin::Server> receptor;
};

TEST_F(SafeTraceTest, TheReceiverGetsEachOrdersDocumentAsWorkedOutByHand) {
  ASSERT_EQ(Integra(), "");
  const auto recebidos = receptor->requests();
  // One request per order, 9711 and then 9712, not one for the load.
  ASSERT_EQ(recebidos.size(), 2u);
  EXPECT_EQ(recebidos[0].body, kPedido9711);
  EXPECT_EQ(recebidos[0].status, 200);
  EXPECT_EQ(recebidos[0].answer, "SUCESSO: Pedido 9711 recebido");
  // order 9712: its own box of table 9701, the smaller cut of table 9702 (no slaughter date of its
  // own: an empty element) and, beside the two quarters, the two that the cut goes back to
  const std::string& outro = recebidos[1].body;
  EXPECT_EQ(recebidos[1].answer, "SUCESSO: Pedido 9712 recebido");
  // The name is again cut to 25 characters, with the accented letter counted as one: "RESFRIADO"
  // ends as "RESFRIA". A length counted in UTF-8 bytes would cut it one letter sooner.
  for (const char* parte : {"<numeroPedido>9712</numeroPedido>", "<codigoProduto>7890000097124</codigoProduto>",
                            "<nomeProduto>CONTRAFILÉ BOVINO RESFRIA</nomeProduto>", "<pesoLiquidoProduto>5.125</pesoLiquidoProduto>",
                            "<loteDesossa><inter/></loteDesossa>", "<dataDesossa>2026-12-13 07:40:00 UTC</dataDesossa><loteDesossa>97021</loteDesossa>"})
    EXPECT_NE(outro.find(parte), std::string::npos) << parte << "\n" << outro;
  size_t entradas = 0;
  // The closing bracket in the searched text keeps the enclosing "<entradas>" element out of the
  // count.
  for (size_t p = outro.find("<entrada>"); p != std::string::npos; p = outro.find("<entrada>", p + 1)) ++entradas;
  EXPECT_EQ(entradas, 4u);

  // the load keeps the document of both orders, each order its own
  EXPECT_EQ(Rows("SELECT SITUACAO, ENVIADO_MANUAL, USUARIO_GERACAO, USUARIO_ENVIO, CASE WHEN DATA_ENVIO IS NULL THEN 0 ELSE 1 END"
                 " FROM NORVA_VEN.SAFETRACE"),
            (std::vector<std::string>{"E | 0 | NORVA | NORVA | 1"}));
  const std::string carga = Scalar("SELECT XML_REMESSA FROM NORVA_VEN.SAFETRACE");
  // The load's document puts its orders inside a pedidos element, while the document kept for a
  // single order starts at pedido.
  EXPECT_EQ(carga.rfind("<?xml version=\"1.0\"?>\r\n<pedidos><pedido><tipoProteina>BOVINO</tipoProteina><numeroPedido>9711<", 0), 0u)
      << carga;
  EXPECT_NE(carga.find("<numeroPedido>9712</numeroPedido>"), std::string::npos);
  // The last 21 characters: 9 of the closing pedido, 10 of the closing pedidos and 2 of CR LF.
  EXPECT_EQ(carga.substr(carga.size() - 21), "</pedido></pedidos>\r\n");
  EXPECT_EQ(Rows("SELECT SEQUENCIAL_PEDIDO, SITUACAO, ENVIADO_MANUAL FROM NORVA_VEN.SAFETRACE_PEDIDO ORDER BY 1"),
            (std::vector<std::string>{"9711 | E | 0", "9712 | E | 0"}));
  EXPECT_EQ(Scalar("SELECT XML_REMESSA FROM NORVA_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9711"), kPedido9711);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NOTIFICACAO"), "0");
  // a second run stores over the same rows
  ASSERT_EQ(Integra(), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.SAFETRACE_PEDIDO"), "2");
}

TEST_F(SafeTraceTest, AnAnswerHoldingFalhaRefusesTheOrderAndAnyOtherTakesIt) {
  // What decides is the word and the HTTP status. "falha" in lower case refuses as well, an empty
  // answer with status 200 counts as taken, and a 500 refuses although its body lacks the word,
  // because the library puts "FALHA" before it.
  const struct {
    int status;
    const char* resposta;  // scripted: the receiver's answer to the first order
    const char* erro;      // empty: the orders were taken
  } casos[] = {
      {200, "falha: estrutura incompleta", "Falha no envio do XML. Erro: falha: estrutura incompleta Pedido: 9711"},
      {200, "Recebido", ""},
      {200, "", ""},
      {500, "erro interno", "Falha no envio do XML. Erro: FALHA: o WebService respondeu HTTP 500: erro interno Pedido: 9711"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.resposta);
    // Notices and requests of the case before are removed, since the counts below must belong to
    // this one. The load's row stays, so its state has to change over from "P" to "E" and back.
    Exec("DELETE FROM NORVA.NOTIFICACAO");
    receptor->clear_requests();
    Roteiro(c.status, c.resposta);
    EXPECT_EQ(Integra(), c.erro);
    EXPECT_EQ(Situacao(), *c.erro ? "P" : "E");
    if (!*c.erro) {
      EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NOTIFICACAO"), "0");
      continue;
    }
    // The second order, 9712, is not sent once 9711 was refused.
    EXPECT_EQ(receptor->requests().size(), 1u) << "the run ends at the order that failed";
    // The notice quotes the answer as the integration saw it: unchanged for status 200, otherwise
    // with the library's own prefix before the body.
    const std::string resposta = c.status == 200 ? c.resposta : std::string("FALHA: o WebService respondeu HTTP 500: ") + c.resposta;
    // A refusal queues one notice, marked as not yet sent, from the default sender to the
    // recipient in the settings, with the text of the template.
    EXPECT_EQ(Rows("SELECT TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CODIGO_EMPRESA FROM NORVA.NOTIFICACAO"),
              (std::vector<std::string>{"E | nao-responda@serraazul.com.br | rastreabilidade@serraazul.com.br | "
                                        "Safe Trace: falha no romaneio | O XML Safe Trace do romaneio 9710 não foi "
                                        "aceito: " + resposta + " | 0 | NORVA_VEN.SAFETRACE | 1"}));
  }
  // the receiver's own refusal of the credentials, and a template without text: the default text
  Exec("DELETE FROM NORVA.NOTIFICACAO");
  Exec("UPDATE NORVA_VEN.PARAMETROS SET SENHA_SAFE_TRACE = 'errada'");
  // With both texts of the template null, the subject and the message fall back to built-in ones,
  // which name the load and append the answer.
  Exec("UPDATE NORVA.AUTO_TEXTO SET MENSAGEM = NULL, ASSUNTO = NULL WHERE ID_AUTO_TEXTO = 9701");
  EXPECT_EQ(Integra(), "Falha no envio do XML. Erro: FALHA: Usuário ou senha inválidos Pedido: 9711");
  EXPECT_EQ(Rows("SELECT ASSUNTO, MENSAGEM FROM NORVA.NOTIFICACAO"),
            (std::vector<std::string>{"Falha envio/estrutura Integração Safe Trace | Falha ao enviar o XML de Integração "
                                      "Safe Trace para o romanenio 9710.FALHA: Usuário ou senha inválidos"}));
  // The notice's key is the id of the load's SAFETRACE row, which is how a notice is traced back
  // to its load.
  EXPECT_EQ(Scalar("SELECT CHAVE FROM NORVA.NOTIFICACAO"), Scalar("SELECT ID_SAFETRACE FROM NORVA_VEN.SAFETRACE"));
  // line breaks of the settings and the template stay out of the queued header fields
  Exec("DELETE FROM NORVA.NOTIFICACAO");
  // The three values hold CR LF, a lone LF and a lone CR. In each case a single space takes their
  // place, so a value stays one line and cannot become a second header.
  Exec("UPDATE NORVA_VEN.PARAMETROS SET DESTINATARIO_SAFE_TRACE = 'rastreabilidade@serraazul.com.br' || CHR(13) || CHR(10)"
       " || 'Bcc: x@fora.com'");
  Exec("UPDATE NORVA.AUTO_TEXTO SET ASSUNTO = 'Safe Trace' || CHR(10) || 'Cc: y@fora.com' WHERE ID_AUTO_TEXTO = 9701");
  Exec("UPDATE NORVA.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = REMETENTE_DEFAULT || CHR(13) || 'X: 1'");
  // The wrong password is still set, so this run fails like the one above. Its error was compared
  // there, and here just the queued row matters.
  Integra();
  EXPECT_EQ(Rows("SELECT REMETENTE, DESTINATARIO, ASSUNTO FROM NORVA.NOTIFICACAO"),
            (std::vector<std::string>{"nao-responda@serraazul.com.br X: 1 | rastreabilidade@serraazul.com.br Bcc: x@fora.com"
                                      " | Safe Trace Cc: y@fora.com"}));
  // a later successful run sets the load sent again
  Exec("UPDATE NORVA_VEN.PARAMETROS SET SENHA_SAFE_TRACE = 'demo-safetrace-senha'");
  // The same stored row goes from "P" to "E" once the password is right again, so a refused load
  // can simply be run again.
  EXPECT_EQ(Integra(), "");
  EXPECT_EQ(Situacao(), "E");
}

TEST_F(SafeTraceTest, AMissingSettingRefusesBeforeAnythingIsBuilt) {
  const struct {
    const char* coluna;
    const char* erro;
  } casos[] = {
      {"URL_SAFE_TRACE", "URL do webservice não está parametrizado!"},
      {"USUARIO_SAFE_TRACE", "O Usuário do webservice não está parametrizado!"},
      {"SENHA_SAFE_TRACE", "A Senha do webservice não está parametrizado!"},
      {"DESTINATARIO_SAFE_TRACE",
       "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!"},
  };
  for (const auto& c : casos) {
    // The four settings are filled again before one is blanked, so each error can come from its
    // own column alone. The values are mere fillers, as no connection is made.
    Exec("UPDATE NORVA_VEN.PARAMETROS SET URL_SAFE_TRACE = 'http://127.0.0.1:1/x', USUARIO_SAFE_TRACE = 'u',"
         " SENHA_SAFE_TRACE = 's', DESTINATARIO_SAFE_TRACE = 'd@x' WHERE CODIGO_EMPRESA = 1");
    // Two spaces, not NULL: a setting made of blanks counts as missing.
    Exec("UPDATE NORVA_VEN.PARAMETROS SET " + std::string(c.coluna) + " = '  ' WHERE CODIGO_EMPRESA = 1");
    EXPECT_EQ(Integra(), c.erro);
    // Neither a document nor a notice is stored, so the settings are checked before the first
    // write.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.SAFETRACE"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NOTIFICACAO"), "0");
  }
  EXPECT_TRUE(receptor->requests().empty());
  // the integration off: nothing at all
  Exec("UPDATE NORVA_VEN.PARAMETROS SET INTEGRA_SAFE_TRACE = 0");
  // The last case left the recipient blank and still no error comes: the switch is looked at
  // before the settings.
  EXPECT_EQ(Integra(), "");
  // a load without an eligible order: nothing stored or sent
  Exec("UPDATE NORVA_VEN.PARAMETROS SET INTEGRA_SAFE_TRACE = 1, URL_SAFE_TRACE = 'http://127.0.0.1:1/x',"
       " USUARIO_SAFE_TRACE = 'u', SENHA_SAFE_TRACE = 's', DESTINATARIO_SAFE_TRACE = 'd@x'");
  // The client is taken out of the traceability, which leaves the load without an order. The
  // address set above has no receiver behind it, so an attempt to send would show up as an error.
  Exec("UPDATE NORVA_FIN.CLIENTE SET ATIVO_SAFE_TRACE = 0 WHERE CODIGO_CLIENTE = 9710");
  EXPECT_EQ(Integra(), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.SAFETRACE"), "0");
}

TEST_F(SafeTraceTest, TheLibraryRefusesAnAddressOffThisMachine) {
  // Errors of the library come back as a text starting with "FALHA", the word the integration
  // treats as a refusal, and not as an exception. The text names just the host of the address.
  EXPECT_EQ(ChamarEnvioXMLSafeTrace("http://192.0.2.10/safetrace", "<pedido/>", "u", "s"),
            "FALHA: endereço do WebService fora desta máquina: 192.0.2.10");
  // A loopback address passes the host check and fails at the connection instead, hence the other
  // wording. Only its beginning is compared, as the rest is the connection's own error.
  EXPECT_EQ(ChamarEnvioXMLSafeTrace("http://127.0.0.1:1/safetrace", "<pedido/>", "u", "s").rfind("FALHA na comunicação", 0), 0u);
  EXPECT_TRUE(receptor->requests().empty());
}

TEST_F(SafeTraceTest, TheReceiverRefusesWhatTheServiceRefuses) {
  const std::string caixa =
      "<caixa><codigoProduto>7891234567895</codigoProduto><idCaixa>1</idCaixa><pesoLiquidoProduto>1.000</pesoLiquidoProduto>"
      "<dataDesossa>%D</dataDesossa><loteDesossa><inter>%I</inter></loteDesossa></caixa>";
  auto documento = [&](const std::string& data, const std::string& inter, const std::string& sigla = "SAFETRACE") {
    // Works on a copy so that the marks stay in the template for the next document.
    std::string c = caixa;
    c.replace(c.find("%D"), 2, data);
    c.replace(c.find("%I"), 2, inter);
    return "<?xml version=\"1.0\"?>\r\n<pedido><tipoProteina/><numeroPedido>1</numeroPedido><emailRetorno/><sifFrigorifico/>"
           "<siglaWebService>" + sigla + "</siglaWebService><caixas>" + c + "</caixas></pedido>\r\n";
  };
  // inicio is the beginning of the expected answer. An empty inner date is accepted, but a given
  // one must end in UTC, and 30 February is refused although its format fits. Another sigla counts
  // as a wrong structure, like a wrong root element.
  const struct {
    std::string xml;
    const char* inicio;
  } casos[] = {
      {documento("2026-12-12 10:00:00 UTC", "2026-12-10 UTC"), "SUCESSO"},
      {documento("2026-12-12 10:00:00 UTC", ""), "SUCESSO"},
      {"<pedido><numeroPedido>1</pedido>", "FALHA: XML mal formado"},
      {"<pedidos/>", "FALHA: Estrutura inválida"},
      {documento("2026-12-12 10:00:00 UTC", "", "OUTRO"), "FALHA: Estrutura inválida"},
      {documento("12/12/2026 10:00:00", ""), "FALHA: Data inválida: 12/12/2026 10:00:00"},
      {documento("2026-02-30 10:00:00 UTC", ""), "FALHA: Data inválida"},
      {documento("2026-12-12 10:00:00 UTC", "2026-12-10"), "FALHA: Data inválida: 2026-12-10"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(safetrace::check_document(c.xml).rfind(c.inicio, 0), 0u) << c.xml << "\n" << safetrace::check_document(c.xml);
}

// The raw material of a unit that keeps no slaughter records here comes through that unit's link.
TEST_F(SafeTraceTest, RawMaterialSlaughteredElsewhereIsReadThroughTheUnitsLink) {
  // A second database in the test's folder plays the other unit.
  const std::string remoto = oracle::test::TestDatabase((dir / "frigosul.db").string());
  {
    // The session lives in this block alone, so it is closed before the file is attached as a link
    // below.
    auto outro = oracle::OpenSession(remoto, oracle::OpenOptions{});
    for (const char* sql : {
             "INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE, SIF) VALUES (7, 'FRIGOSUL ABATE LTDA',"
             " '22.333.444/0001-81', 'RS', 'BAGÉ', '777')",
             "INSERT INTO NORVA_PEC.LOTE_ABATE (ID_LOTE_ABATE, DATA, SEQUENCIA, CODIGO_EMPRESA) VALUES (1, TO_DATE('01/12/2026"
             " 05:00:00', 'DD/MM/YYYY HH24:MI:SS'), 3, 7)",
             "INSERT INTO NORVA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIAL_ABATE, SEXO, QTDE_DENTES)"
             " VALUES (500, 1, 9, 'M', 2)",
             "INSERT INTO NORVA_PEC.PESAGEM_CARCACA (ID_PESAGEM_CARCACA, ID_REGISTRO_ABATE, PESO_BANDA_1, PESO_BANDA_2)"
             " VALUES (1, 500, 99.5, 98.25)"})
      outro->Execute(sql);
  }
  // From here the name FRIGOSUL leads to the other database, and the unit row inserted below gives
  // this name for company 7.
  session->AttachLink("FRIGOSUL", remoto);
  // this database keeps no slaughter record: the quarter 97102 came from unit 7
  Exec("DELETE FROM NORVA_PEC.REGISTRO_ABATE");
  // Id 500 exists just in the other database, so the quarter can be resolved through the link and
  // in no other way.
  Exec("UPDATE NORVA_PCP.QUARTEIO SET ID_REGISTRO_ABATE = 500 WHERE ID_QUARTEIO = 97102");
  Exec("INSERT INTO NORVA.UNIDADE (ID_UNIDADE, CODIGO_EMPRESA, DESCRICAO, DBLINK) VALUES (1, 7, 'FRIGOSUL', 'FRIGOSUL')");
  // Says that box 970102 came from company 7. Together with the unit's row this leads from the box
  // to the link.
  Exec("INSERT INTO NORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, NUMERO_CAIXA, CODIGO_EMPRESA_ORIGEM)"
       " VALUES (97001, 970102, 7)");
  auto documento = WSIntegracaoSafeTrace::GerarRomaneioSafeTrace(9711, 9710);
  ASSERT_EQ(documento->pedidos().size(), 1u);
  const auto* pedido = documento->pedidos()[0];
  // One entry, not two: the other quarter's slaughter record was deleted here and nothing points
  // it to another unit.
  ASSERT_EQ(pedido->entradas().size(), 1u);
  const auto* e = pedido->entradas()[0];
  EXPECT_EQ(e->razaosocialFrigorifico(), "FRIGOSUL ABATE LTDA");
  // The tax number is stored with punctuation over there and becomes a plain number:
  // 22.333.444/0001-81 gives 22333444000181.
  EXPECT_EQ(e->cnpjFrigorifico(), 22333444000181);
  EXPECT_EQ(e->dataAbate(), "2026-12-01 05:00:00 UTC");
  // The quarter belongs to the second side, so its weight is the 98.25 of PESO_BANDA_2 and not the
  // 99.5 of the first.
  EXPECT_EQ(e->pesoCarcacaQuente(), "98.250");
  EXPECT_EQ(e->sequencialAbateLote(), "9");
  // The deboning happened in this unit, so its batch is still read from this database.
  EXPECT_EQ(e->loteDesossa(), "97012");
  EXPECT_EQ(e->cnpjPropriedade(), 0) << "no purchase order over there: the element is empty";
  // in raw-material mode the boxes take their raw material's slaughter date and SIF
  EXPECT_EQ(pedido->caixas()[0]->loteDesossa()->inter(), "2026-12-10 UTC");
  EXPECT_EQ(pedido->caixas()[0]->sifFrigorifico(), "4321");
  // a link name that is not an identifier never enters SQL
  Exec("UPDATE NORVA.UNIDADE SET DBLINK = 'FRIGOSUL X' WHERE ID_UNIDADE = 1");
  // Written out with try and catch because the whole text is compared, with the prefix that the
  // generation puts before the inner error.
  try {
    WSIntegracaoSafeTrace::GerarRomaneioSafeTrace(9711, 9710);
    ADD_FAILURE() << "built through a link named 'FRIGOSUL X'";
  } catch (const std::exception& ex) {
    EXPECT_EQ(std::string(ex.what()),
              "Erro na geração dos dados de Integração Safe Trace: Nome de database link inválido: FRIGOSUL X");
  }
}

// Given a file name whose folder exists, the whole document is saved under Envelope and Body (to
// XMLEnvioSafeTrace.xml when the name is only a folder); the text is the same in every case.
TEST_F(SafeTraceTest, TheDocumentIsSavedWhereItsFolderExists) {
  // Order 0 stands for the whole load, which is why the text below starts with pedidos.
  auto documento = WSIntegracaoSafeTrace::GerarRomaneioSafeTrace(0, 9710);
  const std::string texto = WSIntegracaoSafeTrace::GerarXMLSafeTrace(*documento, "");
  const std::string declaracao = "<?xml version=\"1.0\"?>\r\n";
  ASSERT_EQ(texto.rfind(declaracao + "<pedidos><pedido>", 0), 0u);
  // The saved file is the returned text without its declaration and its last two characters, CR
  // LF, wrapped in the envelope and closed with both again.
  const std::string salvo = declaracao + "<Envelope><Body><romaneio>" +
                            texto.substr(declaracao.size(), texto.size() - declaracao.size() - 2) +
                            "</romaneio></Body></Envelope>\r\n";
  struct Caso {
    std::string nome;
    std::filesystem::path arquivo;  // empty: nothing saved
  };
  for (const Caso& c : std::vector<Caso>{{(dir / "carga.xml").string(), dir / "carga.xml"},
                                         {dir.string() + "/", dir / "XMLEnvioSafeTrace.xml"},
                                         {(dir / "nao-existe" / "carga.xml").string(), {}}}) {
    // Both possible files are removed first, so a file left by an earlier case cannot satisfy this
    // one.
    std::filesystem::remove(dir / "carga.xml");
    std::filesystem::remove(dir / "XMLEnvioSafeTrace.xml");
    EXPECT_EQ(WSIntegracaoSafeTrace::GerarXMLSafeTrace(*documento, c.nome), texto) << c.nome;
    if (c.arquivo.empty()) {
      // A missing folder is not an error and is not created: the text is returned and nothing is
      // saved.
      EXPECT_FALSE(std::filesystem::exists(dir / "nao-existe")) << c.nome;
      continue;
    }
    // Opened as binary so that CR LF is compared as it was written.
    std::ifstream arquivo(c.arquivo, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(arquivo), {}), salvo) << c.nome;
  }
}

// A box's net weight as the format '9G990D000' writes its exact value: rounded half away from zero
// to three decimals, a group separator after the thousands, ten "#" past four digits.
TEST_F(SafeTraceTest, ABoxsWeightIsRoundedOnItsExactDecimals) {
  // The value 9999.9995 rounds up to 10000.000, five whole digits where the format has room for
  // four, so it becomes ten "#". Ties such as 1.0005 and 12.3455 would depend on the nearest
  // binary value if the weight passed through a double.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"12.3455", "12.346"}, {"1.0005", "1.001"},   {"18.4504", "18.450"},       {"1234.5675", "1,234.568"},
      {"0.0004", "0.000"},   {"9999.9994", "9,999.999"}, {"9999.9995", "##########"}, {"7", "7.000"}};
  for (const auto& [peso, texto] : casos) {
    // The weight goes into the SQL as a decimal literal, so the database holds exactly these
    // digits.
    Exec("UPDATE NORVA_VEN.ITEM_PEDIDO_LOTE SET PESO = " + peso + " WHERE ID_ITEM_PEDIDO_LOTE = 97111");
    auto documento = WSIntegracaoSafeTrace::GerarRomaneioSafeTrace(9711, 9710);
    ASSERT_EQ(documento->pedidos().size(), 1u);
    // Stops the test before the first box of an empty list would be read.
    ASSERT_FALSE(documento->pedidos()[0]->caixas().Empty());
    EXPECT_EQ(documento->pedidos()[0]->caixas()[0]->pesoLiquidoProduto(), texto) << peso;
  }
}

// Without slaughter records each box takes the slaughter day and SIF of what it was made from: a
// batch of a production order that order's (its own day first), a received batch its reception
// item's.
TEST_F(SafeTraceTest, EachBoxTakesItsOwnRawMaterialsSlaughterDayAndSif) {
  // This is what switches the generation to raw material: with slaughter records present the other
  // tests get their entries from them.
  Exec("DELETE FROM NORVA_PEC.REGISTRO_ABATE");
  // Gives the order a day and SIF of its own, 5 December and 5555, different from the reception's
  // 3 December and 6666, so the result tells which source was used.
  Exec("UPDATE NORVA_PCP.ORDEM_PRODUCAO SET DATA_ABATE = TO_DATE('05/12/2026', 'DD/MM/YYYY'), CODIGO_SIF = '5555'"
       " WHERE ID_ORDEM_PRODUCAO = 97011");
  Exec("INSERT INTO NORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA) VALUES (97201, 1)");
  Exec("INSERT INTO NORVA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, DATA_ABATE, CODIGO_SIF)"
       " VALUES (97201, 97201, TO_DATE('03/12/2026', 'DD/MM/YYYY'), '6666')");
  struct Caso {
    const char* lote;
    const char* dia;  // the batch's own slaughter day, NULL for none
    bool recebida;
    const char* inter;
    const char* sif;
  };
  // Day and SIF are chosen separately. The batch's own day wins when it has one, but the SIF still
  // follows the raw material: row two gives 10 December with 5555, row four the same day with
  // 6666. In row three the reception's day comes before the order's.
  for (const Caso& c : std::vector<Caso>{{"97111", "NULL", false, "2026-12-05 UTC", "5555"},
                                         {"97111", "TO_DATE('10/12/2026', 'DD/MM/YYYY')", false, "2026-12-10 UTC", "5555"},
                                         {"97111", "NULL", true, "2026-12-03 UTC", "6666"},
                                         {"97111", "TO_DATE('10/12/2026', 'DD/MM/YYYY')", true, "2026-12-10 UTC", "6666"}}) {
    // Both columns are written in every pass, so nothing of the case before remains. The day is
    // put in unquoted because it is an SQL expression, either NULL or a TO_DATE call.
    Exec(std::string("UPDATE NORVA_PCP.LOTE_ENTRADA SET DATA_ABATE = ") + c.dia + ", ID_ITEM_RECEPCAO_PRODUTO = " +
         (c.recebida ? "97201" : "NULL") + " WHERE ID_LOTE_ENTRADA = " + c.lote);
    auto documento = WSIntegracaoSafeTrace::GerarRomaneioSafeTrace(9711, 9710);
    ASSERT_EQ(documento->pedidos().size(), 1u);
    const auto& caixas = documento->pedidos()[0]->caixas();
    ASSERT_EQ(caixas.size(), 2u);
    // Confirms that the first box is the one whose batch was changed.
    EXPECT_EQ(caixas[0]->idCaixa(), "9797111");
    EXPECT_EQ(caixas[0]->loteDesossa()->inter(), c.inter) << c.dia << " " << c.recebida;
    EXPECT_EQ(caixas[0]->sifFrigorifico(), c.sif) << c.dia << " " << c.recebida;
    // the other box, of the same production order with its own day, is not changed by this one
    EXPECT_EQ(caixas[1]->loteDesossa()->inter(), "2026-12-10 UTC");
    EXPECT_EQ(caixas[1]->sifFrigorifico(), "5555");
  }
}

// A load's orders are written one after another, each over the elements of the one before: orders of
// other shapes (more and fewer boxes, entries and none, a box without its deboning batch, texts and
// numbers that become empty and back, texts to escape) come out as worked out by hand.
TEST(SafeTraceXML, EachOrderOfALoadIsWrittenWhateverTheOrderBeforeIt) {
  using namespace WSIntegracaoSafeTrace;
  // A null inter means that the box has no loteDesossa object, an empty one that the object exists
  // without text. The two are written differently.
  struct Caixa {
    const char* nome;
    const char* palete;
    std::int64_t cnpj;
    const char* inter;  // null: no deboning batch
  };
  struct Pedido {
    const char* numero;
    std::vector<Caixa> caixas;
    int entradas;
  };
  // The sizes go down, up and to nothing: 2, 1, 3 and 0 boxes with 1, 0, 2 and 0 entries. Anything
  // kept from a larger order would show up in a smaller one after it.
  const std::vector<Pedido> pedidos = {
      {"71", {{"PICANHA & CIA", "5", 33444555000181, "2026-12-10 UTC"}, {"<CONTRA>", "6", 0, nullptr}}, 1},
      {"72", {{"", "", 0, ""}}, 0},
      {"73", {{"A", "1", 1, "x"}, {"B", "2", 2, nullptr}, {"C", "3", 3, "z"}}, 2},
      {"74", {}, 0}};
  // Three fields are set in an entry. The rest, texts and numbers alike, come out as empty
  // elements in their fixed order, so none is left out.
  const std::string entrada =
      "<entrada><codigoArquivo>1</codigoArquivo><numeroPedido/><dataAbate/><loteAbate/><sequencialAbateLote/>"
      "<sexo>M</sexo><idBanda/><qtdeDentes>4</qtdeDentes><acabamento/><pesoCarcacaQuente/><dataDesossa/><loteDesossa/>"
      "<nomeQuarto/><sifFrigorifico/><razaosocialFrigorifico/><cnpjFrigorifico/><ufFrigorifico/><municipioFrigorifico/>"
      "<nomePropriedade/><razaoSocialPropriedade/><cnpjPropriedade/><ufPropriedade/><nirfPropriedade/>"
      "<municipioPropriedade/><latitudePropriedade/><longitudePropriedade/><CAR/><codPropriedade/><nfPropriedade/>"
      "<GTA/><sifDesossa/></entrada>";
  romaneio carga;
  ArrayOfPedido lista;
  // The expected text grows in step with the objects, one piece for each part that is set, and is
  // compared once at the end.
  std::string esperado = "<?xml version=\"1.0\"?>\r\n<pedidos>";
  for (const Pedido& p : pedidos) {
    // The full name is needed because the variable being declared already hides the type of the
    // same name.
    auto pedido = std::make_unique<::WSIntegracaoSafeTrace::pedido>();
    pedido->SetnumeroPedido(p.numero);
    esperado += std::string("<pedido><tipoProteina/><numeroPedido>") + p.numero +
                "</numeroPedido><emailRetorno/><sifFrigorifico/><siglaWebService/>";
    if (p.entradas > 0) {
      ArrayOfEntrada entradas;
      esperado += "<entradas>";
      for (int k = 0; k < p.entradas; ++k) {
        // Qualified for the same reason: the expected text above is also called entrada.
        auto e = std::make_unique<::WSIntegracaoSafeTrace::entrada>();
        e->SetcodigoArquivo(1);
        e->Setsexo("M");
        e->SetqtdeDentes(4);
        entradas.push_back(std::move(e));
        esperado += entrada;
      }
      pedido->Setentradas(std::move(entradas));
      esperado += "</entradas>";
    } else {
      // An order without entries keeps the element, written empty.
      esperado += "<entradas/>";
    }
    ArrayOfCaixa caixas;
    esperado += p.caixas.empty() ? "<caixas/>" : "<caixas>";
    for (const Caixa& c : p.caixas) {
      auto cx = std::make_unique<::WSIntegracaoSafeTrace::caixa>();
      cx->SetcodigoArquivo(2);
      cx->SetnumeroPedido(p.numero);
      cx->SetnomeProduto(c.nome);
      cx->Setpalete(c.palete);
      cx->SetcnpjDestino(c.cnpj);
      // Three forms: an empty loteDesossa without the object, one holding an empty inter for an
      // empty text, and one holding the date.
      std::string lote = "<loteDesossa/>";
      if (c.inter) {
        auto l = std::make_unique<loteDesossa>();
        l->Setinter(c.inter);
        // The box takes over the batch, as the lists take over the boxes and the orders below.
        // Their pointers must not be used after the move.
        cx->SetloteDesossa(std::move(l));
        lote = *c.inter ? std::string("<loteDesossa><inter>") + c.inter + "</inter></loteDesossa>" : "<loteDesossa><inter/></loteDesossa>";
      }
      caixas.push_back(std::move(cx));
      std::string nome = c.nome;
      // The expected escapes are spelled out for the two names that need them, so the test does
      // not rely on the code it checks.
      if (nome == "PICANHA & CIA") nome = "PICANHA &amp; CIA";
      if (nome == "<CONTRA>") nome = "&lt;CONTRA&gt;";
      auto elemento = [](const char* tag, const std::string& v) {
        return v.empty() ? "<" + std::string(tag) + "/>" : "<" + std::string(tag) + ">" + v + "</" + tag + ">";
      };
      // A tax number of 0 is expected as an empty element, not as the digit.
      esperado += std::string("<caixa><codigoArquivo>2</codigoArquivo><numeroPedido>") + p.numero +
                  "</numeroPedido><codigoProduto/>" + elemento("nomeProduto", nome) +
                  "<pesoLiquidoProduto/><idCaixa/><dataDesossa/>" + lote + "<sifFrigorifico/><numeroNota/>" +
                  elemento("palete", c.palete) + elemento("cnpjDestino", c.cnpj ? std::to_string(c.cnpj) : "") + "</caixa>";
    }
    if (!p.caixas.empty()) esperado += "</caixas>";
    pedido->Setcaixas(std::move(caixas));
    esperado += "</pedido>";
    lista.push_back(std::move(pedido));
  }
  esperado += "</pedidos>\r\n";
  carga.Setpedidos(std::move(lista));
  EXPECT_EQ(GerarXMLSafeTrace(carga, ""), esperado);
}

// Element text comes out as the XML library writes it: every byte from 1 to 127 and UTF-8 texts
// against the library's own writing of the same element, some worked out by hand; the element put
// in a node holds the same texts.
TEST(SafeTraceXML, TextsAreWrittenAsTheXMLLibraryWritesThem) {
  using namespace WSIntegracaoSafeTrace;
  std::string todos;
  // Starts at 1 because a zero byte would end the text when it is handed to the library as a C
  // string.
  for (int c = 1; c < 128; ++c) todos += static_cast<char>(c);
  // what XML 1.0 carries of a text: no control character but tab, line feed and carriage return
  auto permitido = [](const std::string& texto) {
    std::string r;
    // The cast matters where char is signed: the bytes of accented letters would be negative and
    // be dropped as control characters.
    for (char ch : texto)
      if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\t' || ch == '\n' || ch == '\r') r += ch;
    return r;
  };
  struct Caso {
    std::string texto;
    const char* escrito;  // worked out by hand; null: against the library only
  };
  // The bytes \xff\xc3( are not valid UTF-8 and pass through unchanged. Quotes stay as they are in
  // element text, the ">" is escaped even after "]]", and 0x7f is kept while 0x01 and 0x1f are
  // dropped.
  const std::vector<Caso> casos = {
      {todos, nullptr},
      {"CONTRAFILÉ AÇOUGUE SÃO JOÃO — ½ kg €", "CONTRAFILÉ AÇOUGUE SÃO JOÃO — ½ kg €"},
      {"\xff\xc3(", "\xff\xc3("},
      {"\x01\t\n\r\x1f\x7f", "\t\n\r\x7f"},
      {"a&b<c>d\"e'f]]>", "a&amp;b&lt;c&gt;d\"e'f]]&gt;"},
      {"  ", "  "},
      {"", nullptr},
  };
  // Collects the library's output in a string instead of a stream.
  struct Saida : pugi::xml_writer {
    std::string s;
    void write(const void* data, size_t size) override { s.append(static_cast<const char*>(data), size); }
  };
  for (const Caso& c : casos) {
    loteDesossa lote;
    lote.Setinter(c.texto);
    const std::string limpo = permitido(c.texto);
    pugi::xml_document biblioteca;
    pugi::xml_node inter = biblioteca.append_child("loteDesossa").append_child("inter");
    // An empty text is not set at all, so the element has no text child, the same as a text made
    // of nothing the filter lets through.
    if (!limpo.empty()) inter.text().set(limpo.c_str());
    Saida elemento;
    biblioteca.first_child().print(elemento, "", pugi::format_raw);
    // The code's text equals the library's raw writing, without indentation, between the
    // declaration and a final CR LF.
    EXPECT_EQ(GerarXMLSafeTrace(lote, ""), "<?xml version=\"1.0\"?>\r\n" + elemento.s + "\r\n") << c.texto;
    if (c.escrito)
      EXPECT_EQ(elemento.s, std::string("<loteDesossa><inter>") + c.escrito + "</inter></loteDesossa>") << c.texto;
    pugi::xml_document no;
    // The second way out: the object is put into a node instead of written as text. Reading the
    // node back and printing it again must give the same result, so both ways stay in step.
    SerializarRemotavelSafeTrace(no.append_child("Body"), lote);
    EXPECT_EQ(std::string(no.child("Body").child("loteDesossa").child("inter").text().get()), limpo);
    Saida deNovo;
    no.child("Body").first_child().print(deNovo, "", pugi::format_raw);
    EXPECT_EQ(deNovo.s, elemento.s) << c.texto;
  }
}

// Every byte from 1 to 31 in a text: the saved file is XML that xmllint reads.
TEST(SafeTraceXML, EveryControlByteLeavesWellFormedXML) {
  using namespace WSIntegracaoSafeTrace;
  // The process id keeps runs at the same time from sharing a folder.
  const std::filesystem::path pasta = std::filesystem::temp_directory_path() / ("safetrace-xml-" + std::to_string(getpid()));
  std::filesystem::create_directories(pasta);
  for (int b = 1; b < 32; ++b) {
    SCOPED_TRACE(b);
    loteDesossa lote;
    // The letters around the byte show that dropping it leaves the rest of the text in place.
    lote.Setinter(std::string("A") + static_cast<char>(b) + "B");
    const std::string arquivo = (pasta / ("lote" + std::to_string(b) + ".xml")).string();
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete before xmllint opens it.
    std::ofstream(arquivo, std::ios::binary) << GerarXMLSafeTrace(lote, "");
    // Zero means that xmllint ran and accepted the file. A machine without the program gives
    // another code and fails here.
    EXPECT_EQ(std::system(("xmllint --noout '" + arquivo + "' 2>/dev/null").c_str()), 0);
  }
  std::filesystem::remove_all(pasta);
}

}  // namespace

namespace {

TEST(SafeTracePort, ThePortIsRegisteredAtLoadAndItsMessageTypesAreNot) {
  // Called here explicitly, and the unit must still show its interface exactly once afterwards.
  WSIntegracaoSafeTrace::Initialization();
  EXPECT_EQ(soap::InvRegistry().InterfaceNames("WSIntegracaoSafeTrace"), std::vector<std::string>{"LeitorCarnesWS"});
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(WSIntegracaoSafeTrace::LeitorCarnesWS::Info());
  // Stops the test here, as the pointer is read from the next line on.
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->Namespace, "http://ws.safetrace.com.br/");
  EXPECT_EQ(port->WSDLEncoding, "UTF-8");
  EXPECT_TRUE(port->HasOption(soap::ioDocument));
  EXPECT_EQ(port->SOAPAction("xml"), "");
  // The message types are absent from the class registry. The XML tests above write them without
  // it, through their own functions.
  EXPECT_TRUE(soap::RemClassRegistry().Registrations("WSIntegracaoSafeTrace").empty());
}

}  // namespace
