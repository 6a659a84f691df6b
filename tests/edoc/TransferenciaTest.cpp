// The expedited-products transfer between orders of this database and of the master database
// (a second database file attached as the link MASTER), driven as a user would.
#include <functional>
#include <utility>

#include "tests/support/DemoFiles.h"
#include "tests/support/TestDatabase.h"
#include "ui/Dialogs.h"
#include "EdocFixture.h"
#include "edoc/U_eDoc_NFe.h"
#include "ui/Forms.h"
#include "oracle/Routines.h"
#include "edoc/U_ExportacaoProdutosExpedidos.h"
#include "edoc/U_eDocCancelamento.h"

namespace {

// The replication mode of the session and of its master link, as a block sees them.
std::vector<std::pair<std::string, bool>> modos;

// Each test types orders and items into the transfer screen, presses its buttons through the
// scripted user, then reads both databases with SQL. The field f and the global
// F_ExportacaoProdutosExpedidos point to the same form. A test that frees the form midway must
// reset or replace f, because Roda reuses whatever f holds and TearDown frees it.
class TransferenciaTest : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    const std::string master = oracle::test::TestDatabase((dir / "norva-master.db").string());
    {
      // The session that fills the master database lives in this inner block, so it is out of
      // scope before the same file is attached as the link.
      auto m = oracle::OpenSession(master);
      LoadDemoFiles(*m, std::filesystem::path(NORVA_DEMO_DIR) / "master");
    }
    session->AttachLink("MASTER", master);
    // The routine adds one entry to modos per call: the link it was called through, and whether
    // PKG_RPL.REPLICATION_MODE is 1 in that side's state. A state that does not hold the variable
    // counts as off.
    oracle::Routines::Instance().Add({"NORVA_TESTE.ANOTA_MODO_REPLICACAO", false, 0, 0, {}, [](oracle::RoutineCall& c) {
                                        auto it = c.state.find("PKG_RPL.REPLICATION_MODE");
                                        modos.emplace_back(c.link, it != c.state.end() && it->second.integer == 1);
                                        return oracle::Value::Null();
                                      }});
  }
  // The form goes before the base fixture takes down what it set up, and the global is cleared so
  // that it does not point to a freed form.
  void TearDown() override {
    if (f) f->Free();
    F_ExportacaoProdutosExpedidos = nullptr;
    EdocTest::TearDown();
  }

  TF_ExportacaoProdutosExpedidos* Cria() {
    f = F_ExportacaoProdutosExpedidos = TCustomForm::Create<TF_ExportacaoProdutosExpedidos>(Application);
    return f;
  }
  // Shows the screen and plays the script in it; the screen closes at the end.
  void Roda(const std::string& script, std::function<void()> antes = {}, bool fecha = true) {
    // A form made earlier by Cria is kept, so a test can queue steps that use f before it calls
    // Roda.
    if (!f) Cria();
    RodaModal(f, script, std::move(antes), fecha);
  }
  // Builds a script that types both orders with item 0 and then presses B_Sair itself, which is
  // why its caller passes false for fecha.
  static std::string Pedidos(const std::string& origem, const std::string& destino) {
    return "type F_ExportacaoProdutosExpedidos.nedtPedOrigem " + origem +
           "\ntype F_ExportacaoProdutosExpedidos.Edt_ItemOrigem 0\ntype F_ExportacaoProdutosExpedidos.nedtPedDestino " +
           destino + "\ntype F_ExportacaoProdutosExpedidos.Edt_ItemDestino 0\nclick F_ExportacaoProdutosExpedidos.B_Sair\n";
  }
  // Both sides' replication mode, read by a block after the run.
  std::vector<std::pair<std::string, bool>> ModosReplicacao() {
    // Without this, a second call in the same test would return the entries of the first one too.
    modos.clear();
    // One block calls the routine locally and then through MASTER, so the result has two entries
    // in that order, the one kModosDesligados is written in.
    Exec("BEGIN NORVA_TESTE.ANOTA_MODO_REPLICACAO; NORVA_TESTE.ANOTA_MODO_REPLICACAO@MASTER; END;");
    return modos;
  }
  // Lists an order's boxes by box number as number:id:item, so 700001:1:81011 is box 700001 with
  // id 1 under item 81011. The link suffix goes on both tables, keeping the join on one side. An
  // order without boxes gives an empty string.
  std::string Caixas(const std::string& pedido, const std::string& link = "") {
    return Scalar("SELECT LISTAGG(L.NUMERO_CAIXA || ':' || L.ID_ITEM_PEDIDO_LOTE || ':' || L.SEQUENCIAL_ITEM_PEDIDO, ',')"
                  " WITHIN GROUP (ORDER BY L.NUMERO_CAIXA) FROM NORVA_VEN.ITEM_PEDIDO_LOTE" + link +
                  " L, NORVA_VEN.ITEM_PEDIDO" + link +
                  " I WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = " + pedido);
  }

  TF_ExportacaoProdutosExpedidos* f = nullptr;
};

const std::vector<std::pair<std::string, bool>> kModosDesligados = {{"", false}, {"MASTER", false}};

TEST_F(TransferenciaTest, LocalBoxesMoveToAMasterOrderAndBack) {
  const std::string tela = "F_ExportacaoProdutosExpedidos";
  // The answer is queued ahead of the click because the click opens the question, and the answer
  // must already be waiting by then.
  Roda("type " + tela + ".nedtPedOrigem 8101\ntype " + tela + ".Edt_ItemOrigem 0\ntype " + tela +
           ".nedtPedDestino 9101\ntype " + tela + ".Edt_ItemDestino 0\nanswer Yes\nclick " + tela + ".b_InsereTodos\n",
       [&] {
         // These checks run with the transfer done and the screen still open: the origin grid is
         // already empty and the destination grid holds the five boxes.
         EXPECT_EQ(f->link_PedidoOrigem, "LOCAL");
         EXPECT_EQ(f->link_PedidoDestino, "REMOTO");
         EXPECT_EQ(f->lblPedidoDestino->Caption(), "FRIGORÍFICO VALE DO IGUAÇU LTDA");
         EXPECT_EQ(f->Q_Origem->RecordCount(), 0);
         EXPECT_EQ(f->Q_Destino->RecordCount(), 5);
         EXPECT_EQ(f->Q_Destino->FieldByName("TIPO")->AsString(), "REMOTO");
       });
  EXPECT_TRUE(Shown("MESSAGE confirmation .:: Confirmação ::.: Deseja transferir todas caixas e atualizar as "
                    "quantidades dos itens de pedido origem/destino ?"))
      << transcript.str();
  // new ids from the master's sequence (800001 and 800002 are its own demo boxes)
  EXPECT_EQ(Caixas("9101", "@MASTER"),
            "700001:800003:91011,700002:800004:91011,700003:800005:91011,700004:800006:91012,700005:800007:91012");
  EXPECT_EQ(Caixas("8101"), "");
  // Three boxes landed on item 91011, hence quantity 3. The weight 60,6 is their sum: 700001
  // weighs 20,3, as checked below, and the other two make up 40,3.
  EXPECT_EQ(Scalar("SELECT EXPEDIDO || ';' || QUANTIDADE_EXPEDIDA || ';' || PESO_EXPEDIDO FROM "
                   "NORVA_VEN.ITEM_PEDIDO@MASTER WHERE SEQUENCIAL_ITEM_PEDIDO = 91011"),
            "1;3;60,6");
  EXPECT_EQ(Scalar("SELECT QUANTIDADE_EXPEDIDA || ';' || PESO_EXPEDIDO FROM NORVA_VEN.ITEM_PEDIDO "
                   "WHERE SEQUENCIAL_ITEM_PEDIDO = 81011"),
            "0;0");
  // NVL turns an empty ID_ITEM_SAIDA_PRODUTO into -1, so the expected text shows plainly that the
  // copy has none.
  EXPECT_EQ(Scalar("SELECT USUARIO_CRIACAO || ';' || LIBERADO || ';' || NVL(ID_ITEM_SAIDA_PRODUTO, -1) || ';' || PESO || ';' || ID_LOTE "
                   "FROM NORVA_VEN.ITEM_PEDIDO_LOTE@MASTER WHERE NUMERO_CAIXA = 700001"),
            "NORVA;1;-1;20,3;41");
  // One record for each of the five boxes moved.
  EXPECT_EQ(Scalar("SELECT COUNT(*) || ';' || MIN(SEQUENCIAL_PEDIDO_ORIGEM) || ';' || MIN(SEQUENCIAL_PEDIDO_DESTINO) "
                   "|| ';' || MIN(USUARIO_TRANSFERENCIA) FROM NORVA_VEN.CONTROLE_ETIQUETA"),
            "5;8101;9101;NORVA");
  // the category of 8101 checks its boxes at receiving: the moved boxes' checks go
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE SEQUENCIAL_PEDIDO = 8101"), "0");
  EXPECT_EQ(ModosReplicacao(), kModosDesligados);

  // back to the local order: local ids again, and the transfer records go instead of new ones
  f->Free();
  // Roda makes a new screen only when f is null; otherwise it would run the script on the form
  // just freed.
  f = nullptr;
  // The orders are typed in the same places as before; it is b_RetornaTodos that moves the boxes
  // from destination to origin.
  Roda("type " + tela + ".nedtPedOrigem 8101\ntype " + tela + ".Edt_ItemOrigem 0\ntype " + tela +
       ".nedtPedDestino 9101\ntype " + tela + ".Edt_ItemDestino 0\nanswer Yes\nclick " + tela + ".b_RetornaTodos\n");
  EXPECT_EQ(Caixas("9101", "@MASTER"), "");
  // The boxes do not get their old ids 1 to 5 back. The local demo boxes reach id 8, as the kit
  // test shows, so the returned ones take 9 to 13.
  EXPECT_EQ(Caixas("8101"),
            "700001:9:81011,700002:10:81011,700003:11:81011,700004:12:81012,700005:13:81012");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.CONTROLE_ETIQUETA"), "0");
  // Item 81012 counts its two boxes again, 700004 and 700005.
  EXPECT_EQ(Scalar("SELECT QUANTIDADE_EXPEDIDA FROM NORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 81012"), "2");
  EXPECT_EQ(ModosReplicacao(), kModosDesligados);
}

TEST_F(TransferenciaTest, MasterBoxesMoveToALocalOrder) {
  const std::string tela = "F_ExportacaoProdutosExpedidos";
  Roda("type " + tela + ".nedtPedOrigem 9102\ntype " + tela + ".Edt_ItemOrigem 0\ntype " + tela +
       ".nedtPedDestino 8102\ntype " + tela + ".Edt_ItemDestino 0\nanswer Yes\nclick " + tela + ".b_InsereTodos\n");
  EXPECT_EQ(Caixas("9102", "@MASTER"), "");
  // Coming from the other database, the boxes take new local ids, 9 and 10, and both fall under
  // item 81021.
  EXPECT_EQ(Caixas("8102"), "710001:9:81021,710002:10:81021");
  EXPECT_EQ(Scalar("SELECT EXPEDIDO || ';' || QUANTIDADE_EXPEDIDA FROM NORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 81021"),
            "1;2");
  // a remote source keeps its item's totals: the master updates its own
  EXPECT_EQ(Scalar("SELECT QUANTIDADE_EXPEDIDA FROM NORVA_VEN.ITEM_PEDIDO@MASTER WHERE SEQUENCIAL_ITEM_PEDIDO = 91021"), "2");
  EXPECT_EQ(ModosReplicacao(), kModosDesligados);
}

TEST_F(TransferenciaTest, ProductsMissingInTheDestinationStayAndNoRecordIsWritten) {
  const std::string tela = "F_ExportacaoProdutosExpedidos";
  Roda("type " + tela + ".nedtPedOrigem 8101\ntype " + tela + ".Edt_ItemOrigem 0\ntype " + tela +
       ".nedtPedDestino 8102\ntype " + tela + ".Edt_ItemDestino 0\nanswer Yes\nclick " + tela + ".b_InsereTodos\n");
  EXPECT_TRUE(Shown("MESSAGE information Informação: Os seguintes produtos não estão cadastrados no pedido destino e "
                    "não puderam ser transferidos.\r00001002 - DIANTEIRO BOVINO RESFRIADO CX 20KG"))
      << transcript.str();
  // Boxes 700004 and 700005 both hold product 00001002, yet the message must list it once.
  EXPECT_FALSE(Shown("00001002 - DIANTEIRO BOVINO RESFRIADO CX 20KG\r00001002")) << transcript.str();
  EXPECT_EQ(Caixas("8101"), "700004:4:81012,700005:5:81012");
  // Both orders are local, so the boxes keep ids 1 to 3 and just change item, from 81011 to 81021.
  EXPECT_EQ(Caixas("8102"), "700001:1:81021,700002:2:81021,700003:3:81021");
  // Three boxes did move, but the last ones in the list stayed behind, and no record is written
  // even for those that moved.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.CONTROLE_ETIQUETA"), "0");
  EXPECT_EQ(Scalar("SELECT LISTAGG(NUMERO_CAIXA, ',') WITHIN GROUP (ORDER BY NUMERO_CAIXA) FROM "
                   "NORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE SEQUENCIAL_PEDIDO = 8101"),
            "700004");
}

// 8105's kit is expedited as a 1004 pack (a child of the kit) and a 1005 box (a grandchild).
TEST_F(TransferenciaTest, KitBoxesTakeTheItemOfTheKitHoldingTheirProductOneOrTwoLevelsDown) {
  const std::string tela = "F_ExportacaoProdutosExpedidos";
  // Item 1003 is typed on both sides instead of 0, because a whole-order transfer of composed
  // products is refused, as the 8103 case of the refusals shows.
  Roda("type " + tela + ".nedtPedOrigem 8105\ntype " + tela + ".Edt_ItemOrigem 1003\ntype " + tela +
       ".nedtPedDestino 8103\ntype " + tela + ".Edt_ItemDestino 1003\nanswer Yes\nclick " + tela + ".b_InsereTodos\n");
  // The two boxes hold different products, but both land on 81031, the item of the kit, and keep
  // their ids 7 and 8.
  EXPECT_EQ(Caixas("8103"), "700011:7:81031,700012:8:81031");
  EXPECT_EQ(Scalar("SELECT COUNT(*) || ';' || MIN(SEQUENCIAL_PEDIDO_ORIGEM) || '>' || MIN(SEQUENCIAL_PEDIDO_DESTINO) "
                   "FROM NORVA_VEN.CONTROLE_ETIQUETA"),
            "2;8105>8103");
}

TEST_F(TransferenciaTest, SelectedBoxesMoveAndTheRecordFollowsTheLastOne) {
  const std::string tela = "F_ExportacaoProdutosExpedidos";
  // The form must exist before the queued step runs, since that step selects rows through f. Roda
  // then finds it and adds its own script after the steps queued here.
  Cria();
  user->QueueScript("type " + tela + ".nedtPedOrigem 8101\ntype " + tela + ".Edt_ItemOrigem 0\ntype " + tela +
                    ".nedtPedDestino 9101\ntype " + tela + ".Edt_ItemDestino 0\n");
  user->QueueAction(
      [&] {
        // Rows count from 0, so row 3 is box 700004 and row 0 is box 700001. They are selected in
        // reverse on purpose.
        f->cxGridOrigemDBTV->SetRowSelected(3, true);
        f->cxGridOrigemDBTV->SetRowSelected(0, true);
      },
      "select boxes 700004 and 700001");
  Roda("answer Yes\nclick " + tela + ".b_Insere\n");
  // Box 700001 gets the first new id, 800003, although it was selected second: the boxes move in
  // grid order, not in selection order.
  EXPECT_EQ(Caixas("9101", "@MASTER"), "700001:800003:91011,700004:800004:91012");
  EXPECT_EQ(Caixas("8101"), "700002:2:81011,700003:3:81011,700005:5:81012");
  // Two boxes moved but one record exists, for 700004, the last in grid order.
  EXPECT_EQ(Scalar("SELECT LISTAGG(NUMERO_CAIXA, ',') WITHIN GROUP (ORDER BY NUMERO_CAIXA) FROM NORVA_VEN.CONTROLE_ETIQUETA"),
            "700004");
}

TEST_F(TransferenciaTest, RefusalsLeaveEverythingAsItWas) {
  struct Caso {
    const char* origem;
    const char* destino;
    const char* mensagem;
  };
  // Order 8104 is refused on either side, but with different texts: the destination's also speaks
  // of cancelled orders. 4242 gets the same answer as 8104 when used as origin, and 8103 is
  // refused because item 0 asks for the whole order.
  for (const Caso& c : {Caso{"8101", "8101", "MESSAGE error Erro: Pedido de Origem e Destino iguais, verifique!"},
                        Caso{"8104", "8102", "MESSAGE error Erro: Pedido Inexistente ou já Faturado!"},
                        Caso{"8101", "8104", "MESSAGE error Erro: Pedido Inexistente, Cancelado ou já Faturado!"},
                        Caso{"4242", "8102", "MESSAGE error Erro: Pedido Inexistente ou já Faturado!"},
                        Caso{"8103", "8102", "MESSAGE error Erro: O Pedido Origem possui itens com produto composto! "
                                             "É necessário transferir item a item!"}}) {
    SCOPED_TRACE(std::string(c.origem) + " > " + c.destino);
    // Each case starts on a new screen, so nothing typed or shown in the previous one carries
    // over.
    if (f) f->Free();
    f = nullptr;
    Roda(Pedidos(c.origem, c.destino), {}, false);
    EXPECT_TRUE(Shown(c.mensagem)) << transcript.str();
  }
  EXPECT_EQ(Caixas("8101"), "700001:1:81011,700002:2:81011,700003:3:81011,700004:4:81012,700005:5:81012");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.CONTROLE_ETIQUETA"), "0");
}

// The first box takes id 800003 and is copied; the second would take 800004, which the inserted
// row holds. The failure therefore comes after one move has already been made in both databases.
TEST_F(TransferenciaTest, AFailedMoveRollsBackEveryMoveAndLeavesReplicationOff) {
  // a box already holding the master's next id makes the second copy fail
  Exec("INSERT INTO NORVA_VEN.ITEM_PEDIDO_LOTE@MASTER (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA) "
       "VALUES (800004, 91021, 799999)");
  const std::string tela = "F_ExportacaoProdutosExpedidos";
  Roda("type " + tela + ".nedtPedOrigem 8101\ntype " + tela + ".Edt_ItemOrigem 0\ntype " + tela +
       ".nedtPedDestino 9101\ntype " + tela + ".Edt_ItemDestino 0\nanswer Yes\nclick " + tela +
       ".b_InsereTodos\n");
  EXPECT_TRUE(Shown("ORA-00001")) << transcript.str();
  // Box 700001 is back with its old id 1, so the move that had succeeded was undone too.
  EXPECT_EQ(Caixas("8101"), "700001:1:81011,700002:2:81011,700003:3:81011,700004:4:81012,700005:5:81012");
  // The row inserted above hangs on item 91021, which belongs to order 9102, so it does not show
  // up here.
  EXPECT_EQ(Caixas("9101", "@MASTER"), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.CONTROLE_ETIQUETA"), "0");
  // The failure must not leave the replication mode on, on either side.
  EXPECT_EQ(ModosReplicacao(), kModosDesligados);
}

TEST_F(TransferenciaTest, ACancellationMovesASimpleOrderWholeAndItsUndoBringsItBack) {
  Cria();
  bool somenteLeitura = false;
  // The state is noted while the screen is up and checked after the run. In a cancellation the
  // user may neither return the boxes nor change the origin item.
  user->QueueAction([&] { somenteLeitura = !f->b_RetornaTodos->Enabled() && !f->Edt_ItemOrigem->Enabled(); },
                    "look at the screen");
  user->QueueScript("close F_ExportacaoProdutosExpedidos\n");
  f->SetarPedidoOrigemDestino(8101, 9101);
  user->Run();
  EXPECT_TRUE(somenteLeitura);
  // The cancellation has already decided on the transfer, so the move happens without the usual
  // question.
  EXPECT_FALSE(Shown("Deseja transferir")) << transcript.str();
  EXPECT_TRUE(f->vFinalizadaTransferencia);
  EXPECT_EQ(Caixas("8101"), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.ITEM_PEDIDO_LOTE@MASTER L, NORVA_VEN.ITEM_PEDIDO@MASTER I "
                   "WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = 9101"),
            "5");
  // from a cancellation the origin's items keep their totals
  EXPECT_EQ(Scalar("SELECT QUANTIDADE_EXPEDIDA FROM NORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 81011"), "3");
  f->Free();

  // f still points to the form just freed, so it is replaced at once. The undo works from a new
  // screen that is not shown, with no memory of the first one.
  f = F_ExportacaoProdutosExpedidos = TCustomForm::Create<TF_ExportacaoProdutosExpedidos>(Application);
  EXPECT_TRUE(f->DesfazerTransferenciaPedidoOrigemDestino(8101, 9101));
  EXPECT_FALSE(f->Visible());
  EXPECT_EQ(Caixas("9101", "@MASTER"), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.ITEM_PEDIDO_LOTE L, NORVA_VEN.ITEM_PEDIDO I "
                   "WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = 8101"),
            "5");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.CONTROLE_ETIQUETA"), "0");
  EXPECT_EQ(ModosReplicacao(), kModosDesligados);
}

TEST_F(TransferenciaTest, AnUndoWithComposedProductsAndBoxesLeftInTheDestinationRefuses) {
  Cria();
  // Order 8103 has composed products and 8101 still holds its five boxes; together these make the
  // undo refuse and warn.
  EXPECT_FALSE(f->DesfazerTransferenciaPedidoOrigemDestino(8103, 8101));
  EXPECT_TRUE(Shown("MESSAGE warning Aviso: Não é possível prosseguir com o Cancelamento porque restaram itens da "
                    "expedição pra serem transferidos para o Pedido de Destino! Por favor, clique novamente em "
                    "\"Transferência Expedição\" de todos os Pedidos de Destino"))
      << transcript.str();
  EXPECT_EQ(Caixas("8101"), "700001:1:81011,700002:2:81011,700003:3:81011,700004:4:81012,700005:5:81012");
  // With 0 as origin the undo returns true, even though 8101 still holds boxes.
  EXPECT_TRUE(f->DesfazerTransferenciaPedidoOrigemDestino(0, 8101));
}

// The cancellation dialog of a note of a load with reader items, single-document mode, motive
// "Novo Faturamento" (the panels that the reader-items part of the dialog opens are opened here).
TEST_F(TransferenciaTest, TheCancellationDialogTransfersAndUndoesWhenLeft) {
  CriaTela();
  // the selection holds the invoice of order 8101
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 8110)");
  TQuery* notas = tela->NFe->Q_NFeSelecionada;
  notas->Open();
  // Everything after this relies on order 8101, so the test stops here if the selection brings
  // another note.
  ASSERT_EQ(notas->FieldByName("SEQUENCIAL_PEDIDO")->AsInteger(), 8101);
  auto* dialogo = F_eDocCancelamento = TCustomForm::Create<TF_eDocCancelamento>(Application);
  user->QueueAction(
      [&] {
        dialogo->vNotaFaturamento = true;
        dialogo->rdbNovoFaturamento->SetChecked(true);
        dialogo->pnlPedidoDestino->SetVisible(true);
        dialogo->edtPedidoDestino->SetEnabled(true);
        dialogo->edtPedidoDestino->SetText("9101");
      },
      "choose Novo Faturamento with destination 9101");
  // The click opens the transfer screen over the dialog, so that screen must be closed before the
  // next step can look at the dialog.
  user->QueueScript("click F_eDocCancelamento.btnTranferenciaExpedicao\nclose F_ExportacaoProdutosExpedidos\n");
  bool marcada = false;
  std::string noMestre;
  user->QueueAction(
      [&] {
        // Both values are read while the dialog is still open, because leaving it sends the boxes
        // back and the master order would then be empty.
        marcada = dialogo->ckbRealizaTransferencia->Checked();
        noMestre = Caixas("9101", "@MASTER");
      },
      "look at the dialog");
  RodaModal(dialogo, "click F_eDocCancelamento.B_Sair\n", {}, false);
  // TearDown frees only f, so the test frees the dialog and clears its global itself.
  dialogo->Free();
  F_eDocCancelamento = nullptr;
  EXPECT_TRUE(marcada);
  EXPECT_TRUE(Shown("MESSAGE information Informação: Transferência Concluída")) << transcript.str();
  EXPECT_EQ(noMestre, "700001:800003:91011,700002:800004:91011,700003:800005:91011,700004:800006:91012,700005:800007:91012");
  // leaving the dialog unconfirmed brought the boxes back
  EXPECT_EQ(Caixas("9101", "@MASTER"), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.ITEM_PEDIDO_LOTE L, NORVA_VEN.ITEM_PEDIDO I "
                   "WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = 8101"),
            "5");
  EXPECT_EQ(ModosReplicacao(), kModosDesligados);
}

}  // namespace
