// NORVA_FIS.PKG_MDFE: numbering, release and reopening of manifests and their captions;
// NORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO_TELAS (caption and colour of a document situation on the
// screens) and NORVA_FRO.DESCRICAO_EQUIPAMENTO.
//
// Releasing a manifest (SITUACAO_FECHAMENTO 'A' to 'F') also stores what the electronic-document
// manager reads of it: the access key with its check digit, the load of its documents, and the
// snapshots of the emitter and of the four vehicle slots as they are at that moment.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "oracle/DateTime.h"
#include "oracle/Database.h"
#include "Packages.h"
#include "oracle/SqliteSession.h"
#include "oracle/Text.h"

namespace oracle::packages {

namespace {

// Text is cut at the first point before its digits are taken, so "12.50" gives "12" and not
// "1250". Null gives an empty string, which std::stoll and std::stoi reject by throwing, so
// callers test for it or rule it out first.
std::string IntegerText(const Value& v) {
  if (v.IsNull()) return "";
  if (v.type == ValueType::Integer) return std::to_string(v.integer);
  return Digits(v.text.substr(0, v.text.find('.')));
}

// A text result, terminated, so that SQLite keeps its copy as a terminated text (a reader of it
// adds none); a NUL inside goes with its length. An empty one is null.
void ResultTerminated(sqlite3_context* ctx, char* text, size_t n) {
  if (n == 0) return sqlite3_result_null(ctx);
  // The buffer needs a writable byte at n. When the result is a cut of a longer text, this
  // overwrites the first byte left out.
  text[n] = '\0';
  const bool noNul = std::memchr(text, '\0', n) == nullptr;
  // SQLITE_TRANSIENT makes SQLite copy the text before returning, so the caller may pass a buffer
  // on its own stack. A length of -1 would stop at an inner NUL, hence the explicit length in that
  // case.
  sqlite3_result_text(ctx, text, noNul ? -1 : static_cast<int>(n), SQLITE_TRANSIENT);
}

// An equipment row's description as DESCRICAO_EQUIPAMENTO gives it, from its DESCRICAO and
// NUMERO_PLACA: the description alone without a plate, else the two joined by " - ". With a
// third argument, a count: its first characters, as SUBSTR(description, 1, count) gives them.
void EquipmentDescription(sqlite3_context* ctx, int n, sqlite3_value** v) {
  // A negative count becomes 0, which ends in a null result. With two arguments the count stays
  // unused, and n tells the two forms apart.
  const size_t count = n > 2 ? static_cast<size_t>(std::max<sqlite3_int64>(sqlite3_value_int64(v[2]), 0)) : 0;
  if (sqlite3_value_type(v[1]) == SQLITE_NULL) {
    if (n == 2) return sqlite3_result_value(ctx, v[0]);
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
    const std::string_view description(p, static_cast<size_t>(sqlite3_value_bytes(v[0])));
    const size_t end = text::Advance(description, 0, count);
    // When the count covers the whole description the argument itself is handed back, without
    // building a copy.
    if (end == description.size()) return sqlite3_result_value(ctx, v[0]);
    std::string cut(description.substr(0, end));
    return ResultTerminated(ctx, cut.data(), cut.size());
  }
  // The text is fetched before its byte count because fetching may convert the value, and the
  // count must be that of the converted text. A null description has zero bytes here, so the
  // result is " - " followed by the plate.
  const auto* description = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
  const auto descriptionBytes = static_cast<size_t>(sqlite3_value_bytes(v[0]));
  const auto* plate = reinterpret_cast<const char*>(sqlite3_value_text(v[1]));
  const auto plateBytes = static_cast<size_t>(sqlite3_value_bytes(v[1]));
  char kept[256];
  std::string longer;
  const size_t size = descriptionBytes + 3 + plateBytes;
  char* out = kept;
  // One byte is kept for the terminator: a joined text of 255 bytes still fits the 256-byte
  // buffer, while one of 256 goes to the string, sized to 257.
  if (size >= sizeof kept) {
    longer.resize(size + 1);
    out = longer.data();
  }
  // The pointer may be null when there are no bytes, and memcpy must not be given a null pointer
  // even for a zero length.
  if (descriptionBytes) std::memcpy(out, description, descriptionBytes);
  std::memcpy(out + descriptionBytes, " - ", 3);
  if (plateBytes) std::memcpy(out + descriptionBytes + 3, plate, plateBytes);
  ResultTerminated(ctx, out, n > 2 ? text::Advance(std::string_view(out, size), 0, count) : size);
}

// Takes the length from SQLite rather than from the terminator, so a NUL inside the text survives.
// A null column gives an empty string, so a caller that must tell the two apart checks the column
// type.
std::string ColumnText(sqlite3_stmt* st, int column) {
  const unsigned char* p = sqlite3_column_text(st, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, column)))
           : std::string();
}

// One row of a query as column name -> value (empty when the query gave no row).
std::map<std::string, Value> Row(RoutineCall& c, const std::string& sql, std::vector<Bind> binds) {
  std::map<std::string, Value> row;
  // Only the first row is read. Columns are keyed by their name in the result, so the queries
  // alias every expression whose value is looked up later.
  auto cur = c.session.Execute(sql, binds);
  if (cur && cur->Next())
    for (size_t i = 0; i < cur->Columns().size(); ++i) row[cur->Columns()[i].name] = cur->Get(i);
  return row;
}

// A column that is absent reads as null, which lets callers use an empty row, such as that of a
// vehicle slot without a code, like a row of nulls.
Value Get(const std::map<std::string, Value>& row, const std::string& name) {
  auto it = row.find(name);
  return it == row.end() ? Value::Null() : it->second;
}

struct Situation {
  const char* code;
  const char* caption;  // PKG_MDFE.DESCRICAO_SITUACAO
  const char* screen;   // PKG_CTE.DESCRICAO_SITUACAO_TELAS
  const char* colour;
};

const Situation kSituations[] = {
    {"D", "Digitação", "Em Digitação", "clBlue"},
    {"P", "Processamento", "Em Processamento", "clOlive"},
    {"A", "Autorizado", "Autorizados", "clNavy"},
    {"G", "Denegado", "Denegados", "clFuchsia"},
    {"R", "Resolver", "Resolver", "clPurple"},
    {"C", "Cancelado", "Cancelados", "clRed"},
    {"E", "Encerrado", "Encerrados", "clGreen"},
};

// The match is exact and case-sensitive. An unknown or empty code gives nullptr, and each caller
// picks its own fallback: a null caption for the manifest, a fixed text and colour for the
// screens.
const Situation* FindSituation(const std::string& code) {
  for (const Situation& s : kSituations)
    if (code == s.code) return &s;
  return nullptr;
}

// Each pair is a column suffix and the expression that fills it. The suffix is the alias in the
// query and, after VEICULO1_ to VEICULO4_, the manifest column written, so a new pair needs that
// column for all four slots. The expressions may use only the aliases EQ and P. An equipment whose
// PROPRIO is null counts as own and gives OUTRO_PROPRIETARIO 0.
const char* const kVehicleColumns[][2] = {
    {"PLACA", "EQ.NUMERO_PLACA"},
    {"TARA", "EQ.TARA"},
    {"CAPACIDADEKG", "EQ.CAPACIDADE_KG"},
    {"CAPACIDADEM3", "EQ.CAPACIDADE_M3"},
    {"UF", "EQ.UF"},
    {"TIPO_RODADO", "EQ.TIPO_RODADO"},
    {"TIPO_CARROCERIA", "EQ.TIPO_CARROCERIA"},
    {"OUTRO_PROPRIETARIO", "CASE WHEN NVL(EQ.PROPRIO, 1) = 1 THEN 0 ELSE 1 END"},
    {"PROPRIETARIO_ID_ENT", "P.ID_ENTIDADE"},
    {"PROPRIETARIO_RNTC", "P.RNTRC"},
    {"PROPRIETARIO_TIPO", "P.TIPO_PROPRIETARIO"},
    {"PROPRIETARIO_UF", "P.UF"},
    {"PROPRIETARIO_CPF_CNPJ", "P.CPF_CNPJ"},
    {"PROPRIETARIO_NOME", "P.DESCRICAO"},
    {"PROPRIETARIO_IE", "P.INSCRICAO_ESTADUAL"},
};

// Here the first name is the whole manifest column as well as the query's alias. The expressions
// rely on the aliases E, ES, CI and TR joined in ReleaseSnapshot, and the city's name falls back
// to the one typed on the entity when no city row is found.
const char* const kEmitterColumns[][2] = {
    {"EMITENTE_CNPJ", "E.CPF_CNPJ"},
    {"EMITENTE_INSCRICAO_ESTADUAL", "E.RG_INSCRICAO"},
    {"EMITENTE_UF_CODIGO_IBGE", "ES.CODIGO_ORGAO_SEFAZ"},
    {"EMITENTE_RAZAO_SOCIAL", "E.NOME"},
    {"EMITENTE_NOME_FANTASIA", "E.FANTASIA"},
    {"EMITENTE_CEP", "E.CEP"},
    {"EMITENTE_ENDERECO", "E.ENDERECO"},
    {"EMITENTE_ENDERECO_NUMERO", "E.NUMERO"},
    {"EMITENTE_COMPLEMENTO", "E.COMPLEMENTO"},
    {"EMITENTE_BAIRRO", "E.BAIRRO"},
    {"EMITENTE_FONE", "E.FONE"},
    {"EMITENTE_EMAIL", "E.EMAIL"},
    {"EMITENTE_RNTRC", "TR.RNTRC"},
    {"EMITENTE_MUNICIPIO_ID", "E.ID_CIDADE"},
    {"EMITENTE_MUNICIPIO_CODIGO", "CI.CODIGO_MUNICIPIO_IBGE"},
    {"EMITENTE_MUNICIPIO_NOME", "NVL(CI.DESCRICAO, E.CIDADE)"},
    {"EMITENTE_UF", "E.UF"},
};

// The columns a release writes, with their values.
std::vector<Bind> ReleaseSnapshot(RoutineCall& c, const std::map<std::string, Value>& mdfe) {
  const Value id = Get(mdfe, "ID_MDFE");
  const Value numero = Get(mdfe, "NUMERO_MDFE");
  // The number is part of the access key, so a manifest must have been numbered before it can be
  // released.
  if (numero.IsNull())
    RaiseApplicationError(20003, "MDFe " + IntegerText(id) + " sem número: não é possível montar a chave de acesso.");

  std::string sql = "SELECT ";
  for (size_t i = 0; i < std::size(kEmitterColumns); ++i)
    sql += std::string(i ? ", " : "") + kEmitterColumns[i][1] + " " + kEmitterColumns[i][0];
  // The outer joins keep the emitter's row when its state, city or carrier record is missing,
  // leaving those columns null. Only a missing entity gives an empty row and the error below.
  sql += " FROM NORVA_VEN.ENTIDADE E, NORVA_MAT.ESTADO ES, NORVA_FIN.CIDADE CI, NORVA_VEN.TRANSPORTADORA TR"
         " WHERE E.ID_ENTIDADE = :ID AND ES.UF(+) = E.UF AND CI.ID_CIDADE(+) = E.ID_CIDADE"
         " AND TR.ID_ENTIDADE(+) = E.ID_ENTIDADE";
  const auto emitter = Row(c, sql, {{"ID", Get(mdfe, "EMITENTE_ID_ENTIDADE")}});
  if (emitter.empty())
    RaiseApplicationError(20004, "MDFe " + IntegerText(id) + " sem emitente: não é possível montar a chave de acesso.");

  // Each bind's name is also the column it goes to, since FecharReabrir writes the list as NAME =
  // :NAME. A name must therefore appear only once in it.
  std::vector<Bind> sets;
  for (const auto& col : kEmitterColumns) sets.push_back({col[0], Get(emitter, col[0])});

  // All four slots are written at each release, even those without a vehicle, so a slot emptied
  // since an earlier release gets nulls instead of keeping the old vehicle's data.
  for (int slot = 1; slot <= 4; ++slot) {
    const std::string prefix = "VEICULO" + std::to_string(slot) + "_";
    std::string q = "SELECT ";
    for (size_t i = 0; i < std::size(kVehicleColumns); ++i)
      q += std::string(i ? ", " : "") + kVehicleColumns[i][1] + " " + kVehicleColumns[i][0];
    q += " FROM NORVA_FRO.EQUIPAMENTO EQ, NORVA_FRO.PROPRIETARIO P"
         " WHERE EQ.CODIGO_EQUIPAMENTO = :CODIGO AND P.CODIGO_PROPRIETARIO(+) = EQ.CODIGO_PROPRIETARIO";
    const Value code = Get(mdfe, prefix + "CODIGO");
    const auto vehicle = code.IsNull() ? std::map<std::string, Value>{} : Row(c, q, {{"CODIGO", code}});
    for (const auto& col : kVehicleColumns) sets.push_back({prefix + col[0], Get(vehicle, col[0])});
  }

  const auto load = Row(c,
                        "SELECT MIN(SEQUENCIAL_ROMANEIO) ROMANEIO FROM NORVA_FIS.MDFE_DOCUMENTO WHERE ID_MDFE = :ID",
                        {{"ID", id}});
  const Value romaneio = Get(load, "ROMANEIO");
  // MIN returns a row even when the manifest has no documents, with a null load; the manifest's
  // own load is then kept. With documents of several loads the lowest sequence wins.
  sets.push_back({"SEQUENCIAL_ROMANEIO", romaneio.IsNull() ? Get(mdfe, "SEQUENCIAL_ROMANEIO") : romaneio});

  const Value emissao = Get(mdfe, "DATA_EMISSAO");
  // Without an emission date the key takes its year and month from the session's clock.
  const dt::Civil day = dt::ToCivil(emissao.IsNull() ? c.session.Clock().Now() : emissao.date);
  const Value forma = Get(mdfe, "FORMA_EMISSAO");
  const int64_t number = std::stoll(IntegerText(numero));
  const int64_t idNumber = std::stoll(IntegerText(id));
  // The numeric code is the manifest's id, the cMDF the TX2 text sends beside the key.
  const int64_t codigo = idNumber % 100000000;
  const std::string uf = IntegerText(Get(emitter, "EMITENTE_UF_CODIGO_IBGE"));
  // The leading "0" lets a null series, or one without digits, parse as 0 instead of throwing, and
  // leaves others unchanged: "12" becomes "012", still 12. A null emission form counts as 1 and a
  // missing state code as 0.
  const std::string key =
      AccessKey(uf.empty() ? 0 : std::stoi(uf), day.year, day.month, Get(emitter, "EMITENTE_CNPJ").text, 58,
                std::stoll("0" + Digits(Get(mdfe, "SERIE").text)), number,
                forma.IsNull() ? 1 : std::stoi(IntegerText(forma)), codigo);
  sets.push_back({"CHAVE_ACESSO", Value::FromText(key)});
  // The key's last character is its check digit, stored apart as a number: '7' gives 7.
  sets.push_back({"CHAVE_ACESSO_DIGITO", Value::FromInteger(key.back() - '0')});
  return sets;
}

// One routine toggles both ways: a manifest with SITUACAO_FECHAMENTO 'F' is reopened, and one with
// another value is released. Calling it twice therefore undoes the release rather than repeating
// it.
Value FecharReabrir(RoutineCall& c) {
  const Value id = c.Arg(0);
  const auto mdfe = Row(c, "SELECT * FROM NORVA_FIS.MDFE WHERE ID_MDFE = :ID", {{"ID", id}});
  if (mdfe.empty()) RaiseApplicationError(20001, "MDFe " + IntegerText(id) + " não encontrado.");
  const Value situacao = Get(mdfe, "SITUACAO_MDFE");
  // The check stands before both directions, so a manifest past typing can be neither released nor
  // reopened. A null situation counts as typing.
  if (!situacao.IsNull() && situacao.text != "D")
    RaiseApplicationError(20002, "MDFe " + IntegerText(id) + " não está em digitação.");

  std::vector<Bind> sets;
  if (Get(mdfe, "SITUACAO_FECHAMENTO").text == "F") {
    // Reopening touches this column alone. The key and the snapshots stay in the row until the
    // next release works them out again.
    sets.push_back({"SITUACAO_FECHAMENTO", Value::FromText("A")});
  } else {
    sets = ReleaseSnapshot(c, mdfe);
    sets.push_back({"SITUACAO_FECHAMENTO", Value::FromText("F")});
  }
  std::string sql = "UPDATE NORVA_FIS.MDFE SET ";
  for (size_t i = 0; i < sets.size(); ++i) sql += std::string(i ? ", " : "") + sets[i].name + " = :" + sets[i].name;
  sql += " WHERE ID_MDFE = :ID_MDFE_ALVO";
  // Added after the SET list is built, so that the id is bound without being assigned. Its name
  // differs from every column bind, which keeps the two from clashing.
  sets.push_back({"ID_MDFE_ALVO", id});
  c.session.Execute(sql, sets);
  return Value::Null();
}

// The next number of the emitter's series: one above the last number given, or above the
// highest number its manifests of that series already carry.
Value GerarNumero(RoutineCall& c) {
  // The order matters: the query on the manifests below takes the first two entries by index.
  std::vector<Bind> key{{"ENTIDADE", c.Arg(0)}, {"SERIE", Value::FromText(c.Text(1))}, {"ESPECIE", Value::FromText(c.Text(2))}};
  const auto counter = Row(c,
                           "SELECT ULTIMO_NUMERO FROM NORVA_FIS.MDFE_NUMERACAO WHERE ID_ENTIDADE = :ENTIDADE "
                           "AND SERIE = :SERIE AND ESPECIE = :ESPECIE",
                           key);
  // The species is not part of this filter, so the highest number is taken over all the emitter's
  // manifests of the series, whatever species the counter belongs to.
  const auto used = Row(c,
                        "SELECT NVL(MAX(NUMERO_MDFE), 0) ULTIMO FROM NORVA_FIS.MDFE WHERE EMITENTE_ID_ENTIDADE = :ENTIDADE "
                        "AND SERIE = :SERIE",
                        {key[0], key[1]});
  const std::string lastText = IntegerText(Get(counter, "ULTIMO_NUMERO"));
  const std::string usedText = IntegerText(Get(used, "ULTIMO"));
  // With a counter at 41 and a highest manifest of 57 the result is 58. With neither, both texts
  // count as 0 and numbering starts at 1.
  const int64_t last = std::max(lastText.empty() ? 0 : std::stoll(lastText), usedText.empty() ? 0 : std::stoll(usedText));
  key.push_back({"NUMERO", Value::FromInteger(last + 1)});
  // An empty map means the series has no counter row yet, which is inserted; a row whose number is
  // null is not empty and gets updated. Both statements use the same four binds.
  c.session.Execute(counter.empty() ? "INSERT INTO NORVA_FIS.MDFE_NUMERACAO (ID_ENTIDADE, SERIE, ESPECIE, ULTIMO_NUMERO) "
                                      "VALUES (:ENTIDADE, :SERIE, :ESPECIE, :NUMERO)"
                                    : "UPDATE NORVA_FIS.MDFE_NUMERACAO SET ULTIMO_NUMERO = :NUMERO WHERE ID_ENTIDADE = "
                                      ":ENTIDADE AND SERIE = :SERIE AND ESPECIE = :ESPECIE",
                    key);
  return Value::FromInteger(last + 1);
}

}  // namespace

void RegisterPkgMdfe() {
  auto& r = Routines::Instance();
  r.AddSqliteFunction({"NORVA_FRO_DESCRICAO_EQUIPAMENTO", 2, EquipmentDescription});
  // SQLite registers a function per argument count, and these two match the two templates of the
  // RowLookup at the end.
  r.AddSqliteFunction({"NORVA_FRO_DESCRICAO_EQUIPAMENTO", 3, EquipmentDescription});
  r.Add({"NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE", false, 1, 1, {}, FecharReabrir});
  r.Add({"NORVA_FIS.PKG_MDFE.GERAR_NUMERO_MDFE", true, 3, 3, {}, GerarNumero});
  r.Add({"NORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO", true, 1, 1, {}, [](RoutineCall& c) {
           const Situation* s = FindSituation(c.Text(0));
           return s ? Value::FromText(s->caption) : Value::Null();
         }});
  r.Add({"NORVA_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO", true, 1, 1, {}, [](RoutineCall& c) {
           if (c.Arg(0).IsNull()) return Value::Null();
           // Every non-null value other than 1 reads as contingency, while the emitter type below
           // gives null for a value it does not know.
           return Value::FromText(c.Number(0) == 1 ? "Normal" : "Contingência");
         }});
  r.Add({"NORVA_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE", true, 1, 1, {}, [](RoutineCall& c) {
           if (c.Arg(0).IsNull()) return Value::Null();
           if (c.Number(0) == 1) return Value::FromText("Prestação de Serviço de Transporte");
           if (c.Number(0) == 2) return Value::FromText("Transportador de Carga Própria");
           return Value::Null();
         }});
  // SITUACAO in: a situation code; out: its caption. COR_LABEL out: a colour name.
  r.Add({"NORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO_TELAS", false, 2, 2, {0, 1}, [](RoutineCall& c) {
           // The code is read before the arguments are overwritten, because the first one carries
           // the situation in and the caption out.
           const Situation* s = FindSituation(c.Text(0));
           // Makes room for the colour, so that writing the second argument stays within bounds.
           c.args.resize(2);
           c.args[0] = Value::FromText(s ? s->screen : "Situação desconhecida");
           c.args[1] = Value::FromText(s ? s->colour : "clBlack");
           return Value::Null();
         }});
  // Lists call it once a row: its query is prepared once per session; a list that joins the
  // vehicle by its code reads the description off the joined row.
  r.Add({"NORVA_FRO.DESCRICAO_EQUIPAMENTO", true, 1, 1, {}, [](RoutineCall& c) {
           if (c.Arg(0).IsNull()) return Value::Null();  // no equipment has a null code
           static const std::string sql = "SELECT DESCRICAO, NUMERO_PLACA FROM " + SqliteTableName("NORVA_FRO.EQUIPAMENTO") +
                                          " WHERE CODIGO_EQUIPAMENTO = ?1";
           auto* sqlite = dynamic_cast<SqliteSession*>(&c.session);
           if (!sqlite) {  // the server's session: the same query in Oracle SQL
             std::vector<Bind> code{{"CODIGO", c.Arg(0)}};
             auto row = c.session.Execute(
                 "SELECT DESCRICAO, NUMERO_PLACA FROM NORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = :CODIGO", code);
             if (!row->Next()) return Value::Null();
             std::string description = row->Get(0).text;
             if (!row->Get(1).IsNull()) description += " - " + row->Get(1).text;
             return Value::FromText(std::move(description));
           }
           auto& session = *sqlite;
           sqlite3_stmt* st = session.RoutineStatement(sql);
           // The statement is reused by later calls, so it must be reset and unbound on every way
           // out, including the exceptions. Declaring this before the bind covers an error raised
           // there too.
           struct Reset {
             sqlite3_stmt* st;
             ~Reset() {
               sqlite3_reset(st);
               sqlite3_clear_bindings(st);
             }
           } reset{st};
           BindValue(st, 1, c.Arg(0), BindTarget::Number, session.nls);
           const int rc = sqlite3_step(st);
           // Finding no equipment is a normal outcome and gives null; any other code than a row is
           // raised as a database error.
           if (rc == SQLITE_DONE) return Value::Null();
           if (rc != SQLITE_ROW) session.ThrowSqlite(rc, "SELECT");
           // ColumnText copies the bytes, which is needed because the column's memory is no longer
           // valid once the statement is reset on return.
           std::string description = ColumnText(st, 0);
           // The joining must stay the same as in EquipmentDescription, which the RowLookup below
           // uses in place of this call, or a list would show a different text depending on how it
           // was read.
           if (sqlite3_column_type(st, 1) != SQLITE_NULL) description += " - " + ColumnText(st, 1);
           return Value::FromText(std::move(description));
         },
         true,
         RowLookup{"NORVA_FRO.EQUIPAMENTO", "CODIGO_EQUIPAMENTO",
                   "NORVA_FRO_DESCRICAO_EQUIPAMENTO($.\"DESCRICAO\", $.\"NUMERO_PLACA\")",
                   "NORVA_FRO_DESCRICAO_EQUIPAMENTO($.\"DESCRICAO\", $.\"NUMERO_PLACA\", #)"}});
}

}  // namespace oracle::packages
