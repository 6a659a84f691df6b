/*
 * Keeps documents, their events, voided number ranges and named counters in SQLite, over one
 * connection guarded by mutex_. kColumns maps members of Document to columns, and the SQL for
 * creating, inserting, updating and selecting is built by walking it in the same order, which is
 * what keeps placeholders, bound values and result columns in step. Kind decides the table: NFS-e
 * have their own, with some names changed, and the other kinds share "documents". Statement wraps
 * each prepared query and turns SQLite errors into exceptions. The constructor brings the tables
 * up before anything else can run.
 */
#include "DocumentStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace manager_edoc {

namespace {

// One text column and the Document member it holds. name is also the name callers use in
// conditions, even where the NFS-e table calls the column something else.
struct Column {
  const char* name;
  std::string Document::*member;
  const char* nfse_name = nullptr;  // its name in the NFS-e table, when another
  bool nfse_only = false;
};

// The order is free, but each builder and reader below must walk the whole list with the same
// in_table test. A new entry reaches only tables created afterwards, since CREATE TABLE IF NOT
// EXISTS leaves an existing table as it is.
const Column kColumns[] = {
    {"grupo", &Document::grupo},
    {"cnpj", &Document::cnpj},
    {"chave", &Document::chave},
    {"idintegracao", &Document::idintegracao},
    {"lote", &Document::lote},
    {"numero", &Document::numero, "nrps"},
    {"serie", &Document::serie},
    {"tp_emis", &Document::tp_emis},
    {"ambiente", &Document::ambiente},
    {"situacao", &Document::situacao},
    {"cstat", &Document::cstat},
    {"motivo", &Document::motivo},
    {"protocolo", &Document::protocolo, "nprotocolo"},
    {"dt_recebimento", &Document::dt_recebimento},
    {"dt_autorizacao", &Document::dt_autorizacao, "dtautorizacao"},
    {"dt_cancelamento", &Document::dt_cancelamento},
    {"nprotcanc", &Document::nprotcanc},
    {"justificativa", &Document::justificativa},
    {"dt_encerramento", &Document::dt_encerramento},
    {"nprotenc", &Document::nprotenc},
    {"envemail", &Document::envemail},
    {"email", &Document::email},
    {"emitente", &Document::emitente},
    {"destinatario", &Document::destinatario},
    {"valor", &Document::valor},
    {"dh_emi", &Document::dh_emi},
    {"email_destino", &Document::email_destino},
    {"tx2", &Document::tx2},
    {"token", &Document::token},
    {"nnota", &Document::nnota, nullptr, true},
    {"codverificacao", &Document::codverificacao, nullptr, true},
};

// NFS-e are kept in a table of their own, named and shaped as the Manager's NFS-e view, which
// outside programs read and write as well.
constexpr const char* kNFSeTable = "TspdNFSe";

const char* table_of(Kind kind) { return kind == Kind::NFSe ? kNFSeTable : "documents"; }

bool in_table(Kind kind, const Column& c) { return kind == Kind::NFSe || !c.nfse_only; }

// "numero" becomes "nrps" for an NFS-e and stays "numero" for the other kinds.
std::string name_in(Kind kind, const Column& c) { return kind == Kind::NFSe && c.nfse_name ? c.nfse_name : c.name; }

// handle is declared INTEGER PRIMARY KEY, which makes it SQLite's row id: unique within the table
// and looked up without a further index.
std::string create_table(Kind kind) {
  std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + table_of(kind) + " (handle INTEGER PRIMARY KEY, kind TEXT";
  for (const Column& c : kColumns)
    if (in_table(kind, c)) sql += ", " + name_in(kind, c) + " TEXT";
  return sql + ")";
}

// handle and kind come first, so the mapped columns start at result index 2, where
// select_documents begins to read them.
std::string column_list(Kind kind) {
  std::string s = "handle, kind";
  for (const Column& c : kColumns)
    if (in_table(kind, c)) s += ", " + name_in(kind, c);
  return s;
}

// Merges the results of the two tables. Each arrives on its own, so only a sort over both gives
// one sequence by handle.
std::vector<Document> by_handle_order(std::vector<Document> a, std::vector<Document> b) {
  for (Document& d : b) a.push_back(std::move(d));
  std::sort(a.begin(), a.end(), [](const Document& x, const Document& y) { return x.handle < y.handle; });
  return a;
}

std::optional<Document> first(std::vector<Document> docs) {
  if (docs.empty()) return std::nullopt;
  return std::move(docs.front());
}

}  // namespace

// A prepared statement for a single run: bind the values from left to right, then step. Nothing
// resets it, so another run needs a new Statement. It holds no lock, so the caller must have
// mutex_ for as long as it lives.
class DocumentStore::Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& bind(const std::string& v) {
    // SQLite counts placeholders from 1, hence the increment before use. SQLITE_TRANSIENT makes it
    // copy the text, which is needed because callers bind temporaries that are gone before step
    // runs.
    sqlite3_bind_text(stmt_, ++index_, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(long long v) {
    sqlite3_bind_int64(stmt_, ++index_, v);
    return *this;
  }
  // True while a row is ready to read, false when the statement is done; any other result throws,
  // including a lock still held when the busy timeout runs out.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db_));
  }
  // NULL reads as an empty string, so the two cannot be told apart afterwards. The text is fetched
  // before its byte count because fetching may convert the value and change its length.
  std::string text(int col) const {
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }
  long long integer(int col) const { return sqlite3_column_int64(stmt_, col); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int index_ = 0;
};

DocumentStore::DocumentStore(const std::string& path) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    // SQLite can hand back a connection even when opening fails, and the destructor does not run
    // for a constructor that throws. The message belongs to that connection, so it is copied
    // before the close.
    std::string msg = sqlite3_errmsg(db_);
    sqlite3_close(db_);
    throw std::runtime_error("store: cannot open " + path + ": " + msg);
  }
  // other programs open the same file (the NFS-e table): wait for their locks
  sqlite3_busy_timeout(db_, 10000);
  // Any kind but NFSe would give the same statement here, as they share the table.
  exec(create_table(Kind::NFe).c_str());
  exec("CREATE INDEX IF NOT EXISTS documents_key ON documents (grupo, kind, chave)");
  exec(create_table(Kind::NFSe).c_str());
  exec("CREATE INDEX IF NOT EXISTS nfse_rps ON TspdNFSe (grupo, cnpj, nrps, serie)");
  // a store of an earlier version kept its NFS-e among the other documents
  std::string moved = std::string("INSERT INTO TspdNFSe (handle, kind");
  // Two column lists grow side by side, new names in one and old names in the other, so that
  // "numero" is copied into "nrps". The columns only NFS-e have are left out and stay NULL in the
  // moved rows.
  std::string from = "handle, kind";
  for (const Column& c : kColumns)
    if (!c.nfse_only) {
      moved += ", " + name_in(Kind::NFSe, c);
      from += std::string(", ") + c.name;
    }
  // The rows are copied before they are deleted, and they keep their handles, so their events
  // still belong to them. Later starts find no such rows and move nothing.
  exec((moved + ") SELECT " + from + " FROM documents WHERE kind = 'nfse'").c_str());
  exec("DELETE FROM documents WHERE kind = 'nfse'");
  exec(
      "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY, handle INTEGER, tipo TEXT, "
      "protocolo TEXT, cstat TEXT, motivo TEXT, dh_evento TEXT, detalhe TEXT, criado TEXT)");
  exec(
      "CREATE TABLE IF NOT EXISTS voidings (id INTEGER PRIMARY KEY, kind TEXT, grupo TEXT, cnpj TEXT, "
      "ano TEXT, serie TEXT, inicio INTEGER, fim INTEGER, justificativa TEXT, protocolo TEXT, "
      "criado TEXT)");
  exec("CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER)");
}

DocumentStore::~DocumentStore() { sqlite3_close(db_); }

// For statements without values or results. The error text is allocated by SQLite, so it is copied
// and then freed before the throw.
void DocumentStore::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "error";
    sqlite3_free(err);
    throw std::runtime_error("store: " + msg);
  }
}

bool DocumentStore::is_column(const std::string& column) {
  if (column == "handle") return true;
  for (const Column& c : kColumns)
    if (column == c.name) return true;
  return false;
}

// Stores the document as a new row in the table of its kind; a handle already set in doc is
// overwritten.
long long DocumentStore::insert(Document& doc) {
  std::lock_guard lock(mutex_);
  // one handle sequence over both tables: events name documents by handle
  Statement next(db_,
                 "SELECT MAX(h) FROM (SELECT MAX(handle) h FROM documents UNION ALL SELECT MAX(handle) FROM TspdNFSe)");
  // With both tables empty MAX is NULL, which reads as 0, so the first handle is 1. The handle of
  // a removed last document can be given out again.
  next.step();
  doc.handle = next.integer(0) + 1;
  std::string sql = std::string("INSERT INTO ") + table_of(doc.kind) + " (handle, kind";
  std::string values = "?, ?";
  for (const Column& c : kColumns)
    if (in_table(doc.kind, c)) {
      sql += ", " + name_in(doc.kind, c);
      values += ", ?";
    }
  Statement st(db_, sql + ") VALUES (" + values + ")");
  st.bind(doc.handle).bind(std::string(kind_info(doc.kind).path));
  for (const Column& c : kColumns)
    if (in_table(doc.kind, c)) st.bind(doc.*c.member);
  st.step();
  return doc.handle;
}

// Writes all mapped columns, so doc should be a complete document as read from the store: a member
// left empty empties its column. A handle that is not in the table changes nothing and raises no
// error.
void DocumentStore::update(const Document& doc) {
  std::lock_guard lock(mutex_);
  std::string sql = std::string("UPDATE ") + table_of(doc.kind) + " SET kind = ?";
  for (const Column& c : kColumns)
    if (in_table(doc.kind, c)) sql += ", " + name_in(doc.kind, c) + " = ?";
  Statement st(db_, sql + " WHERE handle = ?");
  st.bind(std::string(kind_info(doc.kind).path));
  for (const Column& c : kColumns)
    if (in_table(doc.kind, c)) st.bind(doc.*c.member);
  // Bound last because its placeholder comes after the whole SET list.
  st.bind(doc.handle);
  st.step();
}

// A handle alone does not tell the table, so both are tried. The events go too; otherwise a later
// document given the same handle would inherit them.
void DocumentStore::remove(long long handle) {
  std::lock_guard lock(mutex_);
  Statement(db_, "DELETE FROM events WHERE handle = ?").bind(handle).step();
  Statement(db_, "DELETE FROM documents WHERE handle = ?").bind(handle).step();
  Statement(db_, "DELETE FROM TspdNFSe WHERE handle = ?").bind(handle).step();
}

// where is pasted into the SQL as it is, so callers put values in binds, one for each placeholder
// in order.
std::vector<Document> DocumentStore::select_documents(Kind kind, const std::string& where,
                                                      const std::vector<std::string>& binds) {
  std::lock_guard lock(mutex_);
  Statement st(db_, "SELECT " + column_list(kind) + " FROM " + table_of(kind) + " " + where);
  for (const std::string& b : binds) st.bind(b);
  std::vector<Document> docs;
  while (st.step()) {
    Document d;
    d.handle = st.integer(0);
    // One read of "documents" can return several kinds, so each row's own kind counts; the
    // argument only fills in when the stored text names none.
    d.kind = kind_from_path(st.text(1)).value_or(kind);
    int col = 2;
    for (const Column& c : kColumns)
      if (in_table(kind, c)) d.*c.member = st.text(col++);
    docs.push_back(std::move(d));
  }
  return docs;
}

std::optional<Document> DocumentStore::by_key(const std::string& grupo, Kind kind,
                                              const std::string& chave) {
  return first(select_documents(kind, "WHERE grupo = ? AND kind = ? AND chave = ? LIMIT 1",
                                {grupo, kind_info(kind).path, chave}));
}

// The handle is bound as text; SQLite converts it to a number for the comparison because the
// column is an integer, so "42" finds handle 42.
std::optional<Document> DocumentStore::by_handle(const std::string& grupo, Kind kind,
                                                 long long handle) {
  return first(select_documents(kind, "WHERE grupo = ? AND kind = ? AND handle = ?",
                                {grupo, kind_info(kind).path, std::to_string(handle)}));
}

std::optional<Document> DocumentStore::by_token(const std::string& token) {
  // Documents without a token are stored with an empty one, so an empty search would match them
  // all.
  if (token.empty()) return std::nullopt;
  // Kind::NFe here only selects the shared table; the condition does not name a kind. If several
  // rows carry the token, the lowest handle wins.
  return first(by_handle_order(select_documents(Kind::NFe, "WHERE token = ?", {token}),
                               select_documents(Kind::NFSe, "WHERE token = ?", {token})));
}

std::vector<Document> DocumentStore::query(const std::string& grupo, Kind kind,
                                           const std::vector<Condition>& conditions,
                                           bool descending, long long limit, long long offset) {
  std::string where = "WHERE grupo = ? AND kind = ?";
  std::vector<std::string> binds{grupo, kind_info(kind).path};
  for (const auto& [column, value] : conditions) {
    // A column name cannot be bound like a value and has to go into the SQL text, so only names
    // known to is_column are let through.
    if (!is_column(column)) throw std::invalid_argument("store: no column " + column);
    std::string name = column;
    // Conditions use the common name: "numero" on NFS-e is searched as "nrps". handle is not in
    // kColumns and keeps its name.
    for (const Column& c : kColumns)
      if (column == c.name) name = name_in(kind, c);
    where += " AND " + name + " = ?";
    binds.push_back(value);
  }
  where += descending ? " ORDER BY handle DESC" : " ORDER BY handle";
  where += " LIMIT " + std::to_string(limit < 0 ? -1 : limit) + " OFFSET " +
           std::to_string(offset < 0 ? 0 : offset);
  return select_documents(kind, where, binds);
}

std::vector<Document> DocumentStore::all() {
  return by_handle_order(select_documents(Kind::NFe, "ORDER BY handle", {}),
                         select_documents(Kind::NFSe, "ORDER BY handle", {}));
}

long long DocumentStore::add_event(Event& e) {
  std::lock_guard lock(mutex_);
  Statement st(db_,
               "INSERT INTO events (handle, tipo, protocolo, cstat, motivo, dh_evento, detalhe, criado) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(e.handle).bind(e.tipo).bind(e.protocolo).bind(e.cstat).bind(e.motivo).bind(e.dh_evento);
  st.bind(e.detalhe).bind(e.criado).step();
  // The row id belongs to the connection, not to the statement, so it must be read under the same
  // lock as the insert; another thread's insert would change it.
  e.id = sqlite3_last_insert_rowid(db_);
  return e.id;
}

std::vector<Event> DocumentStore::events(long long handle) {
  std::lock_guard lock(mutex_);
  Statement st(db_,
               "SELECT id, handle, tipo, protocolo, cstat, motivo, dh_evento, detalhe, criado FROM events "
               "WHERE handle = ? ORDER BY id");
  st.bind(handle);
  std::vector<Event> list;
  while (st.step()) {
    Event e;
    e.id = st.integer(0);
    e.handle = st.integer(1);
    e.tipo = st.text(2);
    e.protocolo = st.text(3);
    e.cstat = st.text(4);
    e.motivo = st.text(5);
    e.dh_evento = st.text(6);
    e.detalhe = st.text(7);
    e.criado = st.text(8);
    list.push_back(std::move(e));
  }
  return list;
}

long long DocumentStore::add_voiding(Voiding& v) {
  std::lock_guard lock(mutex_);
  Statement st(db_,
               "INSERT INTO voidings (kind, grupo, cnpj, ano, serie, inicio, fim, justificativa, "
               "protocolo, criado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(std::string(kind_info(v.kind).path)).bind(v.grupo).bind(v.cnpj).bind(v.ano).bind(v.serie);
  st.bind(v.inicio).bind(v.fim).bind(v.justificativa).bind(v.protocolo).bind(v.criado).step();
  v.id = sqlite3_last_insert_rowid(db_);
  return v.id;
}

// Two ranges meet when each starts no later than the other ends. With 10 to 20 stored, 20 to 25
// meets it (10 <= 25 and 20 >= 20), while 21 to 25 does not (20 < 21).
bool DocumentStore::voided_overlap(const Voiding& v) {
  std::lock_guard lock(mutex_);
  Statement st(db_,
               "SELECT 1 FROM voidings WHERE kind = ? AND grupo = ? AND cnpj = ? AND serie = ? AND "
               "inicio <= ? AND fim >= ? LIMIT 1");
  st.bind(std::string(kind_info(v.kind).path)).bind(v.grupo).bind(v.cnpj).bind(v.serie);
  // The ends are bound crosswise: the stored start is compared with the new end, and the stored
  // end with the new start.
  st.bind(v.fim).bind(v.inicio);
  return st.step();
}

std::vector<Voiding> DocumentStore::voidings() {
  std::lock_guard lock(mutex_);
  Statement st(db_,
               "SELECT id, kind, grupo, cnpj, ano, serie, inicio, fim, justificativa, protocolo, criado "
               "FROM voidings ORDER BY id");
  std::vector<Voiding> list;
  while (st.step()) {
    Voiding v;
    v.id = st.integer(0);
    v.kind = kind_from_path(st.text(1)).value_or(Kind::NFe);
    v.grupo = st.text(2);
    v.cnpj = st.text(3);
    v.ano = st.text(4);
    v.serie = st.text(5);
    v.inicio = st.integer(6);
    v.fim = st.integer(7);
    v.justificativa = st.text(8);
    v.protocolo = st.text(9);
    v.criado = st.text(10);
    list.push_back(std::move(v));
  }
  return list;
}

// The first call for a name inserts 1 and later calls add 1 to the stored value. The lock covers
// both the change and the read, so two threads using this store cannot get the same number.
long long DocumentStore::next_value(const std::string& counter) {
  std::lock_guard lock(mutex_);
  Statement(db_,
            "INSERT INTO counters (name, value) VALUES (?, 1) "
            "ON CONFLICT(name) DO UPDATE SET value = value + 1")
      .bind(counter)
      .step();
  Statement st(db_, "SELECT value FROM counters WHERE name = ?");
  st.bind(counter);
  st.step();
  return st.integer(0);
}

}  // namespace manager_edoc
