// The trip import over SOAP on the demo's load 9951 of company 9 (layout "R"), against the
// trip-import stand-in on loopback: the trip document as the wire carries it, the copies kept in
// the load row, the refusals, faults and recording failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "IntegracoesFixture.h"
#include "integrations/monitoring/U_IntegracaoMonitoramento.h"
#include "peers/tripimport/TripImportServer.h"
#include "rtl/DateUtils.h"
#include "rtl/FormatSettings.h"
#include "soap/ObterServicoRavex.h"

namespace {

const char* const kUsuario = "norva.viagens";
const char* const kSenha = "demo-viagens-senha";

class ViagemSoapTest : public IntegracoesTest {
 protected:
  void SetUp() override {
    IntegracoesTest::SetUp();
    WSIntegracaoRavex::Initialization();
    // 19/12/2026 10:00 on the server: the fillet's batch is valid for 163 whole days more
    session->Clock().SetFixed(EncodeDateTime(2026, 12, 19, 10, 0, 0, 0));
    tripimport::Options o;
    o.server.accounts = {{kUsuario, kSenha, ""}};
    o.service_namespace = WSIntegracaoRavex::EnderecoServicoRavex();
    viagens = tripimport::make_server(o);
    viagens->start();
    url = viagens->base_url() + "/sivirafull/Service.asmx";
    Exec("UPDATE NORVA_VEN.PARAMETROS SET WEB_SERVICE_URL = '" + url + "' WHERE CODIGO_EMPRESA = 9");
  }
  void TearDown() override {
    if (session) session->Clock().Release();
    viagens.reset();
    IntegracoesTest::TearDown();
  }

  struct Envio {
    std::string enviado, recebido, mensagem;
    int protocolo = 0;
  };
  Envio Envia(double romaneio = 9951, bool gravar = true) {
    Envio e;
    EnviarViagemMonitoramento(9, romaneio, gravar, e.enviado, e.recebido, e.protocolo, e.mensagem);
    return e;
  }
  std::string Romaneio(const std::string& colunas, int romaneio = 9951) {
    return Scalar("SELECT " + colunas + " FROM NORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " +
                  std::to_string(romaneio));
  }

  std::unique_ptr<standin::Server> viagens;
  std::string url;
};

// What the service receives for load 9951, worked out from the demo rows: the trip window is the
// latest delivery date of the load (order 9952, 21/12 14:30), each invoice's the latest of its
// delivery; totals of one decimal (510.25 -> 510.3, 320.75 -> 320.8, 1234.56 -> 1234.6, 2000.04 ->
// 2000.0, the trip 3234.60 -> 3234.6); invoice 5002's order has no representative and is still
// there; the gross weights: 209.5 by the order's gross weight, 30 + tare 1.5 by the batch,
// 120 + (0.05 x 20 + 0.8 + 0.2) x 6 = 132 by the packaging.
std::string ViagemEsperada(const std::string& ns) {
  const std::string zero = "1899-12-30T00:00:00.000Z";
  auto blanks = [](std::initializer_list<const char*> nomes) {
    std::string s;
    for (const char* n : nomes) s += std::string("<") + n + "> </" + n + ">";
    return s;
  };
  auto item = [&](int seq, const std::string& codigo, const std::string& descricao, const std::string& unidade,
                  const std::string& qtd, const std::string& unitario, const std::string& peso,
                  const std::string& bruto, const std::string& validade, const std::string& fabricacao, int dias) {
    return "<Item><Sequencia>" + std::to_string(seq) + "</Sequencia><Codigo>" + codigo + "</Codigo><Descricao>" +
           descricao + "</Descricao><Unidade>" + unidade + "</Unidade><Quantidade>" + qtd +
           "</Quantidade><ValorUnitario>" + unitario + "</ValorUnitario><PesoUnitario>" + peso +
           "</PesoUnitario><PesoTotalBruto>" + bruto + "</PesoTotalBruto><PesoTotalLiquido>" + peso +
           "</PesoTotalLiquido><PesoLiquidoUnitario>0</PesoLiquidoUnitario><CubagemUnitaria>0</CubagemUnitaria>"
           "<Lote> </Lote><ValidoAte>" + validade + "</ValidoAte><FabricadoEm>" + fabricacao +
           "</FabricadoEm><DiasValidade>" + std::to_string(dias) + "</DiasValidade></Item>";
  };
  auto nota = [&](int seq, const std::string& numero, const std::string& referencia, const std::string& estimativa,
                  const std::string& peso, const std::string& liquido, const std::string& valor,
                  const std::string& observacoes, const std::string& vendedor, const std::string& itens) {
    return "<NotaFiscal><Sequencia>" + std::to_string(seq) + "</Sequencia><Numero>" + numero +
           "</Numero><Serie>1</Serie><TipoOperacao>E</TipoOperacao><Referencia>" + referencia +
           "</Referencia><EstimativaInicio>" + estimativa + "</EstimativaInicio><EstimativaFim>" + estimativa +
           "</EstimativaFim><Peso>" + peso + "</Peso><PesoLiquido>" + liquido + "</PesoLiquido><Cubagem>0</Cubagem>"
           "<Valor>" + valor + "</Valor><Observacoes>" + observacoes + "</Observacoes>" + vendedor + "<Itens>" +
           itens + "</Itens><DivisaoEmpresarial>1</DivisaoEmpresarial><QtdCaixas>0</QtdCaixas>"
           "<OrdemEspecial>false</OrdemEspecial><NumeroPedido>0</NumeroPedido></NotaFiscal>";
  };
  // the salesman's and, blank, the promoter's, supervisor's and manager's, in the schema's order
  auto vendedor = [&](const std::string& codigo, const std::string& nome, const std::string& fone,
                      const std::string& email) {
    auto campo = [](const char* n, const std::string& v) {
      return v.empty() ? std::string("<") + n + "/>" : std::string("<") + n + ">" + v + "</" + n + ">";
    };
    return campo("CodigoVendedor", codigo) + blanks({"CodigoPromotor", "CodigoSupervisor", "CodigoGerente"}) +
           campo("NomeVendedor", nome) + campo("FoneVendedor", fone) + campo("EmailVendedor", email) +
           blanks({"NomeSupervisor", "FoneSupervisor", "EmailSupervisor", "NomePromotor", "FonePromotor",
                   "EmailPromotor", "NomeGerente", "FoneGerente", "EmailGerente"});
  };
  auto entrega = [&](int seq, const std::string& codigo, const std::string& referencia, const std::string& lat,
                     const std::string& lon, const std::string& peso, const std::string& valor,
                     const std::string& endereco, const std::string& bairro, const std::string& cidade,
                     const std::string& notas) {
    const std::string fim = "2026-12-21T14:30:00.000Z";
    return "<Entrega><Sequencia>" + std::to_string(seq) + "</Sequencia><Codigo>" + codigo + "</Codigo><Referencia>" +
           referencia + "</Referencia><Latitude>" + lat + "</Latitude><Longitude>" + lon +
           "</Longitude><EstimativaInicio>" + fim + "</EstimativaInicio><EstimativaFim>" + fim +
           "</EstimativaFim><Peso>" + peso + "</Peso><Cubagem>0</Cubagem><Valor>" + valor + "</Valor><Endereco>" +
           endereco + "</Endereco><Bairro>" + bairro + "</Bairro><Cidade>" + cidade + "</Cidade><NotasFiscais>" +
           notas + "</NotasFiscais><QtdCaixas>0</QtdCaixas><TempoEntrega>0</TempoEntrega></Entrega>";
  };
  const std::string coxa = "COXA E SOBRECOXA CONGELADA CX 20 KG";
  const std::string londrina =
      nota(1, "5001", "SUPERMERCADO LONDRINENSE LTDA", "2026-12-21T08:00:00.000Z", "510.25", "500.25", "1234.56",
           "MANTER A -18 GRAUS PEDIDO 9951",
           vendedor("990", "ANA PAULA REPRESENTAÇÕES", "(43) 3322-1100", "ana@representacoes.com.br"),
           item(1, "9951", coxa, "CX", "10", "103.456", "200", "209.5", zero, zero, 0) +
               item(2, "9952", "FILÉ DE PEITO CONGELADO", "KG", "30", "6.6", "30", "31.5",
                    "2027-06-01T00:00:00.000Z", "2026-12-01T00:00:00.000Z", 163));
  const std::string sarandi =
      nota(2, "5002", "DISTRIBUIDORA MARINGÁ S.A.", "2026-12-21T14:30:00.000Z", "320.75", "310.75", "2000.04",
           "MANTER A -18 GRAUS ", vendedor("990", "ANA PAULA REPRESENTAÇÕES", "(43) 3322-1100", "ana@representacoes.com.br"),
           item(1, "9951", coxa, "CX", "6", "333.34", "120", "132", zero, zero, 0));
  return "<ImportarViagem xmlns=\"" + ns + "\"><Login>norva.viagens</Login><Senha>***</Senha><Viagem>"
         "<Identificador>9951</Identificador><EstimativaInicio>2026-12-21T14:30:00.000Z</EstimativaInicio>"
         "<EstimativaFim>2026-12-21T14:30:00.000Z</EstimativaFim><IdCliente>0</IdCliente><IdEmbarcador>0"
         "</IdEmbarcador><IdUnidade>0</IdUnidade><CNPJUnidade>66.554.433/0001-05</CNPJUnidade><IdCooperativa>0"
         "</IdCooperativa><IdTransportadora>991</IdTransportadora><CodigoOrigem>4106902</CodigoOrigem>"
         "<Origem> </Origem><CodigoDestino>990</CodigoDestino><Destino>NORTE DO PARANÁ</Destino>"
         "<TemperaturaMinima>-18</TemperaturaMinima><TemperaturaMaxima>-12</TemperaturaMaxima><Produto> </Produto>"
         "<Observacoes> </Observacoes><Motorista>CARLOS EDUARDO PRADO</Motorista><Placa>FSA9D01</Placa>"
         "<FoneMotorista>(41) 99876-5432</FoneMotorista><Tipo>CONGELADO</Tipo><Peso>1850.5</Peso><Valor>3234.6"
         "</Valor><Cubagem>0</Cubagem><ViagemPrioritaria>0</ViagemPrioritaria><Entregas>" +
         entrega(1, "22333444000155", "SUPERMERCADO LONDRINENSE LTDA", "-23.3105", "-51.1628", "510.3", "1234.6",
                 "AVENIDA HIGIENÓPOLIS 1500", "CENTRO", "LONDRINA", londrina) +
         entrega(2, "CD-SARANDI", "DISTRIBUIDORA MARINGÁ S.A.", "-23.4441", "-51.8739", "320.8", "2000.0",
                 "RODOVIA PR-317 KM 5", "JARDIM INDUSTRIAL", "SARANDI", sarandi) +
         "</Entregas><QtdCaixas>0</QtdCaixas><PossuiOrdemEspecial>false</PossuiOrdemEspecial>"
         "<InicioCarregamento xsi:nil=\"true\"/><FimCarregamento xsi:nil=\"true\"/>"
         "<InicioPreFrio xsi:nil=\"true\"/></Viagem></ImportarViagem>";
}

// The operation element of a recorded envelope, as text.
std::string Operacao(const std::string& envelope) {
  const size_t inicio = envelope.find("<soap:Body>") + std::string("<soap:Body>").size();
  return envelope.substr(inicio, envelope.find("</soap:Body>") - inicio);
}

}  // namespace

TEST_F(ViagemSoapTest, TheDemoLoadTravelsAsTheTripWorkedOutByHand) {
  const Envio e = Envia();
  ASSERT_EQ(e.protocolo, 4711) << e.mensagem;
  EXPECT_EQ(e.mensagem, "4711 - Viagem importada com sucesso.");
  const auto pedidos = viagens->requests();
  ASSERT_EQ(pedidos.size(), 1u);
  const std::string ns = WSIntegracaoRavex::EnderecoServicoRavex();
  EXPECT_EQ(pedidos[0].Header("SOAPAction"), "\"" + ns + "/ImportarViagem\"");
  EXPECT_EQ(pedidos[0].Header("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_EQ(Operacao(pedidos[0].body), ViagemEsperada(ns));
}

// The load row after each answer: accepted with the protocol, who and when; refused (Id 0) pending
// with the three columns cleared. Both copies are kept either way, the request's with a blank password.
TEST_F(ViagemSoapTest, TheLoadRowKeepsTheAnswer) {
  Envio e = Envia();
  ASSERT_EQ(e.protocolo, 4711) << e.mensagem;
  EXPECT_EQ(Romaneio("STATUS_MONITORAMENTO || '/' || PROTOCOLO_ENVIO_MONI || '/' || USUARIO_ENVIO_MONITORAMENTO || '/' || "
                     "TO_CHAR(DATA_ENVIO_MONITORAMENTO, 'DD/MM/YYYY HH24:MI')"),
            "A/4711/NORVA/19/12/2026 10:00");
  EXPECT_EQ(Romaneio("XML_ENVIO_MONITORAMENTO"), e.enviado);
  EXPECT_EQ(Romaneio("XML_RETORNO_MONITORAMENTO"), e.recebido);
  // a second send of the open trip is refused by the service: the row goes back to pending
  e = Envia();
  EXPECT_EQ(e.protocolo, 0);
  EXPECT_EQ(e.mensagem, "0 - Já existe uma viagem em aberto com o identificador 9951 (Id 4711).");
  EXPECT_EQ(Romaneio("STATUS_MONITORAMENTO || '/' || NVL(TO_CHAR(PROTOCOLO_ENVIO_MONI), '-') || '/' || "
                     "NVL(USUARIO_ENVIO_MONITORAMENTO, '-') || '/' || NVL(TO_CHAR(DATA_ENVIO_MONITORAMENTO), '-')"),
            "P/-/-/-");
  EXPECT_EQ(Romaneio("XML_RETORNO_MONITORAMENTO"), e.recebido);
  EXPECT_NE(e.recebido.find("<ImportarViagemResponse xmlns=\"" + url +
                            "\"><ImportarViagemResponse><Id>0</Id><Mensagem>Já existe uma viagem"),
            std::string::npos)
      << e.recebido;
}

TEST_F(ViagemSoapTest, TheCopiesAreWhatWasSentWithoutThePassword) {
  const Envio e = Envia();
  ASSERT_EQ(e.protocolo, 4711) << e.mensagem;
  EXPECT_EQ(e.enviado.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body><ImportarViagem xmlns=\"" +
                                url + "\"><Login xmlns=\"\">norva.viagens</Login><Senha xmlns=\"\"/><Viagem>"
                                      "<Identificador>9951</Identificador>"
                                      "<EstimativaInicio>2026-12-21T14:30:00.000Z</EstimativaInicio>",
                            0),
            0u)
      << e.enviado;
  // the dates as the wire carries them, absent ones empty; every property, the unassigned too
  for (const char* parte : {"<ValidoAte>2027-06-01T00:00:00.000Z</ValidoAte>", "<InicioPreFrio/>",
                            "<NumeroOrdemCarregamento/>", "<PossuiOrdemEspecial>False</PossuiOrdemEspecial>",
                            "<Valor>2000</Valor>", "<IdVendedor/>", "<TipoCliente/>"})
    EXPECT_NE(e.enviado.find(parte), std::string::npos) << parte;
  EXPECT_EQ(e.recebido,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
            "envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/"
            "XMLSchema-instance\"><soap:Body><ImportarViagemResponse xmlns=\"" +
                url +
                "\"><ImportarViagemResponse><Id>4711</Id><Mensagem>Viagem importada com sucesso.</Mensagem>"
                "<Identificador>9951</Identificador></ImportarViagemResponse></ImportarViagemResponse></soap:Body>"
                "</soap:Envelope>");
  for (const std::string& texto : {e.enviado, e.recebido, Romaneio("XML_ENVIO_MONITORAMENTO")})
    EXPECT_EQ(texto.find(kSenha), std::string::npos);
  for (const auto& r : viagens->requests()) EXPECT_EQ(r.body.find(kSenha), std::string::npos);
}

// Nothing global moves: the process's decimal separator stays "," after a send, and the decimals
// travel with a point all the same.
TEST_F(ViagemSoapTest, TheProcessFormattingIsLeftAlone) {
  FormatSettings.DecimalSeparator = ',';
  const Envio e = Envia();
  EXPECT_EQ(FormatSettings.DecimalSeparator, ',');
  EXPECT_NE(viagens->requests().at(0).body.find("<Valor>3234.6</Valor>"), std::string::npos);
  EXPECT_EQ(e.protocolo, 4711);
}

TEST_F(ViagemSoapTest, WhatStopsASendBeforeTheCall) {
  const struct {
    const char* ajuste;
    double romaneio;
    const char* mensagem;
  } casos[] = {
      {"UTILIZA_MONITORAMENTO_VIAGEM = 0", 9951, ""},
      {"LAYOUT_INTEGRACAO = 'X'", 9951, ""},
      {"WEB_SERVICE_URL = NULL", 9951, "URL do webservice não está parametrizado!"},
      {"WEB_SERVICE_USUARIO = NULL", 9951, "O Usuário do webservice não está parametrizado!"},
      {"WEB_SERVICE_SENHA = NULL", 9951, "A Senha do webservice não está parametrizado!"},
      // load 9952 has no sales region: no trip row, nothing sent
      {"CODIGO_EMPRESA = 9", 9952,
       "Romaneio 9952 sem viagem para enviar (empresa, CEP, cidade, região de venda ou parâmetros não encontrados)."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ajuste);
    Exec(std::string("UPDATE NORVA_VEN.PARAMETROS SET ") + c.ajuste + " WHERE CODIGO_EMPRESA = 9");
    const Envio e = Envia(c.romaneio);
    EXPECT_EQ(e.protocolo, -1);
    EXPECT_EQ(e.mensagem, c.mensagem);
    EXPECT_EQ(e.enviado, "");
    EXPECT_TRUE(viagens->requests().empty());
    EXPECT_EQ(Romaneio("NVL(STATUS_MONITORAMENTO, '-')", static_cast<int>(c.romaneio)), "-");
    Exec("UPDATE NORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'R', "
         "WEB_SERVICE_URL = '" + url + "', WEB_SERVICE_USUARIO = 'norva.viagens', "
         "WEB_SERVICE_SENHA = 'demo-viagens-senha' WHERE CODIGO_EMPRESA = 9");
  }
}

// The service's refusals (Id 0) and faults (HTTP 500): the message names them, the protocol is not
// an accepted one, and the load stays to be sent.
TEST_F(ViagemSoapTest, RefusalsAndFaultsOfTheService) {
  const struct {
    const char* ajuste;
    int protocolo;
    const char* mensagem;
  } casos[] = {
      {"WEB_SERVICE_SENHA = 'outra'", 0, "0 - Usuário ou senha inválidos."},
      {"WEB_SERVICE_URL = WEB_SERVICE_URL || 'x'", -1, "Falha no envio do XML. Erro: O serviço respondeu com o status HTTP 404"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ajuste);
    Exec(std::string("UPDATE NORVA_VEN.PARAMETROS SET ") + c.ajuste + " WHERE CODIGO_EMPRESA = 9");
    const Envio e = Envia();
    EXPECT_EQ(e.protocolo, c.protocolo);
    EXPECT_EQ(e.mensagem.rfind(c.mensagem, 0), 0u) << e.mensagem;
    EXPECT_EQ(Romaneio("NVL(STATUS_MONITORAMENTO, 'P') || NVL(TO_CHAR(PROTOCOLO_ENVIO_MONI), '-')"), "P-");
    Exec("UPDATE NORVA_VEN.PARAMETROS SET WEB_SERVICE_URL = '" + url +
         "', WEB_SERVICE_SENHA = 'demo-viagens-senha' WHERE CODIGO_EMPRESA = 9");
  }
  // a required element the service cannot do without: its fault text reaches the message
  standin::Script falha;
  falha.operation = "soap";
  falha.status = 500;
  falha.content_type = "text/xml; charset=utf-8";
  falha.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
               "envelope/\"><soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>Server was unable "
               "to process request.</faultstring></soap:Fault></soap:Body></soap:Envelope>";
  viagens->script(falha);
  const Envio e = Envia();
  EXPECT_EQ(e.protocolo, -1);
  EXPECT_EQ(e.mensagem, "Falha no envio do XML. Erro: Server was unable to process request.");
}

// The answer came but the row could not take it: the protocol goes back to -1 and the error is
// raised, so that nobody logs a success while the load stays to be sent.
TEST_F(ViagemSoapTest, ARecordingFailureIsNotASuccess) {
  // the row cannot take the copies any more
  Exec("ALTER TABLE NORVA_VEN.ROMANEIO DROP COLUMN XML_RETORNO_MONITORAMENTO");
  std::string enviado, recebido, mensagem;
  int protocolo = 0;
  EXPECT_ANY_THROW(EnviarViagemMonitoramento(9, 9951, true, enviado, recebido, protocolo, mensagem));
  EXPECT_EQ(protocolo, -1);
  EXPECT_EQ(viagens->requests().size(), 1u) << "the service was called";
  EXPECT_EQ(Romaneio("NVL(STATUS_MONITORAMENTO, '-')"), "-");
}

TEST_F(ViagemSoapTest, TheCancellationOfAnAcceptedTrip) {
  ASSERT_EQ(Envia().protocolo, 4711);
  Exec("UPDATE NORVA_VEN.PARAMETROS SET CODIGO_CANCELAMENTO = '07' WHERE CODIGO_EMPRESA = 9");
  std::string mensagem, recebido;
  int protocolo = 0;
  CancelarViagemMonitoramento(4711, "9951", "", true, 9, mensagem, protocolo, recebido);
  EXPECT_EQ(protocolo, 4711);
  EXPECT_EQ(mensagem, "4711 - Viagem cancelada com sucesso.");
  EXPECT_EQ(Romaneio("STATUS_MONITORAMENTO || '/' || USUARIO_CANCELAMENTO_MONI || '/' || "
                     "TO_CHAR(DATA_CANCELAMENTO_MONI, 'DD/MM/YYYY HH24:MI')"),
            "C/NORVA/19/12/2026 10:00");
  EXPECT_NE(recebido.find("<CancelarViagemResponse><Id>4711</Id>"), std::string::npos) << recebido;
  const std::string corpo = viagens->requests().at(1).body;
  EXPECT_NE(corpo.find("<IdViagem>4711</IdViagem><Identificador>9951</Identificador><Cnpj/><Anomalia>07</Anomalia>"),
            std::string::npos)
      << corpo;
  // a second cancellation, and one of a trip the service never had: refused, the row unchanged
  for (int id : {4711, 12}) {
    CancelarViagemMonitoramento(id, "9951", "", true, 9, mensagem, protocolo, recebido);
    EXPECT_EQ(protocolo, 0) << mensagem;
  }
  EXPECT_EQ(Romaneio("STATUS_MONITORAMENTO"), "C");
}

// An invoice of more than 255 lines: the sequence is the provider's byte, the 256th line is 0.
TEST_F(ViagemSoapTest, AnInvoiceOfManyLinesNumbersThemAsTheProvidersByte) {
  for (int i = 1; i <= 300; ++i)
    Exec("INSERT INTO NORVA_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, "
         "QUANTIDADE, VALOR_UNITARIO, PESO) VALUES (" + std::to_string(200000 + i) + ", 9952, 9951, 1, 1, 1)");
  WSIntegracaoRavex::Viagem viagem;
  ASSERT_TRUE(MontarViagem(viagem, 9951));
  const auto& itens = viagem.Entregas()[1]->NotasFiscais()[0]->Itens();
  ASSERT_EQ(itens.size(), 301u);
  EXPECT_EQ(itens[254]->Sequencia(), 255);
  EXPECT_EQ(itens[255]->Sequencia(), 0);
  EXPECT_EQ(itens[300]->Sequencia(), 45);
}

// An invoice whose order has no sales representative does not travel: its delivery goes without
// invoices, its totals and the trip's without its value.
TEST_F(ViagemSoapTest, AnInvoiceWithoutARepresentativeIsLeftOut) {
  Exec("UPDATE NORVA_VEN.PEDIDO SET CODIGO_REPRESENTANTE = NULL WHERE SEQUENCIAL_PEDIDO = 9952");
  WSIntegracaoRavex::Viagem viagem;
  ASSERT_TRUE(MontarViagem(viagem, 9951));
  ASSERT_EQ(viagem.Entregas().size(), 2u);
  EXPECT_EQ(viagem.Entregas()[0]->NotasFiscais().size(), 1u);
  EXPECT_EQ(viagem.Entregas()[1]->NotasFiscais().size(), 0u);
  EXPECT_EQ(viagem.Entregas()[1]->Valor()->DecimalString(), "0.0");
  EXPECT_EQ(viagem.Valor()->DecimalString(), "1234.6");
}

// A client with an order to its delivery place and one to its own address: two deliveries, each
// invoice in its own, counted once in the trip's value.
TEST_F(ViagemSoapTest, AnInvoiceStandsInOneDeliveryOnly) {
  Exec("INSERT INTO NORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO, "
       "SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO, DATA_ENTREGA, CODIGO_REPRESENTANTE) VALUES (9904, '9904', 9, 9952, 'F', 9951, 3, "
       "TO_DATE('21/12/2026 10:00', 'DD/MM/YYYY HH24:MI'), 990)");
  Exec("INSERT INTO NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, NOTA_SAIDA, SERIE, "
       "CODIGO_EMPRESA, CODIGO_CLIENTE, VALOR_TOTAL, PESO_BRUTO, SITUACAO) VALUES (9904, 9951, 9904, 5004, '1', 9, 9952, "
       "100, 10, 'I')");
  WSIntegracaoRavex::Viagem viagem;
  ASSERT_TRUE(MontarViagem(viagem, 9951));
  const auto& entregas = viagem.Entregas();
  ASSERT_EQ(entregas.size(), 3u);
  std::vector<std::string> notas;
  for (std::size_t e = 0; e < entregas.size(); ++e) {
    std::string linha = entregas[e]->Codigo() + ":";
    for (std::size_t n = 0; n < entregas[e]->NotasFiscais().size(); ++n)
      linha += " " + entregas[e]->NotasFiscais()[n]->Numero();
    notas.push_back(linha);
  }
  EXPECT_EQ(notas, (std::vector<std::string>{"22333444000155: 5001", "CD-SARANDI: 5002", "55666777000188: 5004"}));
  EXPECT_EQ(viagem.Valor()->DecimalString(), "3334.6");
}
