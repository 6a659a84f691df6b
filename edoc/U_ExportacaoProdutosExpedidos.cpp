/*
 * Moves shipped boxes between an origin and a destination order, each living in the local database
 * or behind the MASTER link. Leaving an order edit finds where the order lives, leaving an item
 * edit opens that side's box list, and the four buttons move chosen or all boxes in one
 * transaction and reload the lists. Both sides run the same handlers through a Lado, a set of
 * pointers to one side's controls and state. Invoice cancellation and the undo of a transfer fill
 * the edits themselves and drive those same handlers, steered by the flags
 * executandoCancelamentoNFe, vDesfazerTransferenciaPedido and vSimilarComposicao.
 */
#include "U_ExportacaoProdutosExpedidos.h"

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "framework/C_PesquisaGlobal2.h"
#include "ui/Dialogs.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDocApoio.h"

using framework::Cria;
using framework::CriaConsulta;
using framework::CriaBotao;

TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos = nullptr;

namespace {

// The two values of a side's link. sairPedido clears the link before it searches, so an empty
// string there means that the order was found in neither database.
const char* const kLocal = "LOCAL";
const char* const kRemoto = "REMOTO";

// A table of the database an order lives in: "NORVA_VEN.PEDIDO@MASTER" for a remote one.
std::string Em(const std::string& tabela, const std::string& link) {
  // Any value other than REMOTO, an empty link included, gives the local name.
  return link == kRemoto ? tabela + "@MASTER" : tabela;
}

// The box list of an order: local tables, or the same through @MASTER. The inspection number
// (SIF) of a box is always read here.
std::string ListaCaixas(const std::string& link) {
  const std::string tipo = link == kRemoto ? kRemoto : kLocal;
  // `pr` is the product of the box and `pi` the product of the order item; they differ when a box
  // was shipped for an item that has its product in its composition. The code filter applies to
  // the item's product, and '0' makes DECODE compare the column with itself, which lets every
  // coded product through. LPAD shows code 123 as "00000123". MAX keeps each inspection subquery
  // to one row, and NVL falls back to the number on the lot entry when the table item gives none.
  return "SELECT /*PRG #6174*/ '" + tipo + "' tipo, ipl.id_item_pedido_lote, ipl.sequencial_item_pedido,\n"
         "       ipl.numero_caixa, ipl.sequencial_produto,\n"
         "       SUBSTR(LPAD(pr.codigo_produto, 8, '0') || ' - ' || pr.descricao, 1, 250) produto,\n"
         "       ipl.peso, ipl.data_producao, ipl.quantidade, ip.sequencial_produto produto_pedido,\n"
         "       ipl.sequencial_produto produto_expedido,\n"
         "       NVL((SELECT MAX(itp.codigo_sif) FROM NORVA_PCP.LOTE_ENTRADA le, NORVA_PCP.ITEM_TABELA_PCP itp\n"
         "             WHERE le.numero_caixa = ipl.numero_caixa AND itp.id_item_tabela_pcp = le.id_item_tabela_pcp),\n"
         "           (SELECT MAX(le.codigo_sif) FROM NORVA_PCP.LOTE_ENTRADA le WHERE le.numero_caixa = ipl.numero_caixa))\n"
         "         codigo_SIF\n"
         "  FROM " + Em("NORVA_VEN.ITEM_PEDIDO_LOTE", link) + " ipl, " + Em("NORVA_VEN.ITEM_PEDIDO", link) + " ip,\n"
         "       " + Em("NORVA_VEN.PRODUTO", link) + " pr, " + Em("NORVA_VEN.PRODUTO", link) + " pi\n"
         " WHERE ip.sequencial_item_pedido = ipl.sequencial_item_pedido\n"
         "   AND ip.sequencial_pedido = :sequencial_pedido\n"
         "   AND pr.sequencial_produto = ipl.sequencial_produto\n"
         "   AND pi.sequencial_produto = ip.sequencial_produto\n"
         "   AND pi.codigo_produto = DECODE(:codigo_produto, '0', pi.codigo_produto, :codigo_produto)\n"
         " ORDER BY ipl.numero_caixa, ipl.id_item_pedido_lote";
}

// The items of an order that take a box of a product: items of that product, and items whose
// product has it as a child or a grandchild in its composition.
std::string ItemPedidoDestino(const std::string& link) {
  const std::string item = Em("NORVA_VEN.ITEM_PEDIDO", link);
  const std::string composicao = Em("NORVA_VEN.COMPOSICAO", link);
  // Added to all three branches: item 0 leaves the order's items unrestricted, any other number
  // allows that item alone.
  const std::string restricao =
      "   AND i.sequencial_item_pedido = DECODE(:sequencial_item_pedido, 0, i.sequencial_item_pedido, "
      ":sequencial_item_pedido)\n";
  // With product A made of B, and B made of C, an item of A takes a box of A by the first branch,
  // of B by the second and of C by the third. UNION drops an item found by several branches, and
  // the order by number matters because transferir uses the first row.
  return "SELECT /*PRG #6174*/ i.sequencial_item_pedido FROM " + item + " i\n"
         " WHERE i.sequencial_pedido = :sequencial_pedido AND i.sequencial_produto = :sequencial_produto_expedido\n" +
         restricao +
         "UNION\n"
         "SELECT i.sequencial_item_pedido FROM " + item + " i, " + composicao + " c\n"
         " WHERE i.sequencial_pedido = :sequencial_pedido AND c.sequencial_produto = i.sequencial_produto\n"
         "   AND c.sequencial_produto_composicao = :sequencial_produto_expedido\n" +
         restricao +
         "UNION\n"
         "SELECT i.sequencial_item_pedido FROM " + item + " i, " + composicao + " c1, " + composicao + " c2\n"
         " WHERE i.sequencial_pedido = :sequencial_pedido AND c1.sequencial_produto = i.sequencial_produto\n"
         "   AND c2.sequencial_produto = c1.sequencial_produto_composicao\n"
         "   AND c2.sequencial_produto_composicao = :sequencial_produto_expedido\n" +
         restricao + " ORDER BY 1";
}

// The move of one box to an item of the target order, by where the two orders live.
std::string BlocoMovimento(const std::string& linkFonte, const std::string& linkAlvo) {
  // Two orders in the same database need only the box row pointed at another item, so the box
  // keeps its id. Between databases the row is copied under a new id and the old one deleted.
  const bool fonteRemota = linkFonte == kRemoto, alvoRemoto = linkAlvo == kRemoto;
  if (fonteRemota == alvoRemoto) {
    const std::string sufixo = fonteRemota ? "@MASTER" : "";
    std::string bloco = "BEGIN\n";
    // Replication mode at MASTER is switched on before the change and off again on both ways out,
    // the normal end and the exception handler. RAISE then hands the error on, so that the caller
    // can roll back.
    if (fonteRemota) bloco += "  NORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER;\n";
    bloco += "  UPDATE /*PRG #6174*/ NORVA_VEN.ITEM_PEDIDO_LOTE" + sufixo +
             " SET sequencial_item_pedido = :seq_item_pedido_destino\n"
             "   WHERE id_item_pedido_lote = :id_item_pedido_lote;\n"
             "  NORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO" + sufixo + "(:id_item_pedido_lote);\n";
    // A move inside the local database never turned replication mode on, so its block ends here
    // without the handler.
    if (!fonteRemota) return bloco + "END;";
    return bloco +
           "  NORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
           "EXCEPTION WHEN OTHERS THEN\n"
           "  NORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
           "  RAISE;\n"
           "END;";
  }
  // The two orders live apart at this point, so exactly one of the two suffixes is "@MASTER" and
  // the other is empty.
  const std::string de = fonteRemota ? "@MASTER" : "";
  const std::string para = alvoRemoto ? "@MASTER" : "";
  // The column list and the SELECT match by position. The id comes from the sequence of the
  // receiving database. The account, return, reception, exit and cancelled-account columns start
  // as NULL instead of being copied, `liberado` as 1 and the creator as the current database user.
  // Insert and delete share one block, so an error in either reaches the caller before the box
  // counts as moved.
  return "BEGIN\n"
         "  NORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
         "  NORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER;\n"
         "  INSERT /*PRG #6174*/ INTO NORVA_VEN.ITEM_PEDIDO_LOTE" + para +
         " (id_item_pedido_lote, sequencial_item_pedido, id_lote, peso, numero_caixa,\n"
         "         data_producao, sequencial_produto, quantidade, data_movimentacao, peso_embalagem, distribuido,\n"
         "         id_lote_validade, id_item_prateleira, codigo_almoxarifado, sequencial_conta_corrente, data_devolucao,\n"
         "         id_item_recepcao_produto, id_item_saida_produto, conta_corrente_cancelada, liberado, usuario_criacao)\n"
         "  SELECT NORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL" + para + ", :seq_item_pedido_destino, l.id_lote, l.peso,\n"
         "         l.numero_caixa, l.data_producao, l.sequencial_produto, l.quantidade, l.data_movimentacao,\n"
         "         l.peso_embalagem, l.distribuido, l.id_lote_validade, l.id_item_prateleira, l.codigo_almoxarifado,\n"
         "         NULL, NULL, NULL, NULL, NULL, 1, USER\n"
         "    FROM NORVA_VEN.ITEM_PEDIDO_LOTE" + de + " l\n"
         "   WHERE l.id_item_pedido_lote = :id_item_pedido_lote;\n"
         "  DELETE NORVA_VEN.ITEM_PEDIDO_LOTE" + de + " WHERE id_item_pedido_lote = :id_item_pedido_lote;\n"
         "  NORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
         "  NORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
         "EXCEPTION WHEN OTHERS THEN\n"
         "  NORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
         "  NORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
         "  RAISE;\n"
         "END;";
}

// The product code typed in an item edit: "0" for none.
std::string CodigoItem(TEdit* e) {
  const std::string t = Trim(e->Text());
  return t.empty() ? "0" : t;
}

// An edit without text counts as 0, which the handlers here take to mean that no order was typed.
double Numero(TNumEdit* e) { return Trim(e->Text()).empty() ? 0 : static_cast<double>(e->Value()); }

// Does not return: Abort raises the silent exception after the message was shown, so the
// statements after a call to Falha run only when the check passed.
void Falha(const std::string& texto) {
  MessageDlg(texto, mtError, {mbOK});
  Abort();
}

// Builds a grid with its view and level, and hands the grid back through `grid` and the view as
// the result. Several rows can be selected, because transferir moves whatever is selected, and
// editing is off.
TcxGridDBTableView* Grade(TComponent* Owner, TWinControl* Parent, const std::string& nome, TDataSource* fonte,
                          TcxGrid*& grid) {
  grid = Cria<TcxGrid>(Owner, nome, Parent);
  grid->SetAlign(alClient);
  auto* view = Cria<TcxGridDBTableView>(Owner, nome + "DBTV");
  view->DataController()->SetDataSource(fonte);
  view->OptionsView().GroupByBox = false;
  view->OptionsSelection().MultiSelect = true;
  view->OptionsData().Editing = false;
  TcxGridLevel* level = grid->AddLevel();
  level->SetName(nome + "Level1");
  level->SetGridView(view);
  struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
  };
  // ID_ITEM_PEDIDO_LOTE has to stay among the columns: transferir finds that column by its field
  // name and reads the ids of the selected boxes from it.
  for (const Coluna& c : {Coluna{"NUMERO_CAIXA", "Número Caixa", 90}, Coluna{"PRODUTO", "Produto", 250},
                          Coluna{"DATA_PRODUCAO", "Data Produção", 90}, Coluna{"PESO", "Peso", 80},
                          Coluna{"QUANTIDADE", "Qtde", 60}, Coluna{"CODIGO_SIF", "SIF", 60},
                          Coluna{"ID_ITEM_PEDIDO_LOTE", "Seq Item Lote", 90}}) {
    TcxGridDBColumn* col = view->CreateColumn();
    col->SetName(nome + "DBTV" + c.campo);
    col->SetCaption(c.titulo);
    col->DataBinding()->SetFieldName(c.campo);
    col->SetWidth(c.largura);
    col->Options().Editing = false;
  }
  return view;
}

}  // namespace

// One side of the screen, as the handlers that serve both sides see it.
struct TF_ExportacaoProdutosExpedidos::Lado {
  // Chooses the rules that differ by side, such as which order situations are accepted and whether
  // an order without items will do.
  bool ehOrigem;
  TNumEdit* pedido;
  TLabel* cliente;
  TEdit* item;
  TLabel* descricaoItem;
  TQuery* lista;
  // Points at the form's own member, as the next two do, so a handler that takes a Lado by const
  // reference still changes the form's state.
  std::string* link;
  // The order number last accepted on this side; leaving the edit with the same number skips the
  // search.
  double* pedidoAntigo;
  // The item the side is limited to, or 0 for all items, in the form ItemPedidoDestino expects.
  double* seqItem;
};

// The values follow the field order of Lado, here and in destino(), so a change to the struct has
// to be repeated in both. The controls must exist before either is called.
TF_ExportacaoProdutosExpedidos::Lado TF_ExportacaoProdutosExpedidos::origem() {
  return {true, nedtPedOrigem, lblPedidoOrigem, Edt_ItemOrigem, lb_ItemOrigem, Q_Origem, &link_PedidoOrigem,
          &pedidoOrigemAntigo, &nSeqItemPedidoOrigem};
}

TF_ExportacaoProdutosExpedidos::Lado TF_ExportacaoProdutosExpedidos::destino() {
  return {false, nedtPedDestino, lblPedidoDestino, Edt_ItemDestino, Lb_ItemDestino, Q_Destino, &link_PedidoDestino,
          &pedidoDestinoAntigo, &nSeqItemPedidoDestino};
}

TF_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos(TComponent* AOwner) : TF_Single_Form(AOwner) {
  SetName("F_ExportacaoProdutosExpedidos");
  SetCaption("Exportação de Produtos Expedidos");
  SetBounds(0, 0, 1000, 600);
  SetWindowState(wsMaximized);
  B_Sair->SetHint("Fechar a tela");
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

  Q_Origem = CriaConsulta(this, "Q_Origem");
  Q_Destino = CriaConsulta(this, "Q_Destino");
  DS_Origem = Cria<TDataSource>(this, "DS_Origem");
  DS_Origem->SetDataSet(Q_Origem);
  DS_Destino = Cria<TDataSource>(this, "DS_Destino");
  DS_Destino->SetDataSet(Q_Destino);
  // The state of the four buttons depends on both lists, so opening, scrolling or closing either
  // one works it out again.
  for (TQuery* q : {Q_Origem, Q_Destino}) {
    q->AfterOpen = [this](TDataSet* d) {
      // Set on each open because abrirLista replaces the query text and the fields are found anew;
      // a list without PESO is left alone.
      if (TField* peso = d->FindField("PESO")) peso->SetDisplayFormat("##,###,##0.0");
      atualizarBotoes();
    };
    q->AfterScroll = [this](TDataSet*) { atualizarBotoes(); };
    q->AfterClose = [this](TDataSet*) { atualizarBotoes(); };
  }
  Q_Item_Pedido_Destino = CriaConsulta(this, "Q_Item_Pedido_Destino");
  Q_Pedido = CriaConsulta(this, "Q_Pedido");
  Q_Item = CriaConsulta(this, "Q_Item");
  Q_Controle = CriaConsulta(this, "Q_Controle");

  // Builds the header of one side. The controls come in as references to the form's pointers, so
  // this call fills the members themselves. The item names are passed whole because they do not
  // follow one pattern on both sides.
  auto lado = [this](const std::string& sufixo, const std::string& titulo, TAlign align, TPanel*& painel,
                     TGroupBox*& grupo, TNumEdit*& pedido, TSpeedButton*& psqPedido, TLabel*& cliente, TEdit*& item,
                     TSpeedButton*& psqItem, TLabel*& descricao, const std::string& nomeItem,
                     const std::string& nomeBotaoItem, const std::string& nomeDescricao) {
    painel = Cria<TPanel>(this, "pnl" + sufixo, this);
    painel->SetAlign(align);
    painel->SetWidth(460);
    painel->SetBevelOuter(bvNone);
    grupo = Cria<TGroupBox>(this, "gb" + sufixo, painel);
    grupo->SetCaption(titulo);
    grupo->SetAlign(alTop);
    grupo->SetHeight(72);
    pedido = Cria<TNumEdit>(this, "nedtPed" + sufixo, grupo);
    pedido->SetDecimals(0);
    pedido->SetShowSeparator(false);
    pedido->SetBounds(8, 18, 90, 21);
    psqPedido = CriaBotao(this, grupo, "btnPsqPed" + sufixo, "", "Pesquisa assessores");
    psqPedido->SetFlat(true);
    psqPedido->Glyph()->LoadFromResourceName("search");
    psqPedido->SetBounds(100, 18, 23, 22);
    cliente = Cria<TLabel>(this, "lblPedido" + sufixo, grupo);
    cliente->SetCaption("-");
    cliente->SetBounds(128, 22, 320, 13);
    item = Cria<TEdit>(this, nomeItem, grupo);
    item->SetBounds(8, 44, 90, 21);
    // "0" stands for all items, the same meaning the caption below shows and CodigoItem gives to
    // an empty edit.
    item->SetText("0");
    psqItem = CriaBotao(this, grupo, nomeBotaoItem, "", "Pesquisa assessores");
    psqItem->SetFlat(true);
    psqItem->Glyph()->LoadFromResourceName("search");
    psqItem->SetBounds(100, 44, 23, 22);
    descricao = Cria<TLabel>(this, nomeDescricao, grupo);
    descricao->SetCaption("<Todos>");
    descricao->SetBounds(128, 48, 320, 13);
  };
  lado("Origem", " Origem ", alLeft, pnlOrigem, gbOrigem, nedtPedOrigem, btnPsqPedOrigem, lblPedidoOrigem,
       Edt_ItemOrigem, b_item_origem, lb_ItemOrigem, "Edt_ItemOrigem", "b_item_origem", "lb_ItemOrigem");
  lado("Destino", " Destino ", alRight, pnlDestino, gbDestino, nedtPedDestino, btnPsqPedDestino, lblPedidoDestino,
       Edt_ItemDestino, b_item_destino, Lb_ItemDestino, "Edt_ItemDestino", "b_item_destino", "Lb_ItemDestino");
  // The grids need the side panels and the data sources, so both must already have been created.
  cxGridOrigemDBTV = Grade(this, pnlOrigem, "cxGridOrigem", DS_Origem, cxGridOrigem);
  cxGridDestinoDBTV = Grade(this, pnlDestino, "cxGridDestino", DS_Destino, cxGridDestino);

  pnlMeio = Cria<TPanel>(this, "pnlMeio", this);
  pnlMeio->SetAlign(alClient);
  pnlMeio->SetBevelOuter(bvNone);
  int topo = 120;
  // Each entry carries the address of a button member, which the loop fills. The tops run 120,
  // 154, 188 and 222, leaving 8 pixels between buttons 26 high.
  for (auto [botao, nome, texto, dica] :
       {std::tuple{&b_Insere, "b_Insere", ">", "Insere o registro selecionado"},
        std::tuple{&b_InsereTodos, "b_InsereTodos", ">>", "Insere todos registros"},
        std::tuple{&b_Retorna, "b_Retorna", "<", "Retorna o registro selecionado"},
        std::tuple{&b_RetornaTodos, "b_RetornaTodos", "<<", "Retorna todos registros"}}) {
    *botao = CriaBotao(this, pnlMeio, nome, texto, dica);
    (*botao)->SetBounds(8, topo, 40, 26);
    topo += 34;
  }

  nedtPedOrigem->OnExit = [this](TObject* s) { nedtPedOrigemExit(s); };
  nedtPedDestino->OnExit = [this](TObject* s) { nedtPedDestinoExit(s); };
  Edt_ItemOrigem->OnExit = [this](TObject* s) { Edt_ItemOrigemExit(s); };
  Edt_ItemDestino->OnExit = [this](TObject* s) { Edt_ItemDestinoExit(s); };
  btnPsqPedOrigem->OnClick = [this](TObject* s) { btnPsqPedOrigemClick(s); };
  btnPsqPedDestino->OnClick = [this](TObject* s) { btnPsqPedDestinoClick(s); };
  b_item_origem->OnClick = [this](TObject* s) { b_item_origemClick(s); };
  b_item_destino->OnClick = [this](TObject* s) { b_item_destinoClick(s); };
  b_Insere->OnClick = [this](TObject* s) { b_InsereClick(s); };
  b_InsereTodos->OnClick = [this](TObject* s) { b_InsereTodosClick(s); };
  b_Retorna->OnClick = [this](TObject* s) { b_RetornaClick(s); };
  b_RetornaTodos->OnClick = [this](TObject* s) { b_RetornaTodosClick(s); };
  // F3 in an edit runs its lookup
  for (auto [edit, botao] : {std::pair<TCustomEdit*, TSpeedButton*>{nedtPedOrigem, btnPsqPedOrigem},
                             {nedtPedDestino, btnPsqPedDestino},
                             {Edt_ItemOrigem, b_item_origem},
                             {Edt_ItemDestino, b_item_destino}})
    edit->OnKeyDown = [botao = botao](TObject*, TKey& Key, TShiftState) {
      // The test on the button keeps F3 from starting a lookup that FormShow has switched off.
      if (Key == VK_F3 && botao->Enabled()) botao->Click();
    };
}

// Sets the state for work by hand. It has to run before SetarPedidoOrigemDestino or the undo,
// which change these flags afterwards.
void TF_ExportacaoProdutosExpedidos::FormCreate(TObject* Sender) {
  TF_Single_Form::FormCreate(Sender);
  executandoCancelamentoNFe = false;
  vFinalizadaTransferencia = false;
  nTodos = 0;
  vSimilarComposicao = true;
}

// The giving side needs at least one row, while the receiving side only needs an open list, since
// an order without boxes can still receive them.
void TF_ExportacaoProdutosExpedidos::atualizarBotoes() {
  const bool origemComLinha = Q_Origem->Active() && !Q_Origem->IsEmpty();
  const bool destinoComLinha = Q_Destino->Active() && !Q_Destino->IsEmpty();
  b_Insere->SetEnabled(origemComLinha && Q_Destino->Active());
  b_InsereTodos->SetEnabled(origemComLinha && Q_Destino->Active());
  b_Retorna->SetEnabled(destinoComLinha && Q_Origem->Active());
  b_RetornaTodos->SetEnabled(destinoComLinha && Q_Origem->Active());
}

void TF_ExportacaoProdutosExpedidos::FormShow(TObject* Sender) {
  TF_Single_Form::FormShow(Sender);
  // Off until the lists are open; from then on the list hooks keep the buttons right.
  for (TSpeedButton* b : {b_Insere, b_InsereTodos, b_Retorna, b_RetornaTodos}) b->SetEnabled(false);
  // Orders filled in by a caller are checked as if the user had left the edits, then locked. The
  // origin goes first because the destination's check compares itself with the origin's number.
  if (Numero(nedtPedOrigem) != 0) {
    nedtPedOrigemExit(nedtPedOrigem);
    nedtPedOrigem->SetEnabled(false);
  }
  if (Numero(nedtPedDestino) != 0) {
    nedtPedDestinoExit(nedtPedDestino);
    nedtPedDestino->SetEnabled(false);
  }
  // Work by hand stops here, and so does the undo, which calls this method only to have both
  // orders looked up and then goes on by itself.
  if (!executandoCancelamentoNFe || vDesfazerTransferenciaPedido) return;
  // With no composed or similar product in the origin, the whole order can move at once, so a
  // cancellation transfers it while the form opens.
  if (!vSimilarComposicao) {
    Edt_ItemOrigem->SetEnabled(true);
    Edt_ItemOrigemExit(Edt_ItemOrigem);
    // Enabled by hand after the list is open: the destination list is still closed at this moment,
    // so atualizarBotoes has just switched the button off.
    b_InsereTodos->SetEnabled(true);
    if (Q_Origem->Active() && !Q_Origem->IsEmpty()) b_InsereTodos->Click();
    Edt_ItemDestino->SetEnabled(true);
    Edt_ItemDestinoExit(Edt_ItemDestino);
  }
  // After the automatic transfer there is nothing left to choose and the controls are locked. With
  // composed or similar products they are enabled instead, because the user must transfer item by
  // item.
  for (TControl* c : std::initializer_list<TControl*>{nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem, Edt_ItemDestino,
                                                       b_item_origem, b_item_destino, pnlOrigem, pnlDestino, pnlMeio,
                                                       b_RetornaTodos, b_Retorna, b_InsereTodos})
    c->SetEnabled(vSimilarComposicao);
  // The orders of a cancellation are given by the caller, so their lookups stay off in both cases.
  btnPsqPedOrigem->SetEnabled(false);
  btnPsqPedDestino->SetEnabled(false);
}

// Finds the database of a newly typed order, shows its client and stores the link. On failure it
// aborts before the old number is replaced, so leaving the edit again repeats the search.
void TF_ExportacaoProdutosExpedidos::sairPedido(const Lado& lado) {
  const double numero = Numero(lado.pedido);
  if (numero == 0) {
    lado.cliente->SetCaption("-");
  } else if (numero != *lado.pedidoAntigo) {
    // The boxes listed belong to the former order, so the list is closed before the new one is
    // known to exist.
    lado.lista->Close();
    lado.link->clear();
    std::string filtro;
    // A destination may be neither invoiced ('F') nor cancelled ('C'). An origin may not be
    // invoiced either, except during a cancellation, which works on orders that already are.
    if (!lado.ehOrigem) filtro = "   AND p.situacao NOT IN ('F', 'C')\n";
    else if (!executandoCancelamentoNFe) filtro = "   AND p.situacao <> 'F'\n";
    // The local database is asked first and the search stops at the first hit, so a number present
    // in both is taken as local.
    for (const char* link : {kLocal, kRemoto}) {
      Q_Pedido->Close();
      Q_Pedido->SQL().SetText("SELECT /*PRG #6174*/ c.razao_social, p.codigo_empresa\n"
                              "  FROM " + Em("NORVA_VEN.PEDIDO", link) + " p, " + Em("NORVA_FIN.CLIENTE", link) +
                              " c\n"
                              " WHERE c.codigo_cliente = p.codigo_cliente\n"
                              "   AND p.sequencial_pedido = :sequencial_pedido\n" + filtro);
      Q_Pedido->ParamByName("sequencial_pedido")->SetAsFloat(numero);
      Q_Pedido->Open();
      if (!Q_Pedido->IsEmpty()) {
        lado.cliente->SetCaption(Q_Pedido->FieldByName("RAZAO_SOCIAL")->AsString());
        *lado.link = link;
        break;
      }
    }
    Q_Pedido->Close();
    // The link was cleared before the search, so it is still empty only when neither database
    // returned the order.
    if (lado.link->empty()) {
      lado.cliente->SetCaption("");
      MessageDlg(lado.ehOrigem ? "Pedido Inexistente ou já Faturado!" : "Pedido Inexistente, Cancelado ou já Faturado!",
                 mtError, {mbOK});
      if (lado.pedido->CanFocus()) lado.pedido->SetFocus();
      Abort();
    }
  }
  // Moving boxes from an order to itself is refused. The test belongs to the destination, whose
  // edit is normally left after the origin's.
  if (!lado.ehOrigem && numero != 0 && numero == Numero(nedtPedOrigem))
    Falha("Pedido de Origem e Destino iguais, verifique!");
  *lado.pedidoAntigo = numero;
}

void TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit(TObject*) { sairPedido(origem()); }
void TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit(TObject*) { sairPedido(destino()); }

bool TF_ExportacaoProdutosExpedidos::origemComComposto(const std::string& link) {
  // the composed flag of the material is read where the order lives
  const bool remoto = link == kRemoto;
  Q_Controle->Close();
  // The local text asks a database function for the composed flag, while the remote one reads the
  // material table through the link. The outer join there keeps a product without a material row,
  // and NVL turns its flag into 0.
  Q_Controle->SQL().SetText(
      "SELECT /*PRG #6174*/ pr.romaneio_composicao,\n" +
      std::string(remoto ? "       NVL(m.composicao_virtual, 0) composicao_virtual\n"
                         : "       NORVA_MAT.COMPOSICAO_VIRTUAL(pr.codigo_material) composicao_virtual\n") +
      "  FROM " + Em("NORVA_VEN.ITEM_PEDIDO", link) + " i, " + Em("NORVA_VEN.PRODUTO", link) + " pr" +
      (remoto ? ", NORVA_MAT.MATERIAL@MASTER m" : "") +
      "\n WHERE i.sequencial_pedido = :sequencial_pedido\n"
      "   AND pr.sequencial_produto = i.sequencial_produto\n" +
      (remoto ? "   AND m.codigo_material(+) = pr.codigo_material\n" : "") +
      " ORDER BY i.sequencial_item_pedido");
  Q_Controle->ParamByName("sequencial_pedido")->SetAsFloat(Numero(nedtPedOrigem));
  Q_Controle->Open();
  const bool composto = !Q_Controle->IsEmpty() && (Q_Controle->FieldByName("ROMANEIO_COMPOSICAO")->AsInteger() == 1 ||
                                                   Q_Controle->FieldByName("COMPOSICAO_VIRTUAL")->AsInteger() == 1);
  Q_Controle->Close();
  return composto;
}

// A product counts as similar when it appears in a product group, either as the member or as the
// product being replaced; a single row is enough.
bool TF_ExportacaoProdutosExpedidos::origemComSimilar(const std::string& link) {
  Q_Controle->Close();
  Q_Controle->SQL().SetText("SELECT /*PRG #6174*/ g.id_grupo_produto FROM " + Em("NORVA_VEN.GRUPO_PRODUTO", link) +
                            " g\n"
                            " WHERE g.sequencial_produto IN (SELECT i.sequencial_produto FROM " +
                            Em("NORVA_VEN.ITEM_PEDIDO", link) +
                            " i WHERE i.sequencial_pedido = :sequencial_pedido)\n"
                            "    OR g.produto_substituido IN (SELECT i.sequencial_produto FROM " +
                            Em("NORVA_VEN.ITEM_PEDIDO", link) + " i WHERE i.sequencial_pedido = :sequencial_pedido)");
  Q_Controle->ParamByName("sequencial_pedido")->SetAsFloat(Numero(nedtPedOrigem));
  Q_Controle->Open();
  const bool similar = !Q_Controle->IsEmpty();
  Q_Controle->Close();
  return similar;
}

// The parameters are bound after the text, because they belong to the statement just set. Opening
// fires AfterOpen, which sets the weight format and the buttons.
void TF_ExportacaoProdutosExpedidos::abrirLista(TQuery* lista, const std::string& link, double pedido,
                                                const std::string& codigoProduto) {
  lista->Close();
  lista->SQL().SetText(ListaCaixas(link));
  lista->ParamByName("sequencial_pedido")->SetAsFloat(pedido);
  lista->ParamByName("codigo_produto")->SetAsString(codigoProduto);
  lista->Open();
}

void TF_ExportacaoProdutosExpedidos::reabrirLista(TQuery* lista) {
  // A list never opened has no statement to run. This happens in the automatic transfer of
  // FormShow, where the destination list is still untouched when the boxes move.
  if (lista->SQL().Text().empty()) return;
  lista->Close();
  lista->Open();
}

// Checks the item code against the order, stores the item number and opens the box list. Code "0"
// covers the whole order and stores item 0. It also serves as a plain call: FormShow, FormClose
// and the undo use it to load a list without the user leaving an edit.
void TF_ExportacaoProdutosExpedidos::sairItem(const Lado& lado) {
  const double pedido = Numero(lado.pedido);
  if (pedido == 0) return;
  const std::string codigo = CodigoItem(lado.item);
  std::string achadoEm;
  for (const char* link : {kLocal, kRemoto}) {
    // The conversion to std::string makes this a comparison of text; two char pointers would be
    // compared by address. The outer joins chosen by this flag let a local destination without
    // items be found: with code "0" it still gives one row of nulls and its list opens empty,
    // while an origin without items ends in the error below.
    const bool externo = !lado.ehOrigem && link == std::string(kLocal);
    Q_Item->Close();
    Q_Item->SQL().SetText(
        "SELECT /*PRG #6174*/ pr.descricao, i.sequencial_item_pedido\n"
        "  FROM " + Em("NORVA_VEN.PEDIDO", link) + " p, " + Em("NORVA_VEN.ITEM_PEDIDO", link) + " i, " +
        Em("NORVA_VEN.PRODUTO", link) + " pr\n"
        " WHERE p.sequencial_pedido = :sequencial_pedido\n" +
        (externo ? std::string("   AND i.sequencial_pedido(+) = p.sequencial_pedido\n"
                               "   AND pr.sequencial_produto(+) = i.sequencial_produto\n"
                               "   AND ((:codigo_produto = '0') OR pr.codigo_produto = :codigo_produto)\n")
                 : std::string("   AND i.sequencial_pedido = p.sequencial_pedido\n"
                               "   AND pr.sequencial_produto = i.sequencial_produto\n"
                               "   AND pr.codigo_produto = DECODE(:codigo_produto, '0', pr.codigo_produto, "
                               ":codigo_produto)\n")) +
        " ORDER BY i.sequencial_item_pedido");
    Q_Item->ParamByName("sequencial_pedido")->SetAsFloat(pedido);
    Q_Item->ParamByName("codigo_produto")->SetAsString(codigo);
    Q_Item->Open();
    if (!Q_Item->IsEmpty()) {
      achadoEm = link;
      break;
    }
  }
  // The query is closed before the message, since Falha leaves the method by an exception.
  if (achadoEm.empty()) {
    Q_Item->Close();
    Falha("Item Pedido inexistente!");
  }
  // If several items carry the same product, the first row decides, which is the one with the
  // lowest item number.
  if (codigo != "0") {
    lado.descricaoItem->SetCaption(Q_Item->FieldByName("DESCRICAO")->AsString());
    *lado.seqItem = Q_Item->FieldByName("SEQUENCIAL_ITEM_PEDIDO")->AsFloat();
  } else {
    // The whole origin cannot be taken at once when it has composed products, or similar ones as
    // tested next. Both stops come before the item number and the list are changed.
    if (lado.ehOrigem && origemComComposto(achadoEm)) {
      MessageDlg("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!", mtError,
                 {mbOK});
      if (lado.item->CanFocus()) lado.item->SetFocus();
      Abort();
    }
    if (lado.ehOrigem && origemComSimilar(achadoEm)) {
      MessageDlg("O Pedido Origem possui itens com produto similar! É necessário transferir item a item!", mtError,
                 {mbOK});
      if (lado.item->CanFocus()) lado.item->SetFocus();
      Abort();
    }
    lado.descricaoItem->SetCaption("<Todos>");
    *lado.seqItem = 0;
  }
  Q_Item->Close();
  // Opened only after all checks passed, in the database where the item was found.
  abrirLista(lado.lista, achadoEm, pedido, codigo);
  // Takes the user on to the destination order. The undo runs this handler without ShowModal, and
  // the test on Showing avoids setting the focus in a hidden form.
  if (lado.ehOrigem && Showing() && nedtPedDestino->CanFocus()) nedtPedDestino->SetFocus();
}

void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit(TObject*) { sairItem(origem()); }
void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit(TObject*) { sairItem(destino()); }

// Offers only orders of the local database; a remote order has to be typed. Invoiced orders are
// left out, except for the origin of a cancellation.
void TF_ExportacaoProdutosExpedidos::pesquisarPedido(const Lado& lado) {
  const bool faturados = lado.ehOrigem && executandoCancelamentoNFe;
  const std::string sql =
      "SELECT /*PRG #6174*/ p.sequencial_pedido \"Pedido\", " +
      std::string(lado.ehOrigem ? "p.numero_pedido \"Nr. Pedido\", " : "") +
      "p.data_emissao \"Data Emissão\", c.razao_social \"Cliente\"\n"
      "  FROM NORVA_VEN.PEDIDO p, NORVA_FIN.CLIENTE c\n"
      " WHERE c.codigo_cliente = p.codigo_cliente\n" +
      (faturados ? std::string() : std::string("   AND p.situacao <> 'F'\n"));
  // The origin's query has one column more, so Cliente stands at position 3 there and at 2 for the
  // destination, counted from 0.
  const Variant escolhido = F_PesquisaGlobal2->Open(sql, 0, lado.ehOrigem ? 3 : 2, 0, pgWordSearch);
  // A lookup closed without a choice leaves the edit and the side as they were.
  if (VarIsNull(escolhido) || VarToStr(escolhido).empty()) return;
  lado.pedido->SetText(VarToStr(escolhido));
  // Writing the text does not fire the exit event, so the check is run directly.
  sairPedido(lado);
}

void TF_ExportacaoProdutosExpedidos::pesquisarItem(const Lado& lado) {
  // A side whose order was not looked up yet has an empty link and searches the local tables.
  const std::string link = *lado.link == kRemoto ? kRemoto : kLocal;
  const std::string sql = "SELECT /*PRG #6174*/ pr.codigo_produto \"Produto\", pr.descricao \"Descrição\"\n"
                          "  FROM " + Em("NORVA_VEN.PRODUTO", link) + " pr, " + Em("NORVA_VEN.ITEM_PEDIDO", link) +
                          " i\n"
                          " WHERE pr.sequencial_produto = i.sequencial_produto\n"
                          "   AND i.sequencial_pedido = " + FloatToStr(Numero(lado.pedido)) + "\n";
  const Variant escolhido = F_PesquisaGlobal2->Open(sql, 0, 1, 0, pgWordSearch);
  if (VarIsNull(escolhido) || VarToStr(escolhido).empty()) return;
  lado.item->SetText(VarToStr(escolhido));
  sairItem(lado);
}

void TF_ExportacaoProdutosExpedidos::btnPsqPedOrigemClick(TObject*) { pesquisarPedido(origem()); }
void TF_ExportacaoProdutosExpedidos::btnPsqPedDestinoClick(TObject*) { pesquisarPedido(destino()); }
void TF_ExportacaoProdutosExpedidos::b_item_origemClick(TObject*) { pesquisarItem(origem()); }
void TF_ExportacaoProdutosExpedidos::b_item_destinoClick(TObject*) { pesquisarItem(destino()); }

bool TF_ExportacaoProdutosExpedidos::confirmar(const std::string& texto) {
  return Application->MessageBox(texto, ".:: Confirmação ::.", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Shared by the four buttons. Moving all boxes during a cancellation asks nothing, since the form
// itself clicks those buttons; moving selected boxes always asks. For a return the two sides
// change places: boxes leave the destination's list and the origin's item limits where they may
// land.
void TF_ExportacaoProdutosExpedidos::moverCaixas(bool daOrigem, bool todas) {
  if (todas ? !executandoCancelamentoNFe && !confirmar("Deseja transferir todas caixas e atualizar as quantidades dos "
                                                       "itens de pedido origem/destino ?")
            : !confirmar("Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido "
                         "origem/destino ?"))
    return;
  // 0 means the selected boxes, 1 all boxes of the origin and 2 all boxes of the destination;
  // transferir uses it to select the rows and to choose the list to record.
  nTodos = todas ? (daOrigem ? 1 : 2) : 0;
  if (daOrigem)
    transferir(cxGridOrigemDBTV, Q_Origem, Numero(nedtPedOrigem), Numero(nedtPedDestino), nSeqItemPedidoDestino,
               link_PedidoOrigem, link_PedidoDestino, nTodos);
  else
    transferir(cxGridDestinoDBTV, Q_Destino, Numero(nedtPedDestino), Numero(nedtPedOrigem), nSeqItemPedidoOrigem,
               link_PedidoDestino, link_PedidoOrigem, nTodos);
}

void TF_ExportacaoProdutosExpedidos::b_InsereClick(TObject*) { moverCaixas(true, false); }
void TF_ExportacaoProdutosExpedidos::b_InsereTodosClick(TObject*) { moverCaixas(true, true); }
void TF_ExportacaoProdutosExpedidos::b_RetornaClick(TObject*) { moverCaixas(false, false); }
void TF_ExportacaoProdutosExpedidos::b_RetornaTodosClick(TObject*) { moverCaixas(false, true); }

// All variants of the block use the same two parameters, so they are bound alike wherever the
// orders live. It does not commit; the transaction belongs to transferir.
void TF_ExportacaoProdutosExpedidos::moverCaixa(const std::string& linkFonte, const std::string& linkAlvo,
                                                double itemAlvo, double idLote) {
  Q_Controle->Close();
  Q_Controle->SQL().SetText(BlocoMovimento(linkFonte, linkAlvo));
  Q_Controle->ParamByName("seq_item_pedido_destino")->SetAsFloat(itemAlvo);
  Q_Controle->ParamByName("id_item_pedido_lote")->SetAsFloat(idLote);
  Q_Controle->ExecSQL();
}

// Recalculates the items touched by a transfer, reading their numbers from list 1 (giving items)
// and list 2 (receiving items), so transferir must have filled both.
void TF_ExportacaoProdutosExpedidos::atualizarItens(const std::string& linkFonte, const std::string& linkAlvo) {
  const std::string sufixo = linkAlvo == kRemoto ? "@MASTER" : "";
  std::string bloco = "BEGIN\n";
  // The giving items are recalculated only when they are local and no cancellation is running.
  if (linkFonte != kRemoto && !executandoCancelamentoNFe)
    bloco += "  FOR r IN (SELECT numero FROM NORVA.CLAUSULA_IN WHERE chave = 1) LOOP\n"
             "    NORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO(r.numero);\n"
             "  END LOOP;\n";
  // The receiving items are also marked as shipped. The list itself is always read here, even when
  // the items it names are updated through the link.
  bloco += "  FOR r IN (SELECT numero FROM NORVA.CLAUSULA_IN WHERE chave = 2) LOOP\n"
           "    UPDATE /*PRG #6174*/ NORVA_VEN.ITEM_PEDIDO" + sufixo +
           " SET expedido = 1 WHERE sequencial_item_pedido = r.numero;\n"
           "    NORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO" + sufixo + "(r.numero);\n"
           "  END LOOP;\n"
           "END;";
  Q_Controle->Close();
  Q_Controle->SQL().SetText(bloco);
  Q_Controle->ExecSQL();
}

// Keeps one record per pending transfer of a box, and a move between the same two orders cancels
// it. Box 900 moved from order 10 to 20 inserts (10, 20); moved back from 20 to 10 it finds that
// record and deletes it. A move to a third order 30 matches no pair and adds a record.
void TF_ExportacaoProdutosExpedidos::registrarTransferencia(double numeroCaixa, double pedidoFonte,
                                                            double pedidoAlvo) {
  Q_Controle->Close();
  Q_Controle->SQL().SetText(
      "SELECT /*PRG #6174*/ id_controle_etiqueta, sequencial_pedido_origem, sequencial_pedido_destino\n"
      "  FROM NORVA_VEN.CONTROLE_ETIQUETA\n"
      " WHERE numero_caixa = :numero_caixa\n"
      " ORDER BY id_controle_etiqueta");
  Q_Controle->ParamByName("numero_caixa")->SetAsFloat(numeroCaixa);
  Q_Controle->Open();
  bool volta = false;
  double id = 0;
  if (!Q_Controle->IsEmpty()) {
    const double o = Q_Controle->FieldByName("SEQUENCIAL_PEDIDO_ORIGEM")->AsFloat();
    const double d = Q_Controle->FieldByName("SEQUENCIAL_PEDIDO_DESTINO")->AsFloat();
    // The pair matches in either direction. Only the first row, the one with the lowest id, is
    // compared.
    volta = (o == pedidoFonte && d == pedidoAlvo) || (o == pedidoAlvo && d == pedidoFonte);
    id = Q_Controle->FieldByName("ID_CONTROLE_ETIQUETA")->AsFloat();
  }
  Q_Controle->Close();
  if (volta) {
    Q_Controle->SQL().SetText(
        "DELETE /*PRG #6174*/ NORVA_VEN.CONTROLE_ETIQUETA WHERE id_controle_etiqueta = :id_controle_etiqueta");
    Q_Controle->ParamByName("id_controle_etiqueta")->SetAsFloat(id);
  } else {
    Q_Controle->SQL().SetText(
        "BEGIN\n"
        "  INSERT /*PRG #6174*/ INTO NORVA_VEN.CONTROLE_ETIQUETA (id_controle_etiqueta, numero_caixa,\n"
        "         sequencial_pedido_origem, sequencial_pedido_destino, data_transferencia, usuario_transferencia)\n"
        "  VALUES (:id_controle_etiqueta, :numero_caixa, :origem, :destino, :data_transferencia, USER);\n"
        "END;");
    // The id is drawn from the sequence beforehand and bound like the other values.
    Q_Controle->ParamByName("id_controle_etiqueta")->SetAsFloat(RetornaSequence("NORVA_VEN.SQ_CONTROLE_ETIQUETA"));
    Q_Controle->ParamByName("numero_caixa")->SetAsFloat(numeroCaixa);
    Q_Controle->ParamByName("origem")->SetAsFloat(pedidoFonte);
    Q_Controle->ParamByName("destino")->SetAsFloat(pedidoAlvo);
    Q_Controle->ParamByName("data_transferencia")->SetAsDateTime(Now());
  }
  Q_Controle->ExecSQL();
}

// Checks the request, then moves the boxes one by one, updates the items, records the transfer and
// reloads both lists. All database changes lie in one transaction, so an error in any box undoes
// the boxes moved before it.
void TF_ExportacaoProdutosExpedidos::transferir(TcxGridDBTableView* grade, TQuery* fonte, double pedidoFonte, double pedidoAlvo, double itemAlvo,
                                                const std::string& linkFonte, const std::string& linkAlvo,
                                                int todos) {
  // Emptied before any check, so that item numbers of an earlier transfer cannot be recalculated
  // along with this one.
  LimpaClausulaIn(1);
  LimpaClausulaIn(2);
  // An undo that finds no boxes has nothing to do and ends quietly; otherwise an empty list is an
  // error.
  if (!fonte->Active() || fonte->IsEmpty()) {
    if (vDesfazerTransferenciaPedido) return;
    Falha("Nenhum Registro encontrado para transferir !");
  }
  // Once the origin is limited to an item, the destination must name one too, whichever way the
  // boxes go.
  if (CodigoItem(Edt_ItemOrigem) != "0" && CodigoItem(Edt_ItemDestino) == "0") Falha("Selecione o item de destino!");
  // Moving all is done by selecting all, so the code below has only one way to collect boxes.
  if (todos != 0) grade->Controller()->SelectAll();
  if (grade->Controller()->SelectedRowCount() == 0)
    Falha("Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !");
  if (pedidoFonte == 0) Falha("É necessário selecionar o pedido onde se encontram as etiquetas !");
  if (pedidoAlvo == 0) Falha("É necessário selecionar o pedido para onde serão movidas as etiquetas !");
  // The order edit already refused an invoiced order, but its situation can have changed since
  // then. A cancellation skips the test because its orders may be invoiced.
  if (!executandoCancelamentoNFe) {
    Q_Controle->Close();
    Q_Controle->SQL().SetText("SELECT /*PRG #6174*/ 1 FROM NORVA_VEN.PEDIDO\n"
                              " WHERE sequencial_pedido = :sequencial_pedido AND situacao = 'F'");
    Q_Controle->ParamByName("sequencial_pedido")->SetAsFloat(pedidoFonte);
    Q_Controle->Open();
    const bool faturado = !Q_Controle->IsEmpty();
    Q_Controle->Close();
    if (faturado) Falha("Não é permitido exportar caixas de Pedidos já Faturados!");
  }

  // the boxes chosen, in the grid's order
  std::vector<double> caixas;
  // The ids are copied out before the loop, because Locate moves the dataset under the grid while
  // the boxes are worked through.
  const int colunaId = grade->GetColumnByFieldName("ID_ITEM_PEDIDO_LOTE")->Index();
  for (int i = 0; i < grade->Controller()->SelectedRowCount(); ++i)
    caixas.push_back(grade->Controller()->SelectedRows(i)->Values(colunaId).AsDouble());

  TDatabase* banco = fonte->Database();
  // A transaction that is already open is joined, not nested: the commit or rollback at the end
  // closes it as well.
  if (!banco->InTransaction()) banco->StartTransaction();
  grade->DataController()->BeginUpdate();
  try {
    Q_Item_Pedido_Destino->Close();
    // The statement is the same for the whole run; only its parameters change from box to box.
    Q_Item_Pedido_Destino->SQL().SetText(ItemPedidoDestino(linkAlvo == kLocal ? kLocal : kRemoto));
    std::string faltantes, anterior;
    bool moveu = false;
    for (double idLote : caixas) {
      // Locate also places the dataset on the box, whose fields are read below; a box no longer in
      // the list is passed over.
      if (!fonte->Locate("ID_ITEM_PEDIDO_LOTE", Variant(idLote))) continue;
      Q_Item_Pedido_Destino->Close();
      Q_Item_Pedido_Destino->ParamByName("sequencial_produto_expedido")
          ->SetAsFloat(fonte->FieldByName("PRODUTO_EXPEDIDO")->AsFloat());
      Q_Item_Pedido_Destino->ParamByName("sequencial_pedido")->SetAsFloat(pedidoAlvo);
      // 0 lets any item of the receiving order qualify, another number only the item chosen on
      // that side.
      Q_Item_Pedido_Destino->ParamByName("sequencial_item_pedido")->SetAsFloat(itemAlvo);
      Q_Item_Pedido_Destino->Open();
      // No item of the receiving order takes this product, so the box stays where it is and its
      // product goes into the closing message.
      if (Q_Item_Pedido_Destino->IsEmpty()) {
        const std::string produto = fonte->FieldByName("PRODUTO")->AsString();
        // Only neighbouring repeats are dropped: boxes of A, A, B, A are reported as A, B, A.
        if (produto != anterior) faltantes += (faltantes.empty() ? "" : "\r") + produto;
        anterior = produto;
        continue;
      }
      const double item = Q_Item_Pedido_Destino->FieldByName("SEQUENCIAL_ITEM_PEDIDO")->AsFloat();
      Q_Item_Pedido_Destino->Close();
      moverCaixa(linkFonte, linkAlvo, item, idLote);
      moveu = true;
      // The dataset has not been reloaded, so it still shows the item the box came from, although
      // the row has already moved.
      InsereClausulaIn(1, fonte->FieldByName("SEQUENCIAL_ITEM_PEDIDO")->Value());
      InsereClausulaIn(2, Variant(item));
      Q_Controle->Close();
      // If the category of the giving order generates entry consistency, the box's rows for that
      // order are deleted, since the box is no longer part of it. For other categories the block
      // does nothing.
      Q_Controle->SQL().SetText(
          "BEGIN\n"
          "  FOR r IN (SELECT /*PRG #6174*/ NVL(c.gera_consistencia_entrada, 0) gera\n"
          "              FROM NORVA_VEN.PEDIDO p, NORVA_VEN.CATEGORIA_PEDIDO c\n"
          "             WHERE p.sequencial_pedido = :sequencial_pedido\n"
          "               AND c.sequencial_categoria_pedido = p.sequencial_categoria_pedido) LOOP\n"
          "    IF r.gera = 1 THEN\n"
          "      DELETE NORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO\n"
          "       WHERE sequencial_pedido = :sequencial_pedido AND numero_caixa = :numero_caixa;\n"
          "    END IF;\n"
          "  END LOOP;\n"
          "END;");
      Q_Controle->ParamByName("sequencial_pedido")->SetAsFloat(pedidoFonte);
      Q_Controle->ParamByName("numero_caixa")->SetAsFloat(fonte->FieldByName("NUMERO_CAIXA")->AsFloat());
      Q_Controle->ExecSQL();
    }
    Q_Item_Pedido_Destino->Close();
    // Run once after the last box, so an item that gave or received several boxes is worked out
    // from its final contents.
    if (moveu) atualizarItens(linkFonte, linkAlvo);
    if (!faltantes.empty()) {
      MessageDlg("Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos.\r" +
                     faltantes,
                 mtInformation, {mbOK});
    } else if (moveu) {
      auto registraLista = [&](TQuery* lista) {
        // The list still holds the rows read before the move, which is why it can name the boxes
        // that have just left. It must be walked before reabrirLista.
        for (lista->First(); !lista->Eof(); lista->Next())
          registrarTransferencia(lista->FieldByName("NUMERO_CAIXA")->AsFloat(), pedidoFonte, pedidoAlvo);
      };
      if (todos == 1) registraLista(Q_Origem);
      else if (todos == 2) registraLista(Q_Destino);
      else registrarTransferencia(fonte->FieldByName("NUMERO_CAIXA")->AsFloat(), pedidoFonte, pedidoAlvo);
    }
    grade->DataController()->EndUpdate();
    // Committed before the lists are read again, so they show the stored result.
    if (banco->InTransaction()) banco->Commit();
    reabrirLista(Q_Origem);
    reabrirLista(Q_Destino);
  } catch (const std::exception& e) {
    // Repeats the end of the update on the failing path, so the grid is not left frozen. The error
    // is thrown on as a plain Exception that carries only the message.
    grade->DataController()->EndUpdate();
    if (banco->InTransaction()) banco->Rollback();
    throw Exception(e.what());
  }
}

// Entry for a cancellation: fills both sides and shows the form, whose FormShow then transfers
// everything or leaves the items to the user. A zero order number does nothing.
void TF_ExportacaoProdutosExpedidos::SetarPedidoOrigemDestino(double AOrigem, double ADestino) {
  if (AOrigem == 0 || ADestino == 0) return;
  executandoCancelamentoNFe = true;
  nedtPedOrigem->SetText(FloatToStr(AOrigem));
  nedtPedDestino->SetText(FloatToStr(ADestino));
  Edt_ItemOrigem->SetText("0");
  Edt_ItemDestino->SetText("0");
  // Worked out after the edits are filled, because both tests read the origin's number from its
  // edit; FormShow relies on the result.
  vSimilarComposicao = origemComComposto(kLocal) || origemComSimilar(kLocal);
  // The undo calls this method just to prepare the state and goes on without a dialog.
  if (!vDesfazerTransferenciaPedido) ShowModal();
}

// Returns the destination's boxes to the origin without showing the form. The result is true when
// there was nothing to do or the return was run, and false when boxes have to be returned by hand
// first.
bool TF_ExportacaoProdutosExpedidos::DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino) {
  if (AOrigem == 0 || ADestino == 0) return true;
  // Set before SetarPedidoOrigemDestino, which would otherwise open the dialog and start the
  // forward transfer.
  vDesfazerTransferenciaPedido = true;
  executandoCancelamentoNFe = true;
  SetarPedidoOrigemDestino(AOrigem, ADestino);
  for (TControl* c : std::initializer_list<TControl*>{nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem, Edt_ItemDestino})
    c->SetEnabled(true);
  nedtPedOrigem->SetText(FloatToStr(AOrigem));
  nedtPedDestino->SetText(FloatToStr(ADestino));
  Edt_ItemOrigem->SetText("0");
  Edt_ItemDestino->SetText("0");
  // Called directly, as the form is not shown on this path. It looks up where both orders live and
  // stops before the automatic transfer.
  FormShow(this);
  // Composed or similar products cannot be returned in one go, so this only checks that the user
  // has already emptied the destination: a single box left there stops the cancellation.
  if (vSimilarComposicao) {
    Q_Controle->Close();
    Q_Controle->SQL().SetText("SELECT /*PRG #6174*/ COUNT(*) FROM NORVA_VEN.ITEM_PEDIDO_LOTE l, NORVA_VEN.ITEM_PEDIDO i\n"
                              " WHERE i.sequencial_item_pedido = l.sequencial_item_pedido\n"
                              "   AND i.sequencial_pedido = :sequencial_pedido");
    Q_Controle->ParamByName("sequencial_pedido")->SetAsFloat(ADestino);
    Q_Controle->Open();
    const bool restam = Q_Controle->Fields(0)->AsInteger() > 0;
    Q_Controle->Close();
    if (restam) {
      MessageDlg("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem "
                 "transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\" "
                 "de todos os Pedidos de Destino",
                 mtWarning, {mbOK});
      return false;
    }
    return true;
  }
  // With code "0" on both sides, the two lists open with all boxes of their orders, which the
  // return needs.
  Edt_ItemOrigemExit(Edt_ItemOrigem);
  Edt_ItemDestinoExit(Edt_ItemDestino);
  // Enabled by hand because the list hooks switch the button off when the destination is empty.
  // The click then asks nothing, and transferir ends quietly if there are no boxes.
  b_RetornaTodos->SetEnabled(true);
  b_RetornaTodos->Click();
  return true;
}

// Leaves in vFinalizadaTransferencia whether the origin has no boxes left. It stays false outside
// a cancellation or without an origin order.
void TF_ExportacaoProdutosExpedidos::FormClose(TObject*, TCloseAction&) {
  vFinalizadaTransferencia = false;
  if (!executandoCancelamentoNFe || Numero(nedtPedOrigem) == 0) return;
  // sairItem refuses code "0" for such an order, so the origin is checked product by product.
  if (vSimilarComposicao) {
    Q_Controle->Close();
    Q_Controle->SQL().SetText("SELECT /*PRG #6174*/ DISTINCT pr.codigo_produto\n"
                              "  FROM NORVA_VEN.ITEM_PEDIDO i, NORVA_VEN.PRODUTO pr\n"
                              " WHERE i.sequencial_pedido = :sequencial_pedido\n"
                              "   AND pr.sequencial_produto = i.sequencial_produto");
    Q_Controle->ParamByName("sequencial_pedido")->SetAsFloat(Numero(nedtPedOrigem));
    Q_Controle->Open();
    std::vector<std::string> produtos;
    for (; !Q_Controle->Eof(); Q_Controle->Next()) produtos.push_back(Q_Controle->Fields(0)->AsString());
    Q_Controle->Close();
    // An order without items does not count as transferred. Otherwise the value starts as true and
    // one product with boxes turns it false for good: with product 10 empty and 20 still holding
    // two boxes, the result is false.
    vFinalizadaTransferencia = !produtos.empty();
    for (const std::string& produto : produtos) {
      Edt_ItemOrigem->SetText(produto);
      Edt_ItemOrigemExit(Edt_ItemOrigem);
      vFinalizadaTransferencia = vFinalizadaTransferencia && Q_Origem->IsEmpty();
    }
    return;
  }
  // The whole order is read in one list, directly, without the item checks and the change of focus
  // in sairItem.
  abrirLista(Q_Origem, link_PedidoOrigem, Numero(nedtPedOrigem), "0");
  vFinalizadaTransferencia = Q_Origem->IsEmpty();
}

// The operation is captured by reference, so it has to be run within this call and not stored by
// the dialog helper.
void NaTelaDeTransferencia(TComponent* dono, const std::function<void(TF_ExportacaoProdutosExpedidos&)>& operacao) {
  edoc::ComDialogo<TF_ExportacaoProdutosExpedidos>(dono, F_ExportacaoProdutosExpedidos,
                                                   [&operacao](TF_ExportacaoProdutosExpedidos* t) { operacao(*t); });
}
