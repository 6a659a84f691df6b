// Slip registration from the manager in the host program: the test build's entry on the demo
// load 9001 (account 9001, remittance type "PM") against the PlugBoleto stand-in over loopback;
// what landed through norva-sql, what the service received from its request record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>

#include <nlohmann/json.hpp>

#include "tests/mdfe/HostRun.h"
#include "peers/plugboleto/PlugBoletoServer.h"
#include "shell/Shell.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

using json = nlohmann::json;

const char* const kSH = "11222333000181";
const char* const kToken = "fedcba9876543210fedcba9876543210";
const char* const kCedente = "44555666000181";

class HostPlugBoletoTest : public ::testing::Test {
 protected:
  // The service is started before its address is read into the environment. The temporary folder
  // and the print record are placed under host, so removing that one folder clears them too.
  void SetUp() override {
    host = PastaTemporaria("norva-plugboleto-host");
    RodaHost(host, "close F_MDFe\n");  // makes the demo database
    plugboleto_standin::Options o;
    o.server.accounts = {{kSH, "", kToken}};
    o.cedentes = {kCedente};
    service = plugboleto_standin::make_service(o);
    service.api->start();
    setenv("NORVA_PLUGBOLETO_URL", service.api->base_url().c_str(), 1);
    setenv("NORVA_PLUGBOLETO_CNPJ_SH", kSH, 1);
    setenv("NORVA_PLUGBOLETO_TOKEN_SH", kToken, 1);
    setenv("NORVA_PLUGBOLETO_CNPJ_CEDENTE", kCedente, 1);
    std::filesystem::create_directories(host / "tmp");
    setenv("TMPDIR", (host / "tmp").c_str(), 1);
    setenv("NORVA_SHELL_RECORD", (host / "shell.log").c_str(), 1);
  }
  // The variables belong to the whole test process, so they are cleared here to keep them from the
  // tests that follow. The check on service.api covers a SetUp that stopped before the service was
  // made.
  void TearDown() override {
    for (const char* v : {"NORVA_PLUGBOLETO_URL", "NORVA_PLUGBOLETO_CNPJ_SH", "NORVA_PLUGBOLETO_TOKEN_SH",
                          "NORVA_PLUGBOLETO_CNPJ_CEDENTE", "TMPDIR", "NORVA_SHELL_RECORD"})
      unsetenv(v);
    if (service.api) service.api->stop();
    std::filesystem::remove_all(host);
  }
  // Returns copies of the registration requests since the start of the test, refused ones
  // included; callers that care about the outcome look at the status themselves.
  std::vector<standin::Recorded> Incluir() const {
    std::vector<standin::Recorded> lista;
    for (const auto& r : service.api->requests())
      if (r.operation == "incluir") lista.push_back(r);
    return lista;
  }
  std::filesystem::path host;
  plugboleto_standin::Service service;
};

TEST_F(HostPlugBoletoTest, RegistraImprimeENaoRegistraDeNovo) {
  std::string out = RodaGerenciador(host, "plugboleto:9001", "");
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_NE(out.find("Tipo de remessa: PM"), std::string::npos) << out;
  EXPECT_NE(out.find("Boleto com título nosso número 7001 foi incluído."), std::string::npos) << out;
  const auto incluir = Incluir();
  ASSERT_EQ(incluir.size(), 4u) << out;
  for (const auto& r : incluir) {
    EXPECT_EQ(r.Header("cnpj-sh"), kSH);
    // The record shows a mask in place of the token, so this covers the presence of the header and
    // not its value.
    EXPECT_EQ(r.Header("token-sh"), "***");
    EXPECT_EQ(r.Header("cnpj-cedente"), kCedente);
    // The body travels in Windows-1252, while the JSON parser accepts only UTF-8 and would throw
    // on an accented letter left unconverted.
    const json corpo = json::parse(plugboleto_standin::cp1252_to_utf8(r.body));
    // rfind with position 0 is a "starts with" test. The message keys are left out of the count,
    // so 58 holds for the other fields whatever the number of message lines.
    int chaves = 0;
    for (const auto& [k, v] : corpo[0].items())
      if (k.rfind("TituloMensagem", 0) != 0) ++chaves;
    EXPECT_EQ(chaves, 58);
  }
  // NVL2 turns the integration id into a plain "id" or "-", because its value is not known
  // beforehand. Title 90002 shows 5001, outside the run 7001, 7002, 7003 that the other three draw
  // in title order.
  const std::string sql = RodaSql(host,
      "SELECT 'T' || SEQUENCIAL_TITULO_RECEBER || '|' || NUMERO_TITULO_BANCO || '|' || NVL2(ID_INTEGRACAO_PLUGBOLETO, 'id', '-')\n"
      "       || '|' || TIPO_REMESSA || '|' || (SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO B\n"
      "                                           WHERE B.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) LINHA\n"
      "  FROM NORVA_FIN.TITULO_RECEBER T WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 90001 AND 90004 ORDER BY 1;\n");
  for (const char* linha : {"T90001|7001|id|PM|1", "T90002|5001|id|PM|1", "T90003|7002|id|PM|1", "T90004|7003|id|PM|1"})
    EXPECT_NE(sql.find(linha), std::string::npos) << linha << "\n" << sql;
  // The four slips go out as a single print job, so one record is expected and not four.
  const auto trabalhos = shell::ReadRecordFile((host / "shell.log").string());
  ASSERT_EQ(trabalhos.size(), 1u) << out;
  EXPECT_EQ(trabalhos[0].verb, "print");
  EXPECT_EQ(std::filesystem::path(trabalhos[0].file).filename(), "VENDRALIPlugBoleto.pdf");

  // the second run finds them all registered and stored
  out = RodaGerenciador(host, "plugboleto:9001", "");
  // Still 4 in a count that includes the first run: the second run sent no registration at all.
  // The row count below shows that it stored no second copy either.
  EXPECT_EQ(Incluir().size(), 4u) << out;
  EXPECT_NE(RodaSql(host, "SELECT 'N' || COUNT(*) LINHA FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 90001 AND 90004;\n")
                .find("N4"),
            std::string::npos);
}

// Two stations registering the same load at once, two processes on one database: each title is
// registered once at the service (one id a title, both titles with the same id at both stations),
// the titles without a number drawn once.
TEST_F(HostPlugBoletoTest, DuasEstacoesRegistramUmaVezCadaTitulo) {
  auto roda = [&] { return RodaGerenciador(host, "plugboleto:9001", ""); };
  // launch::async puts each run on its own thread at once. The default policy could defer both
  // until get(), and the stations would then run one after the other without ever competing.
  auto primeira = std::async(std::launch::async, roda);
  auto segunda = std::async(std::launch::async, roda);
  // get() waits for both programs, so the service's record and the database are read only when
  // neither is still working.
  for (const std::string& out : {primeira.get(), segunda.get()}) EXPECT_EQ(out.find("ORA-"), std::string::npos) << out;
  std::set<std::string> ids;
  int registros = 0;
  for (const auto& r : Incluir()) {
    // The number of requests is not fixed when two stations compete, so only the successes inside
    // accepted answers are counted.
    if (r.status != 200) continue;
    const json resposta = json::parse(plugboleto_standin::cp1252_to_utf8(r.answer));
    for (const auto& s : resposta["_dados"]["_sucesso"]) {
      ++registros;
      ids.insert(s["idintegracao"].get<std::string>());
    }
  }
  EXPECT_EQ(registros, 4);
  // The account's last drawn number is read along with the titles: three titles needed one, so it
  // must stop at 7003. A title numbered by both stations would push it further.
  const std::string sql = RodaSql(host,
      "SELECT 'T' || SEQUENCIAL_TITULO_RECEBER || '|' || NUMERO_TITULO_BANCO || '|' || ID_INTEGRACAO_PLUGBOLETO LINHA\n"
      "  FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 90001 AND 90004 ORDER BY 1;\n"
      "SELECT 'B' || COUNT(*) LINHA FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 90001 AND 90004;\n"
      "SELECT 'C' || NUMERO_BOLETO LINHA FROM NORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 9001;\n");
  for (const char* t : {"T90001|7001|", "T90002|5001|", "T90003|7002|", "T90004|7003|", "C7003\n"})
    EXPECT_NE(sql.find(t), std::string::npos) << t << "\n" << sql;
  // The bar before and the line break after make the whole last column match, so an id that is
  // only part of another does not pass.
  for (const std::string& id : ids) EXPECT_NE(sql.find("|" + id + "\n"), std::string::npos) << id << "\n" << sql;
  EXPECT_NE(sql.find("B4\n"), std::string::npos) << sql;
}

// "Documentos" on the load tab of the "PM" account's load registers the titles of the load's notes
// with the service instead of printing them; on the trip tab of the same account the
// trip documents open and nothing is registered.
TEST_F(HostPlugBoletoTest, DocumentosRegistraNaAbaDoRomaneioEAbreOsDocumentosDaViagem) {
  std::string out = RodaGerenciador(host, "romaneio:9001", "tick F_eDoc.cxGrid2 0\nclick F_eDoc.btnDocumentos\nclose F_eDoc\n");
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_EQ(Incluir().size(), 4u) << out;
  // No preview form in the output means that the slips were not printed instead of registered.
  EXPECT_EQ(out.find("F_Preview"), std::string::npos) << out;
  const std::string sql = RodaSql(host,
      "SELECT 'T' || SEQUENCIAL_TITULO_RECEBER || '|' || NVL2(ID_INTEGRACAO_PLUGBOLETO, 'id', '-') LINHA\n"
      "  FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 90001 AND 90004 ORDER BY 1;\n");
  for (const char* linha : {"T90001|id", "T90002|id", "T90003|id", "T90004|id"})
    EXPECT_NE(sql.find(linha), std::string::npos) << linha << "\n" << sql;

  out = RodaGerenciador(host, "viagem:930",
                        "tick F_eDoc.cxGridViagem 0\nclick F_eDoc.btnDocumentos\ndump F_eDocImpressaoDocumentos\n"
                        "close F_eDocImpressaoDocumentos\nclose F_eDoc\n");
  EXPECT_NE(out.find("Impressão de Documentos"), std::string::npos) << out;
  // The same four as after the first run: the trip tab added none.
  EXPECT_EQ(Incluir().size(), 4u) << out;
}

// The same load with only the account's remittance type changed. The update is committed because
// the manager reads it from another process, and the whole request record is checked, so a call of
// any operation would fail the test, not just a registration.
TEST_F(HostPlugBoletoTest, ContaSMNaoFazPedido) {
  RodaSql(host, "UPDATE NORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'SM' WHERE SEQUENCIAL_CONTA_CORRENTE = 9001;\nCOMMIT;\n");
  const std::string out = RodaGerenciador(host, "plugboleto:9001", "");
  EXPECT_NE(out.find("Tipo de remessa: SM"), std::string::npos) << out;
  EXPECT_TRUE(service.api->requests().empty());
}

// The refusals as the manager shows them: the lines of its log and the boxes.
TEST_F(HostPlugBoletoTest, RecusasNaTela) {
  // An empty sql leaves the data as it is, cedente replaces the issuer for that run, and every
  // text in esperado must appear in the output.
  struct Caso {
    const char* nome;
    const char* sql;
    const char* cedente;
    std::vector<std::string> esperado;
  };
  const Caso casos[] = {
      {"400", "UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_CONTA = NULL WHERE SEQUENCIAL_CONTA_CORRENTE IN (9001, 8204);\nCOMMIT;\n",
       kCedente,
       {"Boleto com o título nosso número 7001 não foi incluído.",
        "MESSAGE warning .:: Advertência ::.:  Boleto 7001 não Gerado, Verifique os campos Cedente Conta Número"}},
      {"403", "", "10203040000150",
       {"Boleto com título nosso número 7001 não foi incluído.", "Número do Banco, Conta e/ou Dígito Verificador Inválidos."}},
      {"validação", "UPDATE NORVA_FIN.CLIENTE SET CGC = '12' WHERE CODIGO_CLIENTE = 302;\nCOMMIT;\n", kCedente,
       {"Ocorreu um erro:\"SacadoCPFCNPJ\":\"CPF/CNPJ do sacado inválido: 12\""}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    if (*c.sql) RodaSql(host, c.sql);
    // Set on every turn, so the case after the 403 goes back to the known issuer.
    setenv("NORVA_PLUGBOLETO_CNPJ_CEDENTE", c.cedente, 1);
    const std::string out = RodaGerenciador(host, "plugboleto:9001", "");
    for (const std::string& e : c.esperado) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
    // COUNT over a column skips nulls, so 0 means that no title in the table holds an integration
    // id after the refusal.
    EXPECT_NE(RodaSql(host, "SELECT 'I' || COUNT(ID_INTEGRACAO_PLUGBOLETO) LINHA FROM NORVA_FIN.TITULO_RECEBER;\n").find("I0"),
              std::string::npos);
    // Puts back whatever a case may have changed, so that each one starts from the same data.
    // DECODE gives account 9001 its own number and 8204 the other.
    RodaSql(host,
            "UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_CONTA = DECODE(SEQUENCIAL_CONTA_CORRENTE, 9001, '0054321', '0012345')\n"
            " WHERE SEQUENCIAL_CONTA_CORRENTE IN (9001, 8204);\n"
            "UPDATE NORVA_FIN.CLIENTE SET CGC = '98.765.432/0001-98' WHERE CODIGO_CLIENTE = 302;\nCOMMIT;\n");
  }
}

}  // namespace

#endif
