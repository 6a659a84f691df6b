// Slip registration through the PlugBoleto stand-in over loopback HTTP, from the manager's load
// tab on the demo load 9001 (account 9001 of remittance type "PM"); the field mapping and the
// instruction messages against texts worked out by hand.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "BoletoFixture.h"
#include "boleto/U_DeDadosParaJSON.h"
#include "boleto/U_PlugBoleto.h"
#include "boleto/U_eDoc_PlugBoleto.h"
#include "db/Field.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "peers/plugboleto/PlugBoletoServer.h"
#include "shell/Shell.h"
#include "ui/ComCtrls.h"
#ifdef NORVA_BOLETO_UNIDADES_MODULO
#include "modulo/LibraryUnits.h"
#endif

namespace {

using json = nlohmann::json;

const char* const kSH = "11222333000181";
const char* const kToken = "0123456789abcdef0123456789abcdef";
const char* const kCedente = "44555666000181";

class PlugBoletoTest : public BoletoTest {
 protected:
  void SetUp() override {
    BoletoTest::SetUp();
    plugboleto::InicializaMapeamentos();
    plugboleto_standin::Options o;
    o.server.accounts = {{kSH, "", kToken}};
    o.cedentes = {kCedente};
    service = plugboleto_standin::make_service(o);
    service.api->start();
    standin::Options d;
    downloads = plugboleto_standin::make_download_server(d, o, service.state);
    downloads->start();
    setenv("NORVA_PLUGBOLETO_URL", service.api->base_url().c_str(), 1);
    setenv("NORVA_PLUGBOLETO_URL_IMPRESSAO", downloads->base_url().c_str(), 1);
    setenv("NORVA_PLUGBOLETO_CNPJ_SH", kSH, 1);
    setenv("NORVA_PLUGBOLETO_TOKEN_SH", kToken, 1);
    setenv("NORVA_PLUGBOLETO_CNPJ_CEDENTE", kCedente, 1);
    setenv("TMPDIR", dir.c_str(), 1);
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    LimpaClausulaIn(14);
    InsereClausulaIn(14, Variant(9001));
    F_eDoc->PageControl1->SetActivePage(F_eDoc->TabSheetRomaneio);
    F_eDoc->NFe->Q_Romaneio->Open();
    hooks = new TeDoc_PlugBoleto(F_eDoc, GerenciadorPlugBoleto(F_eDoc));
  }
  void TearDown() override {
    if (F_eDoc) F_eDoc->Free();
    F_eDoc = nullptr;
    for (const char* v : {"NORVA_PLUGBOLETO_URL", "NORVA_PLUGBOLETO_URL_IMPRESSAO", "NORVA_PLUGBOLETO_CNPJ_SH",
                          "NORVA_PLUGBOLETO_TOKEN_SH", "NORVA_PLUGBOLETO_CNPJ_CEDENTE", "TMPDIR"})
      unsetenv(v);
    if (downloads) downloads->stop();
    if (service.api) service.api->stop();
    plugboleto::FinalizaMapeamentos();
    BoletoTest::TearDown();
  }

  // The rows of the load grid as the user ticked them: the invoices given, and no other.
  void Marca(std::initializer_list<int> notas) {
    TQuery* q = F_eDoc->NFe->Q_Romaneio;
    for (q->First(); !q->Eof(); q->Next()) {
      bool marcada = false;
      for (int n : notas) marcada = marcada || q->FieldByName("ID_NOTA_FISCAL")->AsInteger() == n;
      q->Edit();
      q->FieldByName("SEL")->SetAsInteger(marcada ? 1 : 0);
      q->Post();
    }
  }
  // Load 9001 with only the exit notes given (the others leave it), its grid read again.
  void NotasDaCarga(std::initializer_list<int> notas) {
    std::string lista;
    for (int n : notas) lista += (lista.empty() ? "" : ", ") + std::to_string(n);
    Exec("UPDATE NORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_ROMANEIO = 9001"
         " AND SEQUENCIAL_NOTA_SAIDA NOT IN (" + lista + ")");
    Exec("COMMIT");
    F_eDoc->NFe->Q_Romaneio->Close();
    F_eDoc->NFe->Q_Romaneio->Open();
  }
  // The slip numbers the service was sent, in the order of the requests.
  std::vector<std::string> NumerosEnviados() const {
    std::vector<std::string> numeros;
    for (const auto& r : Pedidos("incluir"))
      numeros.push_back(json::parse(plugboleto_standin::cp1252_to_utf8(r.body))[0].value("TituloNossoNumero", "?"));
    return numeros;
  }
  std::string Numeros() {
    return Scalar("SELECT LISTAGG(SEQUENCIAL_TITULO_RECEBER || '=' || NUMERO_TITULO_BANCO, ',') WITHIN GROUP "
                  "(ORDER BY SEQUENCIAL_TITULO_RECEBER) FROM NORVA_FIN.TITULO_RECEBER "
                  "WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 90001 AND 90004");
  }
  std::vector<standin::Recorded> Pedidos(const std::string& operacao) const {
    std::vector<standin::Recorded> lista;
    for (const auto& r : service.api->requests())
      if (r.operation == operacao) lista.push_back(r);
    return lista;
  }
  json Controle(const std::string& metodo, const std::string& o, const std::string& corpo = "") {
    httplib::Client c(service.api->base_url());
    httplib::Headers h{{"X-Control-Token", service.api->control_token()}};
    auto r = metodo == "GET" ? c.Get("/control/" + o, h) : c.Post("/control/" + o, h, corpo, "application/json");
    EXPECT_TRUE(r && r->status == 200) << o;
    return r ? json::parse(r->body) : json();
  }
  std::string Log() const { return F_eDoc->RichProgresso->Lines()->Text(); }
  bool Mostrou(const std::string& texto) const {
    for (const std::string& m : user->Messages())
      if (m.find(texto) != std::string::npos) return true;
    return false;
  }
  std::string Id(int titulo) {
    return Scalar("SELECT ID_INTEGRACAO_PLUGBOLETO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = " +
                  std::to_string(titulo));
  }

  plugboleto_standin::Service service;
  std::unique_ptr<standin::Server> downloads;
  TeDoc_PlugBoleto* hooks = nullptr;
};

// From the manager: Envia of load 801 (invoices 4001 to 4003 in typing) whose first title's
// account registers through the service: once the batch is authorised the step after the send
// registers the four titles instead of making the slips here.
TEST_F(PlugBoletoTest, DepoisDoEnvioDoRomaneioOsTitulosSaoRegistrados) {
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PM' WHERE SEQUENCIAL_CONTA_CORRENTE = 8201");
  IniciaManager();
  const std::string log = EnviaRomaneio(801);
  EXPECT_EQ(Scalar("SELECT LISTAGG(SITUACAO, '') WITHIN GROUP (ORDER BY ID_NOTA_FISCAL) FROM NORVA_NFE.NOTA_FISCAL "
                   "WHERE ID_NOTA_FISCAL IN (8001, 8002, 8003)"),
            "AAA") << log;
  EXPECT_NE(log.find("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde..."), std::string::npos) << log;
  EXPECT_EQ(log.find("Iniciando geração e envio dos Boletos..."), std::string::npos) << log;
  EXPECT_EQ(Pedidos("incluir").size(), 4u) << log;
  const json boletos = Controle("GET", "boletos");
  ASSERT_EQ(boletos.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Id(82001 + i), boletos[i]["idintegracao"].get<std::string>());
}

// Every exit note of the grid's load, whatever is ticked or authorised: the four titles of
// invoices 4901 to 4903, one request each.
TEST_F(PlugBoletoTest, RegistraOsTitulosDasNotasDoRomaneioComOsTresCabecalhosEImprime) {
  Marca({9001});  // the ticks choose nothing here
  std::string tipo;
  hooks->retornarTipoRemessa(tipo);
  EXPECT_EQ(tipo, "PM");
  hooks->registrarBoletosPlugBoleto();

  const auto incluir = Pedidos("incluir");
  ASSERT_EQ(incluir.size(), 4u) << Log();
  for (const auto& r : incluir) {
    EXPECT_EQ(r.Header("cnpj-sh"), kSH);
    EXPECT_EQ(r.Header("token-sh"), "***");  // the stand-in's record masks the token
    EXPECT_EQ(r.Header("cnpj-cedente"), kCedente);
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.status, 200);
    const json corpo = json::parse(plugboleto_standin::cp1252_to_utf8(r.body));
    ASSERT_TRUE(corpo.is_array() && corpo.size() == 1u);
    int chaves = 0;
    for (const auto& [k, v] : corpo[0].items())
      if (k.rfind("TituloMensagem", 0) != 0) ++chaves;
    EXPECT_EQ(chaves, 58);
  }
  const json primeiro = json::parse(plugboleto_standin::cp1252_to_utf8(incluir[0].body))[0];
  EXPECT_EQ(primeiro["TituloValor"], "1.500,00");
  EXPECT_EQ(primeiro["TituloDataVencimento"], "15/01/2027");
  EXPECT_EQ(primeiro["SacadoCPFCNPJ"], "98765432000198");
  EXPECT_EQ(primeiro["SacadoEnderecoPais"], "Brasil");
  EXPECT_EQ(primeiro["CedenteContaNumero"], "0054321");
  EXPECT_EQ(primeiro["CedenteContaCodigoBanco"], "237");
  EXPECT_EQ(primeiro["TituloMensagem01"], "Referente a NF 4901.");
  // the first title had no bank number: each title without one drew it from account 9001 (7000
  // used), in the titles' order; 90002 kept its 5001
  EXPECT_EQ(NumerosEnviados(), (std::vector<std::string>{"7001", "5001", "7002", "7003"}));
  EXPECT_EQ(Numeros(), "90001=7001,90002=5001,90003=7002,90004=7003");

  // the ids the service gave, stored with the account's remittance type
  const json boletos = Controle("GET", "boletos");
  ASSERT_EQ(boletos.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Id(90001 + i), boletos[i]["idintegracao"].get<std::string>());
  EXPECT_EQ(Scalar("SELECT TIPO_REMESSA FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 90004"), "PM");
  EXPECT_NE(Log().find("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde..."), std::string::npos);
  for (const char* n : {"7001", "5001", "7002", "7003"})
    EXPECT_NE(Log().find(std::string("Boleto com título nosso número ") + n + " foi incluído."), std::string::npos) << Log();

  // situations read, one print request per title and one for the batch, PDFs from the other port
  EXPECT_EQ(Pedidos("consultar").size(), 5u);
  EXPECT_EQ(Pedidos("imprimir").size(), 5u);
  EXPECT_EQ(downloads->requests().size(), 5u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 90001 AND 90004"
                   " AND ORIGEM = 'A'"),
            "4");
  EXPECT_EQ(Scalar("SELECT BOLETO_IMPRESSO FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 90002").rfind("%PDF-", 0), 0u);
  EXPECT_EQ(Scalar("SELECT NOME_ARQUIVO FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 90001"),
            "pb_" + FormatDateTime("dd-mm-yyyy", Date()) + "_" + Id(90001) + ".pdf");
  EXPECT_EQ(Scalar("SELECT VALOR_BOLETO FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 90001"), "1500");
  const auto trabalhos = shell::ReadRecordFile((dir / "shell.log").string());
  ASSERT_EQ(trabalhos.size(), 1u);
  EXPECT_EQ(trabalhos[0].verb, "print");
  EXPECT_EQ(trabalhos[0].file, shell::PrivateFolder() + "VENDRALIPlugBoleto.pdf");
  EXPECT_EQ(trabalhos[0].file.rfind(dir.string(), 0), 0u);
  // the keys of the selection are cleared
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE IN (9, 10, 12, 13)"), "0");

  // a second run registers nothing again, draws no number and stores no slip twice
  hooks->registrarBoletosPlugBoleto();
  EXPECT_EQ(Pedidos("incluir").size(), 4u);
  EXPECT_EQ(Controle("GET", "boletos").size(), 4u);
  EXPECT_EQ(Numeros(), "90001=7001,90002=5001,90003=7002,90004=7003");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 90001 AND 90004"), "4");
}

// The numbers are drawn only when the first title has none ("." is none), and then only for the
// titles still without one: a number a title carries may be registered at the bank already.
TEST_F(PlugBoletoTest, NumerosSoQuandoOPrimeiroTituloNaoTem) {
  struct Caso {
    const char* primeiro;  // the first title's bank number before the run (null: none)
    const char* numeros;   // the four titles' numbers after it
    const char* contador;  // account 9001's counter after it
  };
  const Caso casos[] = {
      {nullptr, "90001=7001,90002=5001,90003=7002,90004=7003", "7003"},
      {".", "90001=7001,90002=5001,90003=7002,90004=7003", "7003"},
      {"6001", "90001=6001,90002=5001,90003=,90004=", "7000"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.primeiro ? c.primeiro : "null");
    Exec(std::string("UPDATE NORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NULL, NUMERO_TITULO_BANCO = ") +
         (c.primeiro ? std::string("'") + c.primeiro + "'" : "NULL") + " WHERE SEQUENCIAL_TITULO_RECEBER = 90001");
    Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NULL, NUMERO_TITULO_BANCO = NULL"
         " WHERE SEQUENCIAL_TITULO_RECEBER IN (90003, 90004)");
    Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 7000 WHERE SEQUENCIAL_CONTA_CORRENTE = 9001");
    Exec("COMMIT");
    hooks->registrarBoletosPlugBoleto();
    EXPECT_EQ(Numeros(), c.numeros);
    EXPECT_EQ(Scalar("SELECT NUMERO_BOLETO FROM NORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 9001"), c.contador);
  }
}

// The load tab takes the exit notes of the grid's loads and of the transhipment loads whose master
// load is one of them; the NF-e tab takes the titles of the current invoice only.
TEST_F(PlugBoletoTest, NotasDasCargasPeloMestreEDaNFeCorrente) {
  // invoice 4903 travels on load 9002, a transhipment load of 9001, and is not in the grid
  Exec("INSERT INTO NORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, DATA, PLACA_VEICULO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA,"
       " SEQUENCIAL_ROMANEIO_MESTRE) VALUES (9002, TRUNC(SYSDATE), 'SAZ9P02', 1, 106, 9001)");
  Exec("UPDATE NORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_ROMANEIO = 9002 WHERE SEQUENCIAL_NOTA_SAIDA = 9003");
  Exec("COMMIT");
  F_eDoc->NFe->Q_Romaneio->Close();
  F_eDoc->NFe->Q_Romaneio->Open();
  ASSERT_EQ(F_eDoc->NFe->Q_Romaneio->RecordCount(), 2);
  hooks->reabrirNotasPlugBoleto();
  std::vector<int> notas;
  for (TQuery* q = hooks->Q_NotasPlugBoleto; !q->Eof(); q->Next()) notas.push_back(q->FieldByName("ID_NOTA_FISCAL")->AsInteger());
  EXPECT_EQ(notas, (std::vector<int>{9001, 9002, 9003}));
  EXPECT_EQ(Scalar("SELECT LISTAGG(NUMERO, ',') WITHIN GROUP (ORDER BY NUMERO) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 13"), "9001,9001");  // one a grid row

  LimpaClausulaIn(14);
  F_eDoc->NFe->Q_Romaneio->Close();
  F_eDoc->NFe->Q_Romaneio->Open();
  F_eDoc->PageControl1->SetActivePage(F_eDoc->TabSheetNFe);
  F_eDoc->NFe->Q_NFe->ParamByName("id_nota_fiscal")->SetAsInteger(9002);
  F_eDoc->NFe->Q_NFe->Open();
  hooks->registrarBoletosPlugBoleto();
  EXPECT_EQ(NumerosEnviados(), std::vector<std::string>{"7001"}) << Log();
  EXPECT_EQ(Numeros(), "90001=,90002=5001,90003=7001,90004=");
  EXPECT_FALSE(Id(90003).empty());
}

// "Documentos" hands the titles to the service from the note tabs only: the NFS-e tab of the same
// screen sends nothing, the load tab registers the four titles of the load's notes.
TEST_F(PlugBoletoTest, DocumentosRegistraSomenteDasAbasDeNotas) {
  IniciaManager();
  Marca({9001, 9003});
  F_eDoc->PageControl1->SetActivePage(F_eDoc->TabSheetNFSe);
  try {
    F_eDoc->btnDocumentosClick(nullptr);
  } catch (const EAbort&) {
    // no service invoice ticked: the financial documents stop at the selection's warning
  }
  EXPECT_TRUE(Pedidos("incluir").empty()) << Log();
  F_eDoc->PageControl1->SetActivePage(F_eDoc->TabSheetRomaneio);
  F_eDoc->btnDocumentosClick(nullptr);
  EXPECT_EQ(Pedidos("incluir").size(), 4u) << Log();
}

TEST_F(PlugBoletoTest, ContaSMNaoUsaOServico) {
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 9001");
  std::string tipo;
  hooks->retornarTipoRemessa(tipo);
  EXPECT_EQ(tipo, "SM");
  EXPECT_TRUE(service.api->requests().empty());
}

// What the service refuses, and the lines and boxes each refusal shows; the title stays unregistered.
TEST_F(PlugBoletoTest, RecusasDoServico) {
  struct Caso {
    const char* nome;
    const char* preparo;
    const char* cedente;
    const char* token;
    int status;
    std::vector<std::string> linhas;
    const char* caixa;
  };
  const Caso casos[] = {
      {"conta em branco",
       "UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_CONTA = NULL WHERE SEQUENCIAL_CONTA_CORRENTE IN (9001, 8204)",
       kCedente, kToken, 400,
       {"Boleto com o título nosso número 7001 não foi incluído. ",
        "Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios. "},
       " Boleto 7001 não Gerado, Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios."},
      {"cedente desconhecido", "", "99888777000166", kToken, 403,
       {"Boleto com título nosso número 7001 não foi incluído. ", "Número do Banco, Conta e/ou Dígito Verificador Inválidos. "},
       nullptr},
      {"token errado", "", kCedente, "ffffffffffffffffffffffffffffffff", 401,
       {"Boleto com título nosso número 7001 não foi incluído. ", "O PlugBoleto recusou o pedido: HTTP/1.1 401 Unauthorized. "},
       nullptr},
      {"CNPJ do sacado inválido", "UPDATE NORVA_FIN.CLIENTE SET CGC = '123' WHERE CODIGO_CLIENTE = 302", kCedente, kToken, 200,
       {"Ocorreu um erro:\"SacadoCPFCNPJ\":\"CPF/CNPJ do sacado inválido: 123\""}, nullptr},
  };
  NotasDaCarga({9001});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    if (*c.preparo) Exec(c.preparo);
    setenv("NORVA_PLUGBOLETO_CNPJ_CEDENTE", c.cedente, 1);
    setenv("NORVA_PLUGBOLETO_TOKEN_SH", c.token, 1);
    service.api->clear_requests();
    F_eDoc->RichProgresso->Lines()->Clear();
    Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '7001' WHERE SEQUENCIAL_TITULO_RECEBER = 90001");
    Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '5001' WHERE SEQUENCIAL_TITULO_RECEBER = 90002");
    Exec("COMMIT");
    const size_t mostradas = user->Messages().size();
    hooks->registrarBoletosPlugBoleto();
    const auto incluir = Pedidos("incluir");
    ASSERT_FALSE(incluir.empty());
    EXPECT_EQ(incluir[0].status, c.status);
    EXPECT_EQ(incluir[0].Header("token-sh"), "***");  // a wrong token is not kept in clear either
    const std::string log = Log();
    size_t depois = 0;
    for (const std::string& l : c.linhas) {
      const size_t at = log.find(l, depois);
      EXPECT_NE(at, std::string::npos) << l << "\n" << log;
      depois = at == std::string::npos ? depois : at;
    }
    EXPECT_EQ(F_eDoc->RichProgresso->LineAttributes(1).color, clRed) << log;
    bool caixa = false;
    const auto mensagens = user->Messages();
    for (size_t i = mostradas; i < mensagens.size(); ++i) caixa = caixa || (c.caixa && mensagens[i].find(c.caixa) != std::string::npos);
    EXPECT_EQ(caixa, c.caixa != nullptr);
    EXPECT_EQ(Id(90001), "");
    EXPECT_TRUE(Controle("GET", "boletos").empty());
    Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_CONTA = '0054321' WHERE SEQUENCIAL_CONTA_CORRENTE = 9001");
    Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_CONTA = '0012345' WHERE SEQUENCIAL_CONTA_CORRENTE = 8204");
    Exec("UPDATE NORVA_FIN.CLIENTE SET CGC = '98.765.432/0001-98' WHERE CODIGO_CLIENTE = 302");
    Exec("COMMIT");
  }
}

// A run stopped after the service registered the title and before the module stored its id
// leaves the title registered at the bank and without id here: the next run is told so by the
// service, stores that id and registers nothing twice.
TEST_F(PlugBoletoTest, RodadaInterrompidaNaoRegistraDuasVezes) {
  NotasDaCarga({9001});
  hooks->registrarBoletosPlugBoleto();
  const std::string id = Id(90001);
  ASSERT_FALSE(id.empty()) << Log();
  Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 90001");
  Exec("DELETE NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 90001");
  Exec("COMMIT");
  F_eDoc->RichProgresso->Lines()->Clear();
  hooks->registrarBoletosPlugBoleto();
  EXPECT_EQ(Controle("GET", "boletos").size(), 2u);
  EXPECT_EQ(Id(90001), id);
  EXPECT_NE(Log().find("Boleto com título nosso número 7001 já estava incluído."), std::string::npos) << Log();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 90001"), "1");
}

// A database error while storing an id: the ids stored before it stay, the log tells which id
// the service gave the title that was not stored, and the error reaches the caller.
TEST_F(PlugBoletoTest, ErroAoGravarOIdNaoPerdeOsAnteriores) {
  const std::string longo(120, 'x');
  service.api->script({"incluir", 200, R"({"_status":"sucesso","_dados":{"_sucesso":[{"idintegracao":"pbscript1"}],"_falha":[]}})"});
  service.api->script({"incluir", 200,
                       R"({"_status":"sucesso","_dados":{"_sucesso":[{"idintegracao":")" + longo + R"("}],"_falha":[]}})"});
  NotasDaCarga({9001});
  EXPECT_THROW(hooks->registrarBoletosPlugBoleto(), std::exception);
  EXPECT_EQ(Id(90001), "pbscript1");
  EXPECT_EQ(Id(90002), "");
  const std::string log = Log();
  EXPECT_NE(log.find("Boleto com título nosso número 5001 foi incluído no PlugBoleto com o id " + longo +
                     ", mas o id não foi gravado no título: ORA-12899"),
            std::string::npos) << log;
  EXPECT_NE(log.find("Boleto com título nosso número 7001 foi incluído."), std::string::npos) << log;
}

// Ids travel encoded in the query; a protocol that is not a plain name never reaches a path.
TEST_F(PlugBoletoTest, IdsCodificadosEProtocoloConferido) {
  service.api->script({"incluir", 200, R"({"_status":"sucesso","_dados":{"_sucesso":[{"idintegracao":"a b&c/d"}],"_falha":[]}})"});
  NotasDaCarga({9001});
  hooks->registrarBoletosPlugBoleto();
  EXPECT_EQ(Id(90001), "a b&c/d");
  bool codificado = false;
  for (const auto& r : Pedidos("consultar")) codificado = codificado || r.target == "/api/v1/boletos?IdIntegracao=a+b%26c%2Fd";
  EXPECT_TRUE(codificado);

  Exec("DELETE NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 90002");
  Exec("COMMIT");
  downloads->clear_requests();
  service.api->script({"imprimir", 200, R"({"_status":"sucesso","_dados":{"protocolo":"../../control/requests"}})"});
  EXPECT_THROW(hooks->registrarBoletosPlugBoleto(), Exception);
  EXPECT_TRUE(downloads->requests().empty());
}

// Situations the service sets per slip, a batch that is not ready at once, and one that never is.
TEST_F(PlugBoletoTest, SituacoesELotesDeImpressao) {
  Exec("UPDATE NORVA_FIN.CLIENTE SET RAZAO_SOCIAL = 'FALHAUER TRANSPORTES' WHERE CODIGO_CLIENTE = 302");
  Exec("COMMIT");
  Controle("POST", "impressao", R"({"pendentes": 2})");
  NotasDaCarga({9001});
  hooks->registrarBoletosPlugBoleto();
  // a payer whose name holds "FALHA" is printed like any other; each batch answered twice "not ready"
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER IN (90001, 90002)"), "2");
  EXPECT_EQ(downloads->requests().size(), 9u);
  EXPECT_EQ(shell::ReadRecordFile((dir / "shell.log").string()).size(), 1u);

  // a slip the service failed is neither asked for nor printed
  Exec("DELETE NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER IN (90001, 90002)");
  Exec("COMMIT");
  Controle("POST", "situacao", json{{"idintegracao", Id(90001)}, {"situacao", "FALHA"}, {"motivo", "Conta inválida"}}.dump());
  Controle("POST", "impressao", R"({"pendentes": 0})");
  service.api->clear_requests();
  hooks->registrarBoletosPlugBoleto();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 90001"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 90002"), "1");
  const auto lote = Pedidos("imprimir");
  ASSERT_FALSE(lote.empty());
  EXPECT_EQ(json::parse(lote.back().body)["Boletos"], json::array({Id(90002)}));

  // a batch that never becomes a PDF stores and prints nothing
  Exec("DELETE NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 90002");
  Exec("COMMIT");
  Controle("POST", "impressao", R"({"pendentes": 1000})");
  std::filesystem::remove(dir / "shell.log");
  hooks->registrarBoletosPlugBoleto();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 90002"), "0");
  EXPECT_TRUE(Mostrou("ainda não entregou o PDF do boleto"));
  EXPECT_FALSE(std::filesystem::exists(dir / "shell.log"));
}

// A batch whose titles the service holds none printable still asks for a list, an empty one; the
// service refuses it, the warning is shown and the operation ends.
TEST_F(PlugBoletoTest, LoteSemTituloImprimivelPedeListaVazia) {
  Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = 'pbfalha1' WHERE SEQUENCIAL_TITULO_RECEBER = 90001");
  Exec("COMMIT");
  service.api->script({"consultar", 200, R"({"_status":"sucesso","_dados":[{"idintegracao":"pbfalha1","situacao":"FALHA"}]})"});
  auto titulos = framework::ConsultaAvulsa("SELECT SEQUENCIAL_TITULO_RECEBER, VALOR, ID_INTEGRACAO_PLUGBOLETO\n"
                                           "  FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 90001");
  EXPECT_THROW(ImprimirLotePlugBoleto(titulos.get(), "Print", nullptr, ""), EAbort);
  const auto lote = Pedidos("imprimir");
  ASSERT_EQ(lote.size(), 1u);
  EXPECT_EQ(json::parse(lote[0].body)["Boletos"], json::array());
  EXPECT_EQ(lote[0].status, 400);
  EXPECT_TRUE(Mostrou("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. "));
  EXPECT_TRUE(downloads->requests().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "shell.log"));
}

// A payer's name with characters JSON escapes or the code page lacks travels as itself.
TEST_F(PlugBoletoTest, CaracteresDoSacadoChegamComoSao) {
  Exec("UPDATE NORVA_FIN.CLIENTE SET RAZAO_SOCIAL = 'AÇÃO • \"CARGAS\" \\ LTDA' WHERE CODIGO_CLIENTE = 302");
  Exec("COMMIT");
  NotasDaCarga({9001});
  hooks->registrarBoletosPlugBoleto();
  const json boletos = Controle("GET", "boletos");
  ASSERT_EQ(boletos.size(), 2u) << Log();
  EXPECT_EQ(boletos[0]["titulo"]["SacadoNome"], "AÇÃO • \"CARGAS\" \\ LTDA");
}

// ---- the field mapping ---------------------------------------------------------------------

class MapeamentoPlugBoletoTest : public BoletoTest {
 protected:
  void SetUp() override {
    BoletoTest::SetUp();
    plugboleto::InicializaMapeamentos();
  }
  void TearDown() override {
    plugboleto::FinalizaMapeamentos();
    BoletoTest::TearDown();
  }
  json Corpo(const std::string& sql, TDataSet* obs = nullptr) {
    auto q = framework::ConsultaAvulsa(sql);
    q->Open();
    std::string texto = "nada";
    montarJSONBoletos(q.get(), MapeamentoTitulo, texto, obs);
    return json::parse(texto);
  }
};

#ifdef NORVA_BOLETO_UNIDADES_MODULO
// The lists are made and freed by their unit in the module's load sequence.
TEST(MapeamentosPlugBoleto, NaSequenciaDeCargaDoModulo) {
  plugboleto::FinalizaMapeamentos();
  const TUnidadeModulo* unidade = nullptr;
  for (const TUnidadeModulo& u : UnidadesModulo())
    if (std::string(u.Nome) == "U_DeDadosParaJSON") unidade = &u;
  ASSERT_TRUE(unidade && unidade->Inicializacao && unidade->Finalizacao);
  unidade->Inicializacao();
  ASSERT_TRUE(MapeamentoTitulo && MapeamentoImpressao);
  ASSERT_EQ(MapeamentoTitulo->Count(), 58);
  auto chave = [](TStringList* l, int i) { return static_cast<TDeDadosParaJSON*>(l->Objects(i))->NomeColunaAPI(); };
  EXPECT_EQ(chave(MapeamentoTitulo, 0), "TituloLocalPagamento");
  EXPECT_EQ(chave(MapeamentoTitulo, 22), "TituloValor");
  EXPECT_EQ(MapeamentoTitulo->Strings(22), "VALOR");
  EXPECT_EQ(MapeamentoTitulo->Strings(25), "");
  EXPECT_EQ(chave(MapeamentoTitulo, 57), "TituloTipoCobranca");
  ASSERT_EQ(MapeamentoImpressao->Count(), 1);
  EXPECT_EQ(chave(MapeamentoImpressao, 0), "TipoImpressao");
  unidade->Finalizacao();
  EXPECT_EQ(MapeamentoTitulo, nullptr);
  EXPECT_EQ(MapeamentoImpressao, nullptr);
}
#endif

TEST_F(MapeamentoPlugBoletoTest, TiposDosCampos) {
  struct Caso {
    const char* colunas;
    const char* chave;
    json esperado;  // null: the key is not written
    bool escrita = true;
  };
  const Caso casos[] = {
      {"1234.5 VALOR", "TituloValor", "1.234,50"},
      {"1500 VALOR", "TituloValor", "1.500,00"},
      {"0.5 VALOR", "TituloValor", "0,50"},
      {"12345678.9 VALOR", "TituloValor", "12.345.678,90"},
      {"'1500' VALOR", "TituloValor", nullptr, false},
      {"TO_DATE('15/01/2027', 'DD/MM/YYYY') DATA_VENCIMENTO", "TituloDataVencimento", "15/01/2027"},
      {"2.5 DESCONTO", "TituloValorDescontoTaxa", "2,5"},
      {"'ÁGUA VERDE ação' BAIRRO", "SacadoEnderecoBairro", "AGUA VERDE ação"},
      {"'Brasil' \"SacadoEnderecoPais\"", "SacadoEnderecoPais", "Brasil"},
      {"1 X", "SacadoEnderecoPais", ""},
      {"1 X", "TituloCodDesconto", ""},
      {"1 X", "TituloValor", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.colunas);
    const json corpo = Corpo(std::string("SELECT ") + c.colunas + " FROM DUAL");
    ASSERT_EQ(corpo.size(), 1u);
    if (!c.escrita) {
      EXPECT_FALSE(corpo[0].contains(c.chave));
      EXPECT_EQ(corpo[0].size(), 57u);
      continue;
    }
    EXPECT_EQ(corpo[0].size(), 58u);
    EXPECT_EQ(corpo[0][c.chave], c.esperado);
  }
  std::string texto = "nada";
  montarJSONBoletos(nullptr, MapeamentoTitulo, texto, nullptr);
  EXPECT_EQ(texto, "nada");
}

TEST_F(MapeamentoPlugBoletoTest, MensagensDaObservacao) {
  const std::string longa = "Este boleto refere-se ao contrato de armazenagem de grãos firmado em dezembro de 2026.";
  struct Caso {
    std::string observacao;
    std::vector<std::string> mensagens;
  };
  const Caso casos[] = {
      {"Não receber após 30 dias. Segunda sem ponto", {"Nao receber apos 30 dias."}},
      {longa + " Depois.", {"Este boleto refere-se ao contrato de armazenagem de graos firmado em d", "Depois."}},
      {"\r\nLinha um.\r\nLinha dois.", {"Linha um.", "Linha dois."}},
      {"Conceder Abatimento de R$1.234,50 sobre o Valor do Título.", {"Conceder Abatimento de R$1.", "234,50 sobre o Valor do Titulo."}},
      {"A. B. C. D. E. F. G. H. I. J.", {"A.", "B.", "C.", "D.", "E.", "F.", "G.", "H."}},
      {"   ", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.observacao);
    EXPECT_EQ(plugboleto::MensagensInstrucao(c.observacao), c.mensagens);
  }
}

// The observation of account 9001 with its tags for title 90001: invoice 4901 (exit note 9001 is
// its number 4901), the abatement 1.234,50, the fine 2% of 1500 = 30,00, protest after the
// portfolio's 5 days; the abatement's thousands point ends a message.
TEST_F(MapeamentoPlugBoletoTest, ObservacaoDaContaNasMensagens) {
  auto obs = framework::ConsultaAvulsa(
      "SELECT OBSERVACAO_BOLETO FROM NORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 9001");
  const json corpo = Corpo(
      "SELECT 90001 SEQUENCIAL_TITULO_RECEBER, 1234.5 DESCONTO_ABATIMENTO, 30 VALOR_MULTA, 5 DIAS_PROTESTO FROM DUAL", obs.get());
  ASSERT_EQ(corpo.size(), 1u);
  EXPECT_EQ(corpo[0]["TituloMensagem01"], "Referente a NF 4901.");
  EXPECT_EQ(corpo[0]["TituloMensagem02"], "Conceder Abatimento de R$1.");
  EXPECT_EQ(corpo[0]["TituloMensagem03"], "234,50 sobre o Valor do Titulo.");
  EXPECT_EQ(corpo[0]["TituloMensagem04"], "Apos o vencimento multa de R$ 30,00.");
  EXPECT_EQ(corpo[0]["TituloMensagem05"], "Sujeito a Protesto apos 5 dias do Vencimento.");
  EXPECT_FALSE(corpo[0].contains("TituloMensagem06"));
}

TEST_F(MapeamentoPlugBoletoTest, PedidoDeImpressao) {
  struct Caso {
    const char* sql;
    const char* esperado;
  };
  const Caso casos[] = {
      {"SELECT 1 X FROM DUAL", R"({"TipoImpressao":0,"Boletos":["abc-1","x\"y"]})"},
      {"SELECT 2 TIPO_IMPRESSAO_PLUGBOLETO FROM DUAL", R"({"TipoImpressao":2,"Boletos":["abc-1","x\"y"]})"},
  };
  TStringList ids;
  ids.Add("abc-1");
  ids.Add("x\"y");
  for (const Caso& c : casos) {
    auto q = framework::ConsultaAvulsa(c.sql);
    q->Open();
    std::string texto;
    montarJSONImpressao(q.get(), MapeamentoImpressao, texto, ids);
    EXPECT_EQ(texto, c.esperado);
  }
}

}  // namespace
