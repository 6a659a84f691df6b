// The CF-e SAT: the client over the demo coupon 1001 of terminal 1, against the Manager stand-in
// in its SAT mode (its own port, ";" between fields): the send with its key of model 59 and its
// text, the consultation, the cancellation's outcomes, the resend after a lost answer, printing,
// the answer parsers, and the faults mended around them.
#include <algorithm>
#include <fstream>

#include "NFCeFixture.h"
#include "db/PDVConexao.h"
#include "edoc/U_SAT.h"
#include "edoc/U_eDoc_SAT.h"

namespace {

// Modulo 11 over the first 43 digits, weights 2 to 9 from the right; 0 when the rest is 0 or 1.
char DigitoModulo11(const std::string& primeiros43) {
  int soma = 0;
  for (size_t i = 0; i < primeiros43.size(); ++i)
    soma += (primeiros43[primeiros43.size() - 1 - i] - '0') * static_cast<int>(2 + i % 8);
  const int resto = soma % 11;
  return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

class SATTest : public NFCeTest {
 protected:
  void SetUp() override {
    NFCeTest::SetUp();
    IniciaSAT();
    nfce->setarParametrosEDocNFCe(1, tcDBE, 1, oePDV);
  }
  // Request rules name their operation; outcome rules (Reject ...) apply to the next send or event.
  void Cenario(manager_edoc::Action acao, const std::string& operacao, int cstat = 0, const std::string& texto = "") {
    manager_edoc::Scenario s;
    s.action = acao;
    s.cnpj = kCnpjEmpresa1;
    if (!manager_edoc::is_outcome(acao)) s.operacao = operacao;
    s.cstat = cstat;
    s.text = texto;
    sat->add_scenario(s);
  }
  int Pedidos(const std::string& trecho) {
    auto r = sat->requests();
    return static_cast<int>(std::count_if(r.begin(), r.end(), [&](const auto& p) {
      return p.target.find(trecho) != std::string::npos;
    }));
  }
  std::string Cupom(const std::string& coluna) {
    return Scalar("SELECT " + coluna + " FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001");
  }
  TRetornoManager Envia() {
    TeDoc_SAT s(*nfce);
    return s.EnviarCFeSAT(1001, fita, TFormaEmissao{}, TeCFE);
  }
  // The box's line "<colour>:    <texto>" (the log indents every line it adds).
  bool NoLog(const std::string& cor, const std::string& texto) {
    auto l = LogDe(fita);
    return std::find(l.begin(), l.end(), cor + ":    " + texto) != l.end();
  }
};

}  // namespace

TEST(SATChave, DigitoCalculadoAMao) {
  // 3512014455566600018159900004019000001123456: weighted sum 654, 654 mod 11 = 5, 11 - 5 = 6
  EXPECT_EQ(DigitoModulo11("3512014455566600018159900004019000001123456"), '6');
}

TEST_F(SATTest, EnviaAutorizaEGravaChaveTextoELog) {
  const TRetornoManager r = Envia();
  EXPECT_EQ(r.situacao, "A") << r.descricaoRetorno;
  EXPECT_EQ(r.codigoRetorno, "100");
  EXPECT_EQ(r.descricaoRetorno, "Autorizado o uso da CFe pelo SAT.");
  const std::string chave = Cupom("CHAVE_ACESSO");
  ASSERT_EQ(chave.size(), 44u) << chave;
  EXPECT_EQ(chave.substr(0, 2), "35");
  EXPECT_EQ(chave.substr(6, 14), kCnpjEmpresa1);
  EXPECT_EQ(chave.substr(20, 2), "59");
  EXPECT_EQ(chave[43], DigitoModulo11(chave.substr(0, 43)));
  EXPECT_EQ(r.chaveAcesso, chave);
  EXPECT_EQ(Cupom("SITUACAO"), "A");
  EXPECT_EQ(Cupom("NUMERO_DOCUMENTO"), r.numero_documento);
  EXPECT_EQ(Cupom("SERIE_NFE"), "1");
  EXPECT_FALSE(Cupom("TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS')").empty());

  const std::string tx2 = Cupom("TXT2");
  EXPECT_EQ(tx2.rfind("Formato=tx2\r\nIdIntegracao=1001\r\nINCLUIR\r\nversaoDadosEnt_A03=0.08\r\n"
                      "CNPJ_B11=16716114000172\r\nsignAC_B12=SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT\r\n"
                      "numeroCaixa_B14=001\r\nCNPJ_C02=44555666000181\r\nIE_C12=9012345678\r\nindRatISSQN_C16=N\r\n"
                      "vCFeLei12741_W22=14.33\r\nINCLUIRITEM\r\nnItem_H02=1\r\ncProd_I02=101\r\n",
                      0),
            0u)
      << tx2;
  // 12.35 + 0.00 + 1.98 of the items. approximate taxes above; the consumer without CPF carries no customer group
  EXPECT_EQ(tx2.find("XNOME_E04"), std::string::npos);
  for (const char* linha : {"vDesc_I12=0.80", "vDesc_I12=1.50", "qCom_I08=3.0000", "CST_N07=60", "pICMS_N08=12.00",
                            "pPIS_Q09=0.0165", "CST_S07=04", "xProd_I04=OLEO DE SOJA 900ML", "nItem_H02=3"})
    EXPECT_NE(tx2.find(std::string(linha) + "\r\n"), std::string::npos) << linha;
  // cash and the Visa; the Mastercard cancelled at the TEF is no payment
  EXPECT_NE(tx2.find("INCLUIRPARTE=PAGAMENTO\r\ncMP_WA03=01\r\nvMP_WA04=40.99\r\nSALVARPARTE=PAGAMENTO\r\n"
                     "INCLUIRPARTE=PAGAMENTO\r\ncMP_WA03=03\r\nvMP_WA04=40.00\r\nSALVARPARTE=PAGAMENTO\r\n"
                     "Impressora=PDF\r\nSALVAR\r\n"),
            std::string::npos)
      << tx2;
  EXPECT_TRUE(NoLog("green+bold", "   Autorizado o uso da CFe"));
  EXPECT_TRUE(NoLog("black", "Término do Envio da CFe ao SAT"));
  EXPECT_NE(Cupom("LOG_OPERACAO_VENDA").find("Autorizado o uso da CFe"), std::string::npos);
  EXPECT_EQ(Pedidos("/nfce/imprime?ChaveNota=" + chave + "&Url=0&ModoImpressao=impressora&Impressora=PDF&quantidade=1"),
            1);
  auto pedidos = sat->requests();
  ASSERT_FALSE(pedidos.empty());
  EXPECT_EQ(server->requests().size(), 0u) << "nothing goes to the NFC-e Manager";

  // one sale, one CF-e: the authorised coupon is not sent again
  const TRetornoManager outra = Envia();
  EXPECT_EQ(outra.situacao, "");
  EXPECT_NE(outra.descricaoRetorno.find("O CFe-SAT deste cupom já foi emitido! Situação do cupom: A."),
            std::string::npos)
      << outra.descricaoRetorno;
  EXPECT_EQ(Cupom("SITUACAO"), "A");
  EXPECT_EQ(Pedidos("/nfce/envia"), 1);

  // consultation
  TSAT cliente(1001, tcDBE);
  const TRetornoManager c = cliente.ConsultarCFeSAT();
  EXPECT_EQ(c.situacao, "A");
  EXPECT_EQ(c.chaveAcesso, chave);
}

// What the device answers a send, and what the coupon keeps.
TEST_F(SATTest, EnvioRecusadoOuSemResposta) {
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    const char* erro;
  } casos[] = {
      {"código do SAT", [this] { Cenario(manager_edoc::Action::Reject, "envia", 6010, "Erro 6010"); },
       "Problema ao Enviar CFe ao SAT: ;"},
      {"resposta vazia", [this] { Cenario(manager_edoc::Action::Raw, "envia", 0, ""); },
       "Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT"},
      {"sem delimitador", [this] { Cenario(manager_edoc::Action::Raw, "envia", 0, "OK 06000"); },
       "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do Delimitador "
       "configurado no NeverStop, por favor verifique."},
      {"cookie errado",
       [this] { Exec("UPDATE NORVA_PDV.PDV SET SAT_EDOC_SENHA = 'outra' WHERE SEQUENCIAL_PDV = 1"); },
       " Usuário, senha, grupo ou CNPJ inválidos para o Manager eDoc"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'D', TXT2 = NULL WHERE ID_CUPOM = 1001");
    c.prepara();
    const TRetornoManager r = Envia();
    EXPECT_EQ(r.situacao, "");
    EXPECT_EQ(r.descricaoRetorno.rfind("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r", 0), 0u)
        << r.descricaoRetorno;
    EXPECT_NE(r.descricaoRetorno.find(c.erro), std::string::npos) << r.descricaoRetorno;
    EXPECT_EQ(Cupom("SITUACAO"), "P");
    EXPECT_EQ(Cupom("TXT2").rfind("Formato=tx2\r\nIdIntegracao=1001\r\n", 0), 0u);
    EXPECT_TRUE(NoLog("red+bold", "   " + r.descricaoRetorno));
    Exec("UPDATE NORVA_PDV.PDV SET SAT_EDOC_SENHA = 'demo-serra-azul' WHERE SEQUENCIAL_PDV = 1");
  }
}

// The device signed the coupon and the answer was lost: the resend consults and issues nothing.
TEST_F(SATTest, ReenvioDepoisDeRespostaPerdida) {
  Cenario(manager_edoc::Action::DropAfter, "envia");
  const TRetornoManager r = Envia();
  EXPECT_EQ(r.situacao, "");
  EXPECT_EQ(Cupom("SITUACAO"), "P");
  TeDoc_SAT s(*nfce);
  EXPECT_TRUE(s.ReenviarCFe(1001, fita, TFormaEmissao{}, "CAIXA1", TeCFE));
  EXPECT_EQ(Pedidos("/nfce/envia"), 1);
  EXPECT_EQ(Cupom("SITUACAO"), "A");
  EXPECT_EQ(Cupom("CHAVE_ACESSO").substr(20, 2), "59");
  {
    auto l = LogDe(fita);
    EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](const std::string& x) {
      const std::string fim = ":    Atualização realizada!";
      return x.size() > fim.size() && x.compare(x.size() - fim.size(), fim.size(), fim) == 0;
    })) << ::testing::PrintToString(l);
  }

  // a coupon the device never got: back to typing, then sent
  IniciaSAT();
  Exec("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'P', CHAVE_ACESSO = NULL WHERE ID_CUPOM = 1001");
  EXPECT_TRUE(s.ReenviarCFe(1001, fita, TFormaEmissao{}, "CAIXA1", TeCFE));
  EXPECT_EQ(Pedidos("/nfce/envia"), 1);
  EXPECT_EQ(Cupom("SITUACAO"), "A");
}

// The device's consultation says authorised ("06000") with an empty key or one that is no access
// key: no authorisation, and nothing of the coupon overwritten.
TEST_F(SATTest, AutorizacaoSemChaveDeAcesso) {
  ASSERT_EQ(Envia().situacao, "A");
  const std::string chave = Cupom("CHAVE_ACESSO"), numero = Cupom("NUMERO_DOCUMENTO");
  for (const char* falsa : {"", "CHAVE-QUALQUER", "3526124455566600018159900004019000001123456"}) {
    SCOPED_TRACE(falsa);
    Exec("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 1001");
    Cenario(manager_edoc::Action::Raw, "consultaoffline", 0,
            std::string(falsa) + ";1;06000;CFe;2026-12-18;10:15:32;99;80.99;Consumidor;Autorizado");
    TSAT cliente(1001, tcDBE);
    try {
      cliente.ConsultarCFeSAT();
      ADD_FAILURE() << "taken as authorised";
    } catch (const TRegistroNaoEncontrado&) {
      ADD_FAILURE() << "taken as unknown";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("Problema ao Consultar CFe no SAT"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Cupom("SITUACAO"), "P");
    EXPECT_EQ(Cupom("CHAVE_ACESSO"), chave);
    EXPECT_EQ(Cupom("NUMERO_DOCUMENTO"), numero);
  }
  // the resend raises it to its caller, and sends nothing
  Cenario(manager_edoc::Action::Raw, "consultaoffline", 0, ";1;06000;CFe;2026-12-18;10:15:32;99;80.99;Consumidor;Ok");
  TeDoc_SAT s(*nfce);
  EXPECT_THROW(s.ReenviarCFe(1001, fita, TFormaEmissao{}, "CAIXA1", TeCFE), std::exception);
  EXPECT_EQ(Pedidos("/nfce/envia"), 1);
  EXPECT_EQ(Cupom("CHAVE_ACESSO"), chave);
  // and a send whose consultation says so ends as a failed send, the coupon in processing
  Exec("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'D' WHERE ID_CUPOM = 1001");
  IniciaSAT();
  Cenario(manager_edoc::Action::Raw, "consultaoffline", 0, ";1;06000;CFe;2026-12-18;10:15:32;99;80.99;Consumidor;Ok");
  const TRetornoManager r = Envia();
  EXPECT_EQ(r.situacao, "");
  EXPECT_NE(r.descricaoRetorno.find("Problema ao Consultar CFe no SAT"), std::string::npos) << r.descricaoRetorno;
  EXPECT_EQ(Cupom("SITUACAO"), "P");
  EXPECT_EQ(Cupom("CHAVE_ACESSO"), chave);
  EXPECT_EQ(Pedidos("/nfce/imprime"), 0) << "no empty key printed";
}

TEST_F(SATTest, Cancelamento) {
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    const char* situacao;
    bool aborta;
    const char* linha;
    int pedidos;
  } casos[] = {
      {"aceito", [] {}, "C", false, "green+bold:       Evento Registrado e Vinculado a CFe!", 1},
      {"recusado pelo SAT", [this] { Cenario(manager_edoc::Action::Reject, "cancela", 7007, "Erro 7007"); },
       "A", false, "red+bold: ", 1},
      {"depois do fechamento de caixa",
       [this] {
         Exec("INSERT INTO NORVA_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO, USUARIO) "
                "VALUES (9001, 1, SYSDATE + 1, 'GERENTE')");
       },
       "A", true, "red+bold:       Fechamento de caixa já realizado.", 0},
      {"resposta perdida depois de cancelar", [this] { Cenario(manager_edoc::Action::DropAfter, "cancela"); },
       "C", false, "green+bold:       Evento Registrado e Vinculado a CFe!", 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    IniciaSAT();
    Exec("DELETE FROM NORVA_PDV.FECHAMENTO WHERE ID_FECHAMENTO = 9001");
    Exec("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'D', CANCELAMENTO_MOTIVO = NULL WHERE ID_CUPOM = 1001");
    ASSERT_EQ(Envia().situacao, "A");
    fita->Lines()->Clear();
    c.prepara();
    bool abortou = false;
    TeDoc_SAT s(*nfce);
    try {
      s.CancelarCFe(1001, Cupom("CHAVE_ACESSO"), "Cliente desistiu da compra", fita, "GERENTE", TeCFE);
    } catch (const EAbort&) {
      abortou = true;
    }
    EXPECT_EQ(abortou, c.aborta);
    EXPECT_EQ(Cupom("SITUACAO"), c.situacao);
    EXPECT_FALSE(ConexaoPDV().InTransaction());
    EXPECT_EQ(Pedidos("/nfce/cancela"), c.pedidos);
    auto log = LogDe(fita);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(c.linha, 0) == 0; }))
        << ::testing::PrintToString(log);
    if (std::string(c.situacao) == "C") {
      EXPECT_EQ(Cupom("CANCELAMENTO_MOTIVO"), "Cliente desistiu da compra");
      EXPECT_EQ(Cupom("CANCELAMENTO_USER"), "GERENTE");
      EXPECT_FALSE(Cupom("TO_CHAR(CANCELAMENTO_DATA, 'DD/MM/YYYY HH24:MI:SS')").empty());
    } else {
      EXPECT_EQ(Cupom("CANCELAMENTO_MOTIVO"), "");
    }
    if (c.aborta) EXPECT_TRUE(Shown("Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado."));
  }
  // a coupon that is not authorised: only the warning
  Exec("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 1001");
  const int antes = Pedidos("/nfce/cancela");
  TeDoc_SAT s(*nfce);
  s.CancelarCFe(1001, Cupom("CHAVE_ACESSO"), "x", fita, "GERENTE", TeCFE);
  EXPECT_TRUE(Shown("Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!"));
  EXPECT_EQ(Pedidos("/nfce/cancela"), antes);
}

// The device's answers of each kind, read with ";".
TEST_F(SATTest, LeituraDasRespostas) {
  TSAT t(1001, tcDBE);
  EXPECT_EQ(t.delimitador(), ";");
  t.interpretarRetornoConsultaSAT(
      "35261244555666000181599000040190000011234566;1;06000;CFe;2026-12-18;10:15:32;11;80.99;Consumidor;Autorizado\r\n");
  EXPECT_EQ(t.chave(), "35261244555666000181599000040190000011234566");
  EXPECT_EQ(t.Stat(), "06000");
  EXPECT_EQ(t.dataEmissao(), "18/12/2026");
  EXPECT_EQ(t.horaEmissao(), "10:15:32");
  EXPECT_EQ(t.numeroCupomConsulta(), "11");
  EXPECT_EQ(t.numeroCupom(), "11");
  EXPECT_EQ(t.descricao(), "Autorizado");

  t.interpretarRetornoEnvioSAT("135260000001;3526...;06000;Autorizado;com ponto e vírgula");
  EXPECT_EQ(t.protocolo(), "135260000001");
  EXPECT_EQ(t.chave(), "3526...");
  EXPECT_EQ(t.Stat(), "06000");
  EXPECT_EQ(t.descricao(), ";Autorizado;com ponto e vírgula");

  t.interpretarRetornoCancelamentoSAT("135260000002;07000;Cancelamento homologado");
  EXPECT_EQ(t.protocolo(), "135260000002");
  EXPECT_EQ(t.Stat(), "07000");
  EXPECT_EQ(t.descricao(), ";Cancelamento homologado");

  struct Falha {
    std::function<void()> leitura;
    const char* mensagem;
  } falhas[] = {
      {[&] { t.validarExcecaoSAT("EXCEPTION;EspdManException;O SAT está bloqueado"); }, " O SAT está bloqueado"},
      {[&] { t.validarExcecaoSAT("Exception;X;a;b"); }, " a;b"},
      {[&] { t.interpretarRetornoConsultaSAT("06000 sem delimitador"); },
       "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do Delimitador "
       "configurado no NeverStop, por favor verifique."},
  };
  for (const Falha& f : falhas) {
    try {
      f.leitura();
      ADD_FAILURE() << "no error for " << f.mensagem;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), f.mensagem);
    }
  }
  t.validarExcecaoSAT("135;06000;Autorizado");  // no exception word: nothing raised

  // an unknown integration id, in any case, is told apart from other errors
  EXPECT_THROW(t.ConsultarCFeSAT(), TRegistroNaoEncontrado);
}

TEST(SATTexto, ReplaceCaracteres) {
  const std::pair<const char*, const char*> casos[] = {
      {"Promoção de verão", "Promocao de verao"},
      {"Rua Nº 5, 1ª andar", "Rua N. 5, 1. andar"},
      {"ÁÉÍÓÚ ÀÈÌÒÙ ÂÊÎÔÛ ÃÕ ËÜ Ç", "AEIOU AEIOU AEIOU AO EU C"},
      {"ñ € 100%", "ñ € 100%"},
  };
  for (const auto& [de, para] : casos) EXPECT_EQ(ReplaceCaracteres(de), para) << de;
}

TEST_F(SATTest, GerarTagsParaNoFimEPulaNulos) {
  TSAT t(1001, tcDBE);
  TFDQuery q(nullptr);
  q.SetConnection(&ConexaoPDV());
  struct Caso {
    const char* sql;
    std::vector<std::string> linhas;
  } casos[] = {
      {"SELECT NULL \"a_A01\", '#FIM TAGS#' FIM, 'depois' \"b_B01\" FROM DUAL", {}},
      {"SELECT 'São Paulo' \"xMun_G06\", NULL \"x_X01\", 'Nº 1' \"nro_G03\", '#FIM TAGS#' FIM FROM DUAL",
       {"xMun_G06=Sao Paulo", "nro_G03=N. 1"}},
  };
  for (const Caso& c : casos) {
    q.Close();
    q.SQL().SetText(c.sql);
    q.Open();
    TStringList l;
    t.Form().GerarTags(&l, &q);
    std::vector<std::string> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
    EXPECT_EQ(v, c.linhas) << c.sql;
  }
}

// Each client owns its form and HTTP client: the first one freed leaves the second whole.
TEST_F(SATTest, DoisClientesNaoDividemObjetos) {
  auto primeiro = std::make_unique<TSAT>(1001, tcDBE);
  TSAT segundo(1001, tcDBE);
  EXPECT_NE(&primeiro->Form(), &segundo.Form());
  primeiro.reset();
  EXPECT_THROW(segundo.ConsultarCFeSAT(), TRegistroNaoEncontrado);
  EXPECT_TRUE(segundo.Form().Q_PDV_CUPOM->Active());
}

// The device authorised the coupon; the print that follows fails: the coupon stays authorised
// and the failure is logged.
TEST_F(SATTest, FalhaDeImpressaoNaoDesfazAAutorizacao) {
  Exec("UPDATE NORVA_PDV.PDV SET NFCE_IMPRESSORA = 'INEXISTENTE' WHERE SEQUENCIAL_PDV = 1");
  nfce->setarParametrosEDocNFCe(1, tcDBE, 1, oePDV);
  const TRetornoManager r = Envia();
  EXPECT_EQ(r.situacao, "A") << r.descricaoRetorno;
  EXPECT_EQ(Cupom("SITUACAO"), "A");
  EXPECT_TRUE(NoLog("green+bold", "   Autorizado o uso da CFe"));
  EXPECT_TRUE(NoLog("red+bold", "   Falha ao imprimir o CF-e:  Impressora \"INEXISTENTE\" não encontrada no Manager eDoc"))
      << ::testing::PrintToString(LogDe(fita));
}

// The BDE path reads the coupon on "Data_Base"; with the point-of-sale connection unset the send
// stops with the error naming it, before anything goes to the device.
TEST_F(SATTest, CaminhoBDESemConexaoDoPDV) {
  TFDConnection* guardada = DBXConnection;
  DBXConnection = nullptr;
  std::string erro;
  try {
    TSAT t(1001, tcBDE);
    TNFCe cfe;
    cfe.id_NFCe = 1001;
    t.enviarCFESat(0, cfe, nullptr, nullptr);
  } catch (const std::exception& e) {
    erro = e.what();
  }
  DBXConnection = guardada;
  EXPECT_NE(erro.find("DBXConnection"), std::string::npos) << erro;
  EXPECT_EQ(Pedidos("/nfce/envia"), 0);
}

// Printing without a coupon context: through the Manager on the terminal's printer, or the PDF it
// hands out, downloaded and given to the print system.
TEST_F(SATTest, ImpressaoNasDuasFormas) {
  ASSERT_EQ(Envia().situacao, "A");
  const std::string chave = Cupom("CHAVE_ACESSO");
  {
    TSAT t(1.0);
    EXPECT_EQ(t.ImprimirCFE(chave), "OK;Documento enviado para a impressora PDF");
  }
  Exec("UPDATE NORVA_PDV.PDV SET FORMA_IMPRESSAO = 'L' WHERE SEQUENCIAL_PDV = 1");
  const std::string registro = (dir / "shell.log").string();
  setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
  TSAT t(1.0);
  const std::string endereco = t.ImprimirCFE(chave);
  unsetenv("NORVA_SHELL_RECORD");
  EXPECT_EQ(endereco.rfind("http://127.0.0.1:" + std::to_string(satPorta) + "/ManagerAPIWeb/arquivos/", 0), 0u) << endereco;
  std::ifstream in(registro);
  std::string gravado((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(gravado.find(chave + ".pdf"), std::string::npos) << gravado;
  EXPECT_NE(gravado.find("print"), std::string::npos) << gravado;
  EXPECT_EQ(Pedidos("/nfce/imprime?ChaveNota=" + chave + "&Url=1&ModoImpressao=PDF"), 1);
  // a key that is no key names no file
  EXPECT_THROW(t.ImprimirCFE("../../x"), Exception);
}
