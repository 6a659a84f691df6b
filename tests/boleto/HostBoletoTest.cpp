// The slips through the host program: the test build's entry prints the slips of demo notes
// and their trade bills; the spool's PDFs are read back with pdftotext and zbarimg against the
// engine's code of the same titles. The selection's computed columns through norva-sql.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <fstream>
#include <map>

#include "tests/mdfe/HostRun.h"
#include "BoletoFixture.h"
#include "db/DBDatabase.h"
#include "db/Field.h"
#include "shell/Shell.h"
#include "host/U_Datamodule_Library.h"
#include "boleto/U_EdocImpressaoBoletoSQL.h"
#include "host/U_RotinasGlobais.h"
#include "slipengine/bolCodBar.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

class HostBoletoTest : public BoletoTest {
 protected:
  void SetUp() override {
    BoletoTest::SetUp();
    host = PastaTemporaria("norva-boleto-host");
    RodaHost(host, "close F_MDFe\n");  // makes the demo database
  }
  void TearDown() override {
    if (DataModule_Library) DataModule_Library->Database1->SetHandle(session.get());
    hostSession.reset();
    unsetenv("TMPDIR");
    std::filesystem::remove_all(host);
    BoletoTest::TearDown();
  }
  std::filesystem::path host;
  std::unique_ptr<oracle::Session> hostSession;
};

// The laser selection with both criteria off and its parameters as literals, for norva-sql.
std::string SelecaoLiteral() {
  std::string sql = AtivaCriteriosTexto(boleto_sql::kBoletoLaser, {"CRITERIO-00", "CRITERIO-01"}, false);
  sql = SubstituiTexto(sql, ":OPCAO_VALOR", "0");
  return SubstituiTexto(sql, ":DATA_BASE", "TO_DATE('17/12/2026', 'DD/MM/YYYY')");
}

TEST_F(HostBoletoTest, ColunasCalculadasENossoNumeroPeloNorvaSql) {
  const std::string out = RodaSql(host,
      "SELECT 'T' || SEQUENCIAL_TITULO_RECEBER || '|' || DATA_PROTESTO || '|' || TO_CHAR(VALOR_DESCONTO) || '|' ||\n"
      "       VENCIMENTO_JULIANO || '|' || CODIGO_CEDENTE_FORMATADO || '|' || TO_CHAR(DESCONTO_ABATIMENTO) LINHA\n"
      "  FROM (" + SelecaoLiteral() + ")\n WHERE SEQUENCIAL_TITULO_RECEBER IN (82003, 82005) ORDER BY 1;\n"
      "BEGIN NORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO(82003); NORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO(82005); END;\n/\n"
      "COMMIT;\n"
      "SELECT 'N' || SEQUENCIAL_TITULO_RECEBER || '=' || NUMERO_TITULO_BANCO LINHA FROM NORVA_FIN.TITULO_RECEBER\n"
      " WHERE SEQUENCIAL_TITULO_RECEBER IN (82003, 82005) ORDER BY 1;\n"
      "SELECT 'B' || (SELECT NUMERO_BOLETO FROM NORVA_FIN.BANCO WHERE CODIGO_BANCO = '033') || '|' ||\n"
      "       (SELECT NUMERO_BOLETO FROM NORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 8204) LINHA FROM DUAL;\n"
      "SELECT 'V' || NORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(82001, TO_DATE('25/01/2027', 'DD/MM/YYYY')) LINHA FROM DUAL;\n");
  // 033: no protest, no discount, the bank's code 123456 as 7 digits and its digit, abatement 50;
  // 237: protest 5 days after 15/01/2027, 2% of 12.345,67, the account's code 12345 and its digit
  EXPECT_NE(out.find("T82003||0|0157|01234567|50"), std::string::npos) << out;
  EXPECT_NE(out.find("T82005|20/01/2027|246,91|0157|123456|1234,5"), std::string::npos) << out;
  // 033 numbers per bank (1200 used), 237 per account 8204 (1000 used)
  EXPECT_NE(out.find("N82003=1201"), std::string::npos) << out;
  EXPECT_NE(out.find("N82005=1001"), std::string::npos) << out;
  EXPECT_NE(out.find("B1201|1001"), std::string::npos) << out;
  // 1500 + the 2% fine (30) + 10 days of 0,50
  EXPECT_NE(out.find("V1535"), std::string::npos) << out;
}

TEST_F(HostBoletoTest, ImprimeBoletosEDuplicatasPelaEntradaDeTeste) {
  std::filesystem::create_directories(host / "tmp");
  setenv("TMPDIR", (host / "tmp").c_str(), 1);
  const std::string registro = (host / "shell.log").string();
  setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
  const std::string out = RodaGerenciador(host, "boleto:802,804,809", "");
  setenv("NORVA_SHELL_RECORD", (dir / "shell.log").string().c_str(), 1);
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  const auto trabalhos = shell::ReadRecordFile(registro);
  ASSERT_EQ(trabalhos.size(), 4u) << out;

  // the engine's code of the same titles, from the numbers the run drew
  hostSession = oracle::OpenSession(BancoDoHost(host));
  DataModule_Library->Database1->SetHandle(hostSession.get());
  TQuery* q = Seleciona({802, 804, 809});
  std::vector<std::pair<std::string, std::string>> esperados;  // bar code, typeable line
  for (; !q->Eof(); q->Next()) {
    TbolTitulo& b = Preenche(q->FieldByName("NUMERO_TITULO_BANCO")->AsString());
    auto codigo = b.CodigoBarra();
    esperados.emplace_back(codigo->Codigo(), codigo->LinhaDigitavel());
  }
  ASSERT_EQ(esperados.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string pdf = trabalhos[i].file;
    const std::string texto = Saida("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(texto.find(esperados[i].second), std::string::npos) << esperados[i].second << "\n" << texto;
    Saida("pdftoppm -r 200 -png -f 1 -l 1 '" + pdf + "' '" + (host / ("pagina" + std::to_string(i))).string() + "'");
    std::string png;
    for (const auto& e : std::filesystem::directory_iterator(host))
      if (e.path().filename().string().rfind("pagina" + std::to_string(i), 0) == 0) png = e.path().string();
    const std::string lido = Saida("zbarimg -q --raw -Si25.enable '" + png + "' 2>/dev/null");
    EXPECT_NE(lido.find(esperados[i].first), std::string::npos) << esperados[i].first << " / " << lido;
    EXPECT_EQ(esperados[i].first.size(), 44u);
  }
  // the trade bills of the three notes, two copies a title
  const std::string duplicata = Saida("pdftotext -layout '" + trabalhos[3].file + "' - 2>/dev/null");
  for (const char* s : {"DUPLICATA", "4002/1", "PV-8002", "4004/1", "4009/1", "MARIA APARECIDA SOUZA",
                        "**cento e noventa e nove reais e noventa centavos**", "**dez mil e quatrocentos reais**",
                        "**doze mil, trezentos e quarenta e cinco reais e sessenta e sete centavos**", "2ª Via"})
    EXPECT_NE(duplicata.find(s), std::string::npos) << s << "\n" << duplicata;
}

// The demo accounts are in homologation: a slip the generation makes stores its reference with the
// warning. Approved through norva-sql and changed, the same slip (its stored one removed) is refused
// with the error and the divergence report, and nothing is printed.
TEST_F(HostBoletoTest, HomologacaoPelaEntradaDeTeste) {
  std::filesystem::create_directories(host / "tmp");
  setenv("TMPDIR", (host / "tmp").c_str(), 1);
  const std::string registro = (host / "shell.log").string();
  setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
  std::string out = RodaGerenciador(host, "geraboleto:804", "");
  EXPECT_NE(out.find("MESSAGE warning .:: Advertência ::.: ATENÇÃO! Conta Corrente em Homologação!"), std::string::npos) << out;
  EXPECT_NE(out.find("Geração dos Boletos Concluída..."), std::string::npos) << out;
  const std::string sql = RodaSql(host,
      "SELECT 'H' || HOMOLOGADO || '|' || VERSAO_CHAVE_BOLETO || '|' || NVL2(CHAVE_BOLETO, 'chave', '-') LINHA\n"
      "  FROM NORVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 8204;\n"
      "UPDATE NORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1 WHERE ID_HOMOLOGACAO_BOLETO = 8204;\n"
      "UPDATE NORVA_FIN.CARTEIRA SET CARTEIRA_IMPRESSAO = '06' WHERE CODIGO_BANCO = '237';\n"
      "DELETE NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 82005;\n"
      "COMMIT;\n");
  EXPECT_NE(sql.find("H0|1|chave"), std::string::npos) << sql;
  out = RodaGerenciador(host, "geraboleto:804", "dump F_Preview\nclose F_Preview\n");
  setenv("NORVA_SHELL_RECORD", (dir / "shell.log").string().c_str(), 1);
  EXPECT_NE(out.find("Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!"),
            std::string::npos) << out;
  EXPECT_NE(out.find("F_Preview"), std::string::npos) << out;
  EXPECT_NE(out.find("Boleto não gerado: a parametrização homologada da conta foi alterada."), std::string::npos) << out;
  // the first run printed the merged slip, the second nothing
  EXPECT_EQ(shell::ReadRecordFile(registro).size(), 1u) << out;
  const std::string depois = RodaSql(host,
      "SELECT 'D' || CAMPO_ALTERADO || '=' || VALOR_ANTIGO || '>' || VALOR_NOVO LINHA FROM NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO;\n"
      "SELECT 'B' || COUNT(*) LINHA FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 82005;\n");
  EXPECT_NE(depois.find("DCarteira Boleto=09>06"), std::string::npos) << depois;
  EXPECT_NE(depois.find("B0"), std::string::npos) << depois;
}

// An approved account whose observation holds characters above code 255 keeps making slips: its key
// (here longer than 4000 characters scrambled) compares equal to the reference stored before.
TEST_F(HostBoletoTest, ObservacaoComEuroContinuaImprimindo) {
  std::filesystem::create_directories(host / "tmp");
  setenv("TMPDIR", (host / "tmp").c_str(), 1);
  const std::string registro = (host / "shell.log").string();
  setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
  RodaSql(host,
          "UPDATE NORVA_FIN.CONTA_CORRENTE SET OBSERVACAO_BOLETO = 'Multa de 2 € – “após” o vencimento. ' || RPAD('-', 1900, '-')\n"
          " WHERE SEQUENCIAL_CONTA_CORRENTE = 8204;\nCOMMIT;\n");
  std::string out = RodaGerenciador(host, "geraboleto:804", "");
  EXPECT_NE(out.find("ATENÇÃO! Conta Corrente em Homologação!"), std::string::npos) << out;
  const std::string sql = RodaSql(host,
      "SELECT 'L' || CASE WHEN LENGTH(CHAVE_BOLETO) > 4000 THEN 'longa' ELSE 'curta' END LINHA\n"
      "  FROM NORVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 8204;\n"
      "UPDATE NORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1 WHERE ID_HOMOLOGACAO_BOLETO = 8204;\n"
      "DELETE NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 82005;\n"
      "COMMIT;\n");
  EXPECT_NE(sql.find("Llonga"), std::string::npos) << sql;
  out = RodaGerenciador(host, "geraboleto:804", "");
  setenv("NORVA_SHELL_RECORD", (dir / "shell.log").string().c_str(), 1);
  EXPECT_EQ(out.find("Chave inválida!"), std::string::npos) << out;
  EXPECT_EQ(out.find("Conta Corrente em Homologação"), std::string::npos) << out;
  EXPECT_NE(out.find("Geração dos Boletos Concluída..."), std::string::npos) << out;
  // both runs made, stored and printed the slip
  EXPECT_EQ(shell::ReadRecordFile(registro).size(), 2u) << out;
  const std::string depois = RodaSql(host,
      "SELECT 'N' || COUNT(*) LINHA FROM NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO;\n"
      "SELECT 'B' || COUNT(*) LINHA FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 82005;\n");
  EXPECT_NE(depois.find("N0\n"), std::string::npos) << depois;
  EXPECT_NE(depois.find("B1\n"), std::string::npos) << depois;
}

// The generation run through the test build's entry on the notes of invoices 4002 and 4004: one
// slip stored a title, its PDF's bar code (zbarimg) the code of the title's typeable line, the
// merged file printed, the notices queued with the slips; a second run reuses them; norva-sql
// shows the rows.
TEST_F(HostBoletoTest, GeracaoPelaEntradaDeTeste) {
  std::filesystem::create_directories(host / "tmp");
  setenv("TMPDIR", (host / "tmp").c_str(), 1);
  const std::string registro = (host / "shell.log").string();
  setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
  RodaSql(host, "UPDATE NORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1 WHERE CODIGO_EMPRESA = 1;\nCOMMIT;\n");
  std::string out = RodaGerenciador(host, "geraboleto:802,804", "");
  EXPECT_NE(out.find("Geração dos Boletos Concluída..."), std::string::npos) << out;
  ASSERT_EQ(shell::ReadRecordFile(registro).size(), 1u) << out;
  EXPECT_EQ(shell::ReadRecordFile(registro)[0].verb, "print");

  hostSession = oracle::OpenSession(BancoDoHost(host));
  auto linhas = hostSession->Execute(
      "SELECT B.BOLETO_IMPRESSO, T.LINHA_DIGITAVEL_BOLETO FROM NORVA_FIN.TITULO_RECEBER_BOLETO B, NORVA_FIN.TITULO_RECEBER T\n"
      " WHERE T.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER ORDER BY B.SEQUENCIAL_TITULO_RECEBER");
  int n = 0;
  while (linhas->Next()) {
    SCOPED_TRACE(n);
    const auto pdf = host / ("boleto" + std::to_string(n) + ".pdf");
    std::ofstream(pdf, std::ios::binary) << linhas->Get(0).text;
    // the bar code from the typeable line's digits: bank and currency, general digit, factor and
    // value, then the free field's three parts without their check digits
    std::string l;
    for (char c : linhas->Get(1).text)
      if (c >= '0' && c <= '9') l += c;
    ASSERT_EQ(l.size(), 47u) << linhas->Get(1).text;
    const std::string codigo = l.substr(0, 4) + l.substr(32, 15) + l.substr(4, 5) + l.substr(10, 10) + l.substr(21, 10);
    const std::string png = (host / ("boleto" + std::to_string(n))).string();
    Saida("pdftoppm -r 200 -png -singlefile '" + pdf.string() + "' '" + png + "'");
    EXPECT_EQ(Saida("zbarimg -q --raw -Si25.enable '" + png + ".png' 2>/dev/null"), codigo + "\n");
    ++n;
  }
  EXPECT_EQ(n, 2);
  hostSession.reset();

  out = RodaGerenciador(host, "geraboleto:802,804", "");
  EXPECT_NE(out.find("Geração dos Boletos Concluída..."), std::string::npos) << out;
  EXPECT_EQ(shell::ReadRecordFile(registro).size(), 1u) << out;
  setenv("NORVA_SHELL_RECORD", (dir / "shell.log").string().c_str(), 1);
  const std::string sql = RodaSql(host,
      "SELECT 'B' || COUNT(*) LINHA FROM NORVA_FIN.TITULO_RECEBER_BOLETO;\n"
      "SELECT 'N' || (SELECT NUMERO_BOLETO FROM NORVA_FIN.BANCO WHERE CODIGO_BANCO = '033') || '|' ||\n"
      "       (SELECT NUMERO_BOLETO FROM NORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 8204) LINHA FROM DUAL;\n"
      "SELECT 'E' || COUNT(*) || '|' || (SELECT COUNT(*) FROM NORVA.NOTIFICACAO_ANEXO) LINHA FROM NORVA.NOTIFICACAO;\n");
  EXPECT_NE(sql.find("B2"), std::string::npos) << sql;
  EXPECT_NE(sql.find("N1201|1001"), std::string::npos) << sql;
  EXPECT_NE(sql.find("E4|4"), std::string::npos) << sql;
}

// Two stations generating the slips of the same invoices at once, two processes on one database:
// each title ends with one slip, the number on the title the one its slip carries; neither run shows
// a raw database error, and a run that met the other's slip in the making says so instead of failing
// the send.
TEST_F(HostBoletoTest, DuasEstacoesGerandoAsMesmasNotas) {
  std::filesystem::create_directories(host / "tmp");
  setenv("TMPDIR", (host / "tmp").c_str(), 1);
  setenv("NORVA_SHELL_RECORD", (host / "shell.log").string().c_str(), 1);
  auto roda = [&] { return RodaGerenciador(host, "geraboleto:802,804", ""); };
  auto primeira = std::async(std::launch::async, roda);
  auto segunda = std::async(std::launch::async, roda);
  for (const std::string& out : {primeira.get(), segunda.get()}) {
    EXPECT_EQ(out.find("ORA-"), std::string::npos) << out;
    EXPECT_EQ(out.find("Falha no Envio dos Boletos!"), std::string::npos) << out;
    const bool concluida = out.find("Geração dos Boletos Concluída...") != std::string::npos;
    const bool outraEstacao = out.find("está sendo gerado por outra estação") != std::string::npos;
    EXPECT_TRUE(concluida || outraEstacao) << out;
  }
  const std::string sql = RodaSql(host,
      "SELECT 'S' || SEQUENCIAL_TITULO_RECEBER || '=' || COUNT(*) LINHA FROM NORVA_FIN.TITULO_RECEBER_BOLETO\n"
      " GROUP BY SEQUENCIAL_TITULO_RECEBER ORDER BY 1;\n"
      "");
  EXPECT_NE(sql.find("S82003=1\n"), std::string::npos) << sql;
  EXPECT_NE(sql.find("S82005=1\n"), std::string::npos) << sql;
  hostSession = oracle::OpenSession(BancoDoHost(host));
  auto slips = hostSession->Execute(
      "SELECT B.BOLETO_IMPRESSO, T.NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER_BOLETO B, NORVA_FIN.TITULO_RECEBER T\n"
      " WHERE T.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER");
  int n = 0;
  while (slips->Next()) {
    const auto pdf = host / ("estacao" + std::to_string(n++) + ".pdf");
    std::ofstream(pdf, std::ios::binary) << slips->Get(0).text;
    const std::string numero = slips->Get(1).text;
    ASSERT_FALSE(numero.empty());
    EXPECT_NE(Saida("pdftotext '" + pdf.string() + "' -").find(numero), std::string::npos)
        << "the slip carries the title's number " << numero;
  }
  EXPECT_EQ(n, 2);
}

// The account set to the COM slip component: without the image folder the run stops with the
// component's message; with it the slip goes out through the component and the run ends there.
TEST_F(HostBoletoTest, ComponenteCOMPelaEntradaDeTeste) {
  std::filesystem::create_directories(host / "tmp");
  setenv("TMPDIR", (host / "tmp").c_str(), 1);
  RodaSql(host, "UPDATE NORVA_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 8204;\nCOMMIT;\n");
  std::string out = RodaGerenciador(host, "geraboleto:804", "");
  EXPECT_NE(out.find("É necessário informar o caminho das imagens nos Parâmetros Financeiro!"), std::string::npos) << out;
  EXPECT_EQ(out.find("Falha no Envio dos Boletos!"), std::string::npos) << "the run said why it stopped\n" << out;
  RodaSql(host, "UPDATE NORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = '/srv/cobrebemx' WHERE CODIGO_EMPRESA = 1;\nCOMMIT;\n");
  out = RodaGerenciador(host, "geraboleto:804", "");
  EXPECT_EQ(out.find("MESSAGE error"), std::string::npos) << out;
  EXPECT_EQ(out.find("Falha no Envio dos Boletos!"), std::string::npos) << out;
  EXPECT_EQ(out.find("Geração dos Boletos Concluída..."), std::string::npos) << "the run ends at the component\n" << out;
  EXPECT_NE(RodaSql(host, "SELECT 'B' || COUNT(*) LINHA FROM NORVA_FIN.TITULO_RECEBER_BOLETO;\n").find("B0"), std::string::npos);
}

}  // namespace

#endif
