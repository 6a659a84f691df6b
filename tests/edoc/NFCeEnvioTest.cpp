// The cashier's send, the resolve and the resend of a coupon against the Manager stand-in, with what
// each leaves in NORVA_PDV.CUPOM and at the stand-in, and the parsers and setters of that road.
#include "NFCeFixture.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "db/PDVConexao.h"
#include "edoc/U_eDoc_NFCeLog.h"
#include "edoc/U_eDocTexto.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"

namespace {

using manager_edoc::Action;
using manager_edoc::Scenario;

const char* const kChave1001 = "41261244555666000181650010000010011000010018";
const char* const kChave1002 = "41261244555666000181650010000010021000010023";

using NFCeEnvioTest = NFCeTest;

}  // namespace

TEST_F(NFCeEnvioTest, EnvioAutorizado) {
  Digitando(1001);
  EXPECT_TRUE(nfce->EnviarNFCe(1001, fita, Forma(1, "Normal"), teNFCE));
  const auto doc = server->document(kChave1001);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->situacao, "AUTORIZADA");
  EXPECT_EQ(Situacao(1001), "A");
  EXPECT_EQ(Scalar("SELECT NUMERO_PROTOCOLO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001"), doc->protocolo);
  // the consult answer and the XML it carries, the text sent, the emission date with the server's time
  const std::string retorno = Scalar("SELECT RETORNO_SEFAZ FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001");
  EXPECT_EQ(retorno.rfind(doc->protocolo + "|" + kChave1001 + "|100|", 0), 0u) << retorno;
  EXPECT_NE(Scalar("SELECT XML_SEFAZ FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001").find(kChave1001), std::string::npos);
  const std::string txt2 = Scalar("SELECT TXT2 FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001");
  EXPECT_EQ(txt2.rfind("Formato=tx2\r\nNumLote=", 0), 0u) << txt2;
  EXPECT_EQ(txt2.find("ignorarmodo"), std::string::npos);
  EXPECT_EQ(Scalar("SELECT CASE WHEN ABS(DATA_EMISSAO - SYSDATE) < 1/1440 THEN 'agora' ELSE "
                   "TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY HH24:MI:SS') END FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001"),
            "agora");
  const auto log = LogGravado(1001);
  EXPECT_TRUE(Tem(log, "black:    Início do Envio da NFCe a SEFAZ"));
  EXPECT_TRUE(Tem(log, "green+bold:       Autorizado o uso da NFCe"));
  EXPECT_TRUE(Tem(log, "black:    Término do Envio da NFCe a SEFAZ"));
}

// Each outcome of a send of coupon 1001: the result, the coupon's situation, whether the stand-in
// still holds the document, and the coloured line of the stored log.
TEST_F(NFCeEnvioTest, DesfechosDoEnvio) {
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    TFormaEmissao forma;
    bool resultado;
    const char* situacao;
    bool guardado;
    const char* linha;
  } casos[] = {
      {"rejeitado", [this] { Regra(Action::Reject, kChave1001, "", 704, "Rejeicao: NFC-e com Data-Hora de Emissao atrasada"); },
       Forma(1, "Normal"), false, "D", false, "red+bold:       Rejeicao: NFC-e com Data-Hora de Emissao atrasada"},
      // no answer in a contingency form: the coupon stays in processing, and that is no success
      {"fora do ar em contingência",
       [this] { Regra(Action::Drop, kChave1001, "envia"); }, Forma(9, "FSDA", "Queda"), false, "P",
       false, ""},
      // FS-DA takes every answer as still in processing: the coupon stays for the resolve
      {"rejeitado em contingência", [this] { Regra(Action::Reject, kChave1001); },
       Forma(9, "FSDA", "Queda"), true, "P", true, "red+bold:       NFCe emitida em Contingência FSDA"},
      {"off line", [this] { nfce->SetarModoManagerNFCe("9"); }, Forma(9, "OFFLINE", "Queda"), true,
       "D", true, "green+bold:       NFCe emitida em Contingência OFFLINE"},
      {"em espera", [this] {
         Regra(Action::Exception, kChave1001, "envia", 0, "Manager em espera", "EspdManNFCeStandByException");
       },
       Forma(1, "Normal"), false, "D", false, "red+bold:       EspdManNFCeStandByException Manager em espera"},
      // decided by the authority: no contingency document may follow
      {"denegado", [this] { Regra(Action::Deny, kChave1001); }, Forma(1, "Normal"), true, "G", true,
       "red+bold:       Uso Denegado: Irregularidade fiscal do emitente"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    server->clear_scenarios();
    nfce->SetarModoManagerNFCe("1");
    if (server->document(kChave1001)) nfce->DescartarNFCe(0, kChave1001, nullptr, teNFCE);  // the denial comes last
    Digitando(1001);
    Exec("UPDATE NORVA_PDV.CUPOM SET LOG_OPERACAO_VENDA = NULL WHERE ID_CUPOM = 1001");
    fita->Lines()->Clear();
    c.prepara();
    EXPECT_EQ(nfce->EnviarNFCe(1001, fita, c.forma, teNFCE), c.resultado);
    EXPECT_EQ(Situacao(1001), c.situacao);
    EXPECT_EQ(server->document(kChave1001).has_value(), c.guardado);
    if (*c.linha) EXPECT_TRUE(Tem(LogGravado(1001), c.linha)) << ::testing::PrintToString(LogGravado(1001));
  }
  EXPECT_TRUE(nfce->exceptionStandBy);
}

// Authorised at the Manager, its first print refused (terminal 2 prints a PDF the Manager hands
// out): the sale is authorised, and the print's failure is a red line of its own.
TEST_F(NFCeEnvioTest, AutorizadoComAImpressaoRecusada) {
  nfce->setarParametrosEDocNFCe(1, tcDBE, 2, oePDV);
  Digitando(1001);
  Regra(Action::Exception, "", "imprime", 0, "Impressora sem papel", "EspdManImpressaoException");
  EXPECT_TRUE(nfce->EnviarNFCe(1001, fita, Forma(1, "Normal"), teNFCE));
  EXPECT_EQ(Situacao(1001), "A");
  EXPECT_EQ(server->document(kChave1001)->situacao, "AUTORIZADA");
  const auto log = LogGravado(1001);
  EXPECT_TRUE(Tem(log, "green+bold:       Autorizado o uso da NFCe")) << ::testing::PrintToString(log);
  EXPECT_TRUE(Tem(log, "red+bold:       EspdManImpressaoException Impressora sem papel")) << ::testing::PrintToString(log);
  EXPECT_TRUE(Tem(log, "black:    Término do Envio da NFCe a SEFAZ"));
  EXPECT_FALSE(nfce->exceptionStandBy);
}

// A coupon without a key yet goes to the Manager as it is; a key that is no access key never does.
TEST_F(NFCeEnvioTest, CupomSemChave) {
  Digitando(1001);
  Exec("UPDATE NORVA_PDV.CUPOM SET CHAVE_ACESSO = NULL WHERE ID_CUPOM = 1001");
  server->clear_requests();
  nfce->EnviarNFCe(1001, fita, Forma(1, "Normal"), teNFCE);
  auto pedidos = [this](const std::string& trecho) {
    int n = 0;
    for (const auto& r : server->requests()) n += r.target.find(trecho) != std::string::npos;
    return n;
  };
  EXPECT_EQ(pedidos("/ManagerAPIWeb/nfce/envia"), 1);
  EXPECT_EQ(pedidos("/ManagerAPIWeb/nfce/consulta?&Campos=") , 1);
  for (const auto& l : LogGravado(1001)) EXPECT_EQ(l.find("Chave de acesso inválida"), std::string::npos) << l;
  fita->Lines()->Clear();
  nfce->ResolverNFCe(1001, "", fita, teNFCE);
  bool consultou = false;
  for (const auto& r : server->requests()) {
    const std::string fim = "&Filtro=chave=";
    consultou = consultou || (r.target.size() > fim.size() && r.target.compare(r.target.size() - fim.size(), fim.size(), fim) == 0);
  }
  EXPECT_TRUE(consultou) << ::testing::PrintToString(LogDe(fita));
  for (const auto& l : LogDe(fita)) EXPECT_EQ(l.find("Chave de acesso inválida"), std::string::npos) << l;
  EXPECT_THROW(nfce->DescartarNFCe(1001, "", fita, teNFCE), std::exception);
  EXPECT_EQ(pedidos("/ManagerAPIWeb/nfce/descarta"), 1);
  server->clear_requests();
  EXPECT_THROW(nfce->DescartarNFCe(1001, "4126' OR 1=1", fita, teNFCE), std::exception);
  EXPECT_EQ(pedidos("/ManagerAPIWeb/nfce/descarta"), 0);
}

TEST_F(NFCeEnvioTest, NumeracaoAutomaticaRecusaOEnvio) {
  Scenario s;
  s.action = Action::AutomaticNumbering;
  server->add_scenario(s);
  Digitando(1001);
  EXPECT_FALSE(nfce->EnviarNFCe(1001, fita, Forma(1, "Normal"), teNFCE));
  EXPECT_FALSE(server->document(kChave1001).has_value());
  const auto log = LogGravado(1001);
  EXPECT_EQ(log.at(log.size() - 3),
            "red+bold:       Atenção! Operação não permitida!    O ducumento NFC-e está com numeração      automática "
            "ativa no ManagerEdoc.");
}

TEST_F(NFCeEnvioTest, EnvioForaDaDigitacaoNaoSaiDoCaixa) {
  EXPECT_FALSE(nfce->EnviarNFCe(1002, fita, Forma(1, "Normal"), teNFCE));
  EXPECT_TRUE(Shown("Atenção! Somente é permitido enviar NFCe em Digitação!"));
  EXPECT_FALSE(server->document(kChave1002).has_value());
  // nor a CF-e, which this send does not carry
  Digitando(1001);
  EXPECT_FALSE(nfce->EnviarNFCe(1001, fita, Forma(1, "Normal"), TeCFE));
  EXPECT_FALSE(server->document(kChave1001).has_value());
}

// Coupon 1002 left in processing: resolved when the Manager holds it pending, left alone when it
// does not know it, kept in processing when the resolve gets no answer.
TEST_F(NFCeEnvioTest, ResolverCupomEmProcessamento) {
  Digitando(1002);
  Regra(Action::Processing, kChave1002);
  EXPECT_FALSE(nfce->EnviarNFCe(1002, fita, Forma(1, "Normal"), teNFCE));
  ASSERT_EQ(Situacao(1002), "P");
  ASSERT_EQ(server->document(kChave1002)->situacao, "ENVIADA");

  Regra(Action::Drop, kChave1002, "resolve");
  fita->Lines()->Clear();
  EXPECT_EQ(nfce->ResolverNFCe(1002, kChave1002, fita, teNFCE), "");
  EXPECT_EQ(Situacao(1002), "P") << ::testing::PrintToString(LogDe(fita));
  EXPECT_TRUE(server->document(kChave1002).has_value()) << "no discard without an answer";

  EXPECT_NE(nfce->ResolverNFCe(1002, kChave1002, fita, teNFCE).find("Autorizado o uso da NFC-e"), std::string::npos);
  EXPECT_EQ(Situacao(1002), "A");
  EXPECT_EQ(Scalar("SELECT NUMERO_PROTOCOLO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1002"),
            server->document(kChave1002)->protocolo);

  const std::string desconhecida = "41261244555666000181650010000099991000099997";
  fita->Lines()->Clear();
  nfce->ResolverNFCe(1005, desconhecida, fita, teNFCE);
  EXPECT_TRUE(Tem(LogDe(fita), "black:    Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou "
                               "Recebido podem ser resolvidos!"));
  fita->Lines()->Clear();
  nfce->ResolverNFCe(1002, "4126' OR 1=1", fita, teNFCE);
  EXPECT_TRUE(Tem(LogDe(fita), "black:       Atenção! Chave de acesso inválida: \"4126' OR 1=1\""));
}

TEST_F(NFCeEnvioTest, ReenvioDeCupons) {
  // the Manager no longer knows coupon 1002 in processing: back to typing and sent again
  EXPECT_TRUE(nfce->ReenviarNFCe(1002, fita, Forma(1, "Normal"), "CAIXA2", teNFCE, 0));
  EXPECT_EQ(Situacao(1002), "A");
  // already authorised at both ends: true, nothing written
  EXPECT_TRUE(nfce->ReenviarNFCe(1002, fita, Forma(1, "Normal"), "CAIXA2", teNFCE, 0));

  // denied at the Manager: no success
  Digitando(1001);
  Regra(Action::Deny, kChave1001);
  nfce->EnviarNFCe(1001, fita, Forma(1, "Normal"), teNFCE);
  EXPECT_FALSE(nfce->ReenviarNFCe(1001, fita, Forma(1, "Normal"), "CAIXA1", teNFCE, 0));

  // a coupon set aside and not ignored, unknown to the Manager: not transmitted, not sent
  Exec("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'I', SITUACAO_CUPOM_IGNORADO = 'N' WHERE ID_CUPOM = 1005");
  const std::string chave1005 = Scalar("SELECT CHAVE_ACESSO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1005");
  EXPECT_FALSE(nfce->ReenviarNFCe(1005, fita, Forma(1, "Normal"), "CAIXA1", teNFCE, 0));
  EXPECT_EQ(Situacao(1005), "B");
  EXPECT_FALSE(server->document(chave1005).has_value());
}

TEST_F(NFCeEnvioTest, ReenvioDeContingenciaAtrasado) {
  // registered off line, then resent once the Manager is back: the late emission clears the mark
  nfce->SetarModoManagerNFCe("9");
  Digitando(1001);
  ASSERT_TRUE(nfce->EnviarNFCe(1001, fita, Forma(9, "OFFLINE", "Queda da internet"), teNFCE));
  ASSERT_EQ(server->document(kChave1001)->situacao, "REGISTRADA");
  nfce->SetarModoManagerNFCe("1");
  Exec("UPDATE NORVA_PDV.CUPOM SET RESOLVER_CONTINGENCIA_OFFLINE = 1 WHERE ID_CUPOM = 1001");
  Regra(Action::Reject, kChave1001, "", 704, "Rejeicao: NFC-e com data-hora de emissao atrasada");
  EXPECT_FALSE(nfce->ReenviarNFCe(1001, fita, Forma(1, "Normal"), "CAIXA1", teNFCE, 1));
  EXPECT_EQ(Scalar("SELECT RESOLVER_CONTINGENCIA_OFFLINE FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001"), "0");
  EXPECT_EQ(Situacao(1001), "D");
  EXPECT_FALSE(server->document(kChave1001).has_value()) << "the rejected document was discarded";
}

TEST_F(NFCeEnvioTest, AjusteDeContingencia) {
  struct Caso {
    const char* forma;
    const char* retorno;
    const char* situacao;
    const char* codigo;
    const char* descricao;
  } casos[] = {
      {"OFFLINE", "|41|999|NFC-e registrada|registrada", "R", "999", "NFCe emitida em Contingência OFFLINE"},
      {"FSDA", "1|41|100|Autorizado|AUTORIZADA", "P", "100", "NFCe emitida em Contingência FSDA"},
      {"FSDA", "|41|999|x|REGISTRADA", "REGISTRADA", "999", "NFCe emitida em Contingência FSDA"},
      {"FS-DA", "|41|100|REGISTRADA sem código|ENVIADA", "ENVIADA", "100", "REGISTRADA sem código"},
      {"FS-DA", "|41|1|registrada|999", "999", "999", "NFCe emitida em Contingência FS-DA"},
      // these two forms take every answer as still in processing, a rejection or a denial too
      {"FSDA", "|41|215|Rejeição: Falha no Schema XML|REJEITADA", "P", "215", "NFCe emitida em Contingência FSDA"},
      {"Contingencia Offline", "1|41|301|Uso Denegado|DENEGADA", "P", "301",
       "NFCe emitida em Contingência Contingencia Offline"},
      {"OFFLINE", "|41|215|Rejeição: Falha no Schema XML|REJEITADA", "D", "215", "Rejeição: Falha no Schema XML"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.forma) + " " + c.retorno);
    TRetornoManager r;
    nfce->tratarRetornoContingenciaNFCe("", c.retorno, r, c.forma, teNFCE, 1001);
    EXPECT_EQ(r.situacao, c.situacao);
    EXPECT_EQ(r.codigoRetorno, c.codigo);
    EXPECT_EQ(r.descricaoRetorno, c.descricao);
    EXPECT_EQ(r.id_documento, 1001);
  }
}

TEST_F(NFCeEnvioTest, RespostasDeCancelamentoEInutilizacao) {
  const TRetornoManager c = nfce->interpretarRetornoCancelamentoNFCe("141260000000999|135|Evento registrado|e vinculado");
  EXPECT_EQ(c.protocoloCancelamento, "141260000000999");
  EXPECT_EQ(c.codigoRetorno, "135");
  EXPECT_EQ(c.descricaoRetorno, "Evento registrado|e vinculado");
  TRetornoManager i;
  nfce->interpretarRetornoInutilizacaoNFCe("141260000000555|102|Inutilização de número homologado", i);
  EXPECT_EQ(i.protocolo + " " + i.codigoRetorno + " " + i.descricaoRetorno,
            "141260000000555 102 Inutilização de número homologado");
  struct Caso {
    const char* retorno;
    const char* erro;
  } casos[] = {{"141260000000555|102|Inutilização de número homologado", "Inutilização de número homologado"},
               {"141260000000556|135|Evento registrado", nullptr},
               {"|241|Rejeicao: Um número da faixa já foi utilizado", "Rejeicao: Um número da faixa já foi utilizado"},
               {"|563|rejeição 563: já existe pedido", "rejeição 563: já existe pedido"},
               {"EXCEPTION|EspdManParametroException|Parâmetro Serie não informado", "Parâmetro Serie não informado"}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.retorno);
    try {
      nfce->validarRejeicaoInutilizacaoNFCe(k.retorno);
      EXPECT_EQ(k.erro, nullptr);
    } catch (const std::exception& e) {
      ASSERT_NE(k.erro, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()), k.erro);
    }
  }
}

TEST_F(NFCeEnvioTest, CancelamentoDoCupomNoBanco) {
  Exec("UPDATE NORVA_PDV.FORMA_PAGAMENTO SET ATIVO = 0 WHERE CODIGO_FORMA_PGTO_SEFAZ = '05'");
  Exec("INSERT INTO NORVA_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ, ATIVO) "
       "VALUES (905, 'Crediário', '05', 0)");
  Exec("UPDATE NORVA_PDV.CUPOM_RECEBIMENTO SET RECEBIMENTO_ENVIADO = 1");
  // no active store-credit form: every receipt stays sent
  nfce->setarSituacaoCupomCancelado("19/12/2026 10:20:30", "Cliente desistiu", "CAIXA1", 1001);
  EXPECT_EQ(Scalar("SELECT SITUACAO || ' ' || TO_CHAR(CANCELAMENTO_DATA, 'DD/MM/YYYY HH24:MI:SS') || ' ' || "
                   "CANCELAMENTO_MOTIVO || ' ' || CANCELAMENTO_USER || ' ' || SITUACAO_WS_OFFLINE FROM NORVA_PDV.CUPOM "
                   "WHERE ID_CUPOM = 1001"),
            "C 19/12/2026 10:20:30 Cliente desistiu CAIXA1 P");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_PDV.CUPOM_RECEBIMENTO WHERE RECEBIMENTO_ENVIADO = 0"), "0");
  // with one, every receipt of the coupon goes out again, whatever form paid it, and no other coupon's
  Exec("UPDATE NORVA_PDV.FORMA_PAGAMENTO SET ATIVO = 1 WHERE ID_FORMA_PAGAMENTO = 905");
  nfce->setarSituacaoCupomCancelado("19/12/2026 10:20:30", "Cliente desistiu", "CAIXA1", 1001);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_PDV.CUPOM_RECEBIMENTO WHERE RECEBIMENTO_ENVIADO = 0"),
            Scalar("SELECT COUNT(*) FROM NORVA_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 1001"));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_PDV.CUPOM_RECEBIMENTO WHERE RECEBIMENTO_ENVIADO = 0 AND ID_CUPOM <> 1001"),
            "0");
  EXPECT_GT(nfce->fDataServidor(), 0);
}

TEST_F(NFCeEnvioTest, CupomSemPagamentosRecusadoNoLeiaute400) {
  Exec("DELETE FROM NORVA_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 1001");
  Digitando(1001);
  EXPECT_FALSE(nfce->EnviarNFCe(1001, fita, Forma(1, "Normal"), teNFCE));
  EXPECT_EQ(Situacao(1001), "D");
  EXPECT_TRUE(Tem(LogGravado(1001), "red+bold:       Rejeição: Falha no Schema XML da NFC-e: grupo de formas de "
                                    "pagamento (pag) não informado"))
      << ::testing::PrintToString(LogGravado(1001));
}

// Coupon 1001 authorised, then cancelled: accepted, refused by the authority, after the cash
// closing, and with the answer lost on the way back.
TEST_F(NFCeEnvioTest, CancelamentoDoCupom) {
  Digitando(1001);
  ASSERT_TRUE(nfce->EnviarNFCe(1001, fita, Forma(1, "Normal"), teNFCE));
  auto cancela = [&](const std::string& chave, const std::string& motivo) {
    try {
      nfce->CancelarNFCe(1001, chave, motivo, fita, "CAIXA1", teNFCE);
      return std::string("ok");
    } catch (const EAbort&) {
      return std::string("abort");
    }
  };
  // refused: the coupon stays authorised, nothing of the cancellation written
  Regra(Action::Reject, kChave1001, "", 218, "Rejeição: Prazo de cancelamento superior ao previsto na Legislação");
  EXPECT_EQ(cancela(kChave1001, "Cliente desistiu da compra"), "ok");
  EXPECT_EQ(Scalar("SELECT SITUACAO || '/' || CANCELAMENTO_MOTIVO || '/' || CANCELAMENTO_PROTOCOLO FROM "
                   "NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001"),
            "A//");
  EXPECT_TRUE(Tem(LogGravado(1001), "red+bold:       Rejeição: Prazo de cancelamento superior ao previsto na Legislação"));
  // after the cash closing: the box, the silent abort, no request
  Exec("INSERT INTO NORVA_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO) VALUES (77, 1, SYSDATE + 1)");
  server->clear_requests();
  EXPECT_EQ(cancela(kChave1001, "Cliente desistiu da compra"), "abort");
  EXPECT_TRUE(Shown("Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado."));
  for (const auto& r : server->requests()) EXPECT_EQ(r.target.find("cancela"), std::string::npos) << r.target;
  EXPECT_EQ(Situacao(1001), "A");
  Exec("DELETE FROM NORVA_PDV.FECHAMENTO WHERE ID_FECHAMENTO = 77");
  // accepted, with another key handed in and a reason that looks like more fields: the coupon's
  // own key is cancelled, the reason arrives whole
  EXPECT_EQ(cancela("41261244555666000181650010000010021000010023", "Cliente desistiu&Grupo=OUTRO"), "ok");
  const auto doc = server->document(kChave1001);
  EXPECT_EQ(doc->situacao, "CANCELADA");
  EXPECT_EQ(doc->justificativa, "Cliente desistiu&Grupo=OUTRO");
  EXPECT_EQ(server->document(kChave1002).has_value(), false);
  EXPECT_EQ(Scalar("SELECT SITUACAO || '/' || CANCELAMENTO_MOTIVO || '/' || CANCELAMENTO_USER || '/' || "
                   "CANCELAMENTO_PROTOCOLO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001"),
            "C/Cliente desistiu&Grupo=OUTRO/CAIXA1/" + doc->nprotcanc);
  EXPECT_TRUE(Tem(LogGravado(1001), "green+bold:       Evento Registrado e Vinculado a NFCe!"));
  EXPECT_FALSE(ConexaoPDV().InTransaction());
}

TEST_F(NFCeEnvioTest, CancelamentoComARespostaPerdida) {
  Digitando(1001);
  ASSERT_TRUE(nfce->EnviarNFCe(1001, fita, Forma(1, "Normal"), teNFCE));
  Regra(Action::Drop, kChave1001, "cancela");
  nfce->CancelarNFCe(1001, kChave1001, "Cliente desistiu da compra", fita, "CAIXA1", teNFCE);
  // the coupon says what the Manager says
  const std::string manager = server->document(kChave1001)->situacao;
  EXPECT_EQ(Situacao(1001), manager == "CANCELADA" ? "C" : "A") << manager;
  EXPECT_FALSE(ConexaoPDV().InTransaction());
}

TEST_F(NFCeEnvioTest, InutilizacaoDeFaixa) {
  // the acceptance is told as the rejections are, when asked
  try {
    nfce->InutilizarNFCe("1", "2001", "2005", "Falha no sistema do caixa", true, teNFCE);
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Inutilização de número homologado");
  }
  server->clear_requests();
  const TRetornoManager r = nfce->InutilizarNFCe("1", "2020", "2025", "Falha no sistema do caixa", false, teNFCE);
  EXPECT_EQ(r.codigoRetorno, "102");
  EXPECT_EQ(r.descricaoRetorno, "Inutilização de número homologado");
  ASSERT_EQ(server->voidings().size(), 2u);
  const auto v = server->voidings().back();  // the list is a copy: keep the item, not a reference into it
  EXPECT_EQ(v.protocolo, r.protocolo);
  EXPECT_EQ(v.ano + " " + v.serie + " " + std::to_string(v.inicio) + "-" + std::to_string(v.fim) + " " + v.cnpj,
            FormatDateTime("yy", nfce->ServerDate()) + " 1 2020-2025 " + kCnpjEmpresa1);
  // the same range again is rejected, and raised when asked
  EXPECT_EQ(nfce->InutilizarNFCe("1", "2003", "2003", "Falha no sistema do caixa", false, teNFCE).codigoRetorno, "256");
  try {
    nfce->InutilizarNFCe("1", "2003", "2003", "Falha no sistema do caixa", true, teNFCE);
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Rejeição: Uma numeração da faixa já está inutilizada na base de dados da SEFAZ");
  }
  // a reason that looks like more fields arrives whole
  nfce->InutilizarNFCe("1", "2010", "2010", "Falha no caixa&NFFin=9999", false, teNFCE);
  EXPECT_EQ(server->voidings().back().fim, 2010);
  EXPECT_EQ(server->voidings().back().justificativa, "Falha no caixa&NFFin=9999");
}

// Prints, preview, e-mail and XML of coupon 1001 once authorised, on terminal 1 (the Manager's
// printer) and terminal 2 (a PDF printed here).
TEST_F(NFCeEnvioTest, ImpressaoEmailEXML) {
  Digitando(1001);
  ASSERT_TRUE(nfce->EnviarNFCe(1001, fita, Forma(1, "Normal"), teNFCE));
  // the reprint on the Manager's printer named by the terminal
  server->clear_requests();
  nfce->ImprimirNFCe(kChave1001, fita);
  ASSERT_EQ(server->requests().size(), 1u);
  EXPECT_EQ(server->requests()[0].target, std::string("/ManagerAPIWeb/nfce/imprime?ChaveNota=") + kChave1001 +
                                              "&Url=0&ModoImpressao=impressora&Impressora=PDF&quantidade=1&TextoLivre="
                                              "SEGUNDA%20VIA");
  // the preview: the NFC-e's PDF fetched into the temporary folder
  const std::string pdf = edoc::ArquivoDoDocumento(tela->GetNomeDiretorioTemp(), kChave1001, ".pdf");
  std::remove(pdf.c_str());
  server->clear_requests();
  nfce->PreviewNFCe(kChave1001, fita);
  EXPECT_EQ(server->requests().at(0).target.rfind("/ManagerAPIWeb/nfce/imprime?chavenota=", 0), 0u);
  std::ifstream arquivo(pdf, std::ios::binary);
  std::string inicio(5, '\0');
  arquivo.read(inicio.data(), 5);
  EXPECT_EQ(inicio, "%PDF-");
  // e-mail: logged as sent only once the Manager took it
  fita->Lines()->Clear();
  nfce->EnviarEmailNFCe(1001, "maria.consumidora@example.com", kChave1001, fita, teNFCE);
  EXPECT_TRUE(Tem(LogDe(fita), "black:       E-mail enviado para: maria.consumidora@example.com"));
  EXPECT_NE(server->document(kChave1001)->email.find("maria.consumidora@example.com"), std::string::npos);
  fita->Lines()->Clear();
  EXPECT_ANY_THROW(nfce->EnviarEmailNFCe(1001, "maria@example.com", kChave1002, fita, teNFCE));
  for (const auto& l : LogDe(fita)) EXPECT_EQ(l.find("E-mail enviado para"), std::string::npos) << l;
  // the XML, saved as the key's file
  user->Queue("answer No");
  nfce->RecuperarXMLNFCe(kChave1001, fita, 1001, teNFCE);
  const std::string xml = edoc::ArquivoDoDocumento(tela->GetNomeDiretorioTemp(), kChave1001, ".xml");
  std::ifstream x(xml);
  const std::string conteudo((std::istreambuf_iterator<char>(x)), std::istreambuf_iterator<char>());
  EXPECT_NE(conteudo.find(kChave1001), std::string::npos) << conteudo;
  EXPECT_EQ(conteudo.find("CDATA"), std::string::npos);
  EXPECT_TRUE(Shown("Deseja visualizar o arquivo XML referente ao cupom nº 1001?"));
  // a key that is no key goes into no address and no file name
  EXPECT_ANY_THROW(nfce->PreviewNFCe("../../etc/passwd", fita));
  EXPECT_ANY_THROW(nfce->RecuperarXMLNFCe("1&Filtro=x", fita, 1001, teNFCE));
}

TEST_F(NFCeEnvioTest, MotivosDeContingencia) {
  Exec("UPDATE NORVA_PDV.PARAMETROS SET EDOC_MOTIVOS_CONTINGENCIA = ' Queda da internet ;;Falha de comunicação com a "
       "SEFAZ; ;Energia'");
  nfce->setarParametrosEDocNFCe(1, tcDBE, 1, oePDV);
  TComboBox combo(tela);
  combo.Items()->Add("Outro");
  nfce->CarregarMotivosContingenciaNFCe(&combo);
  EXPECT_EQ(combo.Items()->Text(), "Outro\r\nQueda da internet\r\nFalha de comunicação com a SEFAZ\r\nEnergia\r\n");
  EXPECT_EQ(combo.ItemIndex(), -1);
}
