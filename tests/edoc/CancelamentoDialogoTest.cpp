// The cancellation dialog over the notes of a load whose orders have reader items: one note with
// its reception or destination edit, several notes in the documents grid, the checks of the
// reception and of the destination order, and the transfers undone when the destination changes
// or the dialog is left.
#include "ui/Dialogs.h"
#include "EdocFixture.h"
#include "edoc/U_eDoc_NFe.h"
#include "framework/C_PesquisaGlobal5.h"
#include "ui/Forms.h"
#include "host/U_Datamodule_Library.h"
#include "edoc/U_ExportacaoProdutosExpedidos.h"
#include "edoc/U_eDocCancelamento.h"

namespace {

// SetUp builds a small world of loads, orders, boxes, notes and receptions whose ids derive from
// one another. Prepara selects notes and creates the dialog, and Abre shows it and runs the test's
// steps inside it. The steps mostly store what they see in local variables, which the test checks
// once the dialog has closed.
class DialogoCancelamento : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    // three loads: the one the notes leave on, the one of the destination orders, and one
    // already expedited
    for (const char* sql : {
             "INSERT INTO NORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPEDIDO) VALUES (8590, 1, 0)",
             "INSERT INTO NORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPEDIDO) VALUES (8591, 1, 1)",
             "INSERT INTO NORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPEDIDO) VALUES (8592, 1, 0)",
         })
      Exec(sql);
    // orders: 8591 and 8592 billed on the notes, 8593 and 8594 destinations on load 8590, 8595 a
    // destination on the expedited load 8591 where 8597 has a box, 8596 on no load
    const struct {
      int pedido, romaneio;
    } pedidos[] = {{8591, 8592}, {8592, 8592}, {8593, 8590}, {8594, 8590}, {8595, 8591}, {8596, 0}, {8597, 8591}};
    // A load of 0 in the table above becomes NULL, which is how order 8596 ends up on no load.
    for (const auto& p : pedidos) {
      const std::string n = std::to_string(p.pedido);
      Exec("INSERT INTO NORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO, "
           "DATA_EMISSAO, SEQUENCIAL_CATEGORIA_PEDIDO, SEQUENCIAL_ROMANEIO) VALUES (" + n + ", 'PV-" + n +
           "', 1, 301, 'A', SYSDATE, 21, " + (p.romaneio ? std::to_string(p.romaneio) : "NULL") + ")");
      // The item id is the order number followed by 1, so order 8591 has item 85911. The box table
      // below refers to items by that number.
      Exec("INSERT INTO NORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
           "PESO, MODO_EMBARQUE) VALUES (" + n + "1, " + n + ", 301, 2, 40, 'L')");
    }
    // Order 8591 has two boxes, 8592 and 8597 one each. The destination orders 8593 to 8596 start
    // with none, so any box later found there came from a transfer.
    const struct {
      int caixa, item;
    } caixas[] = {{859101, 85911}, {859102, 85911}, {859201, 85921}, {859701, 85971}};
    for (const auto& c : caixas)
      Exec("INSERT INTO NORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE, PESO, "
           "NUMERO_CAIXA, DATA_PRODUCAO, SEQUENCIAL_PRODUTO, QUANTIDADE, DATA_MOVIMENTACAO, PESO_EMBALAGEM, DISTRIBUIDO, "
           "CODIGO_ALMOXARIFADO, LIBERADO, USUARIO_CRIACAO) VALUES (NORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL, " +
           std::to_string(c.item) + ", 41, 20, " + std::to_string(c.caixa) +
           ", SYSDATE, 301, 1, SYSDATE, 0.4, 0, 1, 1, 'EXPEDICAO')");
    // the notes of orders 8591 and 8592
    for (int n : {8591, 8592}) {
      // The fiscal note, its outgoing note and its order share one id, so 8591 names all three.
      // The document number is the id with a 0 appended, which is why messages about note 8592
      // speak of 85920.
      const std::string id = std::to_string(n);
      Exec("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, ESPECIE, SERIE, NUMERO_DOCUMENTO, "
           "SITUACAO, FORMA_EMISSAO, TIPO_DOCUMENTO, DATA_EMISSAO, VALOR_TOTAL, USUARIO_CRIACAO, DATA_CRIACAO, "
           "SEQUENCIAL_NOTA) VALUES (" + id + ", 1, 'NFE', 1, " + id + "0, 'A', 1, 1, SYSDATE, 800, 'NORVA', SYSDATE, " +
           id + ")");
      Exec("INSERT INTO NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO, "
           "SEQUENCIAL_PEDIDO) VALUES (" + id + ", " + id + ", 8592, " + id + ")");
    }
    // receptions of the goods: 91 of note 8591 and 93 of note 8592 closed, 92 of note 8592 open
    const struct {
      int recepcao, nota;
      // Pasted into the INSERT as SQL, not as a quoted value: SYSDATE closes the reception and
      // NULL leaves it open.
      const char* encerrada;
    } recepcoes[] = {{91, 8591, "SYSDATE"}, {92, 8592, "NULL"}, {93, 8592, "SYSDATE"}};
    for (const auto& r : recepcoes) {
      const std::string id = std::to_string(r.recepcao);
      Exec("INSERT INTO NORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, SEQUENCIAL_NOTA_SAIDA, "
           "TIPO_RECEPCAO, DATA_RECEPCAO, DATA_ENCERRAMENTO) VALUES (" + id + ", 1, " + std::to_string(r.nota) +
           ", 'N', SYSDATE, " + r.encerrada + ")");
      Exec("INSERT INTO NORVA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
           "SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (" + id + "1, " + id + ", 301, 1)");
    }
    // Company 1 demands a reception for a given-up sale. The last flow test turns this off again.
    Exec("UPDATE NORVA_VEN.PARAMETROS SET EXIGE_RECEPCAO_CANCELAMENTO = 1 WHERE CODIGO_EMPRESA = 1");
  }
  void TearDown() override {
    // Set when the test itself created the search dialog. One made elsewhere is not freed here.
    if (pesquisa) {
      pesquisa->Free();
      // The global is cleared along with the object, so the next test creates its own instead of
      // using a freed one.
      F_PesquisaGlobal5 = nullptr;
    }
    // The dialog is owned by tela, so it is released here before the base fixture is torn down.
    if (dialogo) dialogo->Free();
    F_eDocCancelamento = nullptr;
    EdocTest::TearDown();
  }
  // The manager on the load tab with `notas` selected, and the dialog shown over them; `passos`
  // run in it, with `transferencias` transfer screens closed as they come, and the dialog is
  // closed at the end unless a step closed it.
  void Abre(std::initializer_list<int> notas, const std::function<void()>& passos, int transferencias = 0) {
    // Everything is queued before ShowModal, because that call does not return until the dialog
    // closes. The number given in transferencias must match the transfer screens the steps open,
    // as each one needs its own close.
    Prepara(notas);
    user->QueueAction(passos, "passos");
    for (int i = 0; i < transferencias; ++i) user->Queue("close F_ExportacaoProdutosExpedidos");
    // A step may already have closed the dialog by confirming or leaving, hence the test for
    // visibility.
    user->QueueAction([this] { if (dialogo->Visible()) dialogo->Close(); }, "fim");
    try {
      dialogo->ShowModal();
      user->Run();
    } catch (const std::exception& e) {
      // The exception becomes a test failure together with the transcript, which shows how far the
      // queued actions got.
      ADD_FAILURE() << e.what() << "\n" << transcript.str();
    }
  }
  // The manager on the load tab with `notas` selected, and the dialog created over them.
  void Prepara(std::initializer_list<int> notas) {
    CriaTela();
    // The load tab is left as the one visible page, and then made active, so the manager is in the
    // state from which a load's notes are cancelled.
    for (int i = 0; i < tela->PageControl1->PageCount(); ++i)
      tela->PageControl1->Pages(i)->SetTabVisible(tela->PageControl1->Pages(i) == tela->TabSheetRomaneio);
    tela->PageControl1->SetActivePage(tela->TabSheetRomaneio);
    tela->Show();
    // The selection travels through CLAUSULA_IN under key 1. Old rows are removed first, and
    // Q_NFeSelecionada is reopened afterwards because it keeps its earlier rows until then.
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
    for (int n : notas) Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, " + std::to_string(n) + ")");
    tela->NFe->Q_NFeSelecionada->Close();
    tela->NFe->Q_NFeSelecionada->Open();
    // The global and the member point to the same form; TearDown frees it once through dialogo and
    // clears the global.
    dialogo = F_eDocCancelamento = TCustomForm::Create<TF_eDocCancelamento>(tela);
    // The justification is filled in beforehand, so refusals in the tests come from the goods and
    // not from an empty text. The database tests look for this same sentence.
    dialogo->MemoJustificativaCancelamento->Lines()->SetText("Pedido cancelado pelo cliente final");
  }
  TDataSet* Notas() { return tela->NFe->Q_NFeSelecionada; }
  // Writes a value into a note's row as if typed in the grid. It also leaves the dataset standing
  // on that note, which matters to steps that act on the current row. The ASSERT returns from this
  // helper alone, not from the test.
  void Linha(int nota, const char* campo, const Variant& valor) {
    ASSERT_TRUE(Notas()->Locate("ID_NOTA_FISCAL", Variant(nota)));
    Notas()->Edit();
    Notas()->FieldByName(campo)->SetValue(valor);
    Notas()->Post();
  }
  // Runs `acao`; true when it aborted.
  static bool Aborta(const std::function<void()>& acao) {
    // EAbort alone is caught, so a real error still reaches Abre and is reported there instead of
    // passing as a refusal.
    try {
      acao();
    } catch (const EAbort&) {
      return true;
    }
    return false;
  }
  // The boxes are joined in number order, so the result can be compared as text whatever order the
  // rows were moved in. An order without boxes gives an empty string.
  std::string Caixas(int pedido) {
    return Scalar("SELECT LISTAGG(L.NUMERO_CAIXA, ',') WITHIN GROUP (ORDER BY L.NUMERO_CAIXA) FROM "
                  "NORVA_VEN.ITEM_PEDIDO_LOTE L, NORVA_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_ITEM_PEDIDO = "
                  "L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = " + std::to_string(pedido));
  }
  TF_eDocCancelamento* dialogo = nullptr;
  TF_PesquisaGlobal5* pesquisa = nullptr;  // the search dialog the module creates when it loads
};

TEST_F(DialogoCancelamento, TwoNotesGivenUpNeedAClosedReceptionEachInTheGrid) {
  // Each variable starts with the value that would fail its check below, so a step that never ran
  // cannot pass unnoticed.
  bool grade = false, colunaRecepcao = false, colunaDestino = true, primeiraRecusada = false, confirmado = false;
  bool abertaRecusada = false;
  Abre({8591, 8592}, [&] {
    grade = dialogo->pnlDocumentosItensLeitor->Visible();
    colunaRecepcao = dialogo->cxGrid2Level1NotasFatRecepcaoFisica->Visible();
    colunaDestino = dialogo->cxGrid2Level1NotasFatPedidoDestino->Visible();
    EXPECT_TRUE(dialogo->vVariosDocumentosComLeitor);
    EXPECT_EQ(dialogo->vQtdNfeSelecComLeitor, 2);
    Linha(8591, "ID_RECEPCAO_PRODUTO", Variant(91));
    dialogo->SpeedButton3Click(nullptr);  // note 8592 has none
    // Refused means both that the cancellation was not confirmed and that the dialog stayed open
    // for a correction.
    primeiraRecusada = !tela->Cancelamento.cancelamento_nota && dialogo->Visible();
    // the open reception of 8592 is refused
    Linha(8592, "ID_RECEPCAO_PRODUTO", Variant(92));
    abertaRecusada = Aborta([&] { dialogo->ValidarRecepcaoFisica(); });
    // Replacing the open reception with the closed one of the same note is all that is needed for
    // the second confirmation to pass.
    Linha(8592, "ID_RECEPCAO_PRODUTO", Variant(93));
    dialogo->SpeedButton3Click(nullptr);
    confirmado = tela->Cancelamento.cancelamento_nota;
  });
  EXPECT_TRUE(grade);
  EXPECT_TRUE(colunaRecepcao);
  EXPECT_FALSE(colunaDestino);
  EXPECT_TRUE(primeiraRecusada);
  EXPECT_TRUE(Shown("ATENÇÃO!\rPara o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física "
                    "encerrada para Documento Nº 85920,\r e a mesma se encontra sem preenchimento! Por favor, verifique!"))
      << testing::PrintToString(Messages());
  EXPECT_TRUE(abertaRecusada);
  EXPECT_TRUE(Shown("MESSAGE warning Aviso: Documento Nº 85920, não será possível cancelar a Nota porque a Recepção Física informada não foi "
                    "Encerrado! Por favor, verifique!"))
      << testing::PrintToString(Messages());
  EXPECT_TRUE(confirmado);
  // No step chose a reason, so this is the one the dialog starts with, the given-up sale.
  EXPECT_EQ(tela->Cancelamento.cancMotivo, "D");
}

TEST_F(DialogoCancelamento, TwoNotesBilledAgainNeedEachTheirTransferAndLeavingUndoesIt) {
  bool colunas = false, semTransferencia = true, transferida = false;
  std::string noDestino;
  Abre({8591, 8592}, [&] {
    dialogo->rdbNovoFaturamento->SetChecked(true);
    dialogo->rdbNovoFaturamentoClick(nullptr);
    colunas = dialogo->pnlDocumentosItensLeitor->Visible() && dialogo->cxGrid2Level1NotasFatPedidoDestino->Visible() &&
              dialogo->cxGrid2Level1NotasFatTransferenciaExpedicao->Visible() &&
              !dialogo->cxGrid2Level1NotasFatRecepcaoFisica->Visible();
    // Both notes now have a destination, but the boxes are still on their original orders, so the
    // confirmation that follows must be refused.
    Linha(8591, "SEQUENCIAL_PEDIDO_DESTINO", Variant(8593));
    Linha(8592, "SEQUENCIAL_PEDIDO_DESTINO", Variant(8594));
    dialogo->SpeedButton3Click(nullptr);
    semTransferencia = !tela->Cancelamento.cancelamento_nota;
    // The transfer button works on the current row, and the last Linha call left it on 8592, so
    // the row is chosen again. It is located once more after the transfer, before its flag is
    // read.
    ASSERT_TRUE(Notas()->Locate("ID_NOTA_FISCAL", Variant(8591)));
    dialogo->cxGrid2Level1NotasFatbotaoTranferenciaExpedicaoPropertiesButtonClick(nullptr);
    ASSERT_TRUE(Notas()->Locate("ID_NOTA_FISCAL", Variant(8591)));
    transferida = Notas()->FieldByName("FINALIZADA_TRANFERENCIA_PEDIDO")->AsInteger() == 1;
    // Read while the dialog is still open, because leaving it moves the boxes back and this proof
    // that they had arrived would be lost.
    noDestino = Caixas(8593);
    dialogo->B_SairClick(nullptr);
  }, 1);
  EXPECT_TRUE(colunas);
  EXPECT_TRUE(semTransferencia);
  EXPECT_TRUE(Shown("ATENÇÃO!\rNão é possível prosseguir com o Cancelamento porque restaram itens da expedição pra "
                    "serem transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência "
                    "Expedição."))
      << testing::PrintToString(Messages());
  EXPECT_TRUE(transferida) << transcript.str();
  EXPECT_EQ(noDestino, "859101,859102");
  EXPECT_FALSE(tela->Cancelamento.cancelamento_nota);
  EXPECT_EQ(Caixas(8593), "") << "leaving the dialog brought the boxes back";
  // Both boxes are on their first order again, so the undo returned them and did not merely take
  // them off 8593.
  EXPECT_EQ(Caixas(8591), "859101,859102");
}

TEST_F(DialogoCancelamento, OneNoteBilledAgainChecksItsDestinationAndUndoesAnEarlierTransfer) {
  std::string mesmo, depoisDaTransferencia, depoisDaTroca;
  bool marcadaAntes = false, marcadaDepois = true;
  double anterior = 0;
  Abre({8591}, [&] {
    EXPECT_FALSE(dialogo->vVariosDocumentosComLeitor);
    EXPECT_TRUE(dialogo->pnlPedidoDestino->Visible());
    dialogo->rdbNovoFaturamento->SetChecked(true);
    dialogo->rdbNovoFaturamentoClick(nullptr);
    // its own order is refused and the earlier (empty) destination stays
    dialogo->edtPedidoDestino->SetText("8591");
    // The exit handler is called directly to play the user leaving the field; that is where the
    // typed order is checked.
    dialogo->edtPedidoDestinoExit(nullptr);
    mesmo = dialogo->edtPedidoDestino->Text();
    dialogo->edtPedidoDestino->SetText("8593");
    dialogo->edtPedidoDestinoExit(nullptr);
    // Opens the transfer screen, which is closed by the one close that Abre queued.
    dialogo->btnTranferenciaExpedicaoClick(nullptr);
    marcadaAntes = dialogo->ckbRealizaTransferencia->Checked();
    depoisDaTransferencia = Caixas(8593);
    // another destination: the boxes come back from the first one
    dialogo->edtPedidoDestino->SetText("8594");
    // Accepting 8594 undoes the transfer to 8593 and clears the transfer mark, so a new transfer
    // would be needed before this destination could be confirmed.
    dialogo->edtPedidoDestinoExit(nullptr);
    marcadaDepois = dialogo->ckbRealizaTransferencia->Checked();
    depoisDaTroca = Caixas(8591);
    anterior = dialogo->oldPedido;
  }, 1);
  EXPECT_TRUE(Shown("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! "))
      << testing::PrintToString(Messages());
  EXPECT_EQ(mesmo, "");
  EXPECT_TRUE(marcadaAntes);
  EXPECT_EQ(depoisDaTransferencia, "859101,859102");
  EXPECT_FALSE(marcadaDepois);
  EXPECT_EQ(depoisDaTroca, "859101,859102");
  EXPECT_EQ(Caixas(8593), "");
  // oldPedido has moved on to the accepted destination, no longer 8593 whose transfer was undone.
  EXPECT_EQ(anterior, 8594);
}

TEST_F(DialogoCancelamento, ADestinationOrderThatCannotTakeTheGoodsIsRefused) {
  // limpa tells what happens to the typed number. 8596, on no load, stays in the field, while
  // 8595, on an expedited load, is wiped from it.
  const struct {
    const char* pedido;
    const char* aviso;
    bool limpa;
  } casos[] = {
      {"8596", "Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou não está "
               "na situação de Aprovado! Por favor, verifique!",
       false},
      {"8595", "Não é possível cancelar a Nota porque o Pedido informado possui Romaneio Expedido! Por favor, verifique!",
       true},
  };
  std::vector<std::pair<bool, std::string>> vistos;
  Abre({8591}, [&] {
    dialogo->rdbNovoFaturamento->SetChecked(true);
    dialogo->rdbNovoFaturamentoClick(nullptr);
    for (const auto& c : casos) {
      dialogo->edtPedidoDestino->SetText(c.pedido);
      // The check is called directly, so the refusal is seen as an abort instead of through a
      // button.
      const bool abortou = Aborta([&] { dialogo->ValidaPedidoDestino(); });
      vistos.emplace_back(abortou, dialogo->edtPedidoDestino->Text());
    }
  });
  // Fatal, because the loop indexes vistos by case; fewer entries would mean the steps stopped
  // early.
  ASSERT_EQ(vistos.size(), 2u);
  for (size_t i = 0; i < vistos.size(); ++i) {
    SCOPED_TRACE(casos[i].pedido);
    EXPECT_TRUE(vistos[i].first);
    EXPECT_TRUE(Shown(casos[i].aviso)) << testing::PrintToString(Messages());
    EXPECT_EQ(vistos[i].second, casos[i].limpa ? "" : casos[i].pedido);
  }
}

TEST_F(DialogoCancelamento, TheLookupsOfferTheNotesClosedReceptionsAndTheOrdersThatCanTakeTheGoods) {
  std::string recepcoes, recepcao, pedidos;
  // Created here when the global is still empty; keeping it in pesquisa as well is what tells
  // TearDown to free it.
  if (!F_PesquisaGlobal5) pesquisa = F_PesquisaGlobal5 = TCustomForm::Create<TF_PesquisaGlobal5>(Application);
  Abre({8592}, [&] {
    // The reading and the click are queued before the lookup opens, since the lookup holds the
    // step until its search dialog is closed.
    user->QueueAction(
        [&] {
          for (TQuery* q = F_PesquisaGlobal5->Query; !q->Eof(); q->Next())
            recepcoes += (recepcoes.empty() ? "" : ",") + q->Fields(0)->AsString();
          // The loop ran the query to its end, so it is put back on the first row for OK to pick a
          // real record.
          F_PesquisaGlobal5->Query->First();
        },
        "receptions offered");
    user->Queue("click F_PesquisaGlobal5.B_OK");
    dialogo->spBtnPesquisaRecepFisicaClick(nullptr);
    recepcao = dialogo->edtRecepcaoFisica->Text();
    dialogo->rdbNovoFaturamento->SetChecked(true);
    dialogo->rdbNovoFaturamentoClick(nullptr);
    user->QueueAction(
        [&] {
          for (TQuery* q = F_PesquisaGlobal5->Query; !q->Eof(); q->Next())
            pedidos += (pedidos.empty() ? "" : ",") + q->Fields(0)->AsString();
        },
        "orders offered");
    user->Queue("click F_PesquisaGlobal5.B_Cancela");
    dialogo->spBtnPesquisaPedidoDestinoClick(nullptr);
  });
  EXPECT_EQ(recepcoes, "93") << "closed receptions of the note's goods only";
  EXPECT_EQ(recepcao, "93");
  // approved orders on a load without boxes, newest first (the ones with boxes, 8591, 8592 and
  // 8597, and 8596 on no load are not offered)
  EXPECT_EQ(pedidos.rfind("8595,8594,8593", 0), 0u) << pedidos;
  for (const char* fora : {"8591", "8592", "8596", "8597"}) EXPECT_EQ(pedidos.find(fora), std::string::npos) << fora;
}

// ---- what the dialog chose, in the database cancel of each note ----------------------------------

class CancelamentoBanco : public DialogoCancelamento {
 protected:
  // The column is pasted into the SELECT, so an expression works too, such as a difference of
  // dates. A NULL comes back as an empty string.
  std::string Nota(int id, const std::string& coluna) {
    return Scalar("SELECT " + coluna + " FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  }
  // Counts the requests whose path begins with alvo, so a query string after the path does not
  // matter.
  size_t Pedidos(const std::string& alvo) const {
    size_t n = 0;
    for (const auto& q : server->requests()) n += q.target.rfind(alvo, 0) == 0;
    return n;
  }
  // The printed-invoice cancellation of every selected note, as the flow runs it.
  void CancelaSelecionadas() {
    // Walking the selection itself keeps the current row on the note being cancelled, which is
    // what lets each note pick up the reception typed in its own row.
    for (Notas()->First(); !Notas()->Eof(); Notas()->Next())
      tela->NFe->cancelarNotaImpressa(Notas()->FieldByName("ID_NOTA_FISCAL")->AsFloat());
  }
};

TEST_F(CancelamentoBanco, EachGivenUpNoteTakesItsOwnGridReception) {
  std::string erro;
  Abre({8591, 8592}, [&] {
    Linha(8591, "ID_RECEPCAO_PRODUTO", Variant(91));
    Linha(8592, "ID_RECEPCAO_PRODUTO", Variant(93));
    dialogo->SpeedButton3Click(nullptr);
    // The ASSERT leaves the step but not the test; the checks after Abre then fail because the
    // notes were never cancelled.
    ASSERT_TRUE(tela->Cancelamento.cancelamento_nota);
    try {
      CancelaSelecionadas();
    } catch (const std::exception& e) {
      // The message is kept and compared outside, so an error in the cancel shows up as its own
      // text.
      erro = e.what();
    }
  });
  EXPECT_EQ(erro, "");
  for (const auto& [nota, recepcao] : {std::pair{8591, "91"}, std::pair{8592, "93"}}) {
    SCOPED_TRACE(nota);
    EXPECT_EQ(Nota(nota, "SITUACAO"), "C");
    EXPECT_EQ(Nota(nota, "MOTIVO_CANCELAMENTO"), "D");
    EXPECT_EQ(Nota(nota, "ID_RECEPCAO_CANCELAMENTO"), recepcao);
    EXPECT_EQ(Nota(nota, "PEDIDO_DESTINO_CANCELAMENTO"), "");
    EXPECT_EQ(Nota(nota, "JUSTIFICATIVA_CANCELAMENTO"), "Pedido cancelado pelo cliente final");
    EXPECT_EQ(Nota(nota, "USUARIO_CANCELAMENTO"), "NORVA");
    // A difference of 0 whole days means the cancellation date was set today by the database's own
    // clock.
    EXPECT_EQ(Nota(nota, "TRUNC(DATA_CANCELAMENTO) - TRUNC(SYSDATE)"), "0");
  }
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/cancela"), 0u) << "a printed note needs no Manager";
  // The cancel has to finish its transaction; one left open would hold the changes of both notes.
  EXPECT_FALSE(DataModule_Library->Database1->InTransaction());
}

TEST_F(CancelamentoBanco, ANoteBilledAgainCarriesItsDestinationOnceTheBoxesWentThere) {
  std::string erro;
  Abre({8591}, [&] {
    dialogo->rdbNovoFaturamento->SetChecked(true);
    dialogo->rdbNovoFaturamentoClick(nullptr);
    dialogo->edtPedidoDestino->SetText("8593");
    dialogo->edtPedidoDestinoExit(nullptr);
    // The transfer comes between choosing the destination and confirming: while boxes remain on
    // the note's order, the confirmation is refused.
    dialogo->btnTranferenciaExpedicaoClick(nullptr);
    dialogo->SpeedButton3Click(nullptr);
    ASSERT_TRUE(tela->Cancelamento.cancelamento_nota);
    try {
      tela->NFe->cancelarNotaImpressa(8591);
    } catch (const std::exception& e) {
      erro = e.what();
    }
  }, 1);
  EXPECT_EQ(erro, "");
  EXPECT_EQ(Nota(8591, "SITUACAO"), "C");
  EXPECT_EQ(Nota(8591, "MOTIVO_CANCELAMENTO"), "N");
  EXPECT_EQ(Nota(8591, "PEDIDO_DESTINO_CANCELAMENTO"), "8593");
  EXPECT_EQ(Nota(8591, "ID_RECEPCAO_CANCELAMENTO"), "");
  // Checked after the dialog has closed. Once confirmed, closing must not undo the transfer as
  // leaving does.
  EXPECT_EQ(Caixas(8593), "859101,859102");
}

TEST_F(CancelamentoBanco, ARefusedDatabaseCancelOfAPrintedNoteRollsBackAndSaysSo) {
  std::string erro;
  bool emTransacao = true;
  Abre({8591}, [&] {
    // a new billing whose boxes never left the note's order
    tela->dadosCancelamento("Pedido cancelado pelo cliente final", "N", 0, 0, 8593, true);
    try {
      tela->NFe->cancelarNotaImpressa(8591);
    } catch (const std::exception& e) {
      erro = e.what();
    }
    // Taken right after the failure, while the dialog is still open, so nothing that happens on
    // closing can hide a transaction left behind.
    emTransacao = DataModule_Library->Database1->InTransaction();
  });
  EXPECT_NE(erro.find("Restaram itens da expedição do pedido 8591"), std::string::npos) << erro;
  EXPECT_TRUE(Shown("Ocorreu um erro durante o cancelamento da Nota.\rVerifique a mensagem destacada em vermelho no "
                    "campo \"\"Progresso\"\" !"))
      << testing::PrintToString(Messages());
  EXPECT_FALSE(emTransacao);
  // The note is still approved and has no justification either, so no part of the cancel remained.
  EXPECT_EQ(Nota(8591, "SITUACAO"), "A");
  EXPECT_EQ(Nota(8591, "JUSTIFICATIVA_CANCELAMENTO"), "");
}

TEST_F(CancelamentoBanco, ANoteNotPrintedOrALeftDialogCancelsNothing) {
  Abre({8591, 8592}, [&] {
    // The two notes take different ways out: 8591 is no longer in the situation that can be
    // cancelled and gets a message, while 8592 is cancellable but its dialog counts as left.
    Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 8591");
    tela->dadosCancelamento("Pedido cancelado pelo cliente final", "D", 0, 0, 0, true);
    tela->NFe->cancelarNotaImpressa(8591);
    // The last argument false is the state of a dialog that was left without confirming.
    tela->dadosCancelamento("Pedido cancelado pelo cliente final", "D", 0, 0, 0, false);
    tela->NFe->cancelarNotaImpressa(8592);
  });
  EXPECT_TRUE(Shown("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!"))
      << testing::PrintToString(Messages());
  EXPECT_EQ(Nota(8591, "SITUACAO"), "D");
  EXPECT_EQ(Nota(8592, "SITUACAO"), "A");
}

TEST_F(CancelamentoBanco, TheGridRowOfAnotherNoteLendsItsValuesToNoNote) {
  std::string erro;
  Abre({8591, 8592}, [&] {
    // Set by hand so that the cancel looks at the grid rows for its values.
    dialogo->vVariosDocumentosComLeitor = true;
    Linha(8592, "ID_RECEPCAO_PRODUTO", Variant(93));  // the selection stands on 8592
    tela->dadosCancelamento("Pedido cancelado pelo cliente final", "D", 0, 0, 0, true);
    try {
      tela->NFe->cancelarNotaImpressa(8591);
    } catch (const std::exception& e) {
      erro = e.what();
    }
  });
  EXPECT_EQ(erro, "");
  EXPECT_EQ(Nota(8591, "SITUACAO"), "C");
  // The reception 93 typed for note 8592 must not end up on 8591. The cancel goes through with the
  // reception empty instead of borrowing it.
  EXPECT_EQ(Nota(8591, "ID_RECEPCAO_CANCELAMENTO"), "");
  EXPECT_EQ(Nota(8592, "SITUACAO"), "A");
}

TEST_F(CancelamentoBanco, TheFlowOfACompanyWithoutElectronicInvoicesRefreshesTheStatusAndCancelsInTheDatabase) {
  Exec("UPDATE NORVA_VEN.PARAMETROS SET UTILIZA_NFE = 0, EXIGE_RECEPCAO_CANCELAMENTO = 0 WHERE CODIGO_EMPRESA = 1");
  std::string erro;
  bool confirmou = false;
  // Prepara is used without Abre because gerenciaCancelamento shows the dialog itself.
  Prepara({8591, 8592});
  // the load tab lists load 8592 of company 1, whose Manager parameters point at the stand-in
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 8592)");
  tela->NFe->Q_Romaneio->Open();
  ASSERT_FALSE(tela->NFe->Q_Romaneio->IsEmpty());
  // Loads the Manager parameters for the status request, which needs the load opened above.
  tela->Nucleo->configurarParametrosEDoc(Null());
  tela->TimerAtualizaStatusTimer(nullptr);  // the status may be asked again
  // Earlier steps may already have asked for the status, so the check below looks at the increase
  // and not at the total.
  const size_t consultas = Pedidos("/ManagerAPIWeb/nfe/status");
  // Queued before the flow starts, since the flow waits in the dialog until this confirms it.
  user->QueueAction(
      [&] {
        dialogo->MemoJustificativaCancelamento->Lines()->SetText("Venda desfeita pelo cliente");
        dialogo->SpeedButton3Click(nullptr);
        confirmou = tela->Cancelamento.cancelamento_nota;
      },
      "confirma");
  try {
    // The list holds the notes to be skipped: 8592 is selected but must come out untouched, while
    // 8591 is cancelled.
    tela->NFe->gerenciaCancelamento(tela->NFe->Q_NFeSelecionada, {8592});
    user->Run();
  } catch (const std::exception& e) {
    erro = e.what();
  }
  EXPECT_EQ(erro, "") << transcript.str();
  EXPECT_TRUE(confirmou);
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/status"), consultas + 1) << "the service status is refreshed once the dialog confirms";
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/cancela"), 0u);
  EXPECT_EQ(Nota(8591, "SITUACAO"), "C");
  EXPECT_EQ(Nota(8591, "JUSTIFICATIVA_CANCELAMENTO"), "Venda desfeita pelo cliente");
  EXPECT_EQ(Nota(8592, "SITUACAO"), "A") << "a note the check left out";
}

// The package's own refusals: what no dialog lets through never reaches the invoice.
TEST_F(CancelamentoBanco, TheDatabaseCancelRefusesWhatTheGoodsDoNotAllow) {
  // Each row is pasted as the argument list of the procedure. Codes from ORA-20000 to ORA-20999
  // are reserved for errors raised by applications, so these refusals come from the package's own
  // rules and not from a table constraint.
  const struct {
    const char* argumentos;
    const char* erro;
  } casos[] = {
      {"8592, 0, 'x', SYSDATE, 'D', 92, NULL", "ORA-20032"},    // an open reception
      {"8592, 0, 'x', SYSDATE, 'D', 91, NULL", "ORA-20032"},    // another note's reception
      {"8591, 0, 'x', SYSDATE, 'N', NULL, 8593", "ORA-20034"},  // the boxes stayed on the order
      {"8591, 0, 'x', SYSDATE, 'N', NULL, 8591", "ORA-20033"},  // its own order
      {"8591, 0, 'x', SYSDATE, 'X', NULL, NULL", "ORA-20031"},
      {"8591, '35260744555666000181550010000080011000080012', NULL, SYSDATE", "ORA-20030"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.argumentos);
    std::string erro;
    try {
      Exec(std::string("BEGIN NORVA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(") + c.argumentos + "); END;");
    } catch (const std::exception& e) {
      erro = e.what();
    }
    EXPECT_NE(erro.find(c.erro), std::string::npos) << erro;
  }
  // Read after all the refused calls, so none of them may have changed either note.
  EXPECT_EQ(Nota(8591, "SITUACAO"), "A");
  EXPECT_EQ(Nota(8592, "SITUACAO"), "A");
  // a given-up sale keeps its reception and no destination; the id alone still cancels
  Exec("BEGIN NORVA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(8591, 1, 'Desistência', SYSDATE, 'D', 91, 8593); END;");
  // Four columns are joined to be compared at once: reception 91, no destination although 8593 was
  // passed, the reprint flag 1 and the situation C. With the reason D the destination is dropped,
  // so boxes still on the order do not matter.
  EXPECT_EQ(Nota(8591, "ID_RECEPCAO_CANCELAMENTO") + "/" + Nota(8591, "PEDIDO_DESTINO_CANCELAMENTO") + "/" +
                Nota(8591, "REIMPRIME_CANCELAMENTO") + "/" + Nota(8591, "SITUACAO"),
            "91//1/C");
  Exec("BEGIN NORVA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(8592); END;");
  // With the id alone the remaining arguments take their defaults: the note is cancelled and dated
  // today, but its reason stays empty.
  EXPECT_EQ(Nota(8592, "SITUACAO") + "/" + Nota(8592, "MOTIVO_CANCELAMENTO"), "C/");
  EXPECT_EQ(Nota(8592, "TRUNC(DATA_CANCELAMENTO) - TRUNC(SYSDATE)"), "0");
}

}  // namespace
