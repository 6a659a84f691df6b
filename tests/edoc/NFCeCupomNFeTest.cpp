// The NF-e of a point-of-sale sale (coupon 1006, model 55) sent through the cashier's send against
// the Manager stand-in: each outcome with what it leaves in NORVA_PDV.CUPOM, at the stand-in and in
// the shell, and the coupon's stored log.
#include "NFCeFixture.h"

#include <cstdlib>
#include <fstream>
#include <functional>

#include "peers/manager_edoc/ServerState.h"
#include "shell/Shell.h"

namespace {

using manager_edoc::Action;

// model 55, series 002, number 000005501, normal emission, code 00005501; the check digit: the
// weights 2..9 from the right give 550, 550 mod 11 = 0, so the digit is 0
const char* const kChave1006 = "41261244555666000181550020000055011000055010";
const char* const kSeparador = "----------------------------------------";

class NFCeCupomNFeTest : public NFCeTest {
 protected:
  void SetUp() override {
    NFCeTest::SetUp();
    RegistraShell();
  }
  std::vector<std::string> Caminhos(const std::string& operacao) {
    std::vector<std::string> v;
    for (const auto& r : server->requests())
      if (r.target.find(operacao) != std::string::npos) v.push_back(r.target);
    return v;
  }
};

}  // namespace

// Each outcome of the NF-e of coupon 1006: what the send returns, the coupon's situation, whether
// the stand-in keeps the document, the outcome's line in the stored log, and whether the PDF was
// fetched and opened.
TEST_F(NFCeCupomNFeTest, DesfechosDoEnvio) {
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    TFormaEmissao forma;
    bool resultado;
    const char* situacao;
    bool guardado;
    const char* linha;
    bool impresso;
  } casos[] = {
      {"autorizada", [] {}, Forma(1, "Normal"), true, "A", true, "green+bold:       Autorizado o uso da NFe", true},
      {"rejeitada", [this] { Regra(Action::Reject, kChave1006, "", 233, "Rejeição: IE do destinatário não cadastrada"); },
       Forma(1, "Normal"), false, "D", false, "red+bold:       Rejeição: IE do destinatário não cadastrada", false},
      {"denegada", [this] { Regra(Action::Deny, kChave1006); }, Forma(1, "Normal"), true, "G", true,
       "red+bold:       Uso Denegado: Irregularidade fiscal do emitente", false},
      // registered in FS-DA: the contingency's own text in green, and printed
      {"FS-DA", [this] { nfce->AlterarModoNFeParametros("FS-DA"); }, Forma(5, "FS-DA", "Queda da SEFAZ"), true, "D",
       true, "green+bold:       NFe emitida em Contingência FS-DA", true},
      // the same registration sent in normal emission is no success, and not printed
      {"registrada em emissão normal", [this] { nfce->AlterarModoNFeParametros("FS-DA"); }, Forma(1, "Normal"), false,
       "D", true, "red+bold:       NF-e registrado em contingência FSDA", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    server->clear_scenarios();
    nfce->AlterarModoNFeParametros("Normal");
    if (auto d = server->document(kChave1006)) server->state().store.remove(d->handle);
    server->clear_requests();
    std::remove(registro.c_str());
    Digitando(1006);
    Exec("UPDATE NORVA_PDV.CUPOM SET LOG_OPERACAO_VENDA = NULL WHERE ID_CUPOM = 1006");
    fita->Lines()->Clear();
    c.prepara();
    EXPECT_EQ(nfce->EnviarNFCe(1006, fita, c.forma, TeNFE), c.resultado);
    EXPECT_EQ(Situacao(1006), c.situacao);
    EXPECT_EQ(server->document(kChave1006).has_value(), c.guardado);
    const auto log = LogGravado(1006);
    EXPECT_TRUE(Tem(log, c.linha)) << ::testing::PrintToString(log);
    EXPECT_TRUE(Tem(log, "black:    Início do Envio da NFe a SEFAZ"));
    const auto pedidos = shell::ReadRecordFile(registro);
    EXPECT_EQ(pedidos.size(), c.impresso ? 1u : 0u);
    EXPECT_EQ(Caminhos("/nfe/imprime").size(), c.impresso ? 1u : 0u);
    if (c.impresso && !pedidos.empty()) {
      EXPECT_EQ(pedidos[0].verb, "open");
      EXPECT_EQ(std::filesystem::path(pedidos[0].file).filename(), std::string(kChave1006) + ".pdf");
      std::ifstream pdf(pedidos[0].file, std::ios::binary);
      std::string inicio(5, '\0');
      pdf.read(inicio.data(), 5);
      EXPECT_EQ(inicio, "%PDF-");
    }
  }
}

// The authorised NF-e: the text sent, the consult by the coupon's key with the return code in its
// third field, the protocol, the answer and the XML stored in the coupon.
TEST_F(NFCeCupomNFeTest, Autorizada) {
  server->clear_requests();
  Digitando(1006);
  ASSERT_TRUE(nfce->EnviarNFCe(1006, fita, Forma(1, "Normal"), TeNFE));
  const auto doc = server->document(kChave1006);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->situacao, "AUTORIZADA");
  EXPECT_EQ(doc->numero, "5501");
  EXPECT_EQ(doc->serie, "2");
  EXPECT_EQ(Scalar("SELECT NUMERO_PROTOCOLO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1006"), doc->protocolo);
  EXPECT_EQ(Scalar("SELECT CHAVE_ACESSO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1006"), kChave1006);
  // the first NF-e batch of the terminal's sequence, then the coupon's NF-e text
  const std::string txt2 = Scalar("SELECT TXT2 FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1006");
  EXPECT_EQ(txt2.rfind(std::string("Formato=tx2\r\nNumLote=1\r\nINCLUIR\r\nID_A03=NFE") + kChave1006 + "\r\n", 0), 0u)
      << txt2.substr(0, 120);
  const auto envios = Caminhos("/nfe/envia");
  ASSERT_EQ(envios.size(), 1u);
  // the screen never shown names no environment: the Manager is asked for it once for the text
  EXPECT_EQ(Caminhos("/nfce/status").size(), 1u);
  EXPECT_TRUE(Caminhos("/nfce/envia").empty());
  EXPECT_EQ(Caminhos("/nfe/consulta"),
            std::vector<std::string>{std::string("/ManagerAPIWeb/nfe/consulta?&Campos=nprotenvio,chave,cstat,xmotivo,"
                                                 "situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,"
                                                 "nprotcanc,xmldestinatario&Visao=TspdNFe&Filtro=chave=") +
                                     kChave1006 + "&Ordem=handle%20desc"});
  // protocol, key, return code, reason, situation: each field where the parser reads it
  const std::string retorno = Scalar("SELECT RETORNO_SEFAZ FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1006");
  EXPECT_EQ(retorno.rfind(doc->protocolo + "|" + kChave1006 + "|100|Autorizado o uso da NF-e|AUTORIZADA|", 0), 0u)
      << retorno.substr(0, 120);
  const std::string xml = Scalar("SELECT XML_SEFAZ FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1006");
  EXPECT_NE(xml.find(kChave1006), std::string::npos);
  EXPECT_EQ(xml.find("CDATA"), std::string::npos);
}

// With the Manager's automatic numbering of NF-e on, nothing is sent and the coupon stays in
// typing; the refusal in red, then the end lines, no start lines.
TEST_F(NFCeCupomNFeTest, NumeracaoAutomaticaRecusa) {
  manager_edoc::Scenario s;
  s.action = Action::AutomaticNumbering;
  server->add_scenario(s);
  Digitando(1006);
  EXPECT_FALSE(nfce->EnviarNFCe(1006, fita, Forma(1, "Normal"), TeNFE));
  EXPECT_TRUE(Caminhos("/envia").empty());
  EXPECT_EQ(Situacao(1006), "D");
  EXPECT_EQ(LogDe(fita), (std::vector<std::string>{
                             "red+bold:       Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração"
                             "\r      automática ativa no ManagerEdoc.",
                             "black:     ", "black:    Término do Envio da NFe a SEFAZ",
                             std::string("black:    ") + kSeparador}));
  // the stored log holds every line but the last
  EXPECT_EQ(LogGravado(1006).size(), 3u);
}

// An NF-e the Manager answers as e-mailed shows its recipients in the box, and so in the log the
// next stored line writes.
TEST_F(NFCeCupomNFeTest, EmailEnviado) {
  Regra(Action::Raw, kChave1006, "consulta", 0,
        std::string("141260000000777|") + kChave1006 +
            "|100|Autorizado o uso da NF-e|AUTORIZADA|Sim|compras@boavista.example||19/12/2026 10:00:00|5501|2||");
  Digitando(1006);
  ASSERT_TRUE(nfce->EnviarNFCe(1006, fita, Forma(1, "Normal"), TeNFE));
  EXPECT_EQ(Scalar("SELECT NUMERO_PROTOCOLO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1006"), "141260000000777");
  auto email = [](const std::vector<std::string>& linhas) {
    for (const auto& l : linhas)
      if (l.size() > 45 && l.compare(l.size() - 45, 45, "E-mail enviado para: compras@boavista.example") == 0)
        return true;
    return false;
  };
  EXPECT_TRUE(email(LogDe(fita))) << ::testing::PrintToString(LogDe(fita));
  EXPECT_TRUE(email(LogGravado(1006)));
}
