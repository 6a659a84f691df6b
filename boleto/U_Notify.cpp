/*
 * Runs the window in which a user picks recipients, writes a message, attaches files and records
 * the result as e-mail notifications in the database. gerenciarNotificacoes must come before
 * sending: it stores the process, table and company, loads the senders and fills the recipient
 * table from the caller's entities. The send button turns the ticked rows into notification
 * objects, validates them, stores new addresses and inserts the notifications with their
 * attachments. Nothing is mailed here; the rows are written with ENVIADO at 0. The attachment list
 * and the entity list are shared by these steps through shared pointers.
 */
#include "U_Notify.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "db/DBDatabase.h"
#include "db/Field.h"
#include "db/Query.h"
#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "framework/C_PesquisaGlobal2.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/MailHeader.h"

using framework::Cria;
using framework::CriaBotao;

TF_Notify* F_Notify = nullptr;

namespace {

void Aviso(const std::string& texto) { MessageDlg(texto, mtWarning, {mbOK}); }
void Erro(const std::string& texto) { MessageDlg(texto, mtError, {mbOK}); }

// Text made of spaces alone counts as blank, so it does not pass as a filled-in field.
bool EmBranco(const Variant& v) { return Trim(VarToStr(v)).empty(); }

// The characters an address may not hold (the backslash among them).
const char* const kProibidos = "àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³";

// Splits UTF-8 text into whole characters, taking the length of each from its first byte: below
// 0x80 one byte, below 0xE0 two, below 0xF0 three, otherwise four. An accented letter such as ã,
// stored as C3 A3, becomes one element. Comparing single bytes instead would confuse different
// accented letters that share a first byte. A sequence cut off at the end of the text yields a
// shorter last element.
std::vector<std::string> CodePoints(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Binary mode keeps the bytes exactly as they are on disk, which an attachment needs. A file that
// cannot be opened raises an exception, which notificar reports as an attachment error.
std::string LeArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw Exception("Não foi possível ler o arquivo " + caminho);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The entity takes ownership of the tag. Tags keep the order in which they were added, and that
// order matters because SubstituiVariavelMensagem applies them one after another. Repeated names
// are not filtered.
bool TEntidade::adicionarTag(std::unique_ptr<TTag> Tag) {
  ListaTags.push_back(std::move(Tag));
  return false;
}

bool TEntidade::adicionarTag(const Variant& variavel, const Variant& valor) {
  return adicionarTag(std::make_unique<TTag>(variavel, valor));
}

TF_Notify::TF_Notify(TComponent* AOwner) : TF_Single_Form5(AOwner) {
  SetName("F_Notify");
  SetCaption("Notificação");
  SetBounds(0, 0, 1016, 563);
  // The search window is created only if nobody has done so yet, and it belongs to Application, so
  // it outlives this form. The address and subject searches both rely on it.
  if (!F_PesquisaGlobal2) F_PesquisaGlobal2 = TCustomForm::Create<TF_PesquisaGlobal2>(Application);

  btnEnviar = CriaBotao(this, ToolBar1, "btnEnviar", "&Enviar", "Enviar Notificação");
  btnEnviar->OnClick = [this](TObject* s) { btnEnviarClick(s); };

  qryRemetente = framework::CriaConsulta(this, "qryRemetente");
  // The constant in the second column puts the default sender of the process ahead of the user's
  // own addresses. gerenciarNotificacoes preselects the first row and depends on this order.
  qryRemetente->SQL().SetText(
      "SELECT P.REMETENTE_DEFAULT, 1 ORDEM\n"
      "  FROM NORVA.PROCESSO_NOTIFICACAO P\n"
      " WHERE P.ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO_NOTIFICACAO\n"
      "UNION ALL\n"
      "SELECT EE.EMAIL, 2\n"
      "  FROM NORVA_RH.FUNCIONARIO F, NORVA_VEN.ENTIDADE_EMAIL EE\n"
      " WHERE EE.ID_ENTIDADE = F.ID_ENTIDADE\n"
      "   AND TRIM(F.USERNAME) = :USUARIO\n"
      " ORDER BY 2");
  dsRemetente = Cria<TDataSource>(this, "dsRemetente");
  dsRemetente->SetDataSet(qryRemetente);

  // An in-memory table, so ticks and edited addresses stay local until sending. SELECIONADO holds
  // 1 or 0, and EMAIL is a memo because one row can hold several addresses joined by semicolons.
  qryDestinatario = Cria<TMemTable>(this, "qryDestinatario");
  qryDestinatario->AddFieldDef("SELECIONADO", ftInteger);
  qryDestinatario->AddFieldDef("CODIGO_CLIENTE", ftFloat);
  qryDestinatario->AddFieldDef("RAZAO_SOCIAL", ftString, 100);
  qryDestinatario->AddFieldDef("EMAIL", ftMemo);
  qryDestinatario->AddFieldDef("ID_ENTIDADE", ftFloat);
  dsDestinatario = Cria<TDataSource>(this, "dsDestinatario");
  dsDestinatario->SetDataSet(qryDestinatario);

  pnlRemetente = Cria<TPanel>(this, "pnlRemetente", this);
  pnlRemetente->SetAlign(alTop);
  pnlRemetente->SetHeight(34);
  pnlRemetente->SetBevelOuter(bvNone);
  lblRemetente = Cria<TLabel>(this, "lblRemetente", pnlRemetente);
  lblRemetente->SetCaption("Remetente");
  lblRemetente->SetBounds(8, 10, 60, 13);
  cmbRemetente = Cria<TDBLookupComboBox>(this, "cmbRemetente", pnlRemetente);
  cmbRemetente->SetBounds(72, 6, 400, 21);
  cmbRemetente->SetListSource(dsRemetente);
  cmbRemetente->SetKeyField("REMETENTE_DEFAULT");
  cmbRemetente->SetListField("REMETENTE_DEFAULT");

  gbDestinatarios = Cria<TGroupBox>(this, "gbDestinatarios", this);
  gbDestinatarios->SetCaption("Destinatários");
  gbDestinatarios->SetAlign(alLeft);
  gbDestinatarios->SetWidth(520);
  auto* botoes = Cria<TPanel>(this, "pnlBotoesDestinatario", gbDestinatarios);
  botoes->SetAlign(alRight);
  botoes->SetWidth(124);
  botoes->SetBevelOuter(bvNone);
  int y = 4;
  // The tuples carry the addresses of the member pointers, because the loop itself creates each
  // button and stores it in its field. The buttons stand 30 units apart, at 4, 34, 64 and 94. The
  // handlers are assigned after the loop, once the fields point to real buttons.
  for (auto [botao, nome, dica] : {std::tuple{&btnEmailDestinatario, "btnEmailDestinatario", "Selecionar outro e-mail"},
                                   std::tuple{&b_SelecionarTodos, "b_SelecionarTodos", "Selecionar Todos"},
                                   std::tuple{&b_DesmarcarTodos, "b_DesmarcarTodos", "Desmarcar Todos"},
                                   std::tuple{&b_InverterSelecao, "b_InverterSelecao", "Inverter Seleção"}}) {
    *botao = CriaBotao(this, botoes, nome, nome == std::string("btnEmailDestinatario") ? "" : dica, dica);
    (*botao)->SetBounds(4, y, 116, 26);
    y += 30;
  }
  btnEmailDestinatario->OnClick = [this](TObject* s) { btnEmailDestinatarioClick(s); };
  b_SelecionarTodos->OnClick = [this](TObject* s) { b_SelecionarTodosClick(s); };
  b_DesmarcarTodos->OnClick = [this](TObject* s) { b_DesmarcarTodosClick(s); };
  b_InverterSelecao->OnClick = [this](TObject* s) { b_InverterSelecaoClick(s); };

  cxGridDestinatario = Cria<TcxGrid>(this, "cxGridDestinatario", gbDestinatarios);
  cxGridDestinatario->SetAlign(alClient);
  cxGridDestinatarioDBTV = Cria<TcxGridDBTableView>(this, "cxGridDestinatarioDBTV");
  cxGridDestinatarioDBTV->DataController()->SetDataSource(dsDestinatario);
  cxGridDestinatarioDBTV->DataController()->SetKeyFieldNames("ID_ENTIDADE");
  cxGridDestinatarioDBTV->OptionsView().GroupByBox = false;
  // The user can neither add nor delete rows: recipients come from the caller's entity list, and
  // leaving one out is done by clearing its tick.
  cxGridDestinatarioDBTV->OptionsData().Inserting = false;
  cxGridDestinatarioDBTV->OptionsData().Deleting = false;
  cxGridDestinatarioDBTV->ApplyStyleSheet("Windows Standard");
  TcxGridLevel* nivel = cxGridDestinatario->AddLevel();
  nivel->SetName("cxGridDestinatarioLevel1");
  nivel->SetGridView(cxGridDestinatarioDBTV);
  auto coluna = [this](const char* campo, const char* titulo, int largura, bool editavel) {
    TcxGridDBColumn* c = cxGridDestinatarioDBTV->CreateColumn();
    c->SetName(std::string("cxGridDestinatarioDBTV") + campo);
    c->SetCaption(titulo);
    c->DataBinding()->SetFieldName(campo);
    c->SetWidth(largura);
    c->Options().Editing = editavel;
    return c;
  };
  cxGridDestinatarioDBTVSELECIONADO = coluna("SELECIONADO", "", 24, true);
  cxGridDestinatarioDBTVSELECIONADO->SetPropertiesClassName("TcxCheckBoxProperties");
  cxGridDestinatarioDBTVSELECIONADO->CheckProperties()->SetValueChecked(1);
  cxGridDestinatarioDBTVSELECIONADO->CheckProperties()->SetValueUnchecked(0);
  // The tick reaches the dataset as soon as it is clicked, without waiting for the user to leave
  // the cell.
  cxGridDestinatarioDBTVSELECIONADO->CheckProperties()->SetImmediatePost(true);
  cxGridDestinatarioDBTVSELECIONADO->Options().Sorting = false;
  cxGridDestinatarioDBTVSELECIONADO->Options().Filtering = false;
  cxGridDestinatarioDBTVCODIGO_CLIENTE = coluna("CODIGO_CLIENTE", "Código", 60, false);
  cxGridDestinatarioDBTVRAZAO_SOCIAL = coluna("RAZAO_SOCIAL", "Razão Social", 200, false);
  cxGridDestinatarioDBTVEMAIL = coluna("EMAIL", "e-mail", 190, true);
  cxGridDestinatarioDBTVID_ENTIDADE = coluna("ID_ENTIDADE", "ID_ENTIDADE", 60, false);
  // Kept out of sight but still needed: ID_ENTIDADE is the key of the grid and becomes the key of
  // the notification.
  cxGridDestinatarioDBTVID_ENTIDADE->SetVisible(false);

  auto* direita = Cria<TPanel>(this, "pnlMensagem", this);
  direita->SetAlign(alClient);
  direita->SetBevelOuter(bvNone);
  lblAssunto = Cria<TLabel>(this, "lblAssunto", direita);
  lblAssunto->SetCaption("Assunto");
  lblAssunto->SetBounds(8, 4, 60, 13);
  edtAssunto = Cria<TEdit>(this, "edtAssunto", direita);
  edtAssunto->SetBounds(8, 20, 430, 21);
  btnLocalizarAssunto = CriaBotao(this, direita, "btnLocalizarAssunto", "", "Selecionar o Assunto");
  btnLocalizarAssunto->SetBounds(442, 18, 26, 26);
  btnLocalizarAssunto->Glyph()->LoadFromResourceName("search");  // the hint says what it does
  btnLocalizarAssunto->SetShowHint(true);
  btnLocalizarAssunto->OnClick = [this](TObject* s) { btnLocalizarAssuntoClick(s); };
  lblMensagem = Cria<TLabel>(this, "lblMensagem", direita);
  lblMensagem->SetCaption("Mensagem");
  lblMensagem->SetBounds(8, 48, 60, 13);
  meMensagens = Cria<TMemo>(this, "meMensagens", direita);
  meMensagens->SetBounds(8, 64, 470, 248);

  pnlAnexos = Cria<TPanel>(this, "pnlAnexos", direita);
  pnlAnexos->SetAlign(alBottom);
  pnlAnexos->SetHeight(150);
  pnlAnexos->SetBevelOuter(bvNone);
  lblAnexo = Cria<TLabel>(this, "lblAnexo", pnlAnexos);
  lblAnexo->SetCaption("Anexo");
  lblAnexo->SetBounds(8, 4, 60, 13);
  btnAnexarArquivo = CriaBotao(this, pnlAnexos, "btnAnexarArquivo", "Anexar Arquivo", "Anexar Arquivo");
  btnAnexarArquivo->SetBounds(260, 0, 100, 24);
  btnRemoverAnexo = CriaBotao(this, pnlAnexos, "btnRemoverAnexo", "Remover Anexo", "Remover Anexo");
  btnRemoverAnexo->SetBounds(364, 0, 100, 24);
  btnAnexarArquivo->OnClick = [this](TObject* s) { btnAnexarArquivoClick(s); };
  btnRemoverAnexo->OnClick = [this](TObject* s) { btnRemoverAnexoClick(s); };
  lvAnexos = Cria<TListView>(this, "lvAnexos", pnlAnexos);
  lvAnexos->SetBounds(8, 28, 470, 118);
  lvAnexos->SetViewStyle(vsReport);
  lvAnexos->AddColumn("Arquivo", 360);
  lvAnexos->AddColumn("Tamanho", 100);
  lvAnexos->OnDblClick = [this](TObject* s) { lvAnexosDblClick(s); };
  OpenDialog1 = Cria<TOpenDialog>(this, "OpenDialog1");
  OpenDialog1->SetFilter("*.*");
}

// Rebuilds the visible list from listaAnexos, so attachments added before the window opened appear
// too. Clearing first prevents duplicate lines when the window is shown again.
void TF_Notify::FormShow(TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  lvAnexos->ClearItems();
  for (const auto& a : listaAnexos) listarAnexo(*a);
}

// Changes only the display; listaAnexos is kept by adicionarAnexo and removerAnexo. The caption
// must be the plain file name, because removal and opening look the attachment up by it.
void TF_Notify::listarAnexo(const TAnexo& anexo) {
  TListItem* item = lvAnexos->AddItem();
  item->Caption = VarToStr(anexo.nomeArquivo);
  item->SubItems.Add(anexo.tamanhoArquivo);
  lvAnexos->ItemsChanged();
}

// Prepares the window for one process. The process number has to be stored before the grid is
// filled, since alimentarGridDestinatario derives the address type from it.
void TF_Notify::gerenciarNotificacoes(double idTipoProcesso, const std::string& tabela,
                                      const std::vector<std::shared_ptr<TEntidade>>& ListaEntidade,
                                      double vCodigoEmpresa, bool vExibiListaAnexos) {
  idProcesso = idTipoProcesso;
  vTabela = tabela;
  codigoEmpresa = vCodigoEmpresa;
  pnlAnexos->SetVisible(vExibiListaAnexos);
  // When the attachment panel is hidden, the memo grows by 130 units to use the space it leaves.
  meMensagens->SetHeight(vExibiListaAnexos ? 248 : 378);
  qryDestinatario->Close();
  qryDestinatario->Open();
  qryRemetente->Close();
  // The parameters are set while the query is closed, so that the following Open runs with the new
  // process and user. The user name is trimmed to match the TRIM in the SQL.
  qryRemetente->ParamByName("ID_PROCESSO_NOTIFICACAO")->SetAsFloat(idProcesso);
  qryRemetente->ParamByName("USUARIO")->SetAsString(Trim(RetornaUsuarioOracle()));
  qryRemetente->Open();
  // With no sender found, the combo box is left as it was, and validarListaDeEmail later refuses a
  // blank sender.
  if (!qryRemetente->IsEmpty()) cmbRemetente->SetKeyValue(qryRemetente->FieldByName("REMETENTE_DEFAULT")->Value());
  alimentarGridDestinatario(ListaEntidade);
  // The entities are kept as shared pointers, not copies, so their tags are at hand when sending,
  // and a tag value changed by notificar is also seen by the caller.
  ListaEntidades = ListaEntidade;
}

// Adds one ticked row for each entity found in the database, with its addresses of the type that
// fits the process. The outer join keeps entities that have no address, so they appear with a
// blank EMAIL for the user to fill in. An entity given twice gets two rows.
void TF_Notify::alimentarGridDestinatario(const std::vector<std::shared_ptr<TEntidade>>& ListaEntidade) {
  const std::string tipo = TipoEmailProcesso(idProcesso);
  auto q = framework::ConsultaAvulsa(
      "SELECT E.CODIGO_ENTIDADE, E.NOME, EE.EMAIL, NVL(EE.TIPO_MAIL, 'PE') TIPO_MAIL\n"
      "  FROM NORVA_VEN.ENTIDADE E LEFT JOIN NORVA_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = E.ID_ENTIDADE\n"
      " WHERE E.ID_ENTIDADE = :ID_ENTIDADE\n"
      " ORDER BY EE.ID_ENTIDADE_EMAIL");
  qryDestinatario->DisableControls();
  // Re-enables the controls through a destructor, so the grid is not left frozen if a query fails
  // halfway.
  struct Reabilita {
    TDataSet* d;
    ~Reabilita() { d->EnableControls(); }
  } reabilita{qryDestinatario};
  for (const auto& entidade : ListaEntidade) {
    q->Close();
    q->ParamByName("ID_ENTIDADE")->SetValue(entidade->idEntidade);
    q->Open();
    // An identifier unknown to the database is passed over without a message.
    if (q->IsEmpty()) continue;
    qryDestinatario->Append();
    qryDestinatario->FieldByName("SELECIONADO")->SetAsInteger(1);
    // Code and name are read from the first row, before the loop below moves the cursor through
    // the addresses.
    qryDestinatario->FieldByName("CODIGO_CLIENTE")->SetValue(q->FieldByName("CODIGO_ENTIDADE")->Value());
    qryDestinatario->FieldByName("RAZAO_SOCIAL")->SetAsString(q->FieldByName("NOME")->AsString());
    qryDestinatario->FieldByName("ID_ENTIDADE")->SetValue(entidade->idEntidade);
    std::string emails;
    // Process 1 with rows of type FI, PE and FI gives the two FI addresses joined by a semicolon.
    // For a process without a type of its own, tipo is empty and the field stays blank.
    for (; !q->Eof(); q->Next())
      if (!tipo.empty() && q->FieldByName("TIPO_MAIL")->AsString() == tipo && !q->FieldByName("EMAIL")->IsNull())
        emails += (emails.empty() ? "" : ";") + q->FieldByName("EMAIL")->AsString();
    qryDestinatario->FieldByName("EMAIL")->SetAsString(emails);
    qryDestinatario->Post();
  }
  qryDestinatario->First();
}

// Builds one notification for each ticked row. Sender, subject and message are the same for all of
// them; tags are replaced later, in notificar, so the texts here still hold the variable names.
void TF_Notify::alimentarListaNotificacoes() {
  listaNotificacoes.clear();
  const std::string remetente = VarToStr(cmbRemetente->KeyValue());
  const std::string mensagem = meMensagens->Text();
  for (qryDestinatario->First(); !qryDestinatario->Eof(); qryDestinatario->Next()) {
    if (qryDestinatario->FieldByName("SELECIONADO")->AsInteger() != 1) continue;
    auto n = std::make_unique<TNotificacoes>();
    n->assunto = Variant(edtAssunto->Text());
    n->mensagem = Variant(mensagem);
    n->remetente = Variant(remetente);
    n->destinatario = Variant(qryDestinatario->FieldByName("EMAIL")->AsString());
    n->tabela = Variant(vTabela);
    n->chave = Variant(qryDestinatario->FieldByName("ID_ENTIDADE")->AsString());
    n->nome = Variant(qryDestinatario->FieldByName("RAZAO_SOCIAL")->AsString());
    n->idProcesso = Variant(idProcesso);
    n->codigoEmpresa = Variant(codigoEmpresa);
    // Each notification receives the full list, including files meant for a single entity;
    // notificar picks out the ones that apply.
    n->ListaAnexos = listaAnexos;
    // Finds the caller's entity again by comparing identifiers as text, because the row's key was
    // stored as a string. Without a match Entidade stays empty, and notificar then works without
    // tags.
    for (const auto& e : ListaEntidades)
      if (VarToStr(e->idEntidade) == VarToStr(n->chave)) {
        n->Entidade = e;
        break;
      }
    listaNotificacoes.push_back(std::move(n));
  }
}

void TF_Notify::btnEnviarClick(TObject*) {
  if (MessageDlg("Deseja Enviar as Notificações?", mtConfirmation, {mbYes, mbNo}) != mrYes) return;
  // Posts a row still being edited, so that the search for ticked rows and the list built from
  // them see the user's last change.
  qryDestinatario->CheckBrowseMode();
  if (!qryDestinatario->Locate("SELECIONADO", Variant(1))) {
    Aviso("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.");
    return;
  }
  // Empties the notification list on every exit, including the early return after an error and a
  // rethrown exception.
  struct Libera {
    std::vector<std::unique_ptr<TNotificacoes>>& lista;
    ~Libera() { lista.clear(); }
  } libera{listaNotificacoes};
  try {
    alimentarListaNotificacoes();
    // Validation comes before both writing steps, so a list with a bad entry stores neither
    // addresses nor notifications.
    if (validarListaDeEmail(listaNotificacoes)) {
      gravarEmailsEntidade(listaNotificacoes, idProcesso);
      notificar(listaNotificacoes);
      MessageDlg("Notificações Geradas com Sucesso!", mtInformation, {mbOK});
    }
  } catch (const EAbort&) {
    // EAbort is the silent exception of the runtime library, so it is passed on without an error
    // box.
    throw;
  } catch (const std::exception& e) {
    Erro(std::string("Erro: ") + e.what());
    // Returning here skips the exit call below, so the window and the typed text remain after an
    // error.
    return;
  }
  listaNotificacoes.clear();
  B_SairClick(B_Sair);
}

void TF_Notify::btnEmailDestinatarioClick(TObject*) {
  if (!qryDestinatario->Active() || qryDestinatario->IsEmpty()) return;
  const std::string tipo = idProcesso == 1 ? "FI" : idProcesso == 2 ? "CP" : "TODOS";
  // the code comes from the entity's row, written as a number
  const std::string codigo = FloatToStr(qryDestinatario->FieldByName("CODIGO_CLIENTE")->AsFloat());
  const std::string sql =
      "SELECT EE.EMAIL \"e-mail\",\n"
      "       DECODE(NVL(EE.TIPO_MAIL, 'PE'), 'FI', 'Financeiro', 'FA', 'Faturamento', 'CO', 'Comercial',\n"
      "              'EX', 'Exportação', 'PE', 'Pessoal', 'CP', 'Compras', 'Transferencia de Arquivos') \"Tipo\"\n"
      "  FROM NORVA_VEN.ENTIDADE E, NORVA_VEN.ENTIDADE_EMAIL EE\n"
      " WHERE EE.ID_ENTIDADE = E.ID_ENTIDADE\n"
      "   AND E.CODIGO_ENTIDADE = " + codigo + "\n"
      "   AND NVL(EE.TIPO_MAIL, 'PE') <> '" + tipo + "'\n";
  const Variant escolhido = F_PesquisaGlobal2->Open(sql, 1, 1, 1, pgWordSearch);
  // A null or empty result means that nothing was chosen, and the row is left untouched.
  if (VarIsNull(escolhido) || VarToStr(escolhido).empty()) return;
  const std::string atual = qryDestinatario->FieldByName("EMAIL")->AsString();
  qryDestinatario->Edit();
  // A chosen address is added to those already there, separated by a semicolon, and replaces
  // nothing.
  qryDestinatario->FieldByName("EMAIL")->SetAsString(atual.empty() ? VarToStr(escolhido) : atual + ";" + VarToStr(escolhido));
  qryDestinatario->Post();
}

// Modes 0 and 1 write that value to every row, and mode 2 inverts: a 1 becomes 0 and anything else
// becomes 1. A pending edit is posted first, so an inversion starts from what the user sees. The
// cursor ends on the first row.
void TF_Notify::marcarDestinatarios(int modo) {
  if (!qryDestinatario->Active()) return;
  qryDestinatario->CheckBrowseMode();
  for (qryDestinatario->First(); !qryDestinatario->Eof(); qryDestinatario->Next()) {
    const int atual = qryDestinatario->FieldByName("SELECIONADO")->AsInteger();
    qryDestinatario->Edit();
    qryDestinatario->FieldByName("SELECIONADO")->SetAsInteger(modo == 2 ? (atual == 1 ? 0 : 1) : modo);
    qryDestinatario->Post();
  }
  qryDestinatario->First();
}

void TF_Notify::b_SelecionarTodosClick(TObject*) { marcarDestinatarios(1); }
void TF_Notify::b_DesmarcarTodosClick(TObject*) { marcarDestinatarios(0); }
void TF_Notify::b_InverterSelecaoClick(TObject*) { marcarDestinatarios(2); }

void TF_Notify::btnLocalizarAssuntoClick(TObject*) {
  const std::string sql =
      "SELECT ID_AUTO_TEXTO, ASSUNTO, MENSAGEM\n"
      "  FROM NORVA.AUTO_TEXTO\n"
      " WHERE ID_PROCESSO_NOTIFICACAO = " + FloatToStr(idProcesso) + "\n";
  const Variant escolhido = F_PesquisaGlobal2->Open(sql, 1, 2, 1, pgWordSearch);
  if (VarIsNull(escolhido) || VarToStr(escolhido).empty()) return;
  // The search returns just the key, so subject and message are read again by it. The row may be
  // gone by then, in which case the window keeps its texts.
  auto q = framework::ConsultaAvulsa("SELECT ASSUNTO, MENSAGEM FROM NORVA.AUTO_TEXTO WHERE ID_AUTO_TEXTO = :ID_AUTO_TEXTO");
  q->ParamByName("ID_AUTO_TEXTO")->SetValue(escolhido);
  q->Open();
  if (q->IsEmpty()) return;
  edtAssunto->SetText(q->FieldByName("ASSUNTO")->AsString());
  // The subject is replaced but the message is added after the existing text. Choosing two texts
  // in a row leaves the second subject and both messages.
  meMensagens->Lines()->Add(q->FieldByName("MENSAGEM")->AsString());
}

void TF_Notify::btnAnexarArquivoClick(TObject*) {
  if (!OpenDialog1->Execute()) return;
  const std::string caminho = OpenDialog1->FileName();
  if (!FileExists(caminho)) return;
  TAnexo anexo;
  anexo.nomeArquivo = Variant(ExtractFileName(caminho));
  anexo.caminhoArquivo = caminho;
  anexo.tamanhoArquivo = getTamanhoArquivoFormatado(caminho);
  // Owner 0 marks the file as meant for all recipients. It is listed only when accepted, which
  // keeps the visible list and listaAnexos equal. Only the path is kept; the content is read when
  // the notification is recorded, so the file must still exist then.
  if (adicionarAnexo(anexo, 0)) listarAnexo(anexo);
}

void TF_Notify::btnRemoverAnexoClick(TObject*) {
  TListItem* item = lvAnexos->Selected();
  if (!item) return;
  // The name is copied before the item is deleted, because it is needed afterwards to remove the
  // attachment itself.
  const std::string nome = item->Caption;
  for (int i = 0; i < lvAnexos->ItemCount(); ++i)
    if (lvAnexos->Items(i) == item) {
      lvAnexos->DeleteItem(i);
      break;
    }
  lvAnexos->ItemsChanged();
  removerAnexo(nome);
}

void TF_Notify::lvAnexosDblClick(TObject*) {
  TListItem* item = lvAnexos->Selected();
  if (!item) return;
  for (const auto& a : listaAnexos)
    if (VarToStr(a->nomeArquivo) == item->Caption) {
      AbreArquivo(a->caminhoArquivo);
      return;
    }
}

// The file name alone identifies an attachment, without its folder: two files of the same name
// from different folders collide, and the second is refused with a warning. Removal and opening by
// name depend on this uniqueness. The list stores its own copy, so later changes to the caller's
// object have no effect on it.
bool TF_Notify::adicionarAnexo(const TAnexo& anexo, double idEntidade) {
  for (const auto& a : listaAnexos)
    if (VarToStr(a->nomeArquivo) == VarToStr(anexo.nomeArquivo)) {
      Aviso("ATENÇÃO: O Arquivo \" " + VarToStr(anexo.nomeArquivo) + "\" já foi anexado. Por favor verifique.");
      return false;
    }
  auto copia = std::make_shared<TAnexo>(anexo);
  copia->idEntidade = Variant(idEntidade);
  listaAnexos.push_back(std::move(copia));
  return true;
}

void TF_Notify::removerAnexo(const std::string& arquivo) {
  std::erase_if(listaAnexos, [&](const std::shared_ptr<TAnexo>& a) { return VarToStr(a->nomeArquivo) == arquivo; });
}

// Type used for reading addresses. Empty means that no address is filled in beforehand, whereas
// TipoEmailGravacao falls back to PE, the same value the queries give to a null type.
std::string TF_Notify::TipoEmailProcesso(double idProcesso) {
  return idProcesso == 1 ? "FI" : idProcesso == 2 ? "CP" : "";
}

std::string TF_Notify::TipoEmailGravacao(double idProcesso) {
  return idProcesso == 1 ? "FI" : idProcesso == 2 ? "CP" : "PE";
}

// A check of form only, made on whole characters: at least eight of them, exactly one @, at least
// one dot, and none of the characters in kProibidos. Whether the address exists is not tested.
bool TF_Notify::validarEmail(const std::string& email) {
  const std::vector<std::string> c = CodePoints(email);
  // This also guarantees that front and back below have something to return.
  if (c.size() < 8) return false;
  size_t arrobas = 0, arroba = 0;
  bool ponto = false;
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i] == "@") {
      ++arrobas;
      arroba = i;
    }
    ponto = ponto || c[i] == ".";
  }
  if (arrobas != 1 || !ponto) return false;
  for (const std::string& ponta : {c.front(), c.back()})
    if (ponta == "." || ponta == "@") return false;
  // Both neighbours exist, because the check above has already refused an @ in first or last
  // place. Moving this line before it could read outside the vector.
  if (c[arroba - 1] == "." || c[arroba + 1] == ".") return false;
  const std::vector<std::string> proibidos = CodePoints(kProibidos);
  for (const std::string& x : c)
    for (const std::string& p : proibidos)
      if (x == p) return false;
  return true;
}

// Stops at the first problem and names the entity concerned, so the user sees one warning at a
// time. An empty list passes.
bool TF_Notify::validarListaDeEmail(const std::vector<std::unique_ptr<TNotificacoes>>& pListaNotificacoes) {
  for (const auto& n : pListaNotificacoes) {
    const std::string quem = VarToStr(n->chave) + " - " + VarToStr(n->nome) + "!";
    // The order of the entries is the order of the warnings: with both message and subject blank,
    // the message is reported first.
    const std::pair<const Variant*, const char*> campos[] = {
        {&n->mensagem, "É Necessário Informar uma Mensagem para a Entidade: "},
        {&n->remetente, "É Necessário Informar o Remetente para a Entidade: "},
        {&n->assunto, "É Necessário Informar o Assunto para a Entidade: "},
        {&n->destinatario, "É Necessário informar o Email para a Entidade: "}};
    for (const auto& [valor, texto] : campos)
      if (EmBranco(*valor)) {
        Aviso(texto + quem);
        return false;
      }
    // One invalid address among several rejects the whole list, not just that entry.
    for (const std::string& email : QuebraTexto(Trim(VarToStr(n->destinatario)), ";"))
      if (!validarEmail(email)) {
        Aviso("Email Inválido para a Entidade: " + quem);
        return false;
      }
  }
  return true;
}

// Each tag works on the result of the previous one, so a value that contains the name of a later
// tag is expanded as well. Case is ignored, and a tag with an empty name is skipped because there
// is nothing to search for.
std::string TF_Notify::SubstituiVariavelMensagem(const std::vector<std::unique_ptr<TTag>>& ListaTags,
                                                 const std::string& mensagemOriginal) {
  std::string texto = mensagemOriginal;
  for (const auto& tag : ListaTags) {
    const std::string variavel = VarToStr(tag->variavel);
    if (!variavel.empty()) texto = StringReplace(texto, variavel, VarToStr(tag->valor), rfReplaceAll | rfIgnoreCase);
  }
  return texto;
}

int64_t TF_Notify::TamanhoArquivoBytes(const std::string& arquivo) {
  // With the error code, file_size reports a failure without throwing. The result -1 keeps that
  // apart from an empty file, whose size is 0.
  std::error_code erro;
  const auto tamanho = std::filesystem::file_size(arquivo, erro);
  return erro ? -1 : static_cast<int64_t>(tamanho);
}

std::string TF_Notify::getTamanhoArquivoFormatado(const std::string& Caminho) {
  // the whole size: files above 2 GB are not cut to 32 bits
  const double bytes = static_cast<double>(TamanhoArquivoBytes(Caminho));
  // The limits are powers of 1024 and are compared strictly: 1536 bytes give 1.5 Kb, and exactly
  // 1048576 bytes still appear as 1024 Kb, not as 1 Mb.
  if (bytes > 1073741824) return FormatFloat("#.## Gb", bytes / 1073741824);
  if (bytes > 1048576) return FormatFloat("#.## Mb", bytes / 1048576);
  if (bytes <= 1024) return FormatFloat("#.## bytes", bytes);
  return FormatFloat("#.## Kb", bytes / 1024);
}

// Stores the addresses used in this sending under the entity, so that the next notification of the
// same process can offer them. Each address has its own try block, so one failure does not keep
// the others from being saved.
void TF_Notify::gravarEmailsEntidade(const std::vector<std::unique_ptr<TNotificacoes>>& pListaNotificacoes,
                                     double idProcesso) {
  const std::string tipo = TipoEmailGravacao(idProcesso);
  for (const auto& n : pListaNotificacoes) {
    // Line breaks typed into the memo field are removed, since they would otherwise become part of
    // an address. Blank parts, such as the one after the added semicolon, are skipped below.
    const std::string texto = StringReplace(VarToStr(n->destinatario) + ";", "\r\n", "", rfReplaceAll);
    for (const std::string& parte : QuebraTexto(texto, ";")) {
      const std::string email = Trim(parte);
      if (email.empty()) continue;
      try {
        // The comparison ignores case but includes the type: an address known only as PE is stored
        // once more as FI when process 1 uses it. New addresses are written in lower case.
        auto existe = framework::ConsultaAvulsa(
            "SELECT 1 FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID_ENTIDADE AND NVL(TIPO_MAIL, 'PE') = :TIPO_MAIL\n"
            "   AND UPPER(EMAIL) = UPPER(:EMAIL)");
        existe->ParamByName("ID_ENTIDADE")->SetAsString(VarToStr(n->chave));
        existe->ParamByName("TIPO_MAIL")->SetAsString(tipo);
        existe->ParamByName("EMAIL")->SetAsString(email);
        existe->Open();
        if (!existe->IsEmpty()) continue;
        auto insere = framework::ConsultaAvulsa(
            "INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)\n"
            "VALUES (NORVA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :ID_ENTIDADE, :TIPO_MAIL, LOWER(:EMAIL))");
        insere->ParamByName("ID_ENTIDADE")->SetAsString(VarToStr(n->chave));
        insere->ParamByName("TIPO_MAIL")->SetAsString(tipo);
        insere->ParamByName("EMAIL")->SetAsString(email);
        insere->ExecSQL();
        TDatabase* banco = DataModule_Library->Database1;
        if (banco->InTransaction()) banco->Commit();
      } catch (const std::exception&) {
        // an address that cannot be saved does not stop the notice
      }
    }
  }
}

// Records each notification and then its attachments, going on to the next after a failure. The
// result is true only if at least one was attempted and nothing failed; an empty list gives false.
bool TF_Notify::notificar(const std::vector<std::unique_ptr<TNotificacoes>>& pListaNotificacoes) {
  bool tentou = false, falhou = false;
  const std::string usuario = Trim(RetornaUsuarioOracle());
  for (const auto& n : pListaNotificacoes) {
    // The number is drawn beforehand because the attachment rows need it to refer to their
    // notification. This stands outside the try block, so an exception here ends the whole run.
    const double id = RetornaSequence("NORVA.SQ_NOTIFICACAO");
    const std::string entidade = n->Entidade ? VarToStr(n->Entidade->idEntidade) : std::string();
    std::vector<std::shared_ptr<TAnexo>> anexos;
    std::string nomes;
    for (const auto& a : n->ListaAnexos) {
      const std::string dono = VarToStr(a->idEntidade);
      // A file without an owner, or with owner 0, goes to everybody; any other goes only to its
      // own entity. With owners 0, 15 and 20, the notification for entity 15 gets the first two.
      if (dono.empty() || dono == "0" || dono == entidade) {
        anexos.push_back(a);
        nomes += (nomes.empty() ? "" : "; ") + VarToStr(a->nomeArquivo);
      }
    }
    // A static empty list lets tags be a reference in both cases. A copy is impossible, because
    // the list holds unique pointers.
    static const std::vector<std::unique_ptr<TTag>> semTags;
    const auto& tags = n->Entidade ? n->Entidade->ListaTags : semTags;
    for (const auto& tag : tags)
      if (VarToStr(tag->variavel) == "<LISTA_ANEXO>") {
        // Must happen before the substitution below, which reads this value. It is set anew for
        // each notification, since the file names can differ by entity. Only the first tag with
        // exactly this spelling is filled.
        tag->valor = Variant(nomes);
        break;
      }
    tentou = true;
    // the message is committed at once, then each attachment; a transaction of the caller's is the caller's
    TDatabase* banco = DataModule_Library->Database1;
    // Commit and Rollback below are called only when this method opened the transaction itself.
    const bool propria = !banco->InTransaction();
    if (propria) banco->StartTransaction();
    try {
      auto q = framework::ConsultaAvulsa(
          "INSERT INTO NORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,\n"
          "  REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
          "VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, SYSDATE, :USUARIO_CRIACAO, 'E', :REMETENTE, :DESTINATARIO,\n"
          "  :ASSUNTO, :MENSAGEM, 0, :TABELA, :CHAVE, :CODIGO_EMPRESA)");
      q->ParamByName("ID_NOTIFICACAO")->SetAsFloat(id);
      q->ParamByName("ID_PROCESSO_NOTIFICACAO")->SetValue(n->idProcesso);
      q->ParamByName("USUARIO_CRIACAO")->SetAsString(usuario);
      q->ParamByName("REMETENTE")->SetAsString(MailHeaderText(VarToStr(n->remetente)));
      q->ParamByName("DESTINATARIO")->SetAsString(MailHeaderText(VarToStr(n->destinatario)));
      // Tags are replaced first, so the inserted values also pass through MailHeaderText. The
      // sender and recipients go through it as well; the message body does not.
      q->ParamByName("ASSUNTO")->SetAsString(MailHeaderText(SubstituiVariavelMensagem(tags, VarToStr(n->assunto))));
      q->ParamByName("MENSAGEM")->SetAsString(SubstituiVariavelMensagem(tags, VarToStr(n->mensagem)));
      q->ParamByName("TABELA")->SetAsString(VarToStr(n->tabela));
      q->ParamByName("CHAVE")->SetAsString(VarToStr(n->chave));
      q->ParamByName("CODIGO_EMPRESA")->SetValue(n->codigoEmpresa);
      q->ExecSQL();
      if (propria) banco->Commit();
    } catch (const std::exception& e) {
      falhou = true;
      // The transaction may already have ended by the time the error arrives, so its state is
      // checked before rolling back.
      if (propria && banco->InTransaction()) banco->Rollback();
      Erro(std::string("Erro ao gerar Notificação. Erro: ") + e.what());
      // The attachments are skipped, because the notification they would refer to was not stored.
      continue;
    }
    for (const auto& a : anexos) {
      // Each attachment gets a transaction of its own when none is open, so a file that fails
      // undoes neither the message nor the files stored before it.
      const bool propriaAnexo = !banco->InTransaction();
      if (propriaAnexo) banco->StartTransaction();
      try {
        auto q = framework::ConsultaAvulsa(
            "INSERT INTO NORVA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)\n"
            "VALUES (NORVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)");
        q->ParamByName("ID_NOTIFICACAO")->SetAsFloat(id);
        // The file is read inside the try block, so one that was moved or deleted since it was
        // attached is reported and the next one is still tried.
        q->ParamByName("ANEXO")->SetAsBlob(LeArquivo(a->caminhoArquivo));
        q->ParamByName("NOME_ARQUIVO")->SetAsString(VarToStr(a->nomeArquivo));
        q->ExecSQL();
        if (propriaAnexo) banco->Commit();
      } catch (const std::exception& e) {
        falhou = true;
        if (propriaAnexo && banco->InTransaction()) banco->Rollback();
        Erro(std::string("Erro ao gerar Anexo Notificação. Erro: ") + e.what());
      }
    }
  }
  return tentou && !falhou;
}
