/*
 * Dialog that picks a stored document model, asks for its parameters and shows or prints the
 * result. Type "R" models go through the report component; others are filled by ModeloTexto once
 * per row and opened, or turned into PDF by LibreOffice and printed. Names tie the parts together:
 * an editor bears its parameter's name, its helpers add "lbl", "psq" or "lblPsq", and the data
 * sets use "RBqry_", "RBds_" and "RBpp_". edtDocumentoExit must build the parameter panel before
 * Documento runs, and in each output CriarConsultas comes before AtribuirParametros.
 */
#include "U_ImprimeDocumento.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "C_SaidaModelo.h"
#include "ModeloTexto.h"
#include "U_Preview.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "framework/C_PesquisaGlobal5.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"
#include "shell/LibreOffice.h"
#include "shell/PrintQueue.h"
#include "shell/Shell.h"
#include "ui/Dialogs.h"
#include "ui/cxEdit.h"

using framework::Cria;
using framework::CriaConsulta;
using namespace printing::mensagens;
using printing::Extensao;
using printing::GravaExclusivo;
using printing::NomeBase;
using printing::SoConsulta;

// ImprimeTermoCompromisso points this at its own window and sets it back to null when done.
TF_ImprimeDocumento* F_ImprimeDocumento = nullptr;

namespace {

namespace fs = std::filesystem;

const char* const kNaoLocalizado = "Atenção! Documento não localizado. Por favor verifique.";
const char* const kConcluido = "Processo Concluído!";

// The models of the user's groups; the user is compared whole, never as a pattern.
const char* const kTabelasModelo =
    "NORVA.MODELO_DOCUMENTO MODELO, NORVA.GRUPO_DOCUMENTO_PASTA PASTA, NORVA.GRUPO_DOCUMENTO_USUARIO GRUPO";
// Relies on the aliases MODELO, PASTA and GRUPO given in kTabelasModelo; the two strings must
// change together.
const char* const kCriterioModelo =
    "MODELO.ID_GRUPO_DOCUMENTO_PASTA = PASTA.ID_GRUPO_DOCUMENTO_PASTA AND PASTA.ID_GRUPO_DOCUMENTO = "
    "GRUPO.ID_GRUPO_DOCUMENTO AND GRUPO.USUARIO = TRIM(USER)";

// The outer join keeps queries that have no master, and NVL in the ordering puts those first.
// Queries marked PESQUISA serve the parameter search and are left out.
const char* const kConsultasModelo =
    "SELECT /*PRG #7730*/ Q.ID_MODELO_DOCUMENTO_QUERY,        Q.NOME,        Q.COMANDO_SQL,        QM.NOME NOME_MASTER "
    "  FROM NORVA.MODELO_DOCUMENTO_QUERY Q,        NORVA.MODELO_DOCUMENTO_QUERY QM  WHERE Q.ID_MODELO_DOCUMENTO = :1    "
    "AND NVL(Q.PESQUISA,0) = 0    AND QM.ID_MODELO_DOCUMENTO_QUERY(+) = Q.ID_QUERY_MASTER  ORDER BY "
    "NVL(Q.ID_QUERY_MASTER,0)";

// Text that is not a number gives 0 instead of raising.
double Numero(const std::string& texto) { return StrToFloatDef(Trim(texto), 0); }

// The statement must hold a parameter written ":1", whose name is "1". The query comes back open,
// on its first row, and the caller owns it.
std::unique_ptr<TQuery> ConsultaDoModelo(const std::string& sql, double IdModelo) {
  auto q = framework::ConsultaAvulsa(sql);
  q->ParamByName("1")->SetAsFloat(IdModelo);
  q->Open();
  return q;
}

// An identifier read from a result, quoted for a statement.
std::string Identificador(const std::string& nome) {
  // Quoting keeps accents and lower case in a column name such as Código. A quote inside the name
  // would end the quoting early, so it is refused.
  if (nome.empty() || nome.find('"') != std::string::npos)
    throw Exception("A pesquisa do parâmetro não tem uma primeira coluna utilizável.");
  return "\"" + nome + "\"";
}

}  // namespace

TF_ImprimeDocumento::TF_ImprimeDocumento(TComponent* AOwner) : TF_Print_Form5(AOwner) {
  SetName("F_ImprimeDocumento");
  SetCaption("Impressão de Documentos");
  SetBounds(0, 0, 481, 145);
  Label1 = Cria<TLabel>(this, "Label1", this);
  Label1->SetCaption("Documento");
  Label1->SetBounds(17, 64, 53, 13);
  edtDocumento = Cria<TEdit>(this, "edtDocumento", this);
  edtDocumento->SetBounds(78, 60, 56, 21);
  btnDocumento = Cria<TSpeedButton>(this, "btnDocumento", this);
  btnDocumento->SetBounds(136, 60, 22, 21);
  btnDocumento->SetFlat(true);
  lblDocumento = Cria<TLabel>(this, "lblDocumento", this);
  lblDocumento->SetCaption("<Nenhum>");
  lblDocumento->SetBounds(164, 64, 56, 13);
  lblDocumento->Font()->SetColor(clNavy);
  lblDocumento->Font()->SetStyle(fsBold);
  gbParametros = Cria<TGroupBox>(this, "gbParametros", this);
  gbParametros->SetCaption("Parâmetros");
  gbParametros->Font()->SetStyle(fsBold);
  gbParametros->SetAlign(alBottom);
  gbParametros->SetHeight(25);
  gbParametros->SetTabStop(true);
  qryParametros = CriaConsulta(this, "qryParametros",
                               "SELECT P.*, M.TIPO TIPO_MODELO\n"
                               "  FROM NORVA.MODELO_DOCUMENTO_PARAMETRO P, NORVA.MODELO_DOCUMENTO M\n"
                               " WHERE M.ID_MODELO_DOCUMENTO = P.ID_MODELO_DOCUMENTO\n"
                               "   AND P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO\n"
                               "   AND NVL(P.PARAMETRO_INTERNO,0) = 0\n"
                               " ORDER BY P.ORDEM");
  Q_Reports = CriaConsulta(this, "Q_Reports",
                           "SELECT * FROM NORVA.MODELO_DOCUMENTO WHERE ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO");
  ppDS_Reports = Cria<TDataSource>(this, "ppDS_Reports");
  ppDS_Reports->SetDataSet(Q_Reports);
  pp_Reports = Cria<TppDBPipeline>(this, "pp_Reports");
  pp_Reports->SetDataSource(ppDS_Reports);
  pp_Reports->SetUserName("_Reports");
  // Documento opens Q_Reports itself once the model is known.
  pp_Reports->OpenDataSource = false;
  ImageList = Cria<TImageList>(this, "ImageList");
  // the search buttons' picture: the model's own and its parameters'
  TPicture lupa;
  lupa.LoadFromResourceName("search");
  ImageList->Add(lupa);
  btnDocumento->Glyph()->Assign(lupa);

  // Both output buttons share one handler; B_VisualizaClick tells them apart by Sender.
  B_Imprime->OnClick = [this](TObject* s) { B_VisualizaClick(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  btnDocumento->OnClick = [this](TObject* s) { btnDocumentoClick(s); };
  edtDocumento->OnChange = [this](TObject* s) { edtDocumentoChange(s); };
  edtDocumento->OnEnter = [this](TObject* s) { edtDocumentoEnter(s); };
  edtDocumento->OnExit = [this](TObject* s) { edtDocumentoExit(s); };
  edtDocumento->OnKeyDown = [this](TObject* s, TKey& k, TShiftState st) { edtDocumentoKeyDown(s, k, st); };
  gbParametros->OnEnter = [this](TObject* s) { gbParametrosEnter(s); };
}

void TF_ImprimeDocumento::FormCreate(TObject* Sender) {
  TF_Print_Form5::FormCreate(Sender);
  // PastaDaSaida appends the new folder's name straight to this path.
  DiretorioTemp = shell::PrivateFolder("norva");
}

void TF_ImprimeDocumento::FormClose(TObject*, TCloseAction&) {
  RemoverConsultas(Numero(edtDocumento->Text()));
  LiberarAutomacao();
}

// ---- choosing a model ----------------------------------------------------------------------

void TF_ImprimeDocumento::btnDocumentoClick(TObject* Sender) {
  edtDocumento->SetFocus();
  const Variant escolhido = F_PesquisaGlobal5->Open(
      "SELECT MODELO.ID_MODELO_DOCUMENTO \"Código\", MODELO.DESCRICAO \"Descrição\"   FROM NORVA.MODELO_DOCUMENTO "
      "MODELO,        NORVA.GRUPO_DOCUMENTO_PASTA PASTA,        NORVA.GRUPO_DOCUMENTO_USUARIO GRUPO  WHERE "
      "MODELO.ID_GRUPO_DOCUMENTO_PASTA = PASTA.ID_GRUPO_DOCUMENTO_PASTA    AND PASTA.ID_GRUPO_DOCUMENTO = "
      "GRUPO.ID_GRUPO_DOCUMENTO    AND GRUPO.USUARIO = TRIM(USER) ",
      1, 1, 2, pgWordSearch, "");
  // Null or empty means nothing was chosen; the current model and its parameters stay.
  if (VarIsNull(escolhido) || VarIsEmpty(escolhido)) return;
  edtDocumento->SetText(VarToStr(escolhido));
  // Setting the text loads nothing by itself, so the exit handler is called to check the code and
  // build the panel.
  edtDocumentoExit(Sender);
}

void TF_ImprimeDocumento::edtDocumentoEnter(TObject*) { NovoDocumento.clear(); }

void TF_ImprimeDocumento::edtDocumentoChange(TObject*) { NovoDocumento = edtDocumento->Text(); }

void TF_ImprimeDocumento::edtDocumentoKeyDown(TObject*, TKey& Key, TShiftState) {
  // Loads the model at once. When the focus then leaves the field, the handler runs again and
  // returns because the text has not changed.
  if (Key == VK_TAB || Key == VK_RETURN) edtDocumentoExit(edtDocumento);
}

void TF_ImprimeDocumento::edtDocumentoExit(TObject*) {
  NovoDocumento = edtDocumento->Text();
  // AntigoDocumento holds the code last handled. Without this test, just passing through the field
  // would rebuild the panel and lose what the user typed.
  if (NovoDocumento == AntigoDocumento) return;
  // The data sets are found through the old model's query names, so they must go before
  // AntigoDocumento is overwritten.
  RemoverConsultas(StrToIntDef(Trim(AntigoDocumento), 0));
  LiberarAutomacao();
  AntigoDocumento = NovoDocumento;
  LimparParametros();
  if (Trim(NovoDocumento).empty()) return;
  // The group criterion goes into the lookup, so a model outside the user's groups counts as not
  // found.
  const Variant descricao =
      BuscaCampo(kTabelasModelo, "MODELO.DESCRICAO", "MODELO.ID_MODELO_DOCUMENTO", kCriterioModelo, Trim(NovoDocumento));
  if (VarIsNull(descricao) || VarIsEmpty(descricao)) {
    MessageDlg(kNaoLocalizado, mtWarning, {mbOK});
    // Ends the action without a second message and before any parameter is built.
    Abort();
  }
  lblDocumento->SetCaption(VarToStr(descricao));
  CriarParametros(Numero(NovoDocumento));
}

void TF_ImprimeDocumento::gbParametrosEnter(TObject*) {
  // The box takes the focus only as a stop on the way; it is handed on to the first control
  // inside.
  if (ActiveControl() == gbParametros) SelectNext(gbParametros, true, true);
}

// ---- the parameter panel -------------------------------------------------------------------

void TF_ImprimeDocumento::LimparParametros() {
  while (gbParametros->ComponentCount() > 0) delete gbParametros->Components(gbParametros->ComponentCount() - 1);
  // The heights the constructor sets, from which CriarParametros grows again.
  gbParametros->SetHeight(25);
  SetHeight(145);
}

// Builds one row per visible parameter: a label, an editor chosen by type and, where asked for, a
// search button. All are owned by gbParametros, so LimparParametros can delete them and
// FindComponent can find them by name.
void TF_ImprimeDocumento::CriarParametros(double IdModelo) {
  qryParametros->Close();
  qryParametros->ParamByName("ID_MODELO_DOCUMENTO")->SetAsFloat(IdModelo);
  qryParametros->Open();
  framework::FechaAoSair<TQuery> fecha(qryParametros);
  const int altura = Screen->Height();
  // The panel grows for each row, but the window only while 70 pixels of the screen stay free. On
  // a screen 768 high the limit is 698: from 145, 22 rows of 25 reach 695 and the next one no
  // longer enlarges the window.
  auto cresce = [&](int passo) {
    gbParametros->SetHeight(gbParametros->Height() + passo);
    if (altura - 70 >= Height() + passo) SetHeight(Height() + passo);
  };
  int y = 0;
  for (; !qryParametros->Eof(); qryParametros->Next()) {
    const std::string nome = qryParametros->FieldByName("NOME")->AsString();
    const int tamanho = qryParametros->FieldByName("TAMANHO")->AsInteger();
    const int ordem = qryParametros->FieldByName("ORDEM")->AsInteger();
    const std::string tipo = AnsiUpperCase(qryParametros->FieldByName("TIPO")->AsString());
    cresce(25);
    int x = 2;
    // Rows are 25 apart, the first at 25, below the group's title.
    y += 25;
    auto* rotulo = Cria<TLabel>(gbParametros, "lbl" + nome, gbParametros);
    rotulo->SetCaption(qryParametros->FieldByName("LABEL")->AsString());
    rotulo->SetAutoSize(false);
    rotulo->SetAlignment(taRightJustify);
    // The label ends at 102 and the editors begin at 104, so right-aligned captions stand next to
    // their fields.
    rotulo->SetBounds(2, y, 100, 13);
    x = 104;
    // Stays null for a type not handled below; such a parameter gets only its label.
    TCustomEdit* editor = nullptr;
    const bool lista = tipo == "LISTA DE VALORES";
    if (tipo == "CARACTER" || tipo == "NUMÉRICO") {
      auto* e = Cria<TEdit>(gbParametros, nome, gbParametros);
      e->SetText(qryParametros->FieldByName("VALOR_DEFAULT")->AsString());
      e->SetBounds(104, y, tamanho, 21);
      editor = e;
    } else if (tipo == "DATA") {
      auto* d = Cria<TcxDateEdit>(gbParametros, nome, gbParametros);
      d->SetBounds(104, y, tamanho, 21);
      // Dates start at today; VALOR_DEFAULT is read only for text and number fields.
      d->SetDate(Date());
      editor = d;
    } else if (lista) {
      auto* m = Cria<TMemo>(gbParametros, nome, gbParametros);
      m->SetBounds(104, y, tamanho, 50);
      m->SetScrollBars(ssVertical);
      m->SetHint("Pressione Ctrl+ENTER para adicionar itens");
      m->SetShowHint(true);
      m->OnKeyDown = [this](TObject* s, TKey& k, TShiftState st) { ListaValoresKeyDown(s, k, st); };
      editor = m;
      // A list is 50 high, two rows' worth, so the next row moves down another 25 and the panel
      // grows by 28 more.
      y += 25;
      cresce(28);
    }
    if (editor) {
      // For a list this number is the key under which ListasParaClausulaIn stores its values.
      editor->SetTag(ordem);
      x = 104 + tamanho;
    }
    // Only the value 1 asks for a search; null or anything else ends the row here.
    if (qryParametros->FieldByName("PESQUISA_DESCRICAO")->AsInteger() != 1) continue;
    x += 2;
    auto* botao = Cria<TSpeedButton>(gbParametros, "psq" + nome, gbParametros);
    botao->SetFlat(true);
    if (ImageList->Count() > 0) botao->Glyph()->Assign(*ImageList->Images(0));
    botao->SetBounds(x, y, 23, 22);
    botao->SetTag(ordem);
    // A list collects several values, so it has no label for the description of a single one.
    if (lista) {
      botao->OnClick = [this](TObject* s) { PesquisaListaValoresClick(s); };
      continue;
    }
    // ParametroExit finds this label by its name and writes the description of the typed code into
    // it.
    auto* descricao = Cria<TLabel>(gbParametros, "lblPsq" + nome, gbParametros);
    descricao->SetAutoSize(true);
    descricao->Font()->SetColor(clNavy);
    descricao->Font()->SetStyle(fsBold);
    descricao->SetAlignment(taLeftJustify);
    descricao->SetBounds(x + 25, y + 3, 0, 13);
    descricao->SetTag(ordem);
    botao->OnClick = [this](TObject* s) { PesquisaParametroClick(s); };
    // Date fields get no description lookup and no F3 key, only the button.
    if (editor && !dynamic_cast<TcxDateEdit*>(editor)) {
      editor->OnExit = [this](TObject* s) { ParametroExit(s); };
      editor->OnKeyDown = [this](TObject* s, TKey& k, TShiftState st) { ParametroKeyDown(s, k, st); };
    }
  }
}

// Gives the search statement linked to a parameter of the model, or an empty string when there is
// none. SoConsulta raises if the stored text is not a query; its result is copied here, before the
// temporary it refers to is gone.
std::string TF_ImprimeDocumento::RetornarComandoPesquisa(int IdModelo, const std::string& Nome) {
  auto q = framework::ConsultaAvulsa(
      "SELECT Q.COMANDO_SQL   FROM NORVA.MODELO_DOCUMENTO_QUERY Q,        NORVA.MODELO_DOCUMENTO_PARAMETRO P  WHERE "
      "Q.ID_MODELO_DOCUMENTO_QUERY = P.ID_MODELO_DOCUMENTO_QUERY    AND upper(P.NOME) = upper(:NOME)    AND "
      "P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO");
  q->ParamByName("NOME")->SetAsString(Nome);
  q->ParamByName("ID_MODELO_DOCUMENTO")->SetAsInteger(IdModelo);
  q->Open();
  return q->IsEmpty() ? std::string() : SoConsulta(q->Fields(0)->AsString(), Nome);
}

namespace {

// The control of a search button's parameter: its name less the prefix "psq".
TControl* ControleDoBotao(TGroupBox* painel, TObject* Sender) {
  auto* botao = dynamic_cast<TComponent*>(Sender);
  if (!botao) return nullptr;
  // "psqCLIENTE" leads to the control CLIENTE. The name must have at least the three letters of
  // the prefix, which holds for the buttons CriarParametros makes.
  return dynamic_cast<TControl*>(painel->FindComponent(botao->Name().substr(3)));
}

void ClicaPesquisa(TGroupBox* painel, TObject* Sender) {
  auto* c = dynamic_cast<TComponent*>(Sender);
  if (!c) return;
  // The way back: from CLIENTE to the button "psqCLIENTE". A parameter without a search has no
  // such button, and the key does nothing.
  if (auto* botao = dynamic_cast<TSpeedButton*>(painel->FindComponent("psq" + c->Name()))) botao->Click();
}

}  // namespace

void TF_ImprimeDocumento::ParametroKeyDown(TObject* Sender, TKey& Key, TShiftState) {
  // F3 acts as a click on the parameter's own search button, so both go through the same handler.
  if (Key == VK_F3) ClicaPesquisa(gbParametros, Sender);
}

void TF_ImprimeDocumento::ListaValoresKeyDown(TObject* Sender, TKey& Key, TShiftState) {
  if (Key == VK_F3) ClicaPesquisa(gbParametros, Sender);
}

void TF_ImprimeDocumento::PesquisaParametroClick(TObject* Sender) {
  auto* edit = dynamic_cast<TCustomEdit*>(ControleDoBotao(gbParametros, Sender));
  if (!edit) return;
  const Variant v = F_PesquisaGlobal5->Open(RetornarComandoPesquisa(StrToIntDef(edtDocumento->Text(), 0), edit->Name()),
                                            1, 1, 2, pgWordSearch, "");
  if (!VarIsNull(v) && !VarIsEmpty(v)) {
    edit->SetText(VarToStr(v));
    // Setting the text does not refresh the description, so the exit handler is called by hand.
    // Date fields have none, hence the test.
    if (edit->OnExit) edit->OnExit(edit);
  }
  edit->SetFocus();
}

// Looks up the typed code in the parameter's search query and shows the second column of the match
// beside the field. An empty field only clears the description.
void TF_ImprimeDocumento::ParametroExit(TObject* Sender) {
  auto* edit = dynamic_cast<TCustomEdit*>(Sender);
  if (!edit) return;
  auto* descricao = dynamic_cast<TLabel*>(gbParametros->FindComponent("lblPsq" + edit->Name()));
  if (edit->Text().empty()) {
    if (descricao) descricao->SetCaption("");
    return;
  }
  const std::string sql = RetornarComandoPesquisa(StrToIntDef(edtDocumento->Text(), 0), edit->Name());
  std::string coluna;
  {
    // This first run only serves to learn the name of the first column, which the filter below
    // needs.
    auto primeira = framework::ConsultaAvulsa(sql);
    primeira->Open();
    if (!primeira->IsEmpty()) coluna = primeira->Fields(0)->FieldName();
  }
  // The search becomes an inner query filtered by its first column, compared as text so that
  // numeric codes match what was typed. With columns ID and NOME and the text 17, it keeps the row
  // whose ID reads "17" and NOME becomes the description.
  auto q = framework::ConsultaAvulsa("SELECT * FROM (" + sql + ") WHERE TO_CHAR(" + Identificador(coluna) + ") = :VALOR");
  q->ParamByName("VALOR")->SetAsString(edit->Text());
  q->Open();
  // No match, or a search with a single column, gives an empty text, which clears an older
  // description.
  const std::string texto = !q->IsEmpty() && q->FieldCount() > 1 ? q->Fields(1)->AsString() : std::string();
  if (descricao) descricao->SetCaption(texto);
}

// Stores the lines of each list under the list's Tag, so that a statement can read them as a set
// of values instead of as one parameter.
void TF_ImprimeDocumento::ListasParaClausulaIn() {
  for (int i = 0; i < gbParametros->ComponentCount(); ++i) {
    auto* memo = dynamic_cast<TMemo*>(gbParametros->Components(i));
    if (!memo) continue;
    const int chave = static_cast<int>(memo->Tag());
    // Clears the key first; values of an earlier run would otherwise stay beside the new ones.
    LimpaClausulaIn(chave);
    for (int l = 0; l < memo->Lines()->Count(); ++l) InsereClausulaIn(chave, Variant(memo->Lines()->Strings(l)));
  }
}

// Runs the search of a list parameter. The statement may use other parameters of the panel, which
// are bound from the editors of the same name before the dialog opens.
void TF_ImprimeDocumento::PesquisaListaValoresClick(TObject* Sender) {
  TControl* controle = ControleDoBotao(gbParametros, Sender);
  if (!controle) return;
  const std::string sql = RetornarComandoPesquisa(StrToIntDef(edtDocumento->Text(), 0), controle->Name());
  // the values go as bound parameters: the dialog's query keeps them across its statement
  TQuery* q = F_PesquisaGlobal5->Query;
  q->Close();
  q->SQL().SetText(sql);
  for (int i = 0; i < q->Params().Count(); ++i) {
    TParam* p = q->Params().Items(i);
    TComponent* c = gbParametros->FindComponent(p->Name());
    // The order of the casts matters: date and list editors are also TCustomEdit, so the general
    // case has to come last. A list hands over only its first line.
    if (auto* data = dynamic_cast<TcxDateEdit*>(c)) p->SetAsDateTime(data->Date());
    else if (auto* memo = dynamic_cast<TMemo*>(c)) p->SetAsString(memo->Lines()->Count() ? memo->Lines()->Strings(0) : "");
    else if (auto* edit = dynamic_cast<TCustomEdit*>(c)) p->SetAsString(edit->Text());
  }
  // The search may read the lists too, so they are stored before it runs.
  ListasParaClausulaIn();
  const Variant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, "");
  if (!VarIsNull(v) && !VarIsEmpty(v)) {
    if (auto* memo = dynamic_cast<TMemo*>(controle)) {
      // Each search adds a line to the list; a single-value field is replaced instead.
      memo->Lines()->Add(VarToStr(v));
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(controle)) {
      edit->SetText(VarToStr(v));
      if (edit->OnExit) edit->OnExit(edit);
    }
  }
  if (auto* w = dynamic_cast<TWinControl*>(controle)) w->SetFocus();
}

// ---- the model's data sets -----------------------------------------------------------------

void TF_ImprimeDocumento::CriarConsultas(const std::string& Tipo, double IdModelo) {
  // Names must be unique within the form, so RemoverConsultas has to run before this when the same
  // model is used again.
  auto consultas = ConsultaDoModelo(kConsultasModelo, IdModelo);
  auto parametros = ConsultaDoModelo("SELECT /*PRG #7730*/ * FROM NORVA.MODELO_DOCUMENTO_PARAMETRO WHERE "
                                     "ID_MODELO_DOCUMENTO = :1",
                                     IdModelo);
  for (; !consultas->Eof(); consultas->Next()) {
    const std::string nome = consultas->FieldByName("NOME")->AsString();
    // The window owns the query and the prefix lets AtribuirParametros, PreencherDocumento and
    // RemoverConsultas find it.
    auto* q = CriaConsulta(this, "RBqry_" + nome, SoConsulta(consultas->FieldByName("COMANDO_SQL")->AsString(), nome));
    for (parametros->First(); !parametros->Eof(); parametros->Next()) {
      // A parameter that fails is passed over, so the rest still get their type and default.
      try {
        const std::string p = UpperCase(parametros->FieldByName("NOME")->AsString());
        TParam* alvo = nullptr;
        for (int i = 0; i < q->Params().Count() && !alvo; ++i)
          if (UpperCase(q->Params().Items(i)->Name()) == p) alvo = q->Params().Items(i);
        // The model's parameters are shared by all its queries; one that this statement does not
        // use is skipped.
        if (!alvo) continue;
        const std::string tipo = parametros->FieldByName("TIPO")->AsString();
        if (tipo == "Caracter") alvo->SetDataType(ftString);
        else if (tipo == "Numérico") alvo->SetDataType(ftFloat);
        else if (tipo == "Data") alvo->SetDataType(ftDateTime);
        // Internal parameters get no default here. For the others it holds until
        // AtribuirParametros puts the editor's value over it.
        if (parametros->FieldByName("PARAMETRO_INTERNO")->AsInteger() == 0)
          alvo->SetValue(Variant(parametros->FieldByName("VALOR_DEFAULT")->AsString()));
      } catch (const std::exception&) {
      }
    }
    auto* ds = Cria<TDataSource>(this, "RBds_" + nome);
    ds->SetDataSet(q);
    // Only a report reads its data through pipelines; a text model takes the rows straight from
    // the query.
    if (Tipo == "R") {
      auto* pp = Cria<TppDBPipeline>(this, "RBpp_" + nome);
      pp->SetUserName(nome);
      pp->Visible = true;
      pp->OpenDataSource = true;
      pp->SetDataSource(ds);
    }
  }
}

// Copies the panel's values into the queries CriarConsultas made, so it has to run after it and
// before they are opened.
void TF_ImprimeDocumento::AtribuirParametros(double IdModelo) {
  auto consultas = ConsultaDoModelo("SELECT /*PRG #7730*/ * FROM NORVA.MODELO_DOCUMENTO_QUERY WHERE "
                                    "ID_MODELO_DOCUMENTO = :1 AND nvl(PESQUISA,0) = 0",
                                    IdModelo);
  for (; !consultas->Eof(); consultas->Next()) {
    auto* q = dynamic_cast<TQuery*>(FindComponent("RBqry_" + consultas->FieldByName("NOME")->AsString()));
    if (!q) continue;
    // A query left open would keep rows fetched with the old values.
    q->Close();
    for (int i = 0; i < q->Params().Count(); ++i) {
      TParam* p = q->Params().Items(i);
      TComponent* c = gbParametros->FindComponent(p->Name());
      // Without an editor of that name the parameter keeps what CriarConsultas gave it.
      if (!c) continue;
      // Dates go as date values, not as the text shown in the editor. The type tested here was set
      // by CriarConsultas.
      if (p->DataType() == ftDateTime) {
        if (auto* data = dynamic_cast<TcxDateEdit*>(c)) p->SetAsDateTime(data->Date());
      } else if (auto* controle = dynamic_cast<TControl*>(c)) {
        p->SetAsString(controle->Text());
      }
    }
  }
  // The lists are stored last but still before the queries open, since their statements may read
  // them.
  ListasParaClausulaIn();
}

// Deletes the data sets of a model by rebuilding their names from its query records. What is not
// there is skipped, so calling it twice, or before anything was created, does no harm.
void TF_ImprimeDocumento::RemoverConsultas(double IdModelo) {
  auto consultas = ConsultaDoModelo(
      "SELECT /*PRG #7730*/ Q.NOME,        QM.NOME NOME_MASTER   FROM NORVA.MODELO_DOCUMENTO_QUERY Q,        "
      "NORVA.MODELO_DOCUMENTO_QUERY QM  WHERE Q.ID_MODELO_DOCUMENTO = :1    AND NVL(Q.PESQUISA,0) = 0    AND "
      "QM.ID_MODELO_DOCUMENTO_QUERY(+) = Q.ID_QUERY_MASTER  ORDER BY NVL(Q.ID_QUERY_MASTER,0)",
      IdModelo);
  for (; !consultas->Eof(); consultas->Next()) {
    const std::string nome = consultas->FieldByName("NOME")->AsString();
    // The pipeline goes first, then the source it reads, then the query behind both, so none is
    // left pointing at a deleted one.
    for (const char* prefixo : {"RBpp_", "RBds_", "RBqry_"})
      if (TComponent* c = FindComponent(prefixo + nome)) delete c;
  }
}

// ---- output --------------------------------------------------------------------------------

void TF_ImprimeDocumento::B_VisualizaClick(TObject* Sender) { Documento(Sender, Sender != B_Visualiza); }

// Runs one output from start to end: finds the model, sends it by type to the report or the text
// path, and deletes its data sets again whether or not that raised.
void TF_ImprimeDocumento::Documento(TObject* Sender, bool imprimir) {
  if (Trim(edtDocumento->Text()).empty()) {
    Application->MessageBox("Informe um modelo antes !!!", kAdvertencia, MB_ICONWARNING | MB_OK);
    return;
  }
  const double id = Numero(edtDocumento->Text());
  std::string tipo;
  try {
    Q_Reports->Close();
    Q_Reports->ParamByName("ID_MODELO_DOCUMENTO")->SetAsFloat(id);
    // Stays open after this block: the report and text paths read the model's name, file name and
    // content from its row.
    Q_Reports->Open();
    // Its text is not shown; raising only leads to the same box as a database error.
    if (Q_Reports->IsEmpty()) throw Exception("no model");
    tipo = Q_Reports->FieldByName("TIPO")->AsString();
  } catch (const std::exception&) {
    Application->MessageBox("Problemas ao buscar o modelo. Verifique o cadastro de modelos!", kAdvertencia,
                            MB_ICONERROR | MB_OK);
    return;
  }
  try {
    if (!imprimir) {
      if (tipo == "R") VisualizarRelatorio(id);
      else VisualizarDocumentoTexto(Sender, id);
    } else {
      if (tipo == "R") ImprimirRelatorio(id);
      else ImprimirDocumentoTexto(Sender, id);
    }
  } catch (...) {
    try {
      RemoverConsultas(id);
    } catch (...) {
      // the output's own error is the one reported
    }
    throw;
  }
  RemoverConsultas(id);
}

// Puts a caller's values into the editors of the same names. A parameter without an editor is
// ignored, since each cast of a null component gives null.
void TF_ImprimeDocumento::AplicarParametros(const TParams& Params) {
  for (int i = 0; i < Params.Count(); ++i) {
    const TParam* p = Params.Items(i);
    TComponent* c = gbParametros->FindComponent(p->Name());
    if (auto* data = dynamic_cast<TcxDateEdit*>(c)) data->SetDate(p->AsDateTime());
    else if (auto* memo = dynamic_cast<TMemo*>(c)) memo->SetText(p->AsString());
    else if (auto* edit = dynamic_cast<TCustomEdit*>(c)) edit->SetText(p->AsString());
  }
}

// Goes through the same steps as a user: set the code, load the model, fill the panel, produce the
// output.
void TF_ImprimeDocumento::SemTela(double ID, const TParams& Params, TObject* Sender, bool imprimir) {
  edtDocumento->SetText(FloatToStr(ID));
  // Builds the panel. It has to come before AplicarParametros, which needs the editors and
  // overwrites their defaults.
  edtDocumentoExit(nullptr);
  AplicarParametros(Params);
  Documento(Sender, imprimir);
}

void TF_ImprimeDocumento::ImprimeDocumentoSemTela(double ID, const TParams& Params, TObject* Sender) {
  SemTela(ID, Params, Sender, true);
}

void TF_ImprimeDocumento::VisualizaDocumentoSemTela(double ID, const TParams& Params, TObject* Sender) {
  SemTela(ID, Params, Sender, false);
}

void TF_ImprimeDocumento::CriarRelatorio() {
  // The previous report goes first, because the new one takes the same name under the same owner.
  delete CurrentReport;
  CurrentReport = new TppReport(this);
  CurrentReport->SetName("CurrentReport");
  CurrentReport->AllowPrintToFile = true;
  TppTemplate& modelo = CurrentReport->Template();
  modelo.New();
  // Names the columns of Q_Reports that hold the template's name and its content; the name itself
  // is filled in by PrepararRelatorio.
  modelo.DatabaseSettings = {pp_Reports, "DESCRICAO", "MODELO", ""};
  modelo.Format = ftASCII;
  modelo.SaveTo = stDatabase;
}

void TF_ImprimeDocumento::PrepararRelatorio(double IdModelo) {
  // The order matters: leftovers go so their names are free, and the pipelines must exist before
  // the template is loaded, because its elements refer to them by name. The values go in last,
  // before the report opens the data.
  RemoverConsultas(IdModelo);
  CriarRelatorio();
  CriarConsultas("R", IdModelo);
  CurrentReport->Template().DatabaseSettings.Name = Q_Reports->FieldByName("DESCRICAO")->AsString();
  CurrentReport->Template().LoadFromDatabase();
  AtribuirParametros(IdModelo);
}

void TF_ImprimeDocumento::VisualizarRelatorio(double IdModelo) {
  PrepararRelatorio(IdModelo);
  CurrentReport->DeviceType = dtScreen;
  F_Preview = TCustomForm::Create<TF_Preview>(this);
  try {
    F_Preview->Execute(CurrentReport);
  } catch (...) {
    // The preview window is released on both ways out; the error then goes on to Documento, which
    // removes the data sets.
    F_Preview->Release();
    throw;
  }
  F_Preview->Release();
}

void TF_ImprimeDocumento::ImprimirRelatorio(double IdModelo) {
  PrepararRelatorio(IdModelo);
  CurrentReport->AllowPrintToFile = true;
  CurrentReport->DeviceType = dtPrinter;
  CurrentReport->Print();
}

// ---- word-processor models -----------------------------------------------------------------

void TF_ImprimeDocumento::VerificarSoftware(std::string& Software) {
  // Only two answers are possible, and both callers stop at "NENHUM" before touching the model.
  Software = shell::LibreOfficeProgram().empty() ? "NENHUM" : "OPENOFFICE";
}

void TF_ImprimeDocumento::VisualizarDocumentoTexto(TObject* Sender, double IdModelo) {
  std::string software;
  VerificarSoftware(software);
  if (software == "NENHUM") {
    Application->MessageBox(kSemSoftware, kAdvertencia, MB_ICONERROR | MB_OK);
    return;
  }
  // Cleared for each output; AbrirDocumentoOpenOffice sets it when a document does not open, which
  // suppresses the closing message.
  SaidaFalhou = false;
  AbrirModeloOpenOffice(Sender, IdModelo);
  // each document that did not open has had its box
  if (!SaidaFalhou) Application->MessageBox(kConcluido, kAviso, MB_ICONINFORMATION | MB_OK);
}

void TF_ImprimeDocumento::ImprimirDocumentoTexto(TObject* Sender, double IdModelo) {
  std::string software;
  VerificarSoftware(software);
  if (software == "NENHUM") {
    Application->MessageBox(kSemSoftware, kAdvertencia, MB_ICONERROR | MB_OK);
    return;
  }
  ImprimirOpenOffice(Sender, IdModelo);
  LiberarAutomacao();
}

void TF_ImprimeDocumento::IniciarOpenOffice() {
  // Forgets the documents of the last output, so DocOpenOffice holds only those of this one.
  LiberarAutomacao();
  OpenOffice = shell::LibreOfficeProgram();
  if (OpenOffice.empty()) Application->MessageBox(kSemOpenOffice, kAdvertencia, MB_ICONWARNING | MB_OK);
}

std::string TF_ImprimeDocumento::PastaDaSaida() { return printing::PastaDaSaida(DiretorioTemp); }

void TF_ImprimeDocumento::AbrirModeloOpenOffice(TObject* Sender, double IdModelo) {
  IniciarOpenOffice();
  if (OpenOffice.empty()) return;
  try {
    RemoverConsultas(IdModelo);
    CriarConsultas("D", IdModelo);
    AtribuirParametros(IdModelo);
    // The folder is new for each output, so GravaExclusivo finds the name free, and the filled
    // copies and PDFs can stand beside the model.
    std::string arquivo = PastaDaSaida() + NomeBase(Q_Reports->FieldByName("NOME_ARQUIVO")->AsString());
    GravaExclusivo(arquivo, Q_Reports->FieldByName("MODELO")->AsBytes());
    PreencherDocumento(arquivo, "OPENOFFICE", Sender, IdModelo);
  } catch (const EAbort&) {
    // An abort ends the action silently and must not turn into the message about the model.
    throw;
  } catch (const std::exception&) {
    Application->MessageBox(kModeloOpenOffice, kAdvertencia, MB_ICONWARNING | MB_OK);
  }
}

void TF_ImprimeDocumento::AbrirDocumentoOpenOffice(const std::string& Arquivo, int Indice, TObject* Sender) {
  // Makes room up to this index; slots skipped on the way stay empty and are left out when
  // printing.
  if (DocOpenOffice.size() <= static_cast<size_t>(Indice)) DocOpenOffice.resize(static_cast<size_t>(Indice) + 1);
  DocOpenOffice[static_cast<size_t>(Indice)] = Arquivo;
  // Opens the document on screen unless the print button asked for it. The path is kept in both
  // cases, because ImprimirOpenOffice prints from this list.
  if (Sender != B_Imprime && !AbreArquivo(Arquivo)) SaidaFalhou = true;
}

// Makes one filled copy for each row of each data set without a master. The index runs on across
// the data sets, so two of them with 2 and 3 rows give copies 0 to 4 and no name is used twice.
void TF_ImprimeDocumento::PreencherDocumento(const std::string& Arquivo, const std::string&, TObject* Sender,
                                             double IdModelo) {
  auto conjuntos = ConsultaDoModelo(
      "SELECT /*PRG #7730*/ Q.NOME   FROM NORVA.MODELO_DOCUMENTO_QUERY Q  WHERE Q.ID_MODELO_DOCUMENTO = :1    AND "
      "NVL(Q.PESQUISA,0) = 0   AND NVL(Q.ID_QUERY_MASTER,0) = 0",
      IdModelo);
  int indice = -1;
  if (conjuntos->IsEmpty()) {
    // A model without data sets has nothing to fill and is used as it was written out.
    AbrirDocumentoOpenOffice(Arquivo, 0, Sender);
    return;
  }
  // a .doc or .rtf model is filled as the .docx LibreOffice makes of it
  std::string modelo = Arquivo;
  if (const std::string ext = Extensao(Arquivo); ext != ".docx" && ext != ".odt")
    modelo = shell::ConvertWithLibreOffice({Arquivo}, "docx:MS Word 2007 XML", fs::path(Arquivo).parent_path()).at(0);
  // Read once here and reused for each row below.
  const printing::ModeloTexto texto(modelo);
  for (; !conjuntos->Eof(); conjuntos->Next()) {
    auto* q = dynamic_cast<TQuery*>(FindComponent("RBqry_" + conjuntos->FieldByName("NOME")->AsString()));
    if (!q) continue;
    // AtribuirParametros left the query closed, so this opens it with the panel's values.
    if (!q->Active()) q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
      ++indice;
      // Built anew for each row. Keys are upper case, as ModeloTexto looks them up, so a marker
      // matches however it was typed.
      printing::CamposModelo campos;
      for (int i = 0; i < q->FieldCount(); ++i)
        campos[printing::NomeMarcador(q->Fields(i)->FieldName())] = q->Fields(i)->AsString();
      // Rows 0 and 1 of "contrato.docx" give "contrato-0.docx" and "contrato-1.docx"; the model
      // itself is not overwritten.
      const std::string saida = printing::NomeNumerado(modelo, std::to_string(indice));
      texto.Preenche(campos, saida);
      AbrirDocumentoOpenOffice(saida, indice, Sender);
    }
  }
}

int TF_ImprimeDocumento::ContarTrabalhosImpressao() { return shell::CountPrintJobs(PrintDialog1->PrinterName()); }

// Waits until the chosen printer has no jobs left, or until the configured number of seconds has
// passed, so a stuck queue cannot hold the program for good.
void TF_ImprimeDocumento::EsperarFila() {
  // The steady clock is not affected when the system time is changed during the wait.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(shell::PrintQueueWait());
  do {
    // Sleeping before the first count gives the job just sent time to appear in the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  } while (ContarTrabalhosImpressao() >= 1 && std::chrono::steady_clock::now() < limite);
}

void TF_ImprimeDocumento::ImprimirOpenOffice(TObject* Sender, double IdModelo) {
  SaidaFalhou = false;
  AbrirModeloOpenOffice(Sender, IdModelo);
  // Nothing was produced, so there is no reason to ask for a printer.
  if (DocOpenOffice.empty()) return;
  // The documents are filled by now; cancelling only skips the conversion and the print.
  if (!PrintDialog1->Execute()) return;
  // Zero or less from the dialog counts as one copy.
  const int copias = PrintDialog1->Copies() <= 0 ? 1 : PrintDialog1->Copies();
  // one LibreOffice run makes the PDF of every document
  std::vector<std::string> documentos, pdfs;
  for (const std::string& d : DocOpenOffice)
    if (!d.empty()) documentos.push_back(d);
  try {
    // The PDFs go into the folder of the first document, which this output's copies share.
    pdfs = shell::ConvertWithLibreOffice(documentos, "pdf", fs::path(documentos.front()).parent_path());
  } catch (const EInOutError& e) {
    Application->MessageBox(e.what(), kAdvertencia, MB_ICONERROR | MB_OK);
    // `pdfs` stays empty after a failure, so the loop below does nothing and no closing message
    // appears.
    SaidaFalhou = true;
  }
  for (const std::string& pdf : pdfs) {
    if (!printing::ImprimeDocumento(pdf, PrintDialog1->PrinterName(), copias)) {
      SaidaFalhou = true;
      // A refused document does not stop the others, and there is no job of it to wait for.
      continue;
    }
    // The next document is sent only once the queue is empty or the wait has run out.
    EsperarFila();
  }
  if (!SaidaFalhou) Application->MessageBox(kConcluido, kAviso, MB_ICONINFORMATION | MB_OK);
}

void TF_ImprimeDocumento::LiberarAutomacao() {
  // Drops only the remembered paths; no file is deleted here.
  DocOpenOffice.clear();
  OpenOffice.clear();
}

// Prints the commitment term for the shipments behind a set of invoices. The caller must have
// stored the invoice numbers in CLAUSULA_IN under key 1 beforehand.
void ImprimeTermoCompromisso(const Variant& IdModelo) {
  if (VarIsNull(IdModelo) || VarIsEmpty(IdModelo)) {
    MessageDlg("É necessário parametrizar o documento referente ao Termo de Compromisso nos Parâmetros Comerciais aba "
               "Faturamento. Verifique!",
               mtWarning, {mbOK});
    Abort();
  }
  auto q = framework::ConsultaAvulsa(
      "SELECT DISTINCT S.SEQUENCIAL_ROMANEIO FROM NORVA_MAT.NOTA_SAIDA S\n"
      " WHERE S.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM NORVA.CLAUSULA_IN C WHERE C.CHAVE = 1)");
  std::string romaneios;
  for (q->Open(); !q->Eof(); q->Next()) {
    // Invoices without a shipment number add nothing; an empty line would count as a value.
    if (q->Fields(0)->IsNull()) continue;
    romaneios += (romaneios.empty() ? "" : "\r\n") + q->Fields(0)->AsString();
  }
  // With no shipment at all it ends silently, before the window is created.
  if (romaneios.empty()) return;
  F_ImprimeDocumento = TCustomForm::Create<TF_ImprimeDocumento>(Application);
  // Frees the window also when the output raises or aborts. The global pointer is cleared first,
  // so it does not lead to a window being destroyed.
  struct Libera {
    ~Libera() {
      TF_ImprimeDocumento* f = F_ImprimeDocumento;
      F_ImprimeDocumento = nullptr;
      f->Free();
    }
  } libera;
  TParams params;
  // The name must match the model's parameter, which is also the editor's name. Shipments 12 and
  // 15 go as two lines, which a list editor takes as two values.
  params.CreateParam(ftString, "SEQUENCIAL_ROMANEIO", ptInput)->SetAsString(romaneios);
  // Prints, but with B_Visualiza as Sender the filled copies of a text model are also opened on
  // screen.
  F_ImprimeDocumento->ImprimeDocumentoSemTela(IdModelo.AsDouble(), params, F_ImprimeDocumento->B_Visualiza);
}
