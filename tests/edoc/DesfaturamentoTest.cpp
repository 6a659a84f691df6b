// Undoing the billing of demo load 96's notes and of trip 931's CT-e, against the real packages,
// with the reclassification webhook served by its stand-in on loopback.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "EdocFixture.h"
#include "host/U_Datamodule_Library.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_NFe.h"
#include "peers/webhooks/WebhooksServer.h"

namespace {

class Desfaturamento : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    // the webhook's connection logs in as the host does, with the installation's role password
    unsetenv("NORVA_ROLE_PASSWORD");
    ConexaoPelosParametrosDoHost();
    webhooks::Options options;
    options.server.accounts = {{"vendrali", "demo-webhooks-senha", ""}};
    options.server.log_file = (dir / "webhooks.log").string();
    webhooks_ = webhooks::make_server(options);
    webhooks_->start();
    Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + webhooks_->base_url() + "/api/' WHERE ID_INTEGRACAO_API = 96");
  }
  void TearDown() override {
    EdocTest::TearDown();
    webhooks_.reset();
  }
  // The load tab on load 96 with the notes `ids` ticked.
  void MarcaRomaneio(std::initializer_list<int> ids) {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
    Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 96)");
    CriaTela(true);
    Configura(tela->TabSheetRomaneio);
    Marca(tela->NFe->Q_Romaneio, "ID_NOTA_FISCAL", ids);
  }
  static void Marca(TQuery* q, const char* chave, std::initializer_list<int> ids) {
    for (q->First(); !q->Eof(); q->Next()) {
      bool marcada = false;
      for (int id : ids) marcada = marcada || q->FieldByName(chave)->AsInteger() == id;
      q->Edit();
      q->FieldByName("SEL")->SetAsInteger(marcada ? 1 : 0);
      q->Post();
    }
    q->First();
  }
  // Runs the click with the answers given to its questions; the error it raised, if any.
  std::string Clica(void (TF_eDoc::*click)(TObject*), std::initializer_list<const char*> respostas) {
    for (const char* r : respostas) user->Queue(std::string("answer ") + r);
    ResultadoAcao r;
    QueueAcao([this, click] { (tela->*click)(nullptr); }, r);
    user->Run();
    EXPECT_FALSE(r.emTransacao);
    return r.erro;
  }
  // What stays of each demo note of load 96: its outgoing note, invoice, receivable and order.
  std::vector<std::string> Notas() {
    std::vector<std::string> v;
    for (int id = 9611; id <= 9615; ++id) {
      const std::string n = std::to_string(id), p = std::to_string(id - 10);
      v.push_back(n + ":" + Scalar("SELECT COUNT(*) FROM NORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = " + n) +
                  Scalar("SELECT COUNT(*) FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + n) +
                  Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = " + n) + " " +
                  Scalar("SELECT SITUACAO || REENTREGA_FINALIZADA FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " + p));
    }
    return v;
  }
  size_t Posts() const { return webhooks_->requests().size(); }
  std::unique_ptr<standin::Server> webhooks_;
};

// Before: every note, invoice and the receivables of 9611 and 9612 exist; the orders are billed,
// the re-deliveries finished.
const std::vector<std::string> kAntes = {"9611:111 F0", "9612:111 F0", "9613:110 F0", "9614:110 F1", "9615:110 F1"};

TEST_F(Desfaturamento, EachTickedNoteIsAnnouncedThenUndone) {
  ASSERT_EQ(Notas(), kAntes);
  MarcaRomaneio({9611, 9613});
  EXPECT_EQ(Clica(&TF_eDoc::btnDesfazerClick, {"Yes", "Yes", "OK"}), "");
  const auto m = Messages();
  ASSERT_GE(m.size(), 3u);
  EXPECT_NE(m[m.size() - 3].find("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?"), std::string::npos);
  EXPECT_NE(m.back().find("Processamento Concluído!"), std::string::npos);
  EXPECT_EQ(Notas(), (std::vector<std::string>{"9611:000 A0", "9612:111 F0", "9613:000 A0", "9614:110 F1",
                                               "9615:110 F1"}));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 9611") +
                Scalar("SELECT COUNT(*) FROM NORVA_NFE.DUPLICATA_NOTA WHERE ID_NOTA_FISCAL = 9611"),
            "00");
  // the sale's own control rows go; the other sale of purchase 9611 has 10 - 4 = 6 units left
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = 9611"), "0");
  EXPECT_EQ(Scalar("SELECT UNIDADES_DISPONIVEIS FROM NORVA_VEN.CONTROLE_ICMSST_RETIDO WHERE ID_CONTROLE_ICMSST_RETIDO = 9612"),
            "6");
  const auto posts = webhooks_->requests();
  ASSERT_EQ(posts.size(), 2u) << "the load's post is the first step of each note's undo";
  for (const auto& p : posts) {
    EXPECT_EQ(p.target, "/api/reclassificacao");
    EXPECT_NE(p.body.find(R"("operacao":"delete","id_integracao":96)"), std::string::npos) << p.body;
  }
}

// The webhook refuses: the note stays billed, the refusal reaches the error dialog and the
// integration log, and nothing after it runs. Answering again, a later undo completes both notes.
TEST_F(Desfaturamento, ARefusedWebhookLeavesTheNoteBilledAndAnotherUndoCompletesIt) {
  standin::Script recusa;
  recusa.operation = "reclassificacao";
  recusa.status = 422;
  recusa.body = R"({"status":"ERRO","mensagem":"Produto de origem sem estoque para reclassificar."})";
  webhooks_->script(recusa);
  MarcaRomaneio({9611, 9613});
  const std::string erro = Clica(&TF_eDoc::btnDesfazerClick, {"Yes", "Yes"});
  EXPECT_EQ(erro.rfind("Erro ao comunicar com o WebHooks \r", 0), 0u) << erro;
  EXPECT_EQ(Notas(), kAntes);
  EXPECT_EQ(Posts(), 1u) << "the second note is not reached";
  for (const auto& m : Messages()) EXPECT_EQ(m.find("Processamento Concluído!"), std::string::npos) << m;
  EXPECT_NE(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG"), "0");

  MarcaRomaneio({9611, 9613});
  EXPECT_EQ(Clica(&TF_eDoc::btnDesfazerClick, {"Yes", "Yes", "OK"}), "");
  EXPECT_EQ(Notas(), (std::vector<std::string>{"9611:000 A0", "9612:111 F0", "9613:000 A0", "9614:110 F1",
                                               "9615:110 F1"}));
  EXPECT_EQ(Posts(), 3u);
}

TEST_F(Desfaturamento, AFailingNoteStopsTheLoopAndTheNotesDoneStayDone) {
  Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = TRUNC(SYSDATE) WHERE SEQUENCIAL_TITULO_RECEBER = 9612");
  // the second of three fails: the first stays undone, the second rolled back, the third untouched
  MarcaRomaneio({9611, 9612, 9613});
  EXPECT_NE(Clica(&TF_eDoc::btnDesfazerClick, {"Yes", "Yes"}).find("A nota 9612 possui títulos a receber baixados."),
            std::string::npos);
  EXPECT_EQ(Notas(), (std::vector<std::string>{"9611:000 A0", "9612:111 F0", "9613:110 F0", "9614:110 F1",
                                               "9615:110 F1"}));
  EXPECT_EQ(Posts(), 2u) << "the first note's and the second's, before its undo failed";
  for (const auto& m : Messages()) EXPECT_EQ(m.find("Processamento Concluído!"), std::string::npos) << m;

  // alone, the failing note is still billed after its post: a later undo posts again
  webhooks_->clear_requests();
  MarcaRomaneio({9612});
  EXPECT_NE(Clica(&TF_eDoc::btnDesfazerClick, {"Yes", "Yes"}).find("ORA-20303"), std::string::npos);
  EXPECT_EQ(Posts(), 1u);
  EXPECT_EQ(Notas()[1], "9612:111 F0");
}

TEST_F(Desfaturamento, ReDeliveriesNotAllTickedAskBeforeAnythingIsUndone) {
  MarcaRomaneio({9613, 9614});
  EXPECT_EQ(Clica(&TF_eDoc::btnDesfazerClick, {"Yes", "No"}), "Operation aborted");
  EXPECT_NE(Messages().back().find("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. "
                                   "Deseja continuar?"),
            std::string::npos);
  EXPECT_EQ(Notas(), kAntes);
  EXPECT_EQ(Posts(), 0u);

  // both re-deliveries ticked: no question, each back to unfinished, its note kept
  MarcaRomaneio({9614, 9615});
  EXPECT_EQ(Clica(&TF_eDoc::btnDesfazerClick, {"Yes", "OK"}), "");
  EXPECT_EQ(Notas(), (std::vector<std::string>{"9611:111 F0", "9612:111 F0", "9613:110 F0", "9614:110 F0",
                                               "9615:110 F0"}));

  // answering No to the first question changes nothing
  MarcaRomaneio({9611});
  EXPECT_EQ(Clica(&TF_eDoc::btnDesfazerClick, {"No"}), "Operation aborted");
  EXPECT_EQ(Notas()[0], "9611:111 F0");
}

TEST_F(Desfaturamento, TheTripsCTeIsReopenedWithoutItsReceivable) {
  Exec("INSERT INTO NORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, CTE_PERMITIR_FATURAR) "
       "SELECT 931, USER, 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM NORVA_RH.FUNCIONARIO WHERE USERNAME = USER)");
  Exec("UPDATE NORVA_RH.FUNCIONARIO SET CTE_PERMITIR_FATURAR = 1 WHERE USERNAME = USER");
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 931)");
  CriaTela(true);
  Configura(tela->TabSheetViagem);
  Marca(tela->CTe->Q_Viagem, "ID_CTE", {9311});
  EXPECT_EQ(Clica(&TF_eDoc::btnDesfazerFaturamentoCTeClick, {"Yes", "OK"}), "");
  EXPECT_NE(Messages()[Messages().size() - 2].find("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"),
            std::string::npos);
  EXPECT_EQ(Scalar("SELECT FECHADO || SITUACAO FROM NORVA_FIS.CTE WHERE ID_CTE = 9311"), "0D");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.CTE_TITULO_RECEBER WHERE ID_CTE = 9311"), "0");
}

// The packages' refusals, each leaving the rows as they were.
TEST_F(Desfaturamento, ThePackagesRefuseWhatTheirContractsRefuse) {
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9613");
  Exec("UPDATE NORVA_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 1001");
  const struct {
    const char* bloco;
    const char* erro;
  } casos[] = {
      {"NORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(96, 8001)", "ORA-20301: Pedido 8001 não pertence ao romaneio 96."},
      {"NORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(96, 9603)",
       "ORA-20302: A nota 9613 do pedido 9603 não está em digitação."},
      {"NORVA_FIS.PKG_CTE.DESFATURAR_CTE(931, 99999)", "ORA-20310: CTe 99999 não encontrado."},
      {"NORVA_FIS.PKG_CTE.DESFATURAR_CTE(930, 9311)", "ORA-20311: CTe 9311 não pertence à viagem 930."},
      {"NORVA_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO(0, 1001)", "ORA-20312: O CTe"},
  };
  for (const auto& c : casos) {
    std::string erro;
    try {
      Exec(std::string("BEGIN ") + c.bloco + "; END;");
    } catch (const std::exception& e) {
      erro = e.what();
    }
    EXPECT_NE(erro.find(c.erro), std::string::npos) << c.bloco << ": " << erro;
  }
  EXPECT_EQ(Notas(), (std::vector<std::string>{"9611:111 F0", "9612:111 F0", "9613:110 F0", "9614:110 F1",
                                               "9615:110 F1"}));
  EXPECT_EQ(Scalar("SELECT FECHADO FROM NORVA_FIS.CTE WHERE ID_CTE = 9311"), "1");
}

}  // namespace
