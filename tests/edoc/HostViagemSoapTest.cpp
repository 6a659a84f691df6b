// The trip import over SOAP as the back office meets it: norva-host with the test build of the module
// opens the manager on load 9951 of company 9 (layout "R"), the invoices are sent to the Manager
// eDoc stand-in, the load's trip goes to the trip-import stand-in on loopback (or does not, for an
// empty service address), is refused and sent again from the "Monitoramento" button, and is
// cancelled after its invoices are; norva-sql shows what landed.
#include <gtest/gtest.h>

#include "HostGerenciador.h"
#include "peers/tripimport/TripImportServer.h"
#include "soap/ObterServicoRavex.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

class HostViagemSoap : public ::testing::Test, protected HostGerenciador {
 protected:
  void SetUp() override {
    Inicia("viagem-soap", {Conta("66554433000105")});
    WSIntegracaoRavex::Initialization();
    tripimport::Options o;
    o.server.accounts = {{"norva.viagens", "demo-viagens-senha", ""}};
    o.service_namespace = WSIntegracaoRavex::EnderecoServicoRavex();
    viagens = tripimport::make_server(o);
    viagens->start();
  }
  void TearDown() override {
    viagens.reset();
    Termina();
  }
  std::string Gerencia(const std::string& passos) {
    return RodaGerenciador(dir, "romaneio:9951", passos + "lines F_eDoc.RichProgresso\nclose F_eDoc\n");
  }
  std::string Romaneio(const std::string& expressao) {
    return Valor("NORVA_VEN.ROMANEIO", expressao, "SEQUENCIAL_ROMANEIO = 9951");
  }
  static bool Tem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }
  std::unique_ptr<standin::Server> viagens;
};

TEST_F(HostViagemSoap, SentRefusedSentAgainAndCancelled) {
  // no service address: the invoices go, the trip does not
  Sql("UPDATE NORVA_VEN.PARAMETROS SET WEB_SERVICE_URL = NULL WHERE CODIGO_EMPRESA = 9;\nCOMMIT;\n");
  std::string out = Gerencia("click F_eDoc.btnEnvia\n");
  ASSERT_EQ(Valor("NORVA_NFE.NOTA_FISCAL", "COUNT(*)", "ID_NOTA_FISCAL IN (9951, 9952) AND SITUACAO = 'A'"), "2") << out;
  EXPECT_TRUE(Tem(out, "Iniciando o envio do XML da Viagem... Romaneio: 9951")) << out;
  EXPECT_TRUE(Tem(out, "clRed+bold: Erro: URL do webservice não está parametrizado!")) << out;
  EXPECT_TRUE(viagens->requests().empty());

  // the service refuses the first time, takes the trip the second
  Sql("UPDATE NORVA_VEN.PARAMETROS SET WEB_SERVICE_URL = '" + viagens->base_url() +
      "/sivirafull/Service.asmx' WHERE CODIGO_EMPRESA = 9;\nCOMMIT;\n");
  standin::Script recusa;
  recusa.operation = "soap";
  recusa.content_type = "text/xml; charset=utf-8";
  recusa.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                "envelope/\"><soap:Body><ImportarViagemResponse xmlns=\"" +
                WSIntegracaoRavex::EnderecoServicoRavex() +
                "\"><ImportarViagemResult><Id>0</Id><Mensagem>Transportadora sem contrato de monitoramento."
                "</Mensagem></ImportarViagemResult></ImportarViagemResponse></soap:Body></soap:Envelope>";
  viagens->script(recusa);
  // ticking the sent invoices and pressing Envia lists them (the send itself refuses them)
  out = Gerencia("tick F_eDoc.cxGrid2 0\ntick F_eDoc.cxGrid2 1\nclick F_eDoc.btnEnvia\n"
                 "answer Yes\nclick F_eDoc.BtnMonitoramento\nanswer Yes\nclick F_eDoc.BtnMonitoramento\n");
  EXPECT_TRUE(Tem(out, "MESSAGE confirmation Confirmação: Confirma o envio do XML Viagem para Monitoramento?")) << out;
  EXPECT_TRUE(Tem(out, "clRed+bold: Erro: 0 - Transportadora sem contrato de monitoramento.")) << out;
  EXPECT_TRUE(Tem(out, "clGreen+bold: Envio do XML Concluído!")) << out;
  EXPECT_TRUE(Tem(out, "clGreen+bold: 4711 - Viagem importada com sucesso.")) << out;
  EXPECT_FALSE(Tem(out, "demo-viagens-senha"));
  const auto pedidos = viagens->requests();
  ASSERT_EQ(pedidos.size(), 2u) << out;
  EXPECT_EQ(pedidos[1].Header("SOAPAction"), "\"" + WSIntegracaoRavex::EnderecoServicoRavex() + "/ImportarViagem\"");
  for (const char* parte : {"<ImportarViagem xmlns=\"", "<Login>norva.viagens</Login><Senha>***</Senha>",
                            "<Identificador>9951</Identificador><EstimativaInicio>2026-12-21T14:30:00.000Z",
                            "<Valor>3234.6</Valor>", "<Peso>510.3</Peso>", "<Numero>5002</Numero>",
                            "<Sequencia>2</Sequencia><Codigo>9952</Codigo>"})
    EXPECT_TRUE(Tem(pedidos[1].body, parte)) << parte << "\n" << pedidos[1].body;
  EXPECT_EQ(Romaneio("STATUS_MONITORAMENTO || '/' || PROTOCOLO_ENVIO_MONI || '/' || USUARIO_ENVIO_MONITORAMENTO"),
            "A/4711/NORVA");
  EXPECT_EQ(Romaneio("SIGN(INSTR(XML_ENVIO_MONITORAMENTO, '<Senha xmlns=\"\"/><Viagem><Identificador>9951'))"), "1");
  EXPECT_EQ(Romaneio("SIGN(INSTR(XML_ENVIO_MONITORAMENTO, 'demo-viagens-senha'))"), "0");
  EXPECT_EQ(Romaneio("SIGN(INSTR(XML_RETORNO_MONITORAMENTO, '<ImportarViagemResponse><Id>4711</Id>'))"), "1");

  // the invoices cancelled (their exit notes no longer issued): the trip is cancelled at the provider
  Sql("UPDATE NORVA_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_ROMANEIO = 9951;\nCOMMIT;\n");
  out = Gerencia("tick F_eDoc.cxGrid2 0\ntick F_eDoc.cxGrid2 1\nanswer Yes\nclick F_eDoc.btnCancela\n"
                 "type F_eDocCancelamento.MemoJustificativaCancelamento Carga desfeita pelo cliente antes da saída\n"
                 "click F_eDocCancelamento.SpeedButton3\n");
  EXPECT_TRUE(Tem(out, "Iniciando o cancelamento da Integração da Viagem...")) << out;
  EXPECT_TRUE(Tem(out, "clGreen+bold: Integração Viagem Cancelada! 4711 - Viagem cancelada com sucesso.")) << out;
  EXPECT_EQ(Romaneio("STATUS_MONITORAMENTO || '/' || USUARIO_CANCELAMENTO_MONI || '/' || "
                     "SIGN(NVL(LENGTH(TO_CHAR(DATA_CANCELAMENTO_MONI)), 0))"),
            "C/NORVA/1");
  ASSERT_EQ(viagens->requests().size(), 3u);
  EXPECT_TRUE(Tem(viagens->requests()[2].body, "<IdViagem>4711</IdViagem><Identificador>9951</Identificador>"));
}

}  // namespace

#endif
