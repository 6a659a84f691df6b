/*
 * Lists the electronic notes issued in EPEC contingency that still wait for authorisation and
 * sends the ticked ones through the main document screen. The constructor builds the controls and
 * queries in code, FormCreate resets the run state, and FormShow loads the grid. Sending and
 * resolving share processarNotas, which writes the ticked ids to the NORVA.CLAUSULA_IN key lists
 * and hands Q_Nota to the NFe module of F_eDoc. While vEnviandoSefaz is on, scrolling Q_Nota is
 * what advances the sent counter, so cursor moves have a visible effect. Key 2 keeps handled notes
 * in the list until the screen is created again.
 */
#include "U_eDocContingenciaEPEC.h"

#include <algorithm>
#include <vector>

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "ui/Dialogs.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDoc_NFe.h"

using framework::Cria;
using framework::CriaBotao;

TF_eDocContingenciaEPEC* F_eDocContingenciaEPEC = nullptr;

namespace {

// The EPEC notes not authorised yet, and those handled since the screen opened (key 2).
const char* const kNotas =
    "SELECT /*PRG# 9215*/ DECODE(NF.SITUACAO, 'P', 1, 'D', 1, 'R', 1, 0) SEL,\n"
    "       NVL(ME.CODIGO, '55') MODELO,\n"
    "       DECODE(NF.TIPO_DOCUMENTO, 0, 'Entrada', 'Saída') TIPO,\n"
    "       NF.SERIE, NF.NUMERO_DOCUMENTO,\n"
    "       NORVA_NFE.DESCRICAO_SITUACAO(NF.SITUACAO) DESCRICAO_SITUACAO,\n"
    "       NORVA_NFE.DESCRICAO_FORMA_EMISSAO(NF.FORMA_EMISSAO) DESCRICAO_FORMA_EMISSAO,\n"
    "       (SELECT CP.DESCRICAO FROM NORVA_VEN.CATEGORIA_PEDIDO CP\n"
    "         WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = NF.CATEGORIA) CATEGORIA,\n"
    "       NF.ID_ENTIDADE_DEST,\n"
    "       (SELECT MIN(C.CODIGO_CLIENTE) FROM NORVA_FIN.CLIENTE C WHERE C.ID_ENTIDADE = NF.ID_ENTIDADE_DEST) CODIGO_DEST,\n"
    "       NF.NOME_DEST,\n"
    "       NF.DATA_EMISSAO, NF.DATA_SAIDA_ENTRADA, NF.VALOR_TOTAL,\n"
    "       NF.USUARIO_CRIACAO, NF.DATA_CRIACAO,\n"
    "       NF.ID_NOTA_FISCAL, NF.CHAVE_ACESSO, NF.SITUACAO, NF.CODIGO_EMPRESA, NF.TIPO_DOCUMENTO,\n"
    "       NF.FORMA_EMISSAO, NF.PESO_BRUTO, NF.ORIGEM,\n"
    "       SUM(DECODE(NF.SITUACAO, 'R', 1, 'P', 1, 0)) OVER () QTD_ERROS,\n"
    "       SUM(DECODE(NF.SITUACAO, 'A', 1, 0)) OVER () QTD_AUTORIZADOS,\n"
    "       COUNT(*) OVER () QTD_TOTAL\n"
    "  FROM NORVA_NFE.NOTA_FISCAL NF, NORVA_FIS.MODELO_DOCUMENTO_EFD ME\n"
    " WHERE ME.ID_MODELO_DOCUMENTO_EFD(+) = NF.ID_MODELO_DOCUMENTO_EFD\n"
    "   AND NF.FORMA_EMISSAO = '4'\n"
    "   AND (NF.SITUACAO IN ('P', 'R')\n"
    "        OR NF.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM NORVA.CLAUSULA_IN C WHERE C.CHAVE = 2))\n"
    " ORDER BY NF.NUMERO_DOCUMENTO";

// The invoice's electronic data regenerated on the server from its note and the note's items.
const char* const kRegera =
    "BEGIN\n"
    "  NORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
    "  FOR nf IN (SELECT SEQUENCIAL_NOTA, ORIGEM FROM NORVA_NFE.NOTA_FISCAL\n"
    "              WHERE ID_NOTA_FISCAL = :p_id_nota_fiscal) LOOP\n"
    "    NORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE(nf.SEQUENCIAL_NOTA, nf.ORIGEM, 1);\n"
    "    IF nf.ORIGEM = 'F' THEN\n"
    "      FOR i IN (SELECT ID_ITEM_SAIDA_PRODUTO ITEM FROM NORVA_VEN.ITEM_SAIDA_PRODUTO\n"
    "                 WHERE SEQUENCIAL_NOTA_SAIDA = nf.SEQUENCIAL_NOTA) LOOP\n"
    "        NORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.ITEM, nf.ORIGEM, 1);\n"
    "      END LOOP;\n"
    "    END IF;\n"
    "    IF nf.ORIGEM = 'A' THEN\n"
    "      FOR i IN (SELECT SEQUENCIAL_ITEM_NOTA_SERVICO ITEM FROM NORVA_MAT.ITEM_NOTA_SERVICO\n"
    "                 WHERE SEQUENCIAL_NOTA_SAIDA = nf.SEQUENCIAL_NOTA) LOOP\n"
    "        NORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.ITEM, nf.ORIGEM, 1);\n"
    "      END LOOP;\n"
    "    END IF;\n"
    "    IF nf.ORIGEM = 'ES' THEN\n"
    "      FOR i IN (SELECT SEQUENCIAL_ITEM_ENTRADA ITEM FROM NORVA_MAT.ITEM_ENTRADA\n"
    "                 WHERE SEQUENCIAL_NOTA_ENTRADA = nf.SEQUENCIAL_NOTA) LOOP\n"
    "        NORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.ITEM, nf.ORIGEM, 1);\n"
    "      END LOOP;\n"
    "    END IF;\n"
    "    IF nf.ORIGEM IN ('FEA', 'FE') THEN\n"
    "      FOR i IN (SELECT ID_ITEM_ESPECIE_NOTA ITEM FROM NORVA_PEC.ITEM_ESPECIE_NOTA\n"
    "                 WHERE SEQUENCIAL_NOTA_ENTRADA = nf.SEQUENCIAL_NOTA) LOOP\n"
    "        NORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.ITEM, nf.ORIGEM, 1);\n"
    "      END LOOP;\n"
    "    END IF;\n"
    "    IF nf.ORIGEM IN ('FEM', 'FE') THEN\n"
    "      FOR i IN (SELECT ID_ITEM_DESCRICAO_NOTA ITEM FROM NORVA_PEC.ITEM_DESCRICAO_NOTA\n"
    "                 WHERE SEQUENCIAL_NOTA_ENTRADA = nf.SEQUENCIAL_NOTA) LOOP\n"
    "        NORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.ITEM, nf.ORIGEM, 1);\n"
    "      END LOOP;\n"
    "    END IF;\n"
    "    IF nf.ORIGEM = 'DS' THEN\n"
    "      FOR i IN (SELECT DI.ID_DEVOLUCAO_CLIENTE_ITEM ITEM\n"
    "                  FROM NORVA_VEN.DEVOLUCAO_CLIENTE_ITEM DI, NORVA_VEN.DEVOLUCAO_CLIENTE D,\n"
    "                       NORVA_VEN.DEVOLUCAO_CLIENTE_NOTA DN\n"
    "                 WHERE D.ID_DEVOLUCAO_CLIENTE = DI.ID_DEVOLUCAO_CLIENTE\n"
    "                   AND DN.ID_DEVOLUCAO_CLIENTE = D.ID_DEVOLUCAO_CLIENTE\n"
    "                   AND DN.SEQUENCIAL_NOTA_ENTRADA = nf.SEQUENCIAL_NOTA) LOOP\n"
    "        NORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.ITEM, nf.ORIGEM, 1);\n"
    "      END LOOP;\n"
    "    END IF;\n"
    "    IF nf.ORIGEM = 'DE' THEN\n"
    "      FOR i IN (SELECT IND.ID_ITEM_NOTA_DEVOLUCAO ITEM\n"
    "                  FROM NORVA_PEC.ITEM_NOTA_DEVOLUCAO IND, NORVA_MAT.NOTA_DEVOLUCAO ND,\n"
    "                       NORVA_MAT.ENTRADA_NOTA_DEVOLUCAO END_\n"
    "                 WHERE ND.ID_NOTA_DEVOLUCAO = IND.ID_NOTA_DEVOLUCAO\n"
    "                   AND END_.ID_NOTA_DEVOLUCAO = ND.ID_NOTA_DEVOLUCAO\n"
    "                   AND END_.SEQUENCIAL_NOTA_SAIDA = nf.SEQUENCIAL_NOTA) LOOP\n"
    "        NORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.ITEM, nf.ORIGEM, 1);\n"
    "      END LOOP;\n"
    "    END IF;\n"
    "  END LOOP;\n"
    "  COMMIT;\n"
    "  NORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
    "EXCEPTION WHEN OTHERS THEN\n"
    "  NORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
    "  RAISE;\n"
    "END;";

// One read-only grid column: the query field, its heading and its width. The pointers own nothing
// and must point to text that outlives the call, such as the literals used below.
struct Coluna {
  const char* campo;
  const char* titulo;
  int largura;
};

}  // namespace

// The query, its data source and the grid view are created in that order because each is bound to
// the one before it. Nothing is opened here; the first read happens in FormShow, after FormCreate
// has emptied key 2.
TF_eDocContingenciaEPEC::TF_eDocContingenciaEPEC(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_eDocContingenciaEPEC");
  SetCaption("Documentos em Contingência EPEC não Autorizados");
  SetBounds(0, 0, 1000, 600);

  B_Grava->SetCaption("&Transmitir");
  B_Grava->SetHint("Transmitir NFe");
  btnGrava = CriaBotao(this, ToolBar1, "btnGrava", "&Grava", "Gravar e fechar a tela");
  b_Resolver = CriaBotao(this, ToolBar1, "b_Resolver", "&Resolver", "Resolver NFe");
  b_localiza = CriaBotao(this, ToolBar1, "b_localiza", "&Localiza", "Localizar NFe");
  // Takes the place of the inherited B_Sair, which FormCreate hides, and runs the same
  // B_SairClick.
  btnSair = CriaBotao(this, ToolBar1, "btnSair", "&Sair", "Fechar a janela");
  btnGrava->OnClick = [this](TObject* s) { B_GravaClick(s); };
  b_Resolver->OnClick = [this](TObject* s) { b_ResolverClick(s); };
  b_localiza->OnClick = [this](TObject* s) { b_localizaClick(s); };
  btnSair->OnClick = [this](TObject* s) { B_SairClick(s); };

  Q_Nota = framework::CriaConsulta(this, "Q_Nota", kNotas);
  // SEL is computed by the SELECT and has no table column behind it, so a Post must stay in the
  // cache. Reopening the query therefore drops the user's ticks and gives each row its computed
  // value again: 1 for situations P, D and R, otherwise 0.
  Q_Nota->SetCachedUpdates(true);  // the ticks live in memory only
  Q_Nota->AfterOpen = [this](TDataSet* d) { Q_NotaAfterOpen(d); };
  Q_Nota->AfterScroll = [this](TDataSet* d) { Q_NotaAfterScroll(d); };
  DS_Nota = Cria<TDataSource>(this, "DS_Nota");
  DS_Nota->SetDataSet(Q_Nota);
  Q_Regera = framework::CriaConsulta(this, "Q_Regera", kRegera);

  auto* topo = Cria<TPanel>(this, "pnlContadores", this);
  topo->SetAlign(alTop);
  topo->SetHeight(30);
  topo->SetBevelOuter(bvNone);
  // Left edge of the next button. With a step of 30 and a width of 26 the four buttons start at 8,
  // 38, 68 and 98, so the last ends at 124, just before the first label at 130.
  int x = 8;
  // Each tuple carries the address of a member pointer, so the loop both creates the button and
  // stores it in its field. The handlers can be assigned only after this loop.
  for (auto [botao, nome, texto, dica] :
       {std::tuple{&b_SelecionarTodos, "b_SelecionarTodos", "☑", "Selecionar Todos"},
        std::tuple{&b_DesmarcarTodos, "b_DesmarcarTodos", "☐", "Desmarcar Todos"},
        std::tuple{&b_InverterSelecao, "b_InverterSelecao", "⇄", "Inverter Seleção"},
        std::tuple{&btnExportaRomaneioExcel, "btnExportaRomaneioExcel", "", "Exportar para Excel"}}) {
    *botao = CriaBotao(this, topo, nome, texto, dica);
    (*botao)->SetBounds(x, 2, 26, 26);
    x += 30;
  }
  btnExportaRomaneioExcel->SetVisible(false);
  b_SelecionarTodos->OnClick = [this](TObject* s) { b_SelecionarTodosClick(s); };
  b_DesmarcarTodos->OnClick = [this](TObject* s) { b_DesmarcarTodosClick(s); };
  b_InverterSelecao->OnClick = [this](TObject* s) { b_InverterSelecaoClick(s); };
  btnExportaRomaneioExcel->OnClick = [this](TObject* s) { btnExportaRomaneioExcelClick(s); };
  // With a width of 150 the labels cover 130 to 280, 360 to 510 and 520 to 670. The second has
  // only 10 to spare before the third, so widening it means moving lblErros too.
  for (auto [rotulo, nome, esquerda] : {std::tuple{&lblEnviados, "lblEnviados", 130},
                                        std::tuple{&lblAutorizados, "lblAutorizados", 360},
                                        std::tuple{&lblErros, "lblErros", 520}}) {
    *rotulo = Cria<TLabel>(this, nome, topo);
    (*rotulo)->SetBounds(esquerda, 8, 150, 13);
  }

  RichProgressoEPEC = Cria<TRichEdit>(this, "RichProgressoEPEC", this);
  RichProgressoEPEC->SetAlign(alBottom);
  RichProgressoEPEC->SetHeight(160);
  RichProgressoEPEC->SetReadOnly(true);

  cxGridNotas = Cria<TcxGrid>(this, "cxGridNotas", this);
  cxGridNotas->SetAlign(alClient);
  cxGridNotasDBTV = Cria<TcxGridDBTableView>(this, "cxGridNotasDBTV");
  cxGridNotasDBTV->DataController()->SetDataSource(DS_Nota);
  // The same field identifies a note in marcarNotas and processarNotas, so it must stay unique per
  // row of the query.
  cxGridNotasDBTV->DataController()->SetKeyFieldNames("ID_NOTA_FISCAL");
  cxGridNotasDBTV->OptionsView().GroupByBox = false;
  TcxGridLevel* level = cxGridNotas->AddLevel();
  level->SetName("cxGridNotasLevel1");
  level->SetGridView(cxGridNotasDBTV);
  TcxGridDBColumn* sel = cxGridNotasDBTV->CreateColumn();
  sel->SetName("cxGridNotasDBTVSel");
  sel->SetCaption("");
  sel->DataBinding()->SetFieldName("SEL");
  sel->SetWidth(24);
  sel->SetPropertiesClassName("TcxCheckBoxProperties");
  // These values must match the DECODE that fills SEL and the test for 1 in processarNotas;
  // another checked value would leave ticked notes unsent.
  sel->CheckProperties()->SetValueChecked(1);
  sel->CheckProperties()->SetValueUnchecked(0);
  // The tick is the only cell the user can edit; the columns created in the loop below are
  // read-only.
  sel->Options().Editing = true;
  for (const Coluna& c : {Coluna{"MODELO", "Modelo", 45}, Coluna{"TIPO", "Tipo", 55}, Coluna{"SERIE", "Série", 40},
                          Coluna{"NUMERO_DOCUMENTO", "Documento", 70}, Coluna{"ID_NOTA_FISCAL", "Chave", 60},
                          Coluna{"DESCRICAO_FORMA_EMISSAO", "Modo", 60},
                          Coluna{"DESCRICAO_SITUACAO", "Situação", 90}, Coluna{"CODIGO_DEST", "Código", 60},
                          Coluna{"NOME_DEST", "Destinatário / Remetente", 220}, Coluna{"DATA_EMISSAO", "Emissão", 80},
                          Coluna{"DATA_SAIDA_ENTRADA", "Saída / Entrada", 90}, Coluna{"VALOR_TOTAL", "Total", 80},
                          Coluna{"CATEGORIA", "Categoria", 120}, Coluna{"USUARIO_CRIACAO", "Criador", 80},
                          Coluna{"CHAVE_ACESSO", "Chave de Acesso", 300}}) {
    TcxGridDBColumn* col = cxGridNotasDBTV->CreateColumn();
    col->SetName(std::string("cxGridNotasDBTV") + c.campo);
    col->SetCaption(c.titulo);
    col->DataBinding()->SetFieldName(c.campo);
    col->SetWidth(c.largura);
    col->Options().Editing = false;
  }
}

// Resets the state of the previous use before FormShow opens the query.
void TF_eDocContingenciaEPEC::FormCreate(TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  for (TSpeedButton* b : {B_Novo, B_Sair}) {
    b->SetVisible(false);
    b->SetEnabled(false);
  }
  vEnviandoSefaz = false;
  qtdEnvio = 0;
  // With key 2 empty the second branch of the query's OR matches nothing, so the first load brings
  // only notes in situation P or R.
  LimpaClausulaIn(2);
}

void TF_eDocContingenciaEPEC::FormShow(TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  abrirNotas();
}

// Closing first forces a fresh read from the server, since opening an already open query would
// keep the old rows. Ticks changed by the user are lost, and Q_NotaAfterOpen then refreshes the
// labels.
void TF_eDocContingenciaEPEC::abrirNotas() {
  Q_Nota->Close();
  Q_Nota->Open();
}

// Notes handled since the screen was created come back too, whatever their situation now is,
// because their ids are in key 2.
void TF_eDocContingenciaEPEC::b_localizaClick(TObject*) { abrirNotas(); }

// The totals are window sums over the whole result and repeat on each row, so reading the current
// row is enough. For three notes in situations P, R and A they are 2 errors, 1 authorised and 3 in
// total. An empty result has no row to read, hence the zeros.
void TF_eDocContingenciaEPEC::Q_NotaAfterOpen(TDataSet* DataSet) {
  const bool vazia = DataSet->IsEmpty();
  auto contador = [&](const char* campo) { return vazia ? 0 : DataSet->FieldByName(campo)->AsInteger(); };
  lblEnviados->SetCaption("Documentos Enviados: " + IntToStr(qtdEnvio) + " / " + IntToStr(contador("QTD_TOTAL")));
  lblAutorizados->SetCaption("Autorizados: " + IntToStr(contador("QTD_AUTORIZADOS")));
  lblErros->SetCaption("Com Erro: " + IntToStr(contador("QTD_ERROS")));
}

// During a run each scroll counts as one more document sent, up to the total: with 3 notes the
// counter goes from 2 to 3 and stays there on further scrolls. The second limit also applies
// outside a run, so a counter of 5 drops to 2 when only 2 notes remain listed.
void TF_eDocContingenciaEPEC::Q_NotaAfterScroll(TDataSet* DataSet) {
  const int total = DataSet->IsEmpty() ? 0 : DataSet->FieldByName("QTD_TOTAL")->AsInteger();
  if (vEnviandoSefaz) qtdEnvio = std::min(qtdEnvio + 1, total);
  qtdEnvio = std::min(qtdEnvio, total);
  lblEnviados->SetCaption("Documentos Enviados: " + IntToStr(qtdEnvio) + " / " + IntToStr(total));
}

// Sets the ticks of the rows in the grid view: 1 ticks, 0 clears and 2 inverts. The ids are
// collected before anything is edited, so changing SEL cannot disturb the walk over the view's
// rows. The cursor ends on the last note found, not where the user left it.
void TF_eDocContingenciaEPEC::marcarNotas(int modo) {
  if (!Q_Nota->Active()) abrirNotas();
  std::vector<Variant> ids;
  for (int r = 0; r < cxGridNotasDBTV->RowCount(); ++r) {
    Q_Nota->SetRecNo(cxGridNotasDBTV->RowRecNo(r));
    ids.push_back(Q_Nota->FieldByName("ID_NOTA_FISCAL")->Value());
  }
  for (const Variant& id : ids) {
    // An id that can no longer be found is skipped, so the edit never falls on another note's row.
    if (!Q_Nota->Locate("ID_NOTA_FISCAL", id)) continue;
    const int atual = Q_Nota->FieldByName("SEL")->AsInteger();
    Q_Nota->Edit();
    // When inverting, 1 becomes 0 and any other value becomes 1; the other modes write modo
    // itself.
    Q_Nota->FieldByName("SEL")->SetAsInteger(modo == 2 ? (atual == 1 ? 0 : 1) : modo);
    Q_Nota->Post();
  }
}

void TF_eDocContingenciaEPEC::b_SelecionarTodosClick(TObject*) { marcarNotas(1); }
void TF_eDocContingenciaEPEC::b_DesmarcarTodosClick(TObject*) { marcarNotas(0); }
void TF_eDocContingenciaEPEC::b_InverterSelecaoClick(TObject*) { marcarNotas(2); }

void TF_eDocContingenciaEPEC::btnExportaRomaneioExcelClick(TObject*) {
  if (Q_Nota->Active() && !Q_Nota->IsEmpty()) ExportaGridExcel(cxGridNotas);
}

// Sends the ticked notes with their electronic data as it stands, while b_ResolverClick has it
// regenerated on the server first.
void TF_eDocContingenciaEPEC::B_GravaClick(TObject*) { processarNotas(false); }
void TF_eDocContingenciaEPEC::b_ResolverClick(TObject*) { processarNotas(true); }

void TF_eDocContingenciaEPEC::B_SairClick(TObject* Sender) {
  TF_DetailGrid5::B_SairClick(Sender);
  Close();
}

// The colour and style must be set before the line is added, because they apply to the text
// inserted next. Any colour but black is also written in bold. The focus moves only when the
// control can take it, since SetFocus raises an error on a hidden or disabled control.
void TF_eDocContingenciaEPEC::exibirProgresso(const std::string& texto, TColor cor) {
  RichProgressoEPEC->SelAttributes()->SetColor(cor);
  RichProgressoEPEC->SelAttributes()->SetStyle(cor != clBlack ? fsBold : 0);
  RichProgressoEPEC->Lines()->Add(texto);
  if (RichProgressoEPEC->CanFocus()) RichProgressoEPEC->SetFocus();
}

void TF_eDocContingenciaEPEC::habilitarAcoes(bool habilitar) {
  B_Grava->SetEnabled(habilitar);
  btnGrava->SetEnabled(habilitar);
  b_Resolver->SetEnabled(habilitar);
}

// Runs the server block for one note. The block commits by itself, so notes regenerated earlier in
// the same run stay regenerated when a later one fails. An abort keeps its own type, while other
// errors come out as Exception with the same message; both end the run in processarNotas.
void TF_eDocContingenciaEPEC::regerarNota(double idNotaFiscal) {
  Q_Regera->ParamByName("p_id_nota_fiscal")->SetAsFloat(idNotaFiscal);
  try {
    Q_Regera->ExecSQL();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

// One run over the ticked notes: read the ticks, regenerate if asked, fill the key lists, send,
// then copy the log. The lists must be complete before the NFe module is called.
void TF_eDocContingenciaEPEC::processarNotas(bool regerar) {
  habilitarAcoes(false);
  vEnviandoSefaz = true;
  // The destructor restores the buttons and the flag on every way out, including an exception from
  // regerarNota. Without it a failed run would leave the actions disabled and scrolling would go
  // on counting as sending.
  struct AoFim {
    TF_eDocContingenciaEPEC* tela;
    ~AoFim() {
      tela->habilitarAcoes(true);
      tela->vEnviandoSefaz = false;
      if (tela->RichProgressoEPEC->CanFocus()) tela->RichProgressoEPEC->SetFocus();
    }
  } aoFim{this};
  if (!Q_Nota->Active()) abrirNotas();
  Q_Nota->First();
  LimpaClausulaIn(1);
  LimpaClausulaIn(10);
  // Ids and ticks are copied out first, so regenerating and filling the lists does not depend on
  // the cursor of Q_Nota.
  std::vector<std::pair<double, int>> notas;
  for (Q_Nota->First(); !Q_Nota->Eof(); Q_Nota->Next())
    notas.emplace_back(Q_Nota->FieldByName("ID_NOTA_FISCAL")->AsFloat(), Q_Nota->FieldByName("SEL")->AsInteger());
  for (const auto& [id, sel] : notas) {
    if (sel != 1) continue;
    // Regeneration comes before the inserts, so a note that fails here enters neither list.
    if (regerar) regerarNota(id);
    // Key 1 is cleared at the start of each run and holds only this run's notes. Key 2 grows from
    // run to run: after sending note 10 and then note 11, key 1 holds 11 and key 2 holds both.
    InsereClausulaIn(1, Variant(id));
    InsereClausulaIn(2, Variant(id));
  }
  // Reset only now, because the reading loop above scrolls Q_Nota with vEnviandoSefaz already on
  // and so moves the counter.
  qtdEnvio = 0;
  RichProgressoEPEC->Lines()->Clear();
  exibirProgresso("Aguarde o processamento em vermelho", clRed);
  // The sending belongs to the main screen's NFe module, so this block needs F_eDoc to exist.
  if (F_eDoc) {
    // Reopened after the lists are filled and any regeneration is committed, so it reads the state
    // they left.
    F_eDoc->NFe->Q_NFeSelecionada->Close();
    F_eDoc->NFe->Q_NFeSelecionada->Open();
    Q_Nota->First();
    // Each scroll of Q_Nota during this call updates the sent counter through Q_NotaAfterScroll.
    F_eDoc->NFe->resolverNFeFacade(Q_Nota);
    // The main screen's log replaces the waiting message. It is copied as plain text in a single
    // colour and style, those currently set in the source log, so colours of individual lines are
    // not carried over.
    TRichEdit* log = F_eDoc->RichProgresso;
    RichProgressoEPEC->Lines()->Clear();
    RichProgressoEPEC->SelAttributes()->SetColor(log->SelAttributes()->Color());
    RichProgressoEPEC->SelAttributes()->SetStyle(log->SelAttributes()->Style());
    RichProgressoEPEC->Lines()->Add(log->Lines()->Text());
    if (RichProgressoEPEC->CanFocus()) RichProgressoEPEC->SetFocus();
  }
  exibirProgresso("Processo Concluído", clBlack);
}
