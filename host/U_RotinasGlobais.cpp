/*
 * Gathers the small database lookups and form helpers that other code calls as plain functions. A
 * lookup typically builds its own query over the module's shared connection, binds its values,
 * opens it and turns a missing row into a fixed answer such as null, zero or empty text. Because
 * the connection is shared, the company set in the server session and the rows of the key table
 * NORVA.CLAUSULA_IN carry over from one call to the next. Some checks also speak to the user, and
 * one of them aborts the calling action.
 */
#include "U_RotinasGlobais.h"

#include <memory>

#include "host/U_Datamodule_Library.h"

#include "ui/DBCtrls.h"
#include "db/DBTables.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/cxDBEdit.h"
#include "ui/cxEdit.h"

std::string NomeTelaAtual;
bool FormularioCriado = false;
bool FormularioLista = false;

namespace {

// Every routine runs its one statement on a query of its own over the module's connection.
std::unique_ptr<TQuery> NovaConsulta(std::initializer_list<std::string> linhas) {
  // The query has no owner component, so the unique_ptr alone frees it when the calling routine
  // ends, also by an exception. It comes back unopened, ready for parameters.
  auto query = std::make_unique<TQuery>(nullptr);
  query->SetDatabaseName(TDataModule_Library::NomeBanco);
  for (const std::string& linha : linhas) query->SQL().Add(linha);
  return query;
}

// Oracle's codes for a connection that is gone: end-of-file on the channel, not connected,
// connection lost, session killed, not logged on.
bool CodigoDeConexaoPerdida(int codigo) {
  return codigo == 3113 || codigo == 3114 || codigo == 3135 || codigo == 28 || codigo == 1012;
}

// Looks first for a known code in either kind of database exception, then at the connection
// itself.
bool ConexaoPerdida(const std::exception& erro) {
  if (const auto* banco = dynamic_cast<const EDBEngineError*>(&erro))
    if (CodigoDeConexaoPerdida(banco->NativeError())) return true;
  if (const auto* servidor = dynamic_cast<const oracle::Error*>(&erro))
    if (CodigoDeConexaoPerdida(servidor->Code())) return true;
  // Covers errors that carry no such code. A database that was never opened has no handle and does
  // not count as lost.
  TDatabase* banco = TDatabase::FindDatabase(TDataModule_Library::NomeBanco);
  return banco && banco->Handle() && !banco->Handle()->Connected();
}

}  // namespace

// Each successful call uses up a number of the sequence, so call it only when the number is
// needed.
double RetornaSequence(const std::string& NomeSequence) {
  const std::string nome = Trim(NomeSequence);
  try {
    // An identifier cannot be a bind variable, so the name becomes part of the statement.
    auto query = NovaConsulta({"SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL"});
    query->Open();
    return query->FieldByName("SEQUENCIAL")->AsFloat();
  } catch (const std::exception& erro) {
    // A lost connection is told as such, not as a missing sequence.
    if (ConexaoPerdida(erro)) throw;
    // Any failure other than a lost connection is reported with this one message.
    throw Exception("Sequence " + nome + " não existe!");
  }
}

TDateTime RetornaDataServidor() {
  // The quotes keep the alias in mixed case; Oracle would otherwise turn it into capitals.
  auto query = NovaConsulta({"SELECT SYSDATE \"Data\" FROM DUAL"});
  query->Open();
  return query->FieldByName("Data")->AsDateTime();
}

std::string RetornaUsuarioOracle() {
  auto query = NovaConsulta({"select user \"USER\" from dual"});
  query->Open();
  return query->FieldByName("USER")->AsString();
}

// Reads the company held in the server session, the one TDataModule_Library::SetEmpresa sets. The
// result is null when the session has none, so callers must test before using it as a number.
Variant RetornaEmpresa() {
  auto query = NovaConsulta({"select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual"});
  query->Open();
  TField* empresa = query->FieldByName("EMPRESA");
  return empresa->IsNull() ? Null() : Variant(empresa->AsInteger());
}

std::string RetornaNomeEmpresa(double CodigoEmpresa) {
  // Zero or a negative code stands for all companies and needs no query. An unknown code gives
  // empty text instead.
  if (CodigoEmpresa <= 0) return "<Todas>";
  auto query = NovaConsulta(
      {"SELECT RAZAO_SOCIAL FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa"});
  query->ParamByName("empresa")->SetAsFloat(CodigoEmpresa);
  query->Open();
  return query->IsEmpty() ? std::string() : AnsiUpperCase(query->FieldByName("RAZAO_SOCIAL")->AsString());
}

// A null result covers a missing company, an empty logo column and a failed query alike, so a
// report can go on without its picture. The company is the session's current one.
std::unique_ptr<TPicture> RetornaLogotipoEmpresa() {
  try {
    auto query = NovaConsulta({"SELECT LOGOTIPO FROM NORVA_FIS.EMPRESA",
                               " WHERE CODIGO_EMPRESA = NORVA.PKG_NORVA.GET_EMPRESA"});
    query->Open();
    if (query->IsEmpty() || query->FieldByName("LOGOTIPO")->IsNull()) return nullptr;
    auto logotipo = std::make_unique<TPicture>();
    logotipo->SetData(query->FieldByName("LOGOTIPO")->AsBytes());
    return logotipo;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::string RetornaRamoAtividade(double CodigoEmpresa) {
  auto query = NovaConsulta(
      {"SELECT RAMO_ATIVIDADE FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"});
  query->ParamByName("CODIGO_EMPRESA")->SetAsFloat(CodigoEmpresa);
  query->Open();
  return query->IsEmpty() ? std::string() : query->FieldByName("RAMO_ATIVIDADE")->AsString();
}

std::string RetornaNomeInstalacao() {
  // An aggregate without grouping returns one row even from an empty table, so no test for
  // emptiness is needed; the name is then just null.
  auto query = NovaConsulta({"select UPPER(min(name)) NAME from NORVA.parameters"});
  query->Open();
  return query->FieldByName("NAME")->AsString();
}

Variant RetornaConfiguracao(const std::string& Coluna) {
  auto query = NovaConsulta({"SELECT " + Coluna + " FROM NORVA.CONFIG_NORVA"});
  query->Open();
  // Takes the first row; null may mean an empty table or an empty column.
  return query->IsEmpty() ? Null() : query->Fields(0)->Value();
}

// Looks up one field by key, taking the first row if several match; null means no row or a null
// field. Table, field, key and criterion become part of the SQL text, and only the value is bound.
Variant BuscaCampo(const std::string& Tabela, const std::string& Campo, const std::string& Chave,
                   const std::string& Criterio, const Variant& Valor) {
  auto query = NovaConsulta({"SELECT " + Campo + " FROM " + Tabela + " WHERE " + Chave + " = :1"});
  // The parentheses keep an OR inside the criterion from widening the search: "A = 1 OR B = 2"
  // still applies only to rows with the given key.
  if (!Criterio.empty()) query->SQL().Add("AND (" + Criterio + ")");
  // Bound as text whatever its type, so for a numeric key Oracle does the conversion.
  query->ParamByName("1")->SetAsString(VarToStr(Valor));
  query->Open();
  return query->IsEmpty() ? Null() : query->Fields(0)->Value();
}

int RetornaEntidadeAtiva(double IdEntidade) {
  auto query = NovaConsulta(
      {"SELECT ATIVA FROM NORVA_VEN.ENTIDADE WHERE id_entidade = :id_entidade"});
  query->ParamByName("id_entidade")->SetAsFloat(IdEntidade);
  query->Open();
  // An unknown entity and one without a flag both count as inactive.
  if (query->IsEmpty() || query->FieldByName("ATIVA")->IsNull()) return 0;
  return query->FieldByName("ATIVA")->AsInteger();
}

bool ValidaCNPJ(const std::string& CNPJ) {
  auto query = NovaConsulta({"select /*PRG#4370*/ norva_mat.cnpj(:cnpj) \"valido\" from dual"});
  query->ParamByName("cnpj")->SetAsString(CNPJ);
  query->Open();
  // Any answer but "N" counts as valid, and the all-nines number is refused here in its masked
  // form whatever the database says.
  return query->FieldByName("valido")->AsString() != "N" && CNPJ != "99.999.999/9999-99";
}

std::string TraduzMensagem(const std::string& Mensagem) {
  auto query = NovaConsulta({"select norva.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual"});
  query->ParamByName("mensagem")->SetAsString(Mensagem);
  query->Open();
  std::string resposta = query->FieldByName("MENSAGEM")->AsString();
  // A blank translation falls back to the original message, so the user is not left with an empty
  // text.
  return Trim(resposta).empty() ? Mensagem : resposta;
}

void VerificaPermissaoFaturarCTe() {
  // A null flag counts as allowed through NVL, but a user with no employee row is refused by the
  // emptiness test below.
  auto query = NovaConsulta({"Select nvl(cte_permitir_faturar,1) cte_permitir_faturar",
                             "  from norva_rh.funcionario", " where username = TRIM(User) "});
  query->Open();
  if (query->IsEmpty() || query->FieldByName("CTE_PERMITIR_FATURAR")->AsInteger() == 0) {
    MessageDlg("O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário "
               "aba \"Permissões\" sub-aba \"CTe\". Por Favor Verifique!",
               mtWarning, {mbOK}, 0);
    // Raises the silent abort exception, so the statements after the call do not run; the user has
    // already seen the message.
    Abort();
  }
}

bool RecursoIntegracaoCadastrado(const std::string& NomeApi, const std::string& NomeRecurso) {
  // INSTR rather than LIKE, so that '%' or '_' in a name are letters and not wildcards. An empty
  // name is contained in every name, as it is in LIKE '%' || :nomeApi || '%'; INSTR of an empty
  // (null) text would match none.
  const bool todasApis = NomeApi.empty();
  auto query = NovaConsulta({"select 1 EXISTE",
                             "  from NORVA_MAT.INTEGRACAO_API ia, NORVA_MAT.INTEGRACAO_RECURSO ir",
                             " where ia.id_integracao_api = ir.id_integracao_api",
                             "   and upper(ir.nome_recurso) = upper(:NomeRecurso)",
                             todasApis ? "   and ia.nome is not null"
                                       : "   and instr(upper(ia.nome), upper(:nomeApi)) > 0",
                             "   and ia.url is not null"});
  query->ParamByName("NomeRecurso")->SetAsString(NomeRecurso);
  // Bound only when the statement contains it; the variant for an empty name has no such
  // parameter.
  if (!todasApis) query->ParamByName("nomeApi")->SetAsString(NomeApi);
  query->Open();
  return !query->IsEmpty();
}

// Compares the current row with its stored state. No dataset, a closed one or an empty one counts
// as unmodified, and so does a row that is only being browsed, unless one of its blob fields is
// flagged.
bool RegistroModificado(TDataSet* Query) {
  if (!Query || !Query->Active() || Query->IsEmpty()) return false;
  for (int i = 0; i < Query->FieldCount(); ++i) {
    TField* campo = Query->Fields(i);
    // Blobs go by their modified flag, so their contents need not be compared.
    if (campo->IsBlob()) {
      if (campo->Modified()) return true;
    } else if (Query->State() == dsEdit) {
      // Compared as text, so null and an empty string count as the same value.
      if (VarToStr(campo->NewValue()) != VarToStr(campo->OldValue())) return true;
    } else if (Query->State() == dsInsert) {
      // A new row has no old values: any filled field counts, including one filled by a default.
      if (!campo->IsNull()) return true;
    }
  }
  return false;
}

namespace {

// What Ativa_Desativa_Campo does to the tab stop and enabled state: switches them (tab stop off
// when read-only), switches them but keeps the tab stop of a read-only memo, or leaves both.
enum class Parada { Desliga, Mantem, Intocada };

// The edit controls the routine acts on, by exact class: a heir of one of them is left alone.
// A DevExpress editor takes the read-only flag on its Properties and the colour on its Style.
template <class T>
bool AtivaSeClasse(TWinControl* controle, const char* classe, bool ativar, Parada parada) {
  // Returns false when the class does not match, which lets the caller's chain try the next one.
  if (controle->ClassName() != classe) return false;
  auto* c = dynamic_cast<T*>(controle);
  if (!c) return false;
  if (parada != Parada::Intocada) {
    // Enabling is one-way: switching a field off makes it read-only but never disables it.
    if (ativar) c->SetEnabled(true);
    c->SetTabStop(ativar || parada == Parada::Mantem);
  }
  const TColor cor = ativar ? clWhite : clMenu;
  // Decided at compile time for each class: controls with a Properties object that takes the
  // read-only flag use the first branch, the others the second. A new class in the list needs one
  // of the two interfaces.
  if constexpr (requires { c->Properties()->SetReadOnly(true); }) {
    c->Properties()->SetReadOnly(!ativar);
    c->Style()->SetColor(cor);
  } else {
    c->SetReadOnly(!ativar);
    c->SetColor(cor);
  }
  return true;
}

}  // namespace

void Ativa_Desativa_Campo(TWinControl* Controle, bool Ativar) {
  if (!Controle) return;
  // The chain of || stops at the first class that matches. A control of any other class passes
  // through unchanged and without an error.
  AtivaSeClasse<TEdit>(Controle, "TEdit", Ativar, Parada::Desliga) ||
      AtivaSeClasse<TDBEdit>(Controle, "TDBEdit", Ativar, Parada::Desliga) ||
      AtivaSeClasse<TMemo>(Controle, "TMemo", Ativar, Parada::Mantem) ||
      AtivaSeClasse<TDBMemo>(Controle, "TDBMemo", Ativar, Parada::Mantem) ||
      AtivaSeClasse<TcxDateEdit>(Controle, "TcxDateEdit", Ativar, Parada::Desliga) ||
      AtivaSeClasse<TcxDBDateEdit>(Controle, "TcxDBDateEdit", Ativar, Parada::Desliga) ||
      AtivaSeClasse<TDBLookupComboBox>(Controle, "TDBLookupComboBox", Ativar, Parada::Desliga) ||
      AtivaSeClasse<TDBDateEdit>(Controle, "TDBDateEdit", Ativar, Parada::Desliga) ||
      AtivaSeClasse<TcxDBCalcEdit>(Controle, "TcxDBCalcEdit", Ativar, Parada::Desliga) ||
      AtivaSeClasse<TDBComboBox>(Controle, "TDBComboBox", Ativar, Parada::Desliga) ||
      AtivaSeClasse<TcxDBMemo>(Controle, "TcxDBMemo", Ativar, Parada::Intocada);
}

void Ativa_Desativa_Controle(TWinControl* Controle, bool Ativar) { Ativa_Desativa_Campo(Controle, Ativar); }

// Removes the whole list stored under the key. InsereClausulaIn only adds rows, so clear the key
// before filling it for a new list.
void LimpaClausulaIn(int Chave) {
  auto query = NovaConsulta({"DELETE NORVA.CLAUSULA_IN WHERE CHAVE = :Chave"});
  query->ParamByName("Chave")->SetAsInteger(Chave);
  query->ExecSQL();
}

void InsereClausulaIn(int Chave, const Variant& Dados) {
  std::string coluna;
  // The mask drops the array and by-reference flags, leaving the base type. That type picks the
  // column: a double goes to NUMERO, a date to DATA and a string to CARACTER. Each text also
  // closes the column list that the INSERT below opens.
  switch (VarType(Dados) & varTypeMask) {
    case varSmallint:
    case varInteger:
    case varByte:
    case varSingle:
    case varDouble:
    case varCurrency:
      coluna = "NUMERO ) ";
      break;
    case varDate:
      coluna = "DATA )";
      break;
    case varString:
    case varUString:
      coluna = "CARACTER ) ";
      break;
    default:
      // Null and any type not listed stop here, before a row is written.
      throw Exception("Tipo de dado inválido!");
  }
  auto query = NovaConsulta({"INSERT INTO NORVA.CLAUSULA_IN ( CHAVE , ", coluna,
                             "VALUES ( :CHAVE , :DADOS )"});
  query->ParamByName("CHAVE")->SetAsInteger(Chave);
  // Bound as text for all three columns, so numbers and dates depend on Oracle's conversion under
  // the session's settings.
  query->ParamByName("DADOS")->SetAsString(VarToStr(Dados));
  query->ExecSQL();
}

void AtivaCriteriosSQL(TQuery* Query, const std::vector<std::string>& Criterios, bool Ativar) {
  Query->SQL().SetText(AtivaCriteriosTexto(Query->SQL().Text(), Criterios, Ativar));
}

// Returns true silently when the account and billing kind have an approval row. Otherwise it warns
// the user and returns false but does not abort, so the caller must stop the printing itself.
bool VerificaHomologacaoConta(const std::string& Conta, double SequencialContaCorrente,
                              double IdEspecieCobranca) {
  auto query = NovaConsulta({"select 1 EXISTE from NORVA_FIN.HOMOLOGACAO_BOLETO",
                             " where id_especie_cobranca = :id_especie_cobranca",
                             "   and sequencial_conta_corrente = :sequencial_conta_corrente"});
  query->ParamByName("id_especie_cobranca")->SetAsFloat(IdEspecieCobranca);
  query->ParamByName("sequencial_conta_corrente")->SetAsFloat(SequencialContaCorrente);
  query->Open();
  if (!query->IsEmpty()) return true;
  // The kind is padded to five digits, so 12 is shown as "00012".
  std::string texto = "ATENÇÃO: Não está homologada a impressão de boleto para a conta " + Conta +
                      ", espécie de cobrança " + FormatFloat("00000", IdEspecieCobranca) +
                      " #VERSAO_SISTEMA" +
                      " e não será possível a emissão do boleto, por favor, contacte o "
                      "administrador do sistema!";
  // The module knows no system version: the placeholder goes away.
  texto = SubstituiTexto(texto, "#VERSAO_SISTEMA", "");
  Application->MessageBox(texto, ".:: Advertência ::.", MB_ICONWARNING | MB_OK);
  return false;
}

std::string RetornaNomeMes(Byte Mes) {
  static const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",
                                       "Maio",    "Junho",     "Julho",    "Agosto",
                                       "Setembro", "Outubro",  "Novembro", "Dezembro"};
  // Months count from 1 and the table from 0, so 3 gives "Março"; 0 or 13 gives empty text.
  return Mes >= 1 && Mes <= 12 ? kMeses[Mes - 1] : std::string();
}

// Unlike the ?: operator, both values are worked out before the call, so neither may depend on the
// condition being true or false.
Variant IIf(const Variant& Condicao, const Variant& SeVerdadeiro, const Variant& SeFalso) {
  return Condicao.AsBoolean() ? SeVerdadeiro : SeFalso;
}

bool VerificaDireitoTela(const std::string& Acao, const std::string& NomeTela) { return true; }
