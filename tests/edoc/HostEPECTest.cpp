// The EPEC contingency screen as a person reaches it: norva-host opens the manager on an invoice,
// the contingency strip shows the EPEC invoices not authorised yet, its button opens the screen,
// "&Transmitir" hands the ticked invoices to the resolve at the Manager eDoc stand-in and the
// manager's log is copied back; norva-sql shows the invoices authorised.
#include <gtest/gtest.h>

#include <string>

#include "net/FormEncoding.h"
#include "net/HttpClient.h"
#include "HostGerenciador.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

const char* const kChaves[] = {"41260344555666000181550010000073014000073016",
                               "41260344555666000181550010000073024000073021"};

class HostEPEC : public ::testing::Test, protected HostGerenciador {
 protected:
  void SetUp() override {
    Inicia("epec");
    // two invoices issued in EPEC and still in processing, with their output notes' items, and the
    // strip that counts them switched on
    std::string sql = "UPDATE NORVA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 5 "
                      "WHERE CODIGO_EMPRESA = 1;\n";
    for (int i = 0; i < 2; ++i) {
      const std::string id = std::to_string(7301 + i);
      sql += "INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO, "
             "SITUACAO, FORMA_EMISSAO, TIPO_DOCUMENTO, ID_ENTIDADE_DEST, NOME_DEST, ORIGEM, DATA_EMISSAO, "
             "USUARIO_CRIACAO, SEQUENCIAL_NOTA, VALOR_TOTAL) VALUES (" + id + ", 1, " + id + ", 1, '" + kChaves[i] +
             "', 'P', '4', 1, 302, 'PORTO SECO', 'F', TRUNC(SYSDATE), 'NORVA', " + id + ", 398);\n"
             "INSERT INTO NORVA_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
             "SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (" + id + "1, " + id + ", 301, 3);\n";
    }
    Sql(sql + "COMMIT;\n");
    // the Manager registered both in contingency when they were sent
    manager_edoc::Scenario contingencia;
    contingencia.action = manager_edoc::Action::Contingency;
    contingencia.times = 2;
    server->add_scenario(contingencia);
    std::string lote = "NumLote=7300\r\nFormato=tx2\r\n";
    for (const char* chave : kChaves)
      lote += std::string("INCLUIR\r\nversao_A02=4.00\r\nID_A03=NFe") + chave +
              "\r\nCNPJ_C02=44555666000181\r\nxNome_E04=Cliente\r\nINCLUIRITEM\r\nnItem_H02=1\r\nSALVARITEM\r\nSALVAR\r\n";
    net::HttpClient http;
    http.SetCustomHeader("Cookie: ManagerAPIWeb=cnpj=44555666000181&grupo=SERRAAZUL&usuario=norva&senha=demo-serra-azul;");
    const std::string resposta = http.Post(server->base_url() + "/ManagerAPIWeb/nfe/envia", {"arquivo=" + net::FormEncode(lote)});
    ASSERT_EQ(resposta.find("EXCEPTION"), std::string::npos) << resposta;
    server->clear_requests();
  }
  void TearDown() override { Termina(); }
};

TEST_F(HostEPEC, TwoEpecInvoicesAreRetransmittedFromTheStripAndTheLogIsCopiedBack) {
  const std::string tela = "F_eDocContingenciaEPEC";
  const std::string out = RodaGerenciador(dir, "nfe:8004",
                                          "dump F_eDoc\nclick F_eDoc.btnContingencia\ngrid " + tela + ".cxGridNotas\n"
                                          "click " + tela + ".B_Grava\nlines " + tela + ".RichProgressoEPEC\n"
                                          "click " + tela + ".b_localiza\ndump " + tela + "\nclick " + tela + ".btnSair\nclose F_eDoc\n");
  EXPECT_NE(out.find("Documentos em Contingência não Autorizados: 2 (Transmitir)"), std::string::npos) << out;
  EXPECT_NE(out.find("GRID F_eDocContingenciaEPEC.cxGridNotas 2 rows"), std::string::npos) << out;
  // each key resolved at the Manager in its own encoded field
  std::vector<std::string> resolvidas;
  for (const auto& r : Pedidos("/ManagerAPIWeb/nfe/resolve")) resolvidas.push_back(r.body);
  EXPECT_EQ(resolvidas, (std::vector<std::string>{std::string("chaveNota=") + kChaves[0],
                                                  std::string("chaveNota=") + kChaves[1]}))
      << out;
  const std::string linhas = Sql(
      "SELECT '<<' || ID_NOTA_FISCAL || ':' || SITUACAO || ':' || NUMERO_PROTOCOLO || '>>' R FROM NORVA_NFE.NOTA_FISCAL "
           "WHERE ID_NOTA_FISCAL IN (7301, 7302) ORDER BY ID_NOTA_FISCAL;\n");
  for (int i = 0; i < 2; ++i)
    EXPECT_NE(linhas.find("<<" + std::to_string(7301 + i) + ":A:" + server->document(kChaves[i])->protocolo + ">>"),
              std::string::npos)
        << linhas;
  // the manager's log in the screen's box, then the end line
  const size_t caixa = out.find("LINES F_eDocContingenciaEPEC.RichProgressoEPEC");
  ASSERT_NE(caixa, std::string::npos) << out;
  const std::string progresso = out.substr(caixa);
  EXPECT_NE(progresso.find("Consultando NFe ..."), std::string::npos) << progresso;
  EXPECT_NE(progresso.find("NFe: 7301 : "), std::string::npos) << progresso;
  EXPECT_NE(progresso.find("NFe: 7302 : "), std::string::npos) << progresso;
  EXPECT_NE(progresso.find("clBlack: Processo Concluído"), std::string::npos) << progresso;
  EXPECT_GT(progresso.find("clBlack: Processo Concluído"), progresso.find("NFe: 7302 : ")) << progresso;
  // Localiza reads the list again: authorised in this run, both stay listed
  EXPECT_NE(progresso.find("Documentos Enviados: 2 / 2"), std::string::npos) << progresso;
  EXPECT_NE(progresso.find("Autorizados: 2"), std::string::npos) << progresso;
  EXPECT_NE(progresso.find("Com Erro: 0"), std::string::npos) << progresso;
}

// "&Resolver" regenerates each ticked invoice's electronic data from its note first; the one the
// person unticks is neither regenerated nor resolved.
TEST_F(HostEPEC, ResolverRegeneratesTheTickedInvoicesBeforeTheResolve) {
  const std::string tela = "F_eDocContingenciaEPEC";
  const std::string out = RodaGerenciador(dir, "nfe:8004",
                                          "click F_eDoc.btnContingencia\ntick " + tela + ".cxGridNotas 1\nclick " + tela +
                                              ".b_Resolver\nclick " + tela + ".btnSair\nclose F_eDoc\n");
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/resolve").size(), 1u) << out;
  EXPECT_EQ(Valor("NORVA_NFE.NOTA_FISCAL",
                  "LISTAGG(ID_NOTA_FISCAL || ':' || NVL(TO_CHAR(ITENS_GERADOS), '-') || ':' || "
                  "NVL2(DATA_GERACAO_NFE, 'gerada', '-') || ':' || SITUACAO, ',') WITHIN GROUP (ORDER BY ID_NOTA_FISCAL)",
                  "ID_NOTA_FISCAL IN (7301, 7302)"),
            "7301:1:gerada:A,7302:-:-:P")
      << out;
}

}  // namespace

#endif
