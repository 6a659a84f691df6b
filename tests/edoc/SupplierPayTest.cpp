// The Supplier Pay steps around the send of demo load 801 (of its notes 8001 to 8003 only 8003 goes
// to customer 301, given here the demo's financed credit analysis type) and the cancellation step, through
// the package stand-in that records its calls and refuses what NORVA_VEN.SUPPLIER_PAY_RECUSA names.
#include <string>
#include <vector>

#include "EdocFixture.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDocApoio.h"
#include "host/U_RotinasGlobais.h"

namespace {

// The tests seed the demo database, queue clicks and calls for the simulated user, and then run
// the queue, so the queued lambdas execute inside Run and the later checks read what they left
// behind. The evidence comes from the rows of SUPPLIER_PAY_CHAMADA, the screen log copied into
// log_, the requests held by the server and the invoice rows themselves. A refusal row has to be
// in its table before the queue reaches the step that it should refuse.
class SupplierPay : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    // The global F_eDoc and tela point to the same form: the queued text commands find it by the
    // name F_eDoc, while the lambdas call its methods through tela.
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
    Exec("INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL) "
         "VALUES (9620, 301, 'nfe@cooperativacg.com.br', 'FA')");
    Exec("UPDATE NORVA_VEN.ENTIDADE SET ID_TIPO_ANALISE_CREDITO = 1 WHERE ID_ENTIDADE = 301");
  }
  // Queues the whole send and runs it. The log is copied into log_ while the form is still open,
  // and the close comes last; nothing queued here happens before Run.
  void EnviaRomaneio801() {
    // Key 14 is emptied first so that 801 is the only number the screen finds under it.
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
    Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 801)");
    user->QueueAction([this] { tela->gerenciarRomaneio(); }, "gerenciarRomaneio");
    user->Queue("click F_eDoc.btnEnvia");
    user->QueueAction([this] { log_ = Log(); }, "log");
    user->Queue("close F_eDoc");
    user->Run();
  }
  // Gives the recorded calls in the order of their ids, each as operation and invoice, such as
  // "ENVIARFATURAMENTO 8003", with " recusada" added when RECUSADA is 1. A null cursor gives an
  // empty list.
  std::vector<std::string> Chamadas() {
    std::vector<std::string> v;
    auto c = session->Execute(
        "SELECT OPERACAO || ' ' || ID_NOTA_FISCAL || DECODE(RECUSADA, 1, ' recusada', '') FROM "
        "NORVA_VEN.SUPPLIER_PAY_CHAMADA ORDER BY ID_SUPPLIER_PAY_CHAMADA");
    while (c && c->Next()) v.push_back(c->Get(0).text);
    return v;
  }
  // Looks for a part of a line, so the colour prefix, as in "black: ", may be left out. It reads
  // the copy in log_, not the live log, so log_ must be filled first.
  bool Logou(const std::string& parte) const {
    for (const auto& l : log_)
      if (l.find(parte) != std::string::npos) return true;
    return false;
  }
  size_t Envios() const {
    size_t n = 0;
    // The comparison adds 1 for a matching request and 0 for another, so this counts requests and
    // not the invoices in them.
    for (const auto& p : server->requests()) n += p.target.find("/nfe/envia") != std::string::npos;
    return n;
  }
  std::vector<std::string> log_;
};

TEST_F(SupplierPay, TheSendRevalidatesBeforeTheBatchThenBillsAndAsksForSlips) {
  EnviaRomaneio801();
  // The letters follow the invoice ids: "AAA" means that 8001, 8002 and 8003 all stand at A. The
  // check is fatal because the later ones make no sense without a completed send.
  ASSERT_EQ(Scalar("SELECT LISTAGG(SITUACAO, '') WITHIN GROUP (ORDER BY ID_NOTA_FISCAL) FROM NORVA_NFE.NOTA_FISCAL "
                   "WHERE ID_NOTA_FISCAL IN (8001, 8002, 8003)"),
            "AAA")
      << testing::PrintToString(log_);
  // The whole list is compared, so it also shows that 8001 and 8002 caused no call.
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"REVALIDARPREAUTORIZACAO 8003", "ENVIARFATURAMENTO 8003",
                                                  "SOLICITARBOLETOS 8003"}));
  EXPECT_TRUE(Logou("black: Supplier Pay - Validando Pré-Autorizações...NFE 4003"));
  EXPECT_TRUE(Logou("Supplier Pay - Pré-Autorizações - Ok"));
  EXPECT_TRUE(Logou("Supplier Pay - Faturamento OK"));
  EXPECT_TRUE(Logou("Supplier Pay - Boletos Ok"));
  // Three invoices and one request: they travelled in a single batch.
  EXPECT_EQ(Envios(), 1u);
}

TEST_F(SupplierPay, ARefusedPreAuthorisationStopsTheSendBeforeTheBatch) {
  Exec("INSERT INTO NORVA_VEN.SUPPLIER_PAY_RECUSA (OPERACAO, ID_NOTA_FISCAL, MENSAGEM) "
       "VALUES ('REVALIDARPREAUTORIZACAO', 8003, 'Pré-autorização vencida para o sacado.')");
  EnviaRomaneio801();
  EXPECT_EQ(Envios(), 0u) << testing::PrintToString(log_);
  EXPECT_TRUE(Logou("Pré-autorização vencida para o sacado.")) << testing::PrintToString(log_);
  // The refusal names 8003 alone, yet 8001 and 8002 stay at D as well, because the whole load is
  // held back.
  EXPECT_EQ(Scalar("SELECT LISTAGG(SITUACAO, '') WITHIN GROUP (ORDER BY ID_NOTA_FISCAL) FROM NORVA_NFE.NOTA_FISCAL "
                   "WHERE ID_NOTA_FISCAL IN (8001, 8002, 8003)"),
            "DDD");
  // rfind with position 0 tests the start of the string. An empty list passes too; what must not
  // appear is a billing or slip call.
  for (const auto& c : Chamadas()) EXPECT_EQ(c.rfind("REVALIDARPREAUTORIZACAO", 0), 0u) << c;
}

// The cancellation of a financed invoice already cancelled at the authority: a refusal puts the
// invoice in processing and raises the message, so that the next Resolve finds it cancelled at
// the Manager and tells the service again.
TEST_F(SupplierPay, ARefusedCancellationLeavesTheInvoiceForTheNextResolve) {
  Exec("UPDATE NORVA_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = 'SP-8001' WHERE SEQUENCIAL_PEDIDO = 8001");
  Exec("INSERT INTO NORVA_VEN.SUPPLIER_PAY_RECUSA (OPERACAO, ID_NOTA_FISCAL, MENSAGEM) "
       "VALUES ('CANCELARFATURAMENTO', 8001, 'Título já liquidado no Supplier Pay.')");
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 801)");
  user->QueueAction([this] { tela->gerenciarRomaneio(); }, "gerenciarRomaneio");
  user->Queue("click F_eDoc.btnEnvia");
  ResultadoAcao cancela;
  // The cancellation data is handed to the screen before cancelarNFe, within the same action.
  QueueAcao([this] {
    tela->dadosCancelamento("Cancelamento pedido pelo cliente", "", 0, 0, 0, true);
    tela->NFe->cancelarNFe("", 8001);
  }, cancela);
  ResultadoAcao depois;
  // The refusal is removed by a queued action because it must fall between the two attempts; a
  // direct Exec here would remove it before Run had started either of them.
  QueueAcao([this] { Exec("DELETE FROM NORVA_VEN.SUPPLIER_PAY_RECUSA"); }, depois);
  // the Resolve of the invoice left in processing
  ResultadoAcao resolve;
  QueueAcao([this] {
    // A fatal failure inside a lambda leaves only that lambda, so the queue still goes on to close
    // the form.
    ASSERT_EQ(Scalar("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8001"), "P");
    LimpaClausulaIn(1);
    InsereClausulaIn(1, Variant(8001.0));
    // The selection is closed and reopened so that it reads the list just written under key 1,
    // which holds 8001 alone.
    tela->NFe->Q_NFeSelecionada->Close();
    tela->NFe->Q_NFeSelecionada->Open();
    tela->NFe->resolverNFeFacade(tela->NFe->Q_NFeSelecionada);
  }, resolve);
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_NE(cancela.erro.find("Título já liquidado no Supplier Pay."), std::string::npos) << cancela.erro;
  EXPECT_FALSE(cancela.emTransacao) << "the refused call rolled back, and recorded nowhere";
  ASSERT_TRUE(server->document(Scalar("SELECT CHAVE_ACESSO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8001")));
  // CANCELARFATURAMENTO was called twice but is listed once: the record of the refused call went
  // away with its rollback, and the row left is that of the Resolve.
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"REVALIDARPREAUTORIZACAO 8003", "ENVIARFATURAMENTO 8003",
                                                  "SOLICITARBOLETOS 8003", "CANCELARFATURAMENTO 8001"}))
      << testing::PrintToString(log_);
  // Logou searches log_, so the log of the Resolve takes the place of the earlier one.
  log_ = resolve.log;
  EXPECT_EQ(resolve.erro, "");
  EXPECT_TRUE(Logou("Supplier Pay - Cancelamento Ok")) << testing::PrintToString(log_);
  EXPECT_EQ(Scalar("SELECT SITUACAO || '/' || NVL2(SUPPLIER_DATA_CANCELAMENTO, 'carimbada', '-') FROM "
                   "NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8001"),
            "C/carimbada");
}

// Outside the cancellation: the caller's transaction is left to the caller.
TEST_F(SupplierPay, TheCancellationCommitsOnlyATransactionItBegan) {
  Exec("UPDATE NORVA_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = 'SP-8001' WHERE SEQUENCIAL_PEDIDO = 8001");
  // The invoice is put at C directly, so the step is tried without a send or a cancellation at the
  // authority.
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'C' WHERE ID_NOTA_FISCAL = 8001");
  CriaTela(true);
  // inside the caller's transaction: left open, and the caller's rollback undoes the stamp
  ResultadoAcao dentro;
  QueueAcao([this] {
    edoc::IniciaTransacao();
    tela->NFe->cancelarSupplierPay(8001);
  }, dentro);
  user->Run();
  EXPECT_TRUE(dentro.emTransacao);
  // The rollback comes after emTransacao has been checked, and the count of 0 then shows that the
  // stamp belonged to this transaction.
  edoc::DesfazTransacao();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8001 AND "
                   "SUPPLIER_DATA_CANCELAMENTO IS NOT NULL"),
            "0");
  // on its own: committed, and the invoice no longer qualifies
  ResultadoAcao so;
  QueueAcao([this] { tela->NFe->cancelarSupplierPay(8001); }, so);
  user->Run();
  EXPECT_FALSE(so.emTransacao);
  EXPECT_NE(std::find(so.log.begin(), so.log.end(), "green+bold: Supplier Pay - Cancelamento Ok"), so.log.end())
      << testing::PrintToString(so.log);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8001 AND "
                   "SUPPLIER_DATA_CANCELAMENTO IS NOT NULL"),
            "1");
}

}  // namespace
