// The manifest editor's tab Documentos: the lines of the selected type, their checks before they
// are stored, the import of a trip (CT-e) or a load (NF-e) with its drivers and vehicles, the
// grouped deletions, and the copy of the CT-e's transport data into the transport tab.
#include <algorithm>
#include <memory>
#include <string_view>

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "framework/C_PesquisaGlobal5.h"
#include "db/DBDatabase.h"
#include "ui/Dialogs.h"
#include "MDFeDetalheComponentes.h"
#include "host/U_FuncoesTexto.h"
#include "U_MDFe.h"
#include "U_MDFeDetalhe.h"
#include "U_MDFeDetalheDocCt.h"
#include "U_MDFeDetalheDocCte.h"
#include "U_MDFeDetalheDocNfe.h"
#include "U_MDFeDetalheSeguro.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;
using namespace mdfe;

namespace {

// This one list feeds the INSERT columns, the INSERT parameters and the UPDATE assignments, so the
// three cannot drift apart. Both helpers below split it on commas and ignore blanks and line
// breaks. A column added here is written by both statements, and its field must exist in
// Q_Documentos, which selects D.*.
const char* const kColunasDocumento =
    "ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, CHAVE_ACESSO, NUMERO_DOCUMENTO, SERIE, DATA_EMISSAO, VALOR_TOTAL_CARGA,\n"
    "  PESO_TOTAL_CARGA, MUNICIPIO_DESCARREGAMENTO_ID, MUNICIPIO_DESCARREGAMENTO_COD, MUNICIPIO_DESCARREGAMENTO_NOM,\n"
    "  MUNICIPIO_CARREGAMENTO_ID, MUNICIPIO_CARREGAMENTO_COD, MUNICIPIO_CARREGAMENTO_NOM, EMITENTE_PIN_SUFRAMA,\n"
    "  EMITENTE_ID_ENTIDADE, EMITENTE_CNPJ, EMITENTE_UF, DESTINATARIO_ID_ENTIDADE, INFORMAR_CTE_NFE, ID_CTE,\n"
    "  ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, ID_CTE_VIAGEM_PEDIDO";

// Builds the VALUES list by copying the names and putting a colon after each separator. "A, B"
// starts as ":", grows to ":A", then ":A, :" at the comma, and ends as ":A, :B". The list must not
// end in a comma, or a colon without a name would remain.
std::string Parametros(std::string colunas) {
  std::string r = ":";
  for (char c : colunas) {
    // The blank after a comma is written together with the next colon, so those of the source are
    // dropped; otherwise ": B" would separate the colon from its name.
    if (c == ' ' || c == '\n') continue;
    r += c;
    if (c == ',') r += " :";
  }
  return r;
}

// Turns the column list into the SET part of the UPDATE: "ID_MDFE_DOCUMENTO, ID_MDFE, SERIE" gives
// "ID_MDFE = :ID_MDFE, SERIE = :SERIE".
std::string Atribuicoes(const std::string& colunas) {
  std::string r, nome;
  auto fecha = [&] {
    // The key is left out because the WHERE clause already finds the row by it, and an edit must
    // not change it.
    if (nome.empty() || nome == "ID_MDFE_DOCUMENTO") {
      nome.clear();
      return;
    }
    // The comma goes before a name, not after it, so the skipped key at the head of the list
    // leaves no stray comma.
    if (!r.empty()) r += ", ";
    r += nome + " = :" + nome;
    nome.clear();
  };
  for (char c : colunas) {
    if (c == ',') fecha();
    else if (c != ' ' && c != '\n') nome += c;
  }
  // The last name has no comma after it to close it; without this call ID_CTE_VIAGEM_PEDIDO would
  // be missing from the UPDATE.
  fecha();
  return r;
}

// The insert and modify statements of the lines' update object, written once.
struct GravacaoDocumento {
  // Columns and parameters come from the same list in the same order, which is what pairs each
  // value with its column.
  std::string insere = std::string("INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (") + kColunasDocumento + ")\nVALUES (" +
                       Parametros(kColunasDocumento) + ")";
  // The OLD_ prefix asks for the key as it was before the edit, so the stored row is found.
  std::string modifica = "UPDATE NORVA_FIS.MDFE_DOCUMENTO SET " + Atribuicoes(kColunasDocumento) +
                         "\n WHERE ID_MDFE_DOCUMENTO = :OLD_ID_MDFE_DOCUMENTO";
};

// Zero counts as missing, just like null, so an id, a document number or a date left at 0 does not
// pass the checks before a post.
bool Nulo(TField* f) { return f->IsNull() || f->AsFloat() == 0; }

// Stops the current operation: Abort raises EAbort, so nothing after a call to Falha runs. In a
// BeforePost handler this keeps the row from being posted and leaves it in insert or edit state,
// which Posta and the import rely on.
[[noreturn]] void Falha(const std::string& texto, TMsgDlgType tipo) {
  // The message has to come first, since EAbort is a silent exception that the application does
  // not report.
  MessageDlg(texto, tipo, {mbOK}, 0);
  Abort();
}

}  // namespace

// ---- building ------------------------------------------------------------------------------

void TF_MDFeDetalhe::CriaDocumentos() {
  static const GravacaoDocumento gravacao;  // the same for every creation
  // Loads the lines of one manifest and one document type at a time. The outer joins keep lines
  // that have no CT-e, recipient or city in the system. The joined columns, such as UF and
  // ID_CTE_VIAGEM, are for display and are absent from kColunasDocumento, so they are not written
  // back.
  Q_Documentos = Filho(
      this, "Q_Documentos",
      "SELECT D.*, CT.TOMADOR_RAZAO_SOCIAL, CT.ID_CTE_VIAGEM, EN.NOME RAZAO_SOCIAL, EN.CODIGO_ENTIDADE, CD.UF\n"
      "  FROM NORVA_FIS.MDFE_DOCUMENTO D, NORVA_FIS.CTE CT, NORVA_VEN.ENTIDADE EN, NORVA_FIN.CIDADE CD\n"
      " WHERE CT.ID_CTE(+) = D.ID_CTE\n"
      "   AND EN.ID_ENTIDADE(+) = D.DESTINATARIO_ID_ENTIDADE\n"
      "   AND CD.ID_CIDADE(+) = D.MUNICIPIO_DESCARREGAMENTO_ID\n"
      "   AND D.ID_MDFE = :ID_MDFE\n"
      "   AND D.MODELO_TIPO = :MODELO_TIPO\n"
      " ORDER BY D.ID_MDFE_DOCUMENTO",
      true, UPD_Documentos, gravacao.insere, gravacao.modifica,
      "DELETE FROM NORVA_FIS.MDFE_DOCUMENTO WHERE ID_MDFE_DOCUMENTO = :OLD_ID_MDFE_DOCUMENTO");
  DS_Documentos = Fonte(this, "DS_Documentos", Q_Documentos);
  // The lines of this manifest the new line repeats: the same document, or an NF-e that a CT-e
  // carries (the kind is told by MODELO_TIPO).
  Q_VinculoDocumento = mdfe::CriaConsulta(this, "Q_VinculoDocumento", "");
  // DESCRICAO_RESPONSAVEL is worked out from the code and is not stored. Codes 1 and 4 share one
  // text, 2 and 5 the other, and other codes give null. Q_mdfe_seguroBeforePost repeats this
  // mapping for rows not yet read back, so a change here must be made there too.
  Q_mdfe_seguro = Filho(
      this, "Q_mdfe_seguro",
      "SELECT S.*, DECODE(S.RESPONSAVEL_SEGURO, 1, 'Emitente do MDF-e', 4, 'Emitente do MDF-e', 2, 'Tomador de Serviço',\n"
      "              5, 'Tomador de Serviço') DESCRICAO_RESPONSAVEL\n"
      "  FROM NORVA_FIS.MDFE_SEGURO S\n"
      " WHERE S.ID_MDFE = :ID_MDFE\n"
      " ORDER BY S.ID_MDFE_SEGURO",
      true, UPD_mdfe_seguro,
      "INSERT INTO NORVA_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE, RESPONSAVEL_SEGURO, NOME_SEGURADORA, CNPJ_SEGURADORA,\n"
      "  NUMERO_APOLICE, NUMERO_AVERBACAO, CNPJ_RESPONSAVEL)\n"
      "VALUES (:ID_MDFE_SEGURO, :ID_MDFE, :RESPONSAVEL_SEGURO, :NOME_SEGURADORA, :CNPJ_SEGURADORA, :NUMERO_APOLICE,\n"
      "  :NUMERO_AVERBACAO, :CNPJ_RESPONSAVEL)",
      "UPDATE NORVA_FIS.MDFE_SEGURO SET RESPONSAVEL_SEGURO = :RESPONSAVEL_SEGURO, NOME_SEGURADORA = :NOME_SEGURADORA,\n"
      "  CNPJ_SEGURADORA = :CNPJ_SEGURADORA, NUMERO_APOLICE = :NUMERO_APOLICE, NUMERO_AVERBACAO = :NUMERO_AVERBACAO,\n"
      "  CNPJ_RESPONSAVEL = :CNPJ_RESPONSAVEL\n"
      " WHERE ID_MDFE_SEGURO = :OLD_ID_MDFE_SEGURO",
      "DELETE FROM NORVA_FIS.MDFE_SEGURO WHERE ID_MDFE_SEGURO = :OLD_ID_MDFE_SEGURO");
  DS_mdfe_seguro = Fonte(this, "DS_mdfe_seguro", Q_mdfe_seguro);

  TWinControl* p = tabDocumentos;
  tbcDocumentos = Cria<TTabControl>(this, "tbcDocumentos", p);
  tbcDocumentos->SetAlign(alClient);
  // The order of the tabs is part of the data: TipoDocumento takes the tab index plus one as
  // MODELO_TIPO, so CTe is 1, CT Papel 2 and NFe 3. Moving or inserting a tab would make lines
  // load and save under another type.
  tbcDocumentos->Tabs()->Add("CTe");
  tbcDocumentos->Tabs()->Add("CT Papel");
  tbcDocumentos->Tabs()->Add("NFe");
  btnExcluirDoc = Botao(this, tbcDocumentos, "btnExcluirDoc", "Exclui Documento", 4, 28, 130);
  btnAlterarDoc = Botao(this, tbcDocumentos, "btnAlterarDoc", "Altera Documento", 138, 28, 130);
  btnInserirDoc = Botao(this, tbcDocumentos, "btnInserirDoc", "Inclui Documento", 272, 28, 130);
  btnIncluirRomaneioViagem = Botao(this, tbcDocumentos, "btnIncluirRomaneioViagem", "Incluir Viagem", 406, 28, 130);
  // The columns for all three types are created once, and ConfiguraGradeDocumentos shows those
  // that fit the tab. The two headed "Chave" are never visible together. The footer sums below
  // address columns by position, so the order matters.
  grdDocumentos = Grade(this, tbcDocumentos, "grdDocumentos", tvDocumentos, DS_Documentos,
                        {{"ID_CTE", "Chave", 60},
                         {"ID_NOTA_FISCAL", "Chave", 60},
                         {"ID_CTE_VIAGEM", "Viagem", 60},
                         {"SEQUENCIAL_ROMANEIO", "Romaneio", 70},
                         {"UF", "UF", 30},
                         {"MUNICIPIO_DESCARREGAMENTO_NOM", "Cidade", 140},
                         {"CHAVE_ACESSO", "Chave de Acesso", 290},
                         {"SERIE", "Série", 40},
                         {"NUMERO_DOCUMENTO", "Documento", 80},
                         {"DATA_EMISSAO", "Data Emissão", 90},
                         {"VALOR_TOTAL_CARGA", "Valor", 100},
                         {"PESO_TOTAL_CARGA", "Peso", 100}},
                        false);
  grdDocumentos->SetBounds(4, 58, 950, 408);
  tvDocumentos->OptionsView().Footer = true;
  // Counting from 0, column 10 is VALOR_TOTAL_CARGA and column 11 is PESO_TOTAL_CARGA. A column
  // inserted before them would move the totals onto other fields.
  tvDocumentos->DataController()->Summary()->AddFooterSummaryItem(skSum, tvDocumentos->Columns(10),
                                                                   "###,###,###,##0.00");
  tvDocumentos->DataController()->Summary()->AddFooterSummaryItem(skSum, tvDocumentos->Columns(11),
                                                                   "###,###,###,##0.000");
}

// Builds the insurance buttons and grid inside whatever container the caller passes.
// DS_mdfe_seguro is created in CriaDocumentos, so that method has to run first.
void TF_MDFeDetalhe::CriaSeguro(TWinControl* Parent) {
  btnNovoSeguro = Botao(this, Parent, "btnNovoSeguro", "Inclui Seguro", 4, 4);
  btnAlteraSeguro = Botao(this, Parent, "btnAlteraSeguro", "Altera Seguro", 128, 4);
  btnExcluiSeguro = Botao(this, Parent, "btnExcluiSeguro", "Exclui Seguro", 252, 4);
  grdSeguro = Grade(this, Parent, "grdSeguro", tvSeguro, DS_mdfe_seguro,
                    {{"DESCRICAO_RESPONSAVEL", "Responsável", 160},
                     {"NOME_SEGURADORA", "Seguradora", 250},
                     {"CNPJ_SEGURADORA", "CNPJ Seguradora", 140},
                     {"NUMERO_APOLICE", "Apólice", 120},
                     {"CNPJ_RESPONSAVEL", "CNPJ Responsável", 140}},
                    false);
  grdSeguro->SetBounds(4, 34, 950, 360);
}

// Connects controls and queries to their handlers. It dereferences what CriaDocumentos and
// CriaSeguro create, so it can run only after both.
void TF_MDFeDetalhe::LigaEventosDocumentos() {
  tbcDocumentos->OnChange = [this](TObject* s) { tbcDocumentosChange(s); };
  btnInserirDoc->OnClick = [this](TObject* s) { btnInserirDocClick(s); };
  btnAlterarDoc->OnClick = [this](TObject* s) { btnAlterarDocClick(s); };
  btnExcluirDoc->OnClick = [this](TObject* s) { btnExcluirDocClick(s); };
  // A double click takes the same path as the button, including its test for a disabled button and
  // an empty grid.
  tvDocumentos->OnDblClick = [this](TObject* s) { btnAlterarDocClick(s); };
  btnIncluirRomaneioViagem->OnClick = [this](TObject* s) { btnIncluirRomaneioViagemClick(s); };
  Q_Documentos->AfterInsert = [this](TDataSet* d) { Q_DocumentosAfterInsert(d); };
  Q_Documentos->BeforePost = [this](TDataSet* d) { Q_DocumentosBeforePost(d); };
  btnNovoSeguro->OnClick = [this](TObject* s) { btnNovoSeguroClick(s); };
  btnAlteraSeguro->OnClick = [this](TObject* s) { btnAlteraSeguroClick(s); };
  btnExcluiSeguro->OnClick = [this](TObject* s) { btnExcluiSeguroClick(s); };
  tvSeguro->OnDblClick = [this](TObject* s) { btnAlteraSeguroClick(s); };
  Q_mdfe_seguro->AfterInsert = [this](TDataSet* d) { Q_mdfe_seguroAfterInsert(d); };
  Q_mdfe_seguro->BeforePost = [this](TDataSet* d) { Q_mdfe_seguroBeforePost(d); };
}

// ---- the grid by type ----------------------------------------------------------------------

int TF_MDFeDetalhe::TipoDocumento() const { return tbcDocumentos->TabIndex() + 1; }

// Adapts the columns and the import button to the selected tab. It touches only what is visible;
// the rows are loaded separately by AbreDocumentos.
void TF_MDFeDetalhe::ConfiguraGradeDocumentos() {
  const int tipo = TipoDocumento();
  // Columns are found by field name, so this part does not depend on their order. A name that
  // matches no column changes nothing.
  auto mostra = [this](const char* campo, bool visivel) {
    for (int i = 0; i < tvDocumentos->ColumnCount(); ++i)
      if (tvDocumentos->Columns(i)->DataBinding()->FieldName() == campo) tvDocumentos->Columns(i)->SetVisible(visivel);
  };
  mostra("ID_CTE", tipo == 1);
  mostra("ID_NOTA_FISCAL", tipo == 3);
  mostra("ID_CTE_VIAGEM", tipo == 1);
  mostra("SEQUENCIAL_ROMANEIO", tipo == 3);
  // A paper document has no access key; series and issue date are shown in its place, the same
  // fields that the checks before a post require for type 2.
  mostra("CHAVE_ACESSO", tipo != 2);
  mostra("SERIE", tipo == 2);
  mostra("DATA_EMISSAO", tipo == 2);
  // There is nothing to import for paper documents. For the other two types the button brings in a
  // load (type 3) or a trip (type 1), and its text follows.
  btnIncluirRomaneioViagem->SetVisible(tipo != 2);
  btnIncluirRomaneioViagem->SetHint(tipo == 3 ? "Incluir Romaneio" : "Incluir Viagem");
  btnIncluirRomaneioViagem->SetCaption(btnIncluirRomaneioViagem->Hint());
}

// Reloads the lines for the current manifest and tab. The parameters are bound between Close and
// Open so the new values take effect, and the display formats are set again after each opening.
void TF_MDFeDetalhe::AbreDocumentos() {
  Q_Documentos->Close();
  Q_Documentos->ParamByName("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
  Q_Documentos->ParamByName("MODELO_TIPO")->SetAsInteger(TipoDocumento());
  Q_Documentos->Open();
  Q_Documentos->FieldByName("VALOR_TOTAL_CARGA")->SetDisplayFormat(",0.00");
  Q_Documentos->FieldByName("PESO_TOTAL_CARGA")->SetDisplayFormat(",0.000");
  Q_Documentos->FieldByName("EMITENTE_CNPJ")->SetEditMask(MASK_CNPJ);
}

// The columns are switched before the rows are read, so the new rows appear in the layout of their
// own type.
void TF_MDFeDetalhe::tbcDocumentosChange(TObject*) {
  ConfiguraGradeDocumentos();
  AbreDocumentos();
}

// ---- line defaults and checks --------------------------------------------------------------

void TF_MDFeDetalhe::Q_DocumentosAfterInsert(TDataSet*) {
  auto f = [this](const char* nome) { return Q_Documentos->FieldByName(nome); };
  // The key is drawn from the sequence at insert time, so the line has its identity before it is
  // written.
  f("ID_MDFE_DOCUMENTO")->SetAsFloat(RetornaSequence("norva_fis.sq_mdfe_documento"));
  f("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
  f("INFORMAR_CTE_NFE")->SetAsInteger(0);
  // Value and weight start at zero instead of null. For types 2 and 3 Q_DocumentosBeforePost still
  // refuses a zero value, so it has to be filled in; for type 1 zero is accepted.
  f("VALOR_TOTAL_CARGA")->SetAsInteger(0);
  f("PESO_TOTAL_CARGA")->SetAsInteger(0);
  f("MODELO_TIPO")->SetAsInteger(TipoDocumento());
  // Proposes the unloading city of the last line that got through the checks, which saves typing
  // when many documents go to one place. Zero means there is none yet. Only the id is filled here.
  if (ultimoMunicipio != 0) f("MUNICIPIO_DESCARREGAMENTO_ID")->SetAsFloat(ultimoMunicipio);
}

namespace {

// The statement already holds these lines ("\n" between them), without building its text.
bool MesmasLinhas(const TStrings& sql, const std::string& texto) {
  size_t inicio = 0;
  int linha = 0;
  // The test is "<=" so that an empty last line is still compared; after the final line inicio
  // becomes size + 1 and the loop ends.
  for (; inicio <= texto.size(); ++linha) {
    // find gives npos when no line break is left, and min turns that into the end of the text.
    const size_t fim = std::min(texto.find('\n', inicio), texto.size());
    if (linha >= sql.Count() || sql.Strings(linha) != std::string_view(texto).substr(inicio, fim - inicio)) return false;
    inicio = fim + 1;
  }
  // Without this test a stored statement that merely begins with the same lines would count as
  // equal.
  return linha == sql.Count();
}

}  // namespace

// Checks every line, typed or imported, before it is posted. The first failed rule shows its
// message and aborts the post. The cheap field checks come first, then the duplicate search in the
// database, then the lookup of a changed CT-e, and last the recipient.
void TF_MDFeDetalhe::Q_DocumentosBeforePost(TDataSet*) {
  auto f = [this](const char* nome) { return Q_Documentos->FieldByName(nome); };
  const int tipo = TipoDocumento();
  auto aviso = [](const std::string& texto) { Falha(texto, mtWarning); };
  if (Nulo(f("MUNICIPIO_DESCARREGAMENTO_ID")))
    aviso("ATENÇÃO! É necessário informar o Município Descarregamento, por favor verifique.");
  if (tipo == 1 || tipo == 3) {
    // Only the trimmed copy is tested; the field itself keeps its text. A key made of blanks is
    // therefore treated as missing.
    const std::string chave = Trim(f("CHAVE_ACESSO")->AsString());
    if (chave.empty()) aviso("ATENÇÃO! É necessário informar a Chave de Acesso, por favor verifique.");
    if (chave.size() != 44)
      aviso("ATENÇÃO! É necessário informar uma Chave de Acesso com 44 caracteres, por favor verifique.");
    // With INFORMAR_CTE_NFE at 1 the line points to a document of the system, so its id is
    // required. At 0, the default for a new line, the access key alone is enough. The imports set
    // 1.
    if (f("INFORMAR_CTE_NFE")->AsInteger() == 1) {
      if (tipo == 1 && Nulo(f("ID_CTE"))) aviso("ATENÇÃO! É necessário informar o CT-e, por favor verifique.");
      if (tipo == 3 && Nulo(f("ID_NOTA_FISCAL"))) aviso("ATENÇÃO! É necessário informar a NF-e, por favor verifique.");
    }
    // The value is required for an NF-e but not for a CT-e, whose import deliberately turns a null
    // value into 0.
    if (tipo == 3 && f("VALOR_TOTAL_CARGA")->AsFloat() == 0)
      aviso("ATENÇÃO! É necessário informar o Valor Total da Mercadoria, por favor verifique.");
  }
  // A paper document cannot be recognized by a key, so series, date, number and value are all
  // required.
  if (tipo == 2) {
    if (Trim(f("SERIE")->AsString()).empty()) aviso("ATENÇÃO! É necessário informar a Série, por favor verifique.");
    if (Nulo(f("DATA_EMISSAO"))) aviso("ATENÇÃO! É necessário informar a Data de Emissão, por favor verifique.");
    if (f("VALOR_TOTAL_CARGA")->AsFloat() == 0)
      aviso("ATENÇÃO! É necessário informar o Valor Total da Mercadoria, por favor verifique.");
    if (Nulo(f("NUMERO_DOCUMENTO")))
      aviso("ATENÇÃO! É necessário informar o Número do Documento, por favor verifique.");
  }
  // Only new lines are searched for duplicates: a stored line being edited would find itself by
  // its own id or key. Paper documents have no key to compare.
  if (Q_Documentos->State() == dsInsert && tipo != 2) {
    Q_VinculoDocumento->Close();
    // The first half of each statement looks for the same document, by id or by key. The second
    // half crosses CTE_DOCUMENTO: for a CT-e it finds manifest lines of the NF-e it carries, and
    // for an NF-e it finds the CT-e line that carries it. The goods would otherwise be declared
    // twice. When a typed line has no id, the comparison with null is not true and the keys alone
    // decide.
    const std::string vinculo =
        tipo == 1 ? "SELECT D.MODELO_TIPO, D.CHAVE_ACESSO\n"
                    "  FROM NORVA_FIS.MDFE_DOCUMENTO D\n"
                    " WHERE D.ID_MDFE = :ID_MDFE\n"
                    "   AND D.MODELO_TIPO = 1\n"
                    "   AND (D.ID_CTE = :ID_DOCUMENTO OR D.CHAVE_ACESSO = :CHAVE_ACESSO)\n"
                    "UNION ALL\n"
                    "SELECT D.MODELO_TIPO, D.CHAVE_ACESSO\n"
                    "  FROM NORVA_FIS.MDFE_DOCUMENTO D, NORVA_FIS.CTE_DOCUMENTO CD\n"
                    " WHERE D.ID_MDFE = :ID_MDFE\n"
                    "   AND D.MODELO_TIPO = 3\n"
                    "   AND CD.ID_CTE = :ID_DOCUMENTO\n"
                    "   AND D.CHAVE_ACESSO = CD.NFE_CHAVE_ACESSO"
                  : "SELECT D.MODELO_TIPO, D.CHAVE_ACESSO\n"
                    "  FROM NORVA_FIS.MDFE_DOCUMENTO D\n"
                    " WHERE D.ID_MDFE = :ID_MDFE\n"
                    "   AND D.MODELO_TIPO = 3\n"
                    "   AND (D.ID_NOTA_FISCAL = :ID_DOCUMENTO OR D.CHAVE_ACESSO = :CHAVE_ACESSO)\n"
                    "UNION ALL\n"
                    "SELECT D.MODELO_TIPO, D.CHAVE_ACESSO\n"
                    "  FROM NORVA_FIS.MDFE_DOCUMENTO D, NORVA_FIS.CTE_DOCUMENTO CD\n"
                    " WHERE D.ID_MDFE = :ID_MDFE\n"
                    "   AND D.MODELO_TIPO = 1\n"
                    "   AND CD.ID_CTE = D.ID_CTE\n"
                    "   AND CD.NFE_CHAVE_ACESSO = :CHAVE_ACESSO";
    // The statement stays prepared while the type stays.
    if (!MesmasLinhas(Q_VinculoDocumento->SQL(), vinculo)) Q_VinculoDocumento->SQL().SetText(vinculo);
    Q_VinculoDocumento->ParamByName("ID_MDFE")->SetValue(f("ID_MDFE")->Value());
    // One parameter name serves both types; it takes the CT-e id or the NF-e id according to the
    // tab.
    Q_VinculoDocumento->ParamByName("ID_DOCUMENTO")->SetValue(f(tipo == 1 ? "ID_CTE" : "ID_NOTA_FISCAL")->Value());
    Q_VinculoDocumento->ParamByName("CHAVE_ACESSO")->SetAsString(f("CHAVE_ACESSO")->AsString());
    Q_VinculoDocumento->Open();
    // The query is closed on leaving the block, also when Falha leaves it by an exception.
    framework::FechaAoSair<TQuery> fecha(Q_VinculoDocumento);
    if (!Q_VinculoDocumento->IsEmpty()) {
      // The type of the row found tells which half of the statement matched. For a new CT-e, a row
      // of type 1 is the same CT-e, while a row of type 3 is an NF-e inside it; chave is then the
      // key of that other document, which the message quotes.
      const bool mesmo = Q_VinculoDocumento->FieldByName("MODELO_TIPO")->AsInteger() == (tipo == 1 ? 1 : 3);
      const std::string chave = Q_VinculoDocumento->FieldByName("CHAVE_ACESSO")->AsString();
      if (mesmo) Falha("Atenção! Este documento ja está vinculado ao MDFe. Por favor, verifique.", mtError);
      if (tipo == 1)
        Falha("Atenção! Este CTe contem a NFe Chave " + chave +
                  " e esta por sua vez, ja está vinculada ao MDFe. Por favor, verifique.",
              mtError);
      Falha("Atenção! Esta NFe está vinculada ao CTe Chave " + chave +
                " e este por sua vez, ja está vinculado ao MDFe. Por favor, verifique.",
            mtError);
    }
  }
  // When an edit puts another CT-e on the line, its data is looked up again through the CT-e
  // editor. Comparing as text copes with null: going from null to 15 compares "" with "15" and
  // counts as a change.
  if (Q_Documentos->State() == dsEdit &&
      VarToStr(f("ID_CTE")->NewValue()) != VarToStr(f("ID_CTE")->OldValue()))
    F_MDFeDetalheDocCte->buscaInformacoesCTe(f("ID_CTE")->AsFloat(), "");
  // Kept for Q_DocumentosAfterInsert, which proposes it on the next line. Imported lines update it
  // as well.
  ultimoMunicipio = f("MUNICIPIO_DESCARREGAMENTO_ID")->AsFloat();
  // The recipient is optional, but one that is given must be active in the entity register.
  if (!Nulo(f("DESTINATARIO_ID_ENTIDADE")) && RetornaEntidadeAtiva(f("DESTINATARIO_ID_ENTIDADE")->AsFloat()) == 0)
    Falha("Atenção! Esse Destinatário encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", mtError);
}

// ---- buttons -------------------------------------------------------------------------------

namespace {

// Maps a document type to the form that edits its lines. Whatever is not 1 or 2 goes to the NF-e
// editor.
TF_DetailGrid5* EditorDoTipo(int tipo) {
  if (tipo == 1) return F_MDFeDetalheDocCte;
  if (tipo == 2) return F_MDFeDetalheDocCt;
  return F_MDFeDetalheDocNfe;
}

}  // namespace

void TF_MDFeDetalhe::btnInserirDocClick(TObject*) {
  // The handler tests the button itself, so a call that does not come from a click is also ignored
  // while the button is disabled.
  if (!btnInserirDoc->Enabled()) return;
  GravaAntes(false);
  // A guard object whose destructor copies the CT-e's transport data once the editor returns. The
  // type is read when the guard is built, before the editor opens.
  struct Copia {
    TF_MDFeDetalhe* f;
    bool cte;
    // Destructors are noexcept by default, and an exception from CopiaDadosCTe would then end the
    // program. noexcept(false) lets it reach the caller.
    ~Copia() noexcept(false) {
      // The copy runs only for a CT-e, while the manifest is being edited, and when the scope is
      // left normally. During unwinding a second exception escaping from here would terminate the
      // program.
      if (cte && f->EmEdicao() && !std::uncaught_exceptions()) f->CopiaDadosCTe();
    }
  } copia{this, TipoDocumento() == 1};
  EditorDoTipo(TipoDocumento())->NovoRegistro(Q_Documentos);
}

void TF_MDFeDetalhe::btnAlterarDocClick(TObject*) {
  // The double click on the grid also arrives here, so an empty grid has to be handled.
  if (!btnAlterarDoc->Enabled() || Q_Documentos->IsEmpty()) return;
  EditorDoTipo(TipoDocumento())->AlteraRegistro(Q_Documentos);
}

void TF_MDFeDetalhe::btnExcluirDocClick(TObject*) {
  if (!btnExcluirDoc->Enabled() || Q_Documentos->IsEmpty()) return;
  VerificaDireito(NO_Delete, nullptr);
  // The origin of the line decides how much is deleted. A line from a load takes its whole load
  // with it, a line from a trip its whole trip, and a line entered alone goes alone through its
  // editor. The two marks are written by ImportaNotas and ImportaConhecimentos.
  if (!Q_Documentos->FieldByName("SEQUENCIAL_ROMANEIO")->IsNull())
    ExcluiDocumentosRomaneio(Q_Documentos->FieldByName("SEQUENCIAL_ROMANEIO")->AsFloat());
  else if (!Q_Documentos->FieldByName("ID_CTE_VIAGEM_PEDIDO")->IsNull())
    ExcluiDocumentosViagem(Q_Documentos->FieldByName("ID_CTE_VIAGEM_PEDIDO")->AsFloat());
  else
    EditorDoTipo(TipoDocumento())->ExcluiRegistro(Q_Documentos, true, 0);
}

// ---- import of a load or a trip ------------------------------------------------------------

void TF_MDFeDetalhe::btnIncluirRomaneioViagemClick(TObject*) {
  // On the paper tab the button is hidden, not disabled, so both states are tested.
  if (!btnIncluirRomaneioViagem->Enabled() || !btnIncluirRomaneioViagem->Visible()) return;
  GravaAntes(true);
  if (grdDocumentos->CanFocus()) grdDocumentos->SetFocus();
  // Offers only what can still be imported: loads or trips with at least one document and with no
  // line in any manifest, not just in this one. The quoted aliases become the headings of the
  // search window.
  const std::string sql =
      TipoDocumento() == 3
          ? "SELECT R.SEQUENCIAL_ROMANEIO \"Romaneio\", R.PLACA_VEICULO \"Placa\", R.DATA \"Data\",\n"
            "       (SELECT COUNT(*) FROM NORVA_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) "
            "\"Documentos\"\n"
            "  FROM NORVA_VEN.ROMANEIO R\n"
            " WHERE NOT EXISTS (SELECT 1 FROM NORVA_FIS.MDFE_DOCUMENTO MD WHERE MD.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)\n"
            "   AND EXISTS (SELECT 1 FROM NORVA_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)\n"
            " ORDER BY R.DATA DESC"
          : "SELECT V.ID_CTE_VIAGEM \"Viagem\", E.NOME \"Emitente\", V.DATA_EMISSAO \"Data Emissão\",\n"
            "       (SELECT COUNT(*) FROM NORVA_FIS.CTE_VIAGEM_PEDIDO VP, NORVA_FIS.CTE CT\n"
            "         WHERE CT.ID_CTE = VP.ID_CTE AND VP.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM) \"Documentos\"\n"
            "  FROM NORVA_FIS.CTE_VIAGEM V, NORVA_VEN.ENTIDADE E\n"
            " WHERE E.ID_ENTIDADE(+) = V.ID_EMITENTE\n"
            "   AND NOT EXISTS (SELECT 1 FROM NORVA_FIS.CTE_VIAGEM_PEDIDO VP, NORVA_FIS.MDFE_DOCUMENTO MD\n"
            "                    WHERE VP.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM AND MD.ID_CTE_VIAGEM_PEDIDO = VP.ID_CTE_VIAGEM_PEDIDO)\n"
            "   AND EXISTS (SELECT 1 FROM NORVA_FIS.CTE_VIAGEM_PEDIDO VP, NORVA_FIS.CTE CT\n"
            "                WHERE CT.ID_CTE = VP.ID_CTE AND VP.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM)\n"
            " ORDER BY V.DATA_EMISSAO DESC";
  const Variant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, "");
  // An empty result means nothing was chosen, and the manifest's lines stay as they are.
  if (Vazio(v)) return;
  IncluiRomaneioViagem(v.AsDouble());
}

// Imports a whole load or trip, or none of it. The import methods fill the queries and report
// whether every row was accepted; writing, committing and undoing are done here. The right to
// insert is checked before anything is changed.
void TF_MDFeDetalhe::IncluiRomaneioViagem(double Codigo) {
  VerificaDireito(NO_Insert, nullptr);
  const bool romaneio = TipoDocumento() == 3;
  TDatabase* db = Q_Documentos->Database();
  // The import may fill the manifest's vehicles, which are not part of the cached lines, so their
  // values are kept to be put back if it fails.
  Variant veiculos[4];
  for (int i = 0; i < 4; ++i) veiculos[i] = Campo("VEICULO" + std::to_string(i + 1) + "_CODIGO")->Value();
  // One transaction: a refused row takes the whole import back.
  const bool proprio = !db->InTransaction();
  // If a transaction is already open, it belongs to the caller, who then decides on commit or
  // rollback; here only an own one is started and ended.
  if (proprio) db->StartTransaction();
  bool completo = false;
  {
    // The grid and the line's controls follow once, when the import ends, not at every row.
    struct Controles {
      TQuery* q;
      explicit Controles(TQuery* d) : q(d) { q->DisableControls(); }
      // Runs at the end of the block on success and failure alike, so the controls are enabled
      // again before the lines are reopened.
      ~Controles() { q->EnableControls(); }
    } controles(Q_Documentos);
    try {
      // False means that a check refused a row. Other failures arrive as exceptions, and both lead
      // to the same undo below.
      completo = romaneio ? ImportaNotas(Codigo) : ImportaConhecimentos(Codigo);
      if (completo) {
        // The order matters: the pending rows are written first, then the transaction is
        // committed, and only then does CommitUpdates drop the pending changes. If writing or
        // committing fails, they are still there to be cancelled.
        if (Q_Documentos->UpdatesPending()) Q_Documentos->ApplyUpdates();
        if (Q_Motorista->UpdatesPending()) Q_Motorista->ApplyUpdates();
        if (proprio) db->Commit();
        Q_Documentos->CommitUpdates();
        Q_Motorista->CommitUpdates();
      }
    } catch (...) {
      completo = false;
    }
    if (!completo) {
      // The state is asked again because the failure may have come at a point where the
      // transaction was already over.
      if (proprio && db->InTransaction()) db->Rollback();
      for (TQuery* q : {Q_Documentos, Q_Motorista}) {
        // A refused row is still open in insert, so it is cancelled first; CancelUpdates then
        // discards the rows that had been posted before it.
        if (q->State() == dsInsert || q->State() == dsEdit) q->Cancel();
        q->CancelUpdates();
      }
      // The import puts the manifest in edit before it changes a vehicle, so outside edit there is
      // nothing to restore.
      if (EmEdicao())
        for (int i = 0; i < 4; ++i) {
          TField* f = Campo("VEICULO" + std::to_string(i + 1) + "_CODIGO");
          // Only changed vehicles are set back, so the others are not marked as modified.
          if (VarToStr(f->Value()) != VarToStr(veiculos[i])) f->SetValue(veiculos[i]);
        }
    }
  }
  // The lines are read again in both cases: after a success this brings the joined columns, such
  // as trip and UF, which the import does not fill.
  AbreDocumentos();
  AtualizaTotais();
  if (completo)
    MessageDlg(romaneio ? "Romaneio Incluído com Sucesso." : "Viagem Incluída com Sucesso.", mtInformation, {mbOK}, 0);
}

namespace {

// Posts the row; false when one of its checks refused it (its message was shown).
bool Posta(TQuery* q) {
  // Only EAbort, the sign of a refused check, becomes false. A database error passes through and
  // reaches the handler in IncluiRomaneioViagem.
  try {
    q->Post();
    return true;
  } catch (EAbort&) {
    return false;
  }
}

}  // namespace

// Adds one line for each NF-e of the load, then its vehicle and driver. It returns false at the
// first refused row, which stays open for the caller to cancel.
bool TF_MDFeDetalhe::ImportaNotas(double Romaneio) {
  // Notes with SITUACAO 'C' are left out. MIN guarantees a single city when several share the same
  // IBGE code; without it the subquery could return more than one row and fail.
  auto notas = framework::ConsultaAvulsa(
      "SELECT NF.ID_NOTA_FISCAL, NF.CHAVE_ACESSO, NF.NUMERO_DOCUMENTO, NF.SERIE, NF.DATA_EMISSAO, NF.VALOR_TOTAL,\n"
      "       NF.PESO_BRUTO, NF.CODIGO_MUNICIPIO_DEST, UPPER(NF.MUNICIPIO_DEST) MUNICIPIO_DEST, NS.SEQUENCIAL_PEDIDO,\n"
      "       (SELECT MIN(CD.ID_CIDADE) FROM NORVA_FIN.CIDADE CD WHERE CD.CODIGO_MUNICIPIO_IBGE = NF.CODIGO_MUNICIPIO_DEST) ID_CIDADE\n"
      "  FROM NORVA_MAT.NOTA_SAIDA NS, NORVA_NFE.NOTA_FISCAL NF\n"
      " WHERE NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL\n"
      "   AND NS.SEQUENCIAL_ROMANEIO = :ROMANEIO\n"
      "   AND NF.SITUACAO <> 'C'\n"
      " ORDER BY NS.SEQUENCIAL_NOTA_SAIDA");
  notas->ParamByName("ROMANEIO")->SetAsFloat(Romaneio);
  notas->Open();
  auto n = [&](const char* nome) { return notas->FieldByName(nome)->Value(); };
  for (; !notas->Eof(); notas->Next()) {
    // Append runs Q_DocumentosAfterInsert, which sets the key, the manifest and the defaults; the
    // assignments below then replace those defaults.
    Q_Documentos->Append();
    auto d = [this](const char* nome) { return Q_Documentos->FieldByName(nome); };
    d("INFORMAR_CTE_NFE")->SetAsInteger(1);
    d("MODELO_TIPO")->SetAsInteger(3);
    d("ID_NOTA_FISCAL")->SetValue(n("ID_NOTA_FISCAL"));
    d("CHAVE_ACESSO")->SetValue(n("CHAVE_ACESSO"));
    d("NUMERO_DOCUMENTO")->SetValue(n("NUMERO_DOCUMENTO"));
    d("SERIE")->SetValue(n("SERIE"));
    d("DATA_EMISSAO")->SetValue(n("DATA_EMISSAO"));
    d("VALOR_TOTAL_CARGA")->SetValue(n("VALOR_TOTAL"));
    d("PESO_TOTAL_CARGA")->SetValue(n("PESO_BRUTO"));
    // A null city also replaces the one proposed from the previous line, so the post is refused
    // instead of keeping a city that belongs to another note.
    d("MUNICIPIO_DESCARREGAMENTO_ID")->SetValue(n("ID_CIDADE"));
    d("MUNICIPIO_DESCARREGAMENTO_COD")->SetValue(n("CODIGO_MUNICIPIO_DEST"));
    d("MUNICIPIO_DESCARREGAMENTO_NOM")->SetValue(n("MUNICIPIO_DEST"));
    d("SEQUENCIAL_PEDIDO")->SetValue(n("SEQUENCIAL_PEDIDO"));
    // Marks where the line came from. btnExcluirDocClick uses it to delete the load as a group,
    // and the search uses it to stop offering the load.
    d("SEQUENCIAL_ROMANEIO")->SetAsFloat(Romaneio);
    if (!Posta(Q_Documentos)) return false;
  }
  // Drivers already on the manifest are filtered out. The outer join can yield a row with a null
  // driver, and NOT IN accepts null only while the manifest has no drivers, because a comparison
  // with null is otherwise unknown. That row still carries the vehicle.
  auto motorista = framework::ConsultaAvulsa(
      "SELECT FU.ID_ENTIDADE ID_MOTORISTA, FU.NOME NOME_MOTORISTA, FU.CODIGO_FUNCIONARIO,\n"
      "       NORVA.SO_NUMERO(EN.CPF_CNPJ) CPF_MOTORISTA, RO.CODIGO_VEICULO\n"
      "  FROM NORVA_VEN.ROMANEIO RO, NORVA_RH.V_FUNCIONARIO_ATIVO FU, NORVA_VEN.ENTIDADE EN\n"
      " WHERE FU.CODIGO_FUNCIONARIO(+) = RO.CODIGO_MOTORISTA\n"
      "   AND EN.ID_ENTIDADE(+) = FU.ID_ENTIDADE\n"
      "   AND RO.SEQUENCIAL_ROMANEIO = :ROMANEIO\n"
      "   AND FU.ID_ENTIDADE NOT IN (SELECT M.ID_ENTIDADE FROM NORVA_FIS.MDFE_MOTORISTA M WHERE M.ID_MDFE = :ID_MDFE)");
  motorista->ParamByName("ROMANEIO")->SetAsFloat(Romaneio);
  motorista->ParamByName("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
  motorista->Open();
  // No driver left to add is not a failure; the lines already posted stand.
  if (motorista->IsEmpty()) return true;
  // A vehicle already chosen is respected; the one of the load is used only while the first
  // position is empty.
  if (!motorista->FieldByName("CODIGO_VEICULO")->IsNull() && Campo("VEICULO1_CODIGO")->IsNull()) {
    if (!EmEdicao()) Main()->Edit();
    Campo("VEICULO1_CODIGO")->SetValue(motorista->FieldByName("CODIGO_VEICULO")->Value());
  }
  // Here the load gave a vehicle but no driver, so there is no driver row to insert.
  if (motorista->FieldByName("ID_MOTORISTA")->IsNull()) return true;
  ImportaMotoristas(motorista.get(), false);
  // ImportaMotoristas returns nothing; a refused driver is recognized because its row is still in
  // insert and not in browse.
  return Q_Motorista->State() == dsBrowse;
}

// The same path as ImportaNotas for the CT-e of a trip, which may bring several drivers and up to
// four vehicles.
bool TF_MDFeDetalhe::ImportaConhecimentos(double Viagem) {
  // The weight adds the cargo rows in one unit: '01' counts as it is, '02' times 1000, and other
  // units as 0. So 500 in '01' and 2 in '02' give 2500. A CT-e without cargo rows gets 0.
  auto ctes = framework::ConsultaAvulsa(
      "SELECT CT.ID_CTE, CT.CHAVE_ACESSO, CT.NUMERO_DOCUMENTO, CT.SERIE, CT.DATA_EMISSAO,\n"
      "       NVL(CT.VALOR_TOTAL_CARGA, 0) VALOR_TOTAL_CARGA, CT.ID_CIDADE_FIM_PRESTACAO, CD.CODIGO_MUNICIPIO_IBGE,\n"
      "       UPPER(CD.DESCRICAO) DESCRICAO, VP.ID_CTE_VIAGEM_PEDIDO,\n"
      "       NVL((SELECT SUM(DECODE(CC.CODIGO_UNIDADE_MEDIDA, '01', CC.QUANTIDADE, '02', CC.QUANTIDADE * 1000, 0))\n"
      "              FROM NORVA_FIS.CTE_CARGA CC WHERE CC.ID_CTE = CT.ID_CTE), 0) PESO\n"
      "  FROM NORVA_FIS.CTE_VIAGEM_PEDIDO VP, NORVA_FIS.CTE CT, NORVA_FIN.CIDADE CD\n"
      " WHERE CT.ID_CTE = VP.ID_CTE\n"
      "   AND CD.ID_CIDADE(+) = CT.ID_CIDADE_FIM_PRESTACAO\n"
      "   AND VP.ID_CTE_VIAGEM = :VIAGEM\n"
      " ORDER BY VP.ID_CTE_VIAGEM_PEDIDO");
  ctes->ParamByName("VIAGEM")->SetAsFloat(Viagem);
  ctes->Open();
  auto c = [&](const char* nome) { return ctes->FieldByName(nome)->Value(); };
  for (; !ctes->Eof(); ctes->Next()) {
    Q_Documentos->Append();
    auto d = [this](const char* nome) { return Q_Documentos->FieldByName(nome); };
    d("INFORMAR_CTE_NFE")->SetAsInteger(1);
    d("MODELO_TIPO")->SetAsInteger(1);
    d("ID_CTE")->SetValue(c("ID_CTE"));
    d("CHAVE_ACESSO")->SetValue(c("CHAVE_ACESSO"));
    d("NUMERO_DOCUMENTO")->SetValue(c("NUMERO_DOCUMENTO"));
    d("SERIE")->SetValue(c("SERIE"));
    d("DATA_EMISSAO")->SetValue(c("DATA_EMISSAO"));
    d("VALOR_TOTAL_CARGA")->SetValue(c("VALOR_TOTAL_CARGA"));
    d("PESO_TOTAL_CARGA")->SetValue(c("PESO"));
    d("MUNICIPIO_DESCARREGAMENTO_ID")->SetValue(c("ID_CIDADE_FIM_PRESTACAO"));
    d("MUNICIPIO_DESCARREGAMENTO_COD")->SetValue(c("CODIGO_MUNICIPIO_IBGE"));
    d("MUNICIPIO_DESCARREGAMENTO_NOM")->SetValue(c("DESCRICAO"));
    // The mark is the row that joins the CT-e to the trip, not the trip itself, which is why
    // ExcluiDocumentosViagem first has to find the trip from it.
    d("ID_CTE_VIAGEM_PEDIDO")->SetValue(c("ID_CTE_VIAGEM_PEDIDO"));
    if (!Posta(Q_Documentos)) return false;
  }
  // One row for each driver, with the trip's vehicles repeated on every row; the code below takes
  // them from the first.
  auto motoristas = framework::ConsultaAvulsa(
      "SELECT FU.ID_ENTIDADE ID_MOTORISTA, FU.NOME NOME_MOTORISTA, FU.CODIGO_FUNCIONARIO,\n"
      "       NORVA.SO_NUMERO(EN.CPF_CNPJ) CPF_MOTORISTA, VI.CODIGO_VEICULO, VI.CODIGO_VEICULO2, VI.CODIGO_VEICULO3,\n"
      "       VI.CODIGO_VEICULO4\n"
      "  FROM NORVA_FIS.CTE_VIAGEM VI, NORVA_FIS.CTE_VIAGEM_MOTORISTA VM, NORVA_RH.V_FUNCIONARIO_ATIVO FU,\n"
      "       NORVA_VEN.ENTIDADE EN\n"
      " WHERE VM.ID_CTE_VIAGEM = VI.ID_CTE_VIAGEM\n"
      "   AND FU.CODIGO_FUNCIONARIO(+) = VM.CODIGO_MOTORISTA\n"
      "   AND EN.ID_ENTIDADE(+) = FU.ID_ENTIDADE\n"
      "   AND VI.ID_CTE_VIAGEM = :VIAGEM\n"
      "   AND FU.ID_ENTIDADE NOT IN (SELECT M.ID_ENTIDADE FROM NORVA_FIS.MDFE_MOTORISTA M WHERE M.ID_MDFE = :ID_MDFE)\n"
      " ORDER BY VM.ID_CTE_VIAGEM_MOTORISTA");
  motoristas->ParamByName("VIAGEM")->SetAsFloat(Viagem);
  motoristas->ParamByName("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
  motoristas->Open();
  if (motoristas->IsEmpty()) return true;
  // The first vehicle decides for all four: if the manifest already has one, the trip's trailing
  // vehicles are not taken either, so two sets are not mixed.
  if (!motoristas->FieldByName("CODIGO_VEICULO")->IsNull() && Campo("VEICULO1_CODIGO")->IsNull()) {
    if (!EmEdicao()) Main()->Edit();
    Campo("VEICULO1_CODIGO")->SetValue(motoristas->FieldByName("CODIGO_VEICULO")->Value());
    for (int i = 2; i <= 4; ++i) {
      TField* origem = motoristas->FieldByName("CODIGO_VEICULO" + std::to_string(i));
      // A position the trip leaves empty keeps what the manifest has there.
      if (!origem->IsNull()) Campo("VEICULO" + std::to_string(i) + "_CODIGO")->SetValue(origem->Value());
    }
  }
  ImportaMotoristas(motoristas.get(), true);
  return Q_Motorista->State() == dsBrowse;
}

// Each driver row of the query becomes a driver of the manifest; a refused one stays in insert.
void TF_MDFeDetalhe::ImportaMotoristas(TQuery* Motoristas, bool Viagem) {
  // The caller has already read the first row, so the query is taken back to it explicitly.
  for (Motoristas->First(); !Motoristas->Eof(); Motoristas->Next()) {
    Q_Motorista->Append();
    Q_Motorista->FieldByName("ID_ENTIDADE")->SetValue(Motoristas->FieldByName("ID_MOTORISTA")->Value());
    Q_Motorista->FieldByName("CODIGO_FUNCIONARIO")->SetValue(Motoristas->FieldByName("CODIGO_FUNCIONARIO")->Value());
    Q_Motorista->FieldByName("NOME")->SetValue(Motoristas->FieldByName("NOME_MOTORISTA")->Value());
    Q_Motorista->FieldByName("CPF")->SetValue(Motoristas->FieldByName("CPF_MOTORISTA")->Value());
    // Leaving at once keeps the refused row in insert state, which both import methods test after
    // this call. Another Append would hide it.
    if (!Posta(Q_Motorista)) return;
    // A load has one driver, so its import ends after the first row; a trip goes on through all of
    // them.
    if (!Viagem) return;
  }
}

// ---- grouped deletions ---------------------------------------------------------------------

void TF_MDFeDetalhe::ExcluiGrupo(const std::string& Pergunta, const std::function<void(TQuery*)>& Exclui) {
  // Shared frame of both grouped deletions: question, transaction, refresh and message are here,
  // while the caller supplies the statements in Exclui.
  if (MessageDlg(Pergunta, mtConfirmation, mbYesNo, 0) != mrYes) return;
  TDatabase* db = Q_Documentos->Database();
  const bool proprio = !db->InTransaction();
  bool completo = false;
  {
    // This query is lent to Exclui for its DELETE statements and is released at the end of the
    // block.
    auto q = framework::ConsultaAvulsa("");
    if (proprio) db->StartTransaction();
    try {
      // All the deletions run in the one transaction, so a failure in the last also takes back the
      // first, unless the caller owns the transaction.
      Exclui(q.get());
      if (proprio) db->Commit();
      completo = true;
    } catch (Exception& e) {
      if (proprio && db->InTransaction()) db->Rollback();
      // The error is reported here and not passed on, so the refresh below still takes place.
      Application->HandleException(this, e);
    }
  }
  AtualizaTotais();
  // With no line left in the grid, a manifest of ORIGEM 'M' also gives up its first vehicle, which
  // the import may have brought.
  if (Q_Documentos->IsEmpty() && Campo("ORIGEM")->AsString() == "M" && !Campo("VEICULO1_CODIGO")->IsNull()) {
    if (!EmEdicao()) Main()->Edit();
    Campo("VEICULO1_CODIGO")->Clear();
    // A value set by code does not trigger the control's exit event, so its handler is called
    // directly to react to the cleared vehicle.
    edtVeiculoExit(edtVeiculo);
  }
  if (completo) MessageDlg("Documentos do Romaneio Excluídos com Sucesso.", mtInformation, {mbOK}, 0);
}

namespace {

// Runs one statement on a query that is reused for several. The text is set before the callback,
// because the parameters it fills come from that text.
void Executa(TQuery* q, const std::string& sql, const std::function<void(TQuery*)>& parametros) {
  q->Close();
  q->SQL().SetText(sql);
  parametros(q);
  q->ExecSQL();
}

}  // namespace

// Deletes from this manifest everything the load brought: lines, driver and seal. The lambda
// captures by reference, which holds because ExcluiGrupo runs it before returning.
void TF_MDFeDetalhe::ExcluiDocumentosRomaneio(double Romaneio) {
  const Variant idMdfe = Campo("ID_MDFE")->Value();
  ExcluiGrupo(
      "Esse Documento foi adicionado através de um romaneio, ao excluir esse registro serão excluídos os demais "
      "documentos que estão no mesmo romaneio. Deseja continuar?",
      [&](TQuery* q) {
        // The driver is looked up in FUNCIONARIO and not in the view used by the import, so the
        // search is not limited to the rows of that view.
        auto carga = framework::ConsultaAvulsa(
            "SELECT FU.ID_ENTIDADE ID_MOTORISTA, RO.NUMERO_LACRE, RO.CODIGO_VEICULO\n"
            "  FROM NORVA_VEN.ROMANEIO RO, NORVA_RH.FUNCIONARIO FU\n"
            " WHERE FU.CODIGO_FUNCIONARIO(+) = RO.CODIGO_MOTORISTA\n"
            "   AND RO.SEQUENCIAL_ROMANEIO = :ROMANEIO");
        carga->ParamByName("ROMANEIO")->SetAsFloat(Romaneio);
        carga->Open();
        if (carga->IsEmpty()) return;
        // The manifest is part of the condition, so lines of the same load in another manifest are
        // not touched.
        Executa(q, "DELETE FROM NORVA_FIS.MDFE_DOCUMENTO WHERE ID_MDFE = :ID_MDFE AND SEQUENCIAL_ROMANEIO = :ROMANEIO",
                [&](TQuery* d) {
                  d->ParamByName("ID_MDFE")->SetValue(idMdfe);
                  d->ParamByName("ROMANEIO")->SetAsFloat(Romaneio);
                });
        // If the load has no driver the parameter is null, the comparison is not true for any row,
        // and no driver is deleted. The seal below behaves the same way.
        Executa(q, "DELETE FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = :ID_MDFE AND ID_ENTIDADE = :MOTORISTA",
                [&](TQuery* d) {
                  d->ParamByName("ID_MDFE")->SetValue(idMdfe);
                  d->ParamByName("MOTORISTA")->SetValue(carga->FieldByName("ID_MOTORISTA")->Value());
                });
        Executa(q, "DELETE FROM NORVA_FIS.MDFE_LACRE WHERE ID_MDFE = :ID_MDFE AND LACRE = :LACRE", [&](TQuery* d) {
          d->ParamByName("ID_MDFE")->SetValue(idMdfe);
          d->ParamByName("LACRE")->SetValue(carga->FieldByName("NUMERO_LACRE")->Value());
        });
      });
}

// Deletes the lines and drivers of the whole trip to which the selected line belongs. Vehicles are
// left to ExcluiGrupo.
void TF_MDFeDetalhe::ExcluiDocumentosViagem(double ViagemPedido) {
  const Variant idMdfe = Campo("ID_MDFE")->Value();
  ExcluiGrupo(
      "Esse Documento foi adicionado através de uma Viagem, ao excluir esse registro serão excluídos os demais "
      "documentos que estão na mesma Viagem. Deseja continuar?",
      [&](TQuery* q) {
        // The line stores only the link row, so the trip is found first; the statements below then
        // reach every line whose link row belongs to the same trip.
        const Variant viagem =
            BuscaCampo("NORVA_FIS.CTE_VIAGEM_PEDIDO", "ID_CTE_VIAGEM", "ID_CTE_VIAGEM_PEDIDO", "", ViagemPedido);
        // The trip's lines go whether or not it has drivers; only the drivers' rows depend on them.
        Executa(q,
                "DELETE FROM NORVA_FIS.MDFE_DOCUMENTO WHERE ID_MDFE = :ID_MDFE AND ID_CTE_VIAGEM_PEDIDO IN\n"
                "  (SELECT VP.ID_CTE_VIAGEM_PEDIDO FROM NORVA_FIS.CTE_VIAGEM_PEDIDO VP WHERE VP.ID_CTE_VIAGEM = :VIAGEM)",
                [&](TQuery* d) {
                  d->ParamByName("ID_MDFE")->SetValue(idMdfe);
                  d->ParamByName("VIAGEM")->SetValue(viagem);
                });
        Executa(q,
                "DELETE FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = :ID_MDFE AND ID_ENTIDADE IN\n"
                "  (SELECT FU.ID_ENTIDADE FROM NORVA_FIS.CTE_VIAGEM_MOTORISTA VM, NORVA_RH.FUNCIONARIO FU\n"
                "    WHERE FU.CODIGO_FUNCIONARIO = VM.CODIGO_MOTORISTA AND VM.ID_CTE_VIAGEM = :VIAGEM)",
                [&](TQuery* d) {
                  // The drivers are chosen by the trip's own list, so a driver entered by hand who
                  // is not on the trip remains.
                  d->ParamByName("ID_MDFE")->SetValue(idMdfe);
                  d->ParamByName("VIAGEM")->SetValue(viagem);
                });
      });
}

// ---- insurance -----------------------------------------------------------------------------

void TF_MDFeDetalhe::btnNovoSeguroClick(TObject*) {
  if (!btnNovoSeguro->Enabled()) return;
  GravaAntes(true);
  F_MDFeDetalheSeguro->NovoRegistro(Q_mdfe_seguro);
}

void TF_MDFeDetalhe::btnAlteraSeguroClick(TObject*) {
  // Also reached by a double click on the grid, where there may be no row to edit.
  if (!btnAlteraSeguro->Enabled() || Q_mdfe_seguro->IsEmpty()) return;
  GravaAntes(true);
  F_MDFeDetalheSeguro->AlteraRegistro(Q_mdfe_seguro);
}

void TF_MDFeDetalhe::btnExcluiSeguroClick(TObject*) {
  if (!btnExcluiSeguro->Enabled() || Q_mdfe_seguro->IsEmpty()) return;
  // The right to delete is checked before GravaAntes, so a user without it does not get as far as
  // that step.
  VerificaDireito(NO_Delete, nullptr);
  GravaAntes(true);
  F_MDFeDetalheSeguro->ExcluiRegistro(Q_mdfe_seguro, true, 0);
}

void TF_MDFeDetalhe::Q_mdfe_seguroAfterInsert(TDataSet*) {
  // The key must exist from the insert on: CopiaDadosCTe uses it right after the post to attach
  // the endorsement numbers.
  Q_mdfe_seguro->FieldByName("ID_MDFE_SEGURO")->SetAsFloat(RetornaSequence("NORVA_FIS.SQ_MDFE_SEGURO"));
  Q_mdfe_seguro->FieldByName("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
}

void TF_MDFeDetalhe::Q_mdfe_seguroBeforePost(TDataSet*) {
  const int responsavel = Q_mdfe_seguro->FieldByName("RESPONSAVEL_SEGURO")->AsInteger();
  TField* descricao = Q_mdfe_seguro->FieldByName("DESCRICAO_RESPONSAVEL");
  // Fills the description shown in the grid, with the same pairs as the DECODE of the query.
  // Another code leaves the text as it was, and the field is not part of the INSERT or UPDATE.
  if (responsavel == 1 || responsavel == 4) descricao->SetAsString("Emitente do MDF-e");
  if (responsavel == 2 || responsavel == 5) descricao->SetAsString("Tomador de Serviço");
}

// ---- copy of the CT-e's transport data -----------------------------------------------------

void TF_MDFeDetalhe::CopiaDadosCTe() {
  const Variant idMdfe = Campo("ID_MDFE")->Value();
  // Opens a query on the current manifest and hands it to the caller. Every statement passed must
  // contain :ID_MDFE.
  auto lista = [&](const std::string& sql) {
    auto q = framework::ConsultaAvulsa(sql);
    q->ParamByName("ID_MDFE")->SetValue(idMdfe);
    q->Open();
    return q;
  };
  // Common FROM and WHERE of the first two lists; it ends inside the WHERE clause, so the callers
  // go on with AND. The join leaves out lines without a CT-e of the system.
  const std::string ctes =
      "  FROM NORVA_FIS.CTE CT, NORVA_FIS.MDFE_DOCUMENTO MD\n"
      " WHERE CT.ID_CTE = MD.ID_CTE\n"
      "   AND MD.ID_MDFE = :ID_MDFE\n";
  // Each row is posted through its own checks and written at once.
  auto grava = [this](TQuery* q) {
    VerificaDireito(NO_Insert, q);
    q->Post();
    // Without cached updates the Post has already written the row; with them it would wait in
    // memory until this step.
    if (q->CachedUpdates()) {
      q->ApplyUpdates();
      q->CommitUpdates();
    }
  };
  // The RNTRC comes from the first line, in order of entry, whose CT-e has one.
  auto rntrc = lista("SELECT CT.MRODO_RNTRC\n" + ctes + "   AND CT.MRODO_RNTRC IS NOT NULL ORDER BY MD.ID_MDFE_DOCUMENTO");
  // The manifest is put in edit only when the value really differs, so repeating the copy does not
  // mark it as changed.
  if (!rntrc->IsEmpty() && Campo("RNTRC")->AsString() != rntrc->Fields(0)->AsString()) {
    if (!EmEdicao()) Main()->Edit();
    Campo("RNTRC")->SetValue(rntrc->Fields(0)->Value());
  }
  auto ciot = lista("SELECT CT.REGISTRO_CIOT, CT.CNPJ_RESPONSAVEL_CIOT\n" + ctes + "   AND CT.REGISTRO_CIOT IS NOT NULL");
  for (; !ciot->Eof(); ciot->Next()) {
    // The search also finds rows appended earlier in this loop, so two CT-e with the same CIOT
    // give one row.
    if (Q_MDfeCiot->Locate("REGISTRO_CIOT", ciot->FieldByName("REGISTRO_CIOT")->Value())) continue;
    Q_MDfeCiot->Append();
    Q_MDfeCiot->FieldByName("CNPJ_RESPONSAVEL_CIOT")->SetValue(ciot->FieldByName("CNPJ_RESPONSAVEL_CIOT")->Value());
    Q_MDfeCiot->FieldByName("REGISTRO_CIOT")->SetValue(ciot->FieldByName("REGISTRO_CIOT")->Value());
    grava(Q_MDfeCiot);
  }
  // The test for null inside the subquery is essential: a single null in a NOT IN list makes the
  // condition unknown for every row, and no toll voucher would be copied.
  auto vales = lista(
      "SELECT VP.CNPJ_FORNECEDOR, VP.CNPJ_PAGAMENTO, VP.NUMERO_COMPROVANTE, VP.VALOR_VALE_PEDAGIO\n"
      "  FROM NORVA_FIS.CTE_VALE_PEDAGIO VP, NORVA_FIS.MDFE_DOCUMENTO MD\n"
      " WHERE VP.ID_CTE = MD.ID_CTE\n"
      "   AND MD.ID_MDFE = :ID_MDFE\n"
      "   AND VP.NUMERO_COMPROVANTE NOT IN (SELECT V.VALE_PEDAGIO_NUM_COMPROVANTE FROM NORVA_FIS.MDFE_VALE_PEDAGIO V\n"
      "                                      WHERE V.ID_MDFE = :ID_MDFE AND V.VALE_PEDAGIO_NUM_COMPROVANTE IS NOT NULL)");
  for (; !vales->Eof(); vales->Next()) {
    Q_ValePedagio->Append();
    Q_ValePedagio->FieldByName("VALE_PEDAGIO_FORNECEDOR_CNPJ")->SetValue(vales->FieldByName("CNPJ_FORNECEDOR")->Value());
    Q_ValePedagio->FieldByName("VALE_PEDAGIO_RESPONSAVEL_CNPJ")->SetValue(vales->FieldByName("CNPJ_PAGAMENTO")->Value());
    Q_ValePedagio->FieldByName("VALE_PEDAGIO_NUM_COMPROVANTE")->SetValue(vales->FieldByName("NUMERO_COMPROVANTE")->Value());
    Q_ValePedagio->FieldByName("VALOR")->SetValue(vales->FieldByName("VALOR_VALE_PEDAGIO")->Value());
    grava(Q_ValePedagio);
  }
  Reabre(Q_ValePedagio);
  // Insurance is taken only from CT-e whose SITUACAO is neither 'C' nor 'G'. The outer joins keep
  // an insurance without a registered insurer; its CNPJ is then null.
  auto seguros = lista(
      "SELECT CS.RESPONSAVEL_SEGURO, CS.NOME_SEGURADORA, EN.CPF_CNPJ CNPJ_SEGURADORA, CS.NUMERO_APOLICE,\n"
      "       CS.NUMERO_AVERBACAO, NVL(CT.TOMADOR_CNPJ, CT.TOMADOR_CPF) TOMADOR_DOCUMENTO\n"
      "  FROM NORVA_FIS.CTE_SEGURO CS, NORVA_FIS.CTE CT, NORVA_FIS.MDFE_DOCUMENTO MD, NORVA_FIS.SEGURADORA SG,\n"
      "       NORVA_VEN.ENTIDADE EN\n"
      " WHERE CT.ID_CTE = CS.ID_CTE\n"
      "   AND MD.ID_CTE = CT.ID_CTE\n"
      "   AND MD.ID_MDFE = :ID_MDFE\n"
      "   AND CT.SITUACAO NOT IN ('C', 'G')\n"
      "   AND SG.ID_SEGURADORA(+) = CS.ID_SEGURADORA\n"
      "   AND EN.ID_ENTIDADE(+) = SG.ID_ENTIDADE\n"
      " ORDER BY CS.ID_CTE_SEGURO");
  for (; !seguros->Eof(); seguros->Next()) {
    auto s = [&](const char* nome) { return seguros->FieldByName(nome); };
    // One insurance per policy number. Locate moves to the row it finds, and grava leaves a new
    // one current, so in both cases Q_mdfe_seguro stands on this policy when the endorsement is
    // handled below.
    if (!Q_mdfe_seguro->Locate("NUMERO_APOLICE", s("NUMERO_APOLICE")->Value())) {
      Q_mdfe_seguro->Append();
      Q_mdfe_seguro->FieldByName("RESPONSAVEL_SEGURO")->SetValue(s("RESPONSAVEL_SEGURO")->Value());
      Q_mdfe_seguro->FieldByName("NOME_SEGURADORA")->SetValue(s("NOME_SEGURADORA")->Value());
      Q_mdfe_seguro->FieldByName("CNPJ_SEGURADORA")->SetValue(s("CNPJ_SEGURADORA")->Value());
      Q_mdfe_seguro->FieldByName("NUMERO_APOLICE")->SetValue(s("NUMERO_APOLICE")->Value());
      const std::string responsavel = s("RESPONSAVEL_SEGURO")->AsString();
      // Code 4 takes the document of the manifest's issuer, and code 5 that of the CT-e's payer:
      // the CNPJ, or the CPF when there is none. For other codes the field stays unfilled.
      if (responsavel == "4") Q_mdfe_seguro->FieldByName("CNPJ_RESPONSAVEL")->SetValue(Campo("EMITENTE_CNPJ")->Value());
      if (responsavel == "5" && !s("TOMADOR_DOCUMENTO")->AsString().empty())
        Q_mdfe_seguro->FieldByName("CNPJ_RESPONSAVEL")->SetValue(s("TOMADOR_DOCUMENTO")->Value());
      grava(Q_mdfe_seguro);
    }
    // Handled outside the policy test because several CT-e may share a policy and bring different
    // endorsements: policy 77 with A on one and B on another gives one insurance with two
    // endorsement rows.
    const std::string averbacao = Trim(s("NUMERO_AVERBACAO")->AsString());
    if (averbacao.empty()) continue;
    TQuery* endossos = F_MDFeDetalheSeguro->Q_Averbacao;
    endossos->Close();
    // The endorsement query is reopened for the policy at hand, since it may still show the rows
    // of the one before.
    endossos->ParamByName("id_mdfe_seguro")->SetValue(Q_mdfe_seguro->FieldByName("ID_MDFE_SEGURO")->Value());
    endossos->Open();
    if (endossos->Locate("NUMERO_AVERBACAO", Variant(averbacao))) continue;
    endossos->Append();
    endossos->FieldByName("NUMERO_AVERBACAO")->SetAsString(averbacao);
    endossos->Post();
  }
  Reabre(Q_mdfe_seguro);
  // TOMADOR_PAPEL tells which party of the CT-e pays, and the same code picks that party's type,
  // documents and name. With 3, for instance, all four columns come from the recipient. A party
  // without a registered entity gives a null type.
  auto contratantes = lista(
      "SELECT DECODE(CT.TOMADOR_PAPEL, 0, ER.TIPO_ENTIDADE, 1, EE.TIPO_ENTIDADE, 2, EB.TIPO_ENTIDADE,\n"
      "              3, ED.TIPO_ENTIDADE, 4, ET.TIPO_ENTIDADE) TIPO_ENTIDADE,\n"
      "       DECODE(CT.TOMADOR_PAPEL, 0, CT.REMETENTE_CNPJ, 1, CT.EXPEDIDOR_CNPJ, 2, CT.RECEBEDOR_CNPJ,\n"
      "              3, CT.DESTINATARIO_CNPJ, 4, CT.TOMADOR_CNPJ) CNPJ,\n"
      "       DECODE(CT.TOMADOR_PAPEL, 0, CT.REMETENTE_CPF, 1, CT.EXPEDIDOR_CPF, 2, CT.RECEBEDOR_CPF,\n"
      "              3, CT.DESTINATARIO_CPF, 4, CT.TOMADOR_CPF) CPF,\n"
      "       DECODE(CT.TOMADOR_PAPEL, 0, CT.REMETENTE_RAZAO_SOCIAL, 1, CT.EXPEDIDOR_RAZAO_SOCIAL,\n"
      "              2, CT.RECEBEDOR_RAZAO_SOCIAL, 3, CT.DESTINATARIO_RAZAO_SOCIAL, 4, CT.TOMADOR_RAZAO_SOCIAL) NOME\n"
      "  FROM NORVA_FIS.CTE CT, NORVA_FIS.MDFE_DOCUMENTO MD, NORVA_VEN.ENTIDADE ER, NORVA_VEN.ENTIDADE EE,\n"
      "       NORVA_VEN.ENTIDADE EB, NORVA_VEN.ENTIDADE ED, NORVA_VEN.ENTIDADE ET\n"
      " WHERE CT.ID_CTE = MD.ID_CTE\n"
      "   AND MD.ID_MDFE = :ID_MDFE\n"
      "   AND ER.ID_ENTIDADE(+) = CT.REMETENTE_ID_ENTIDADE\n"
      "   AND EE.ID_ENTIDADE(+) = CT.EXPEDIDOR_ID_ENTIDADE\n"
      "   AND EB.ID_ENTIDADE(+) = CT.RECEBEDOR_ID_ENTIDADE\n"
      "   AND ED.ID_ENTIDADE(+) = CT.DESTINATARIO_ID_ENTIDADE\n"
      "   AND ET.ID_ENTIDADE(+) = CT.TOMADOR_ID_ENTIDADE\n"
      " ORDER BY MD.ID_MDFE_DOCUMENTO");
  for (; !contratantes->Eof(); contratantes->Next()) {
    auto c = [&](const char* nome) { return contratantes->FieldByName(nome); };
    const std::string tipo = c("TIPO_ENTIDADE")->AsString();
    // At most one of the three is filled, by entity type: J gives the CNPJ, F the CPF and E the
    // foreign id, which is read from the CNPJ column. The others stay empty and are stored that
    // way.
    Variant cnpj, cpf, estrangeiro;
    if (tipo == "J") cnpj = c("CNPJ")->Value();
    if (tipo == "F") cpf = c("CPF")->Value();
    if (tipo == "E") estrangeiro = c("CNPJ")->Value();
    // Each document is searched only when it has a value, so an empty one cannot match a row where
    // that field is empty. A payer who appears on several CT-e is added once, since rows appended
    // in this loop are found too.
    if ((!Vazio(cnpj) && Q_Contratante->Locate("CNPJ_CONTRATANTE", cnpj)) ||
        (!Vazio(cpf) && Q_Contratante->Locate("CPF_CONTRATANTE", cpf)) ||
        (!Vazio(estrangeiro) && Q_Contratante->Locate("ID_ESTRANGEIRO", estrangeiro)))
      continue;
    Q_Contratante->Append();
    Q_Contratante->FieldByName("CNPJ_CONTRATANTE")->SetValue(cnpj);
    Q_Contratante->FieldByName("CPF_CONTRATANTE")->SetValue(cpf);
    Q_Contratante->FieldByName("ID_ESTRANGEIRO")->SetValue(estrangeiro);
    Q_Contratante->FieldByName("NOME_CONTRATANTE")->SetValue(c("NOME")->Value());
    grava(Q_Contratante);
  }
  Reabre(Q_Contratante);
}
