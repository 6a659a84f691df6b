/*
 * Lets the user enter rows of criteria over a list query and rebuilds that query's WHERE part from
 * them. Filtro drives it: it saves the list's parameters, shows the dialog, has MontaCriterios
 * turn the rows into SQL lines plus values to bind, tries the result on QryTeste, and only then
 * changes the list query. Atribui binds both queries, so the trial and the real run get the same
 * values. Q_Criterio stays open between calls and keeps its rows, and OK tells the caller whether
 * the filter was applied.
 */
#include "C_FiltroGlobal2.h"
#include "C_Consultas.h"

#include "C_ClausulaSQL.h"
#include "C_Componentes.h"
#include "ui/DBCtrls.h"
#include "ui/DBGrids.h"
#include "ui/Dialogs.h"
#include "db/Field.h"

using framework::Cria;
using framework::CriaBotao;

namespace {

// nome is what the combo shows and the OPERADOR column stores, sql what goes into the statement.
// The three LIKE entries differ just in where MontaCriterios puts the % signs.
struct Operador {
  const char* nome;
  const char* sql;
};
// In the order of the operator list.
const Operador Operadores[] = {{"CONTENDO", "LIKE"}, {"DENTRO", "IN"},       {"DIFERENTE", "<>"},
                               {"ENTRE", "BETWEEN"}, {"FINALIZADO", "LIKE"}, {"IGUAL", "="},
                               {"INICIADO", "LIKE"}, {"MAIOR", ">"},         {"MAIOR IGUAL", ">="},
                               {"MENOR", "<"},       {"MENOR IGUAL", "<="},  {"NULO", "IS NULL"}};

// Matches the name exactly, case included, and answers null for an unknown or empty one, which
// MontaCriterios reports as a bad criterion.
const Operador* AchaOperador(const std::string& nome) {
  for (const Operador& o : Operadores)
    if (nome == o.nome) return &o;
  return nullptr;
}

// Asked both when a text is parsed and when it is bound, so the columns whose date is read into
// Valor::data are the ones bound from it.
bool ColunaData(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }

// Trims because the criteria columns are blank-padded: "IGUAL" padded to 15 characters would match
// no operator.
std::string Campo(TDataSet* d, const char* nome) { return Trim(d->FieldByName(nome)->AsString()); }

// The elements of a "DENTRO" list: cut at commas, each trimmed, empty ones left out.
std::vector<std::string> ElementosLista(const std::string& texto) {
  std::vector<std::string> out;
  size_t start = 0;
  // start may equal the size, as after a closing comma: for "A," the second turn starts at 2,
  // reads an empty piece, leaves it out and ends.
  while (start <= texto.size()) {
    size_t virgula = texto.find(',', start);
    std::string e = Trim(texto.substr(start, virgula == std::string::npos ? std::string::npos : virgula - start));
    if (!e.empty()) out.push_back(e);
    if (virgula == std::string::npos) break;
    start = virgula + 1;
  }
  return out;
}

void ErroCriterio() { MessageDlg("Erro no Critério de Seleção!", mtError, {mbOK}, 0); }

}  // namespace

void TF_FiltroGlobal2::PreparaTabelaCriterios(TQuery* Tabela, TUpdateSQL* Atualizacao) {
  Tabela->SetDatabaseName("Data_base");
  Tabela->SetCachedUpdates(true);
  Tabela->SetUpdateObject(Atualizacao);
  Tabela->SQL().Add("select rpad(' ', 2) conector, rpad(' ', 30) campo, rpad(' ', 15) operador,");
  Tabela->SQL().Add("       rpad(' ', 40) valor1, rpad(' ', 40) valor2");
  Tabela->SQL().Add("  from dual");
  Tabela->SQL().Add(" where 1 = 0");
  Atualizacao->ModifySQL().Add("/* inserido para permitir alterar */");
  Atualizacao->InsertSQL().Add("/* inserido para permitir inserir */");
  Atualizacao->DeleteSQL().Add("/* inserido para permitir excluir */");
}

TF_FiltroGlobal2::TF_FiltroGlobal2(TComponent* AOwner) : TForm(AOwner) {
  SetName("F_FiltroGlobal2");
  SetCaption("Filtro");
  SetPosition(poScreenCenter);
  SetBounds(0, 0, 660, 320);
  Q_Criterio = Cria<TQuery>(this, "Q_Criterio");
  Upd_Criterio = Cria<TUpdateSQL>(this, "Upd_Criterio");
  PreparaTabelaCriterios(Q_Criterio, Upd_Criterio);
  DS_Criterio = Cria<TDataSource>(this, "DS_Criterio");
  DS_Criterio->SetDataSet(Q_Criterio);
  QryTeste = framework::CriaConsulta(this, "QryTeste");

  const char* rotulos[] = {"Critério de Seleção", "Campo", "Operador", "Valor"};
  const int colunas[] = {8, 64, 264, 404};
  TLabel** labels[] = {&Label1, &Label2, &Label3, &Label4};
  for (int i = 0; i < 4; ++i) {
    *labels[i] = Cria<TLabel>(this, "Label" + std::to_string(i + 1), this);
    (*labels[i])->SetCaption(rotulos[i]);
    (*labels[i])->SetBounds(colunas[i], 8, 150, 16);
  }
  DBNavigator1 = Cria<TDBNavigator>(this, "DBNavigator1", this);
  DBNavigator1->SetDataSource(DS_Criterio);
  DBNavigator1->SetBounds(8, 262, 240, 25);
  DBCtrlGrid1 = Cria<TDBCtrlGrid>(this, "DBCtrlGrid1", this);
  DBCtrlGrid1->SetDataSource(DS_Criterio);
  DBCtrlGrid1->SetBounds(8, 28, 640, 226);
  auto combo = [this](const char* nome, const char* campo, int left, int width) {
    auto* c = Cria<TDBComboBox>(this, nome, DBCtrlGrid1);
    c->SetDataSource(DS_Criterio);
    c->SetDataField(campo);
    c->SetStyle(csDropDownList);
    c->SetBounds(left, 4, width, 21);
    return c;
  };
  DBComboBox3 = combo("DBComboBox3", "CONECTOR", 4, 48);
  DBComboBox3->Items()->Add("E");
  DBComboBox3->Items()->Add("OU");
  DBComboBox1 = combo("DBComboBox1", "CAMPO", 56, 196);
  DBComboBox2 = combo("DBComboBox2", "OPERADOR", 256, 136);
  for (const Operador& o : Operadores) DBComboBox2->Items()->Add(o.nome);
  auto edit = [this](const char* nome, const char* campo, int left, int width) {
    auto* e = Cria<TDBEdit>(this, nome, DBCtrlGrid1);
    e->SetDataSource(DS_Criterio);
    e->SetDataField(campo);
    e->SetBounds(left, 4, width, 21);
    return e;
  };
  DBEdit1 = edit("DBEdit1", "VALOR1", 396, 120);
  DBEdit2 = edit("DBEdit2", "VALOR2", 520, 112);
  B_OK1 = CriaBotao(this, this, "B_OK1", "&OK", "");
  B_OK1->SetBounds(490, 262, 75, 26);
  B_Cancela1 = CriaBotao(this, this, "B_Cancela1", "&Cancela", "");
  B_Cancela1->SetBounds(572, 262, 75, 26);

  B_OK1->OnClick = [this](TObject* s) { B_OK1Click(s); };
  B_Cancela1->OnClick = [this](TObject* s) { B_Cancela1Click(s); };
  Q_Criterio->AfterInsert = [this](TDataSet* d) { Q_CriterioAfterInsert(d); };
  DBEdit1->OnClick = [this](TObject* s) { DBEdit1Click(s); };
  // Click, double click and entry from the keyboard share one handler, so the lock on the second
  // value is worked out anew each time.
  DBEdit2->OnClick = [this](TObject* s) { DBEdit2Click(s); };
  DBEdit2->OnDblClick = [this](TObject* s) { DBEdit2Click(s); };
  DBEdit2->OnEnter = [this](TObject* s) { DBEdit2Click(s); };
  DBComboBox2->OnChange = [this](TObject* s) { DBComboBox2Change(s); };
}

void TF_FiltroGlobal2::B_OK1Click(TObject*) { SetModalResult(mrOk); }

void TF_FiltroGlobal2::B_Cancela1Click(TObject*) { SetModalResult(mrCancel); }

// Starts a new row with connector E, operator IGUAL and, if the column combo shows nothing, the
// list's first field, which Filtro has put in CampoDefault.
void TF_FiltroGlobal2::Q_CriterioAfterInsert(TDataSet* DataSet) {
  DataSet->FieldByName("CONECTOR")->SetAsString("E");
  DataSet->FieldByName("OPERADOR")->SetAsString("IGUAL");
  if (DBComboBox1->Text().empty()) DataSet->FieldByName("CAMPO")->SetAsString(CampoDefault);
}

// IS NULL takes no value, so the first value is locked while the current row's operator is NULO.
void TF_FiltroGlobal2::DBEdit1Click(TObject*) {
  bool nulo = Q_Criterio->Active() && Campo(Q_Criterio, "OPERADOR") == "NULO";
  DBEdit1->SetReadOnly(nulo);
  DBEdit1->SetCursor(nulo ? crNo : crIBeam);
}

// Only ENTRE uses a second value; under other operators the field is read-only.
void TF_FiltroGlobal2::DBEdit2Click(TObject*) {
  bool entre = Q_Criterio->Active() && Campo(Q_Criterio, "OPERADOR") == "ENTRE";
  DBEdit2->SetReadOnly(!entre);
  DBEdit2->SetCursor(entre ? crIBeam : crNo);
}

// Clears the values that the newly chosen operator does not use, so none stays behind in a locked
// field.
void TF_FiltroGlobal2::DBComboBox2Change(TObject*) {
  std::string operador = Trim(DBComboBox2->Text());
  if (!Q_Criterio->Active() || Q_Criterio->State() == dsBrowse) Q_Criterio->Edit();
  if (operador == "NULO") Q_Criterio->FieldByName("VALOR1")->Clear();
  if (operador != "ENTRE") Q_Criterio->FieldByName("VALOR2")->Clear();
}

// Appends SQL lines for the criterion rows to Linhas and the values behind their placeholders to
// Valores. A single ENTRE row gives the marker, "WHERE " and the column with BETWEEN :FILTRO_1_1
// AND :FILTRO_1_2. With no rows it adds nothing and answers true, so Filtro runs the list without
// criteria. On false the outputs may be partly filled.
bool TF_FiltroGlobal2::MontaCriterios(TQuery* MTable, std::vector<std::string>& Linhas, std::vector<Valor>& Valores) {
  int n = 0;
  for (Q_Criterio->First(); !Q_Criterio->Eof(); Q_Criterio->Next()) {
    ++n;
    const std::string coluna = Campo(Q_Criterio, "CAMPO");
    const Operador* op = AchaOperador(Campo(Q_Criterio, "OPERADOR"));
    TField* campo = MTable->FindField(coluna);
    // The column name goes into the statement as text, not as a bound value, so it must be both a
    // field of the list and an entry of the combo.
    if (!campo || !op || DBComboBox1->Items()->IndexOf(coluna) < 0) {
      ErroCriterio();
      return false;
    }
    TFieldType tipo = campo->DataType();
    int k = 0;
    // Records a text as a value to bind and returns its placeholder. Row n and position k keep the
    // names apart: the third element of row 2 is :FILTRO_2_3.
    auto parametro = [&](std::string texto) {
      Valor v{"FILTRO_" + std::to_string(n) + "_" + std::to_string(++k), tipo, std::move(texto)};
      if (ColunaData(tipo)) {
        TDateTime data;
        TFormatSettings fs = FormatSettings;
        fs.ShortDateFormat = "dd/mm/yyyy";
        fs.DateSeparator = '/';
        try {
          data = StrToDate(v.texto, fs);
        } catch (const EConvertError&) {
          MessageDlg(std::string("Data Inválida!") + "\n\r" + "Formato válido : DD/MM/AAAA", mtError, {mbOK}, 0);
          // Abort raises a silent exception that leaves Filtro as well; the list query has not
          // been changed by then.
          Abort();
        }
        v.data = data;
      }
      Valores.push_back(v);
      return ":" + v.nome;
    };
    const std::string nomeOp = op->nome;
    const std::string valor1 = Campo(Q_Criterio, "VALOR1");
    std::string expressao;
    if (nomeOp == "CONTENDO") expressao = parametro("%" + valor1 + "%");
    else if (nomeOp == "INICIADO") expressao = parametro(valor1 + "%");
    else if (nomeOp == "FINALIZADO") expressao = parametro("%" + valor1);
    else if (nomeOp == "ENTRE") {
      expressao = parametro(valor1);
      expressao += " AND " + parametro(Campo(Q_Criterio, "VALOR2"));
    }
    else if (nomeOp == "NULO") expressao = "";
    else if (nomeOp == "DENTRO") {
      std::string lista;
      // Each element gets its own placeholder: "A, ,B" in row 1 gives (:FILTRO_1_1, :FILTRO_1_2).
      for (const std::string& e : ElementosLista(valor1)) lista += (lista.empty() ? "" : ", ") + parametro(e);
      expressao = "(" + lista + ")";
    } else {
      expressao = parametro(valor1);
    }
    // The marker line lets the next call of Filtro find this part and cut it off.
    if (n == 1) {
      Linhas.push_back(framework::MarcadorWhere);
      Linhas.push_back("WHERE ");
    }
    // The first row follows WHERE directly, so its connector is ignored; in later rows anything
    // but OU counts as AND.
    std::string conector = n == 1 ? "" : (Campo(Q_Criterio, "CONECTOR") == "OU" ? "OR" : "AND");
    Linhas.push_back(conector + "  " + framework::Aspas(coluna) + " " + op->sql + " " + expressao);
  }
  return true;
}

// Saved values go in first and filter values second, because names such as FILTRO_1_1 from the
// previous filter may be among the saved ones and must give way to the new values. FindParam
// passes over a saved name that the new statement no longer has.
void TF_FiltroGlobal2::Atribui(TQuery* Query, const std::vector<std::string>& Nomes, const std::vector<Variant>& Salvos,
                               const std::vector<Valor>& Valores) {
  for (size_t i = 0; i < Nomes.size() && i < Salvos.size(); ++i)
    if (TParam* p = Query->Params().FindParam(Nomes[i])) p->SetValue(Salvos[i]);
  // Text columns bind the text; date-time columns the date read from it; any other column the
  // text as typed, for the server to convert.
  for (const Valor& v : Valores) {
    TParam* p = Query->ParamByName(v.nome);
    if (ColunaData(v.tipo)) p->SetAsDateTime(v.data);
    else p->SetAsString(v.texto);
  }
}

// The fields of MTable supply the column list, so they must exist before the call. On cancel, a
// bad criterion or a failed trial, MTable keeps its statement and OK stays false.
void TF_FiltroGlobal2::Filtro(TQuery*& MTable) {
  DBComboBox1->Items()->Clear();
  for (int i = 0; i < MTable->FieldCount(); ++i) DBComboBox1->Items()->Add(MTable->Fields(i)->FieldName());
  CampoDefault = MTable->FieldCount() > 0 ? MTable->Fields(0)->FieldName() : "";
  ParametersValues.clear();
  std::vector<std::string> nomes;
  for (int i = 0; i < MTable->ParamCount(); ++i) {
    nomes.push_back(MTable->Params().Items(i)->Name());
    ParametersValues.push_back(MTable->Params().Items(i)->Value());
  }
  TStringList trabalho;
  trabalho.Assign(MTable->SQL());
  OK = false;
  // Empties the saved values on every way out, exceptions included.
  struct Limpa {
    TF_FiltroGlobal2* f;
    ~Limpa() { f->ParametersValues.clear(); }
  } limpa{this};
  if (!Q_Criterio->Active()) Q_Criterio->Open();
  Q_Criterio->First();
  SetModalResult(mrNone);
  if (ShowModal() != mrOk) return;
  // A row still being typed is posted, so it counts as a criterion too.
  if (Q_Criterio->State() == dsEdit || Q_Criterio->State() == dsInsert) Q_Criterio->Post();

  std::vector<std::string> orderBy;
  // The ORDER BY part is taken off and kept, because the criteria must stand before it. The old
  // WHERE part is then dropped, so a new filter replaces the last one instead of adding to it.
  int o = framework::UltimaLinhaCom(trabalho, framework::MarcadorOrderBy);
  if (o > 0) {
    for (int i = o; i < trabalho.Count(); ++i) orderBy.push_back(trabalho.Strings(i));
    framework::ApagaDesde(trabalho, o);
  }
  int w = framework::UltimaLinhaCom(trabalho, framework::MarcadorWhere);
  if (w > 0) framework::ApagaDesde(trabalho, w);

  std::vector<std::string> linhas;
  std::vector<Valor> valores;
  if (!MontaCriterios(MTable, linhas, valores)) return;

  QryTeste->Close();
  QryTeste->SQL().Assign(trabalho);
  for (const std::string& l : linhas) QryTeste->SQL().Add(l);
  QryTeste->SQL().Add(linhas.empty() ? "WHERE 1 = 0" : "AND 1 = 0");
  bool abriu = false;
  // The trial lets the server judge the statement and its values while the list is still
  // untouched. A failure is only noted in abriu, so the user sees the criteria message instead of
  // the server's.
  try {
    Atribui(QryTeste, nomes, ParametersValues, valores);
    QryTeste->Open();
    abriu = true;
  } catch (const Exception&) {
  }
  QryTeste->Close();
  if (!abriu) {
    ErroCriterio();
    return;
  }
  MTable->Close();
  TStringList novo;
  novo.Assign(trabalho);
  for (const std::string& l : linhas) novo.Add(l);
  for (const std::string& l : orderBy) novo.Add(l);
  MTable->SQL().Assign(novo);
  Atribui(MTable, nomes, ParametersValues, valores);
  MTable->Open();
  OK = true;
}
