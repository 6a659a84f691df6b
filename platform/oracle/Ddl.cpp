// Oracle DDL over SQLite: tables (temporary ones per session), constraints with Oracle names,
// foreign keys as triggers that raise ORA-02291/ORA-02292, indexes, sequences, views.
#include <cstdlib>
#include <sstream>

#include "SqliteSession.h"
#include "Tokenizer.h"

namespace oracle {

namespace {

// Ends the statement by throwing; ExecuteDdl then rolls back whatever the statement had done so
// far.
[[noreturn]] void Unsupported(const std::string& what) {
  throw Error(600, "ORA-00600: internal error code, arguments: [" + what + " is not supported by the embedded server]");
}

// columns[k] pairs with parentColumns[k]. References refuses lists of different length, and
// AddForeignKey indexes both on that ground. The name, table and parent carry their schema. An
// empty onDelete means that deleting a parent with children is refused.
struct ForeignKey {
  std::string name, table, parent;
  std::vector<std::string> columns, parentColumns;
  std::string onDelete;  // "", "CASCADE", "SET NULL"
};

// Parses one statement from left to right and runs the SQLite statements that stand for it. The
// cursor i_ and the pending post_ list are not reset, so an object serves a single Run. It holds
// references to the session and the tokens, which must outlive it.
class Ddl {
 public:
  Ddl(SqliteSession& s, const std::vector<Token>& t) : s_(s), t_(t) {}

  void Run() {
    if (Accept("CREATE")) {
      const bool orReplace = Accept("OR") && Expect("REPLACE");
      if (Accept("GLOBAL")) {
        Expect("TEMPORARY");
        Expect("TABLE");
        return CreateTable(true);
      }
      if (Accept("TABLE")) return CreateTable(false);
      if (Accept("SEQUENCE")) return CreateSequence();
      if (Accept("UNIQUE")) {
        Expect("INDEX");
        return CreateIndex(true);
      }
      if (Accept("INDEX")) return CreateIndex(false);
      // FORCE and NOFORCE are read past, so CreateView does the same with or without them. A
      // CREATE that matches none of the branches ends in Unsupported, with the word reached in the
      // message.
      if (!Accept("FORCE")) Accept("NOFORCE");
      if (Accept("VIEW")) return CreateView(orReplace);
      Accept("PUBLIC");
      if (Accept("SYNONYM")) return;  // unqualified names already resolve across the schemas
      Unsupported("stored PL/SQL (" + (i_ < t_.size() ? t_[i_].upper : std::string()) + ")");
    }
    if (Accept("DROP")) {
      if (Accept("TABLE")) return DropTable();
      if (Accept("SEQUENCE")) return DropSequence();
      if (Accept("INDEX")) return DropIndex();
      if (Accept("VIEW")) return s_.Exec("DROP VIEW " + QuoteName(Name()));
      if (Accept("PUBLIC") || Accept("SYNONYM")) return;
      Unsupported("DROP " + t_[i_].upper);
    }
    if (Accept("ALTER")) {
      Expect("TABLE");
      return AlterTable();
    }
    if (Accept("TRUNCATE")) {
      Expect("TABLE");
      // The rows go through an ordinary DELETE, so the foreign key triggers on the table fire:
      // child rows can block it, or be deleted or set to NULL along with it.
      return s_.Exec("DELETE FROM " + QuoteName(ExistingTable()));
    }
    if (Accept("COMMENT") || Accept("GRANT") || Accept("REVOKE")) return;  // no meaning here
    Unsupported("this statement");
  }

 private:
  SqliteSession& s_;
  const std::vector<Token>& t_;
  size_t i_ = 0;
  std::vector<std::string> post_;  // statements to run after the table exists

  // Moves the cursor only on a match, so callers can try one word after another without having to
  // step back.
  bool Accept(const char* word) {
    if (i_ < t_.size() && t_[i_].Is(word)) {
      ++i_;
      return true;
    }
    return false;
  }
  bool AcceptSymbol(const char* sym) {
    if (i_ < t_.size() && t_[i_].IsSymbol(sym)) {
      ++i_;
      return true;
    }
    return false;
  }
  // Returns true or throws, so that it can follow an Accept in an && chain, as in OR REPLACE.
  bool Expect(const char* word) {
    if (!Accept(word)) throw Error(905, "ORA-00905: missing keyword");
    return true;
  }
  void ExpectSymbol(const char* sym) {
    if (!AcceptSymbol(sym)) throw Error(sym[0] == ')' ? 907 : 906, sym[0] == ')' ? "ORA-00907: missing right parenthesis" : "ORA-00906: missing left parenthesis");
  }
  std::string Ident() {
    if (i_ >= t_.size() || (t_[i_].kind != TokenKind::Word && t_[i_].kind != TokenKind::QuotedName))
      throw Error(904, "ORA-00904: : invalid identifier");
    return t_[i_++].upper;
  }
  // SCHEMA.NAME, the session's schema when not qualified
  std::string Name() {
    std::string a = Ident();
    if (AcceptSymbol(".")) return a + "." + Ident();
    return s_.UserName() + "." + a;
  }
  std::string ExistingTable() {
    const std::string n = Name();
    if (!s_.Names().IsTable(n, "")) throw Error(942, "ORA-00942: table or view does not exist");
    return n;
  }
  static std::string Schema(const std::string& qualified) { return qualified.substr(0, qualified.find('.')); }
  // Counts the nesting from the left parenthesis at open, so inner pairs are passed over: for ( A
  // ( B ) ) it returns the index of the last token. It does not move the cursor.
  size_t Close(size_t open) const {
    int depth = 0;
    for (size_t k = open; k < t_.size(); ++k) {
      if (t_[k].IsSymbol("(")) ++depth;
      if (t_[k].IsSymbol(")") && --depth == 0) return k;
    }
    throw Error(907, "ORA-00907: missing right parenthesis");
  }
  std::vector<std::string> ColumnList() {
    ExpectSymbol("(");
    std::vector<std::string> cols;
    do {
      cols.push_back(Ident());
      // A sort direction after a column is read and dropped, since the result holds plain names.
      Accept("ASC") || Accept("DESC");
    } while (AcceptSymbol(","));
    ExpectSymbol(")");
    return cols;
  }
  static std::string Join(const std::vector<std::string>& v, const char* sep, bool quote) {
    std::string r;
    for (const auto& x : v) r += (r.empty() ? "" : sep) + (quote ? QuoteName(x) : x);
    return r;
  }
  // An expression in the SQL of the dialect layer, through a SELECT around it.
  std::string Expression(size_t b, size_t e) {
    // Translate is given a whole query, so the tokens are put between SELECT and an alias X.
    std::vector<Token> q{Token{TokenKind::Word, "SELECT", "SELECT", 0}};
    q.insert(q.end(), t_.begin() + static_cast<long>(b), t_.begin() + static_cast<long>(e));
    q.push_back(Token{TokenKind::Word, "X", "X", 0});
    const std::string sql = Translate(q, s_.Names()).sql;
    // Skips the seven characters of "SELECT " and cuts at the last AS, which belongs to the alias.
    // Searching from the end keeps an AS inside the expression, as in a CAST. This relies on
    // Translate writing the alias with AS.
    return sql.substr(7, sql.rfind(" AS ") - 7);
  }
  // A condition (CHECK) in the SQL of the dialect layer, through a WHERE around it.
  std::string Condition(size_t b, size_t e) {
    std::vector<Token> q = SignificantTokens("SELECT 1 FROM DUAL WHERE");
    q.insert(q.end(), t_.begin() + static_cast<long>(b), t_.begin() + static_cast<long>(e));
    const std::string sql = Translate(q, s_.Names()).sql;
    // The first WHERE is the one added above, so a WHERE in a subquery of the condition stays in
    // the text.
    return sql.substr(sql.find(" WHERE ") + 7);
  }
  // Finds where a DEFAULT expression stops, without moving the cursor: at the first comma, right
  // parenthesis or constraint word outside parentheses. In DEFAULT ROUND(1, 2) NOT NULL the inner
  // comma is skipped through Close, and the end is at NOT.
  size_t ExpressionEnd() const {
    size_t k = i_;
    for (; k < t_.size(); ++k) {
      const Token& x = t_[k];
      if (x.IsSymbol("(")) {
        k = Close(k);
        continue;
      }
      if (x.IsSymbol(",") || x.IsSymbol(")") || x.Is("NOT") || x.Is("NULL") || x.Is("CONSTRAINT") ||
          x.Is("PRIMARY") || x.Is("UNIQUE") || x.Is("REFERENCES") || x.Is("CHECK"))
        break;
    }
    return k;
  }
  std::string ConstraintNameFor(const std::string& table, const std::string& given) {
    if (!given.empty()) return Schema(table) + "." + given;
    sqlite3_stmt* st = nullptr;
    int64_t n = 0;
    sqlite3_prepare_v2(s_.Db(), "SELECT COUNT(*) FROM main.\"ORA$CONSTRAINT\"", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    // post_ holds the rows this statement has yet to insert, so counting it moves the number on
    // after each recorded constraint. With 3 rows stored and nothing pending the name ends in
    // SYS_C10003; once that one is recorded, the next ends in SYS_C10004.
    return Schema(table) + ".SYS_C" + std::to_string(10000 + n + static_cast<int64_t>(post_.size()));
  }
  // Queues the row in post_ instead of inserting it at once. The columns are joined with bare
  // commas, the form that References splits again. For type R, ref is the name of the parent
  // table, which DropTable looks for in R_CONSTRAINT.
  void Record(const std::string& name, const std::string& table, const char* type, const std::vector<std::string>& cols,
              const std::string& ref = {}) {
    post_.push_back("INSERT INTO main.\"ORA$CONSTRAINT\" VALUES (" + SqlLiteral(name) + ", " + SqlLiteral(table) + ", '" + type + "', " +
                    SqlLiteral(Join(cols, ",", false)) + ", " + (ref.empty() ? "NULL" : SqlLiteral(ref)) + ")");
  }

  // ---- CREATE TABLE ----

  void CreateTable(bool temporary) {
    const std::string table = Name();
    if (s_.Names().IsTable(table, "")) throw Error(955, "ORA-00955: name is already used by an existing object");
    ExpectSymbol("(");
    std::vector<std::string> parts;
    std::vector<ForeignKey> fks;
    do {
      std::string given;
      if (Accept("CONSTRAINT")) given = Ident();
      if (i_ < t_.size() && (t_[i_].Is("PRIMARY") || t_[i_].Is("UNIQUE") || t_[i_].Is("FOREIGN") || t_[i_].Is("CHECK"))) {
        TableConstraint(table, given, parts, fks);
        // In a do-while loop, continue goes to the condition, so the comma after the constraint is
        // still consumed there.
        continue;
      }
      parts.push_back(ColumnDefinition(table, fks));
    } while (AcceptSymbol(","));
    ExpectSymbol(")");
    if (temporary) {
      if (Accept("ON")) {
        Expect("COMMIT");
        if (Accept("DELETE")) Unsupported("ON COMMIT DELETE ROWS");
        Expect("PRESERVE");
        Expect("ROWS");
      }
    }
    // IF NOT EXISTS lets the text saved in ORA$TEMP_TABLE be run again where the temporary table
    // is already present.
    const std::string ddl = std::string("CREATE ") + (temporary ? "TEMP " : "") + "TABLE " +
                            (temporary ? "IF NOT EXISTS temp." : "main.") + QuoteName(table) + " (" + Join(parts, ", ", false) + ")";
    // The table has to exist before AddForeignKey can put triggers on it, so the order is table,
    // triggers, queued rows.
    s_.Exec(ddl);
    if (temporary) post_.push_back("INSERT OR REPLACE INTO main.\"ORA$TEMP_TABLE\" VALUES (" + SqlLiteral(table) + ", " + SqlLiteral(ddl) + ")");
    for (const auto& fk : fks) {
      // AddForeignKey creates its triggers in main, and SQLite does not let a trigger there sit on
      // a table in temp.
      if (temporary) continue;
      AddForeignKey(fk);
    }
    for (const auto& p : post_) s_.Exec(p);
  }

  // Turns one column into SQLite text, stopping at the first token that starts no known clause and
  // leaving it to the caller. Foreign keys do not enter the text; they are collected in fks,
  // because triggers enforce them.
  std::string ColumnDefinition(const std::string& table, std::vector<ForeignKey>& fks) {
    const std::string column = Ident();
    // the declared type, as written ("VARCHAR2(60)", "NUMBER(15,2)")
    std::string type;
    while (i_ < t_.size() && t_[i_].kind == TokenKind::Word && !t_[i_].Is("DEFAULT") && !t_[i_].Is("NOT") &&
           !t_[i_].Is("NULL") && !t_[i_].Is("CONSTRAINT") && !t_[i_].Is("PRIMARY") && !t_[i_].Is("UNIQUE") &&
           !t_[i_].Is("REFERENCES") && !t_[i_].Is("CHECK")) {
      type += (type.empty() ? "" : " ") + t_[i_++].upper;
      if (i_ < t_.size() && t_[i_].IsSymbol("(")) {
        const size_t c = Close(i_);
        std::string args;
        // BYTE and CHAR are left out and the rest is joined without blanks: VARCHAR2(60 CHAR)
        // becomes VARCHAR2(60), and NUMBER(15, 2) becomes NUMBER(15,2).
        for (size_t k = i_ + 1; k < c; ++k)
          if (!t_[k].Is("BYTE") && !t_[k].Is("CHAR")) args += t_[k].text;
        type += "(" + args + ")";
        i_ = c + 1;
      }
    }
    if (type.empty()) throw Error(902, "ORA-00902: invalid datatype");
    std::string def = QuoteName(column) + " " + type;
    for (;;) {
      // Declared inside the loop, so a constraint name applies just to the clause right after it.
      std::string given;
      if (Accept("CONSTRAINT")) given = Ident();
      if (Accept("DEFAULT")) {
        const size_t e = ExpressionEnd();
        def += " DEFAULT (" + Expression(i_, e) + ")";
        i_ = e;
      } else if (Accept("NOT")) {
        Expect("NULL");
        def += " NOT NULL";
      } else if (Accept("NULL")) {
      } else if (Accept("PRIMARY")) {
        Expect("KEY");
        // SQLite gets the key without a name; its Oracle name is kept in the ORA$CONSTRAINT row.
        // The same holds for UNIQUE below.
        def += " PRIMARY KEY";
        Record(ConstraintNameFor(table, given), table, "P", {column});
      } else if (Accept("UNIQUE")) {
        def += " UNIQUE";
        Record(ConstraintNameFor(table, given), table, "U", {column});
      } else if (Accept("REFERENCES")) {
        fks.push_back(References(table, given, {column}));
      } else if (Accept("CHECK")) {
        // Unlike a key, a CHECK carries its name in the table's own SQL and gets no row through
        // Record.
        def += " CONSTRAINT " + QuoteName(ConstraintNameFor(table, given)) + " CHECK (" + Check() + ")";
      } else {
        break;
      }
    }
    return def;
  }

  // Returns the condition without its outer parentheses, which the callers put back, and leaves
  // the cursor after the right one.
  std::string Check() {
    if (i_ >= t_.size() || !t_[i_].IsSymbol("(")) throw Error(906, "ORA-00906: missing left parenthesis");
    const size_t c = Close(i_);
    const std::string e = Condition(i_ + 1, c);
    i_ = c + 1;
    return e;
  }

  ForeignKey References(const std::string& table, const std::string& given, std::vector<std::string> cols) {
    ForeignKey fk;
    fk.name = ConstraintNameFor(table, given);
    fk.table = table;
    fk.columns = std::move(cols);
    fk.parent = Name();
    if (i_ < t_.size() && t_[i_].IsSymbol("(")) {
      fk.parentColumns = ColumnList();
    } else {
      // Without a column list, the columns come from the parent's recorded primary key. A parent
      // with no such row leaves the list empty, and the length check below turns that into
      // ORA-02270.
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(s_.Db(), "SELECT COLUMNS FROM main.\"ORA$CONSTRAINT\" WHERE TABLE_NAME = ?1 AND TYPE = 'P'", -1, &st, nullptr);
      sqlite3_bind_text(st, 1, fk.parent.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) {
        std::stringstream ss(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        for (std::string c; std::getline(ss, c, ',');) fk.parentColumns.push_back(c);
      }
      sqlite3_finalize(st);
    }
    if (fk.parentColumns.size() != fk.columns.size()) throw Error(2270, "ORA-02270: no matching unique or primary key for this column-list");
    if (Accept("ON")) {
      Expect("DELETE");
      if (Accept("CASCADE")) fk.onDelete = "CASCADE";
      else if (Accept("SET") && Expect("NULL")) fk.onDelete = "SET NULL";
    }
    Record(fk.name, table, "R", fk.columns, fk.parent);
    return fk;
  }

  // Sends each kind to where it is enforced: keys and checks go into parts as SQLite text, foreign
  // keys into fks for AddForeignKey. AlterTable uses it too, and turns the key text into an index.
  void TableConstraint(const std::string& table, const std::string& given, std::vector<std::string>& parts,
                       std::vector<ForeignKey>& fks) {
    if (Accept("PRIMARY")) {
      Expect("KEY");
      auto cols = ColumnList();
      parts.push_back("PRIMARY KEY (" + Join(cols, ", ", true) + ")");
      Record(ConstraintNameFor(table, given), table, "P", cols);
    } else if (Accept("UNIQUE")) {
      auto cols = ColumnList();
      parts.push_back("UNIQUE (" + Join(cols, ", ", true) + ")");
      Record(ConstraintNameFor(table, given), table, "U", cols);
    } else if (Accept("FOREIGN")) {
      Expect("KEY");
      auto cols = ColumnList();
      Expect("REFERENCES");
      fks.push_back(References(table, given, cols));
    } else {
      Expect("CHECK");
      parts.push_back("CONSTRAINT " + QuoteName(ConstraintNameFor(table, given)) + " CHECK (" + Check() + ")");
    }
  }

  // Enforces one foreign key with four triggers: two on the child table, for inserts and key
  // updates, and two on the parent table, for deletes and key changes. Both tables must exist by
  // now.
  void AddForeignKey(const ForeignKey& fk) {
    auto match = [&](const char* childRow, const char* parentRow) {
      std::string r;
      for (size_t k = 0; k < fk.columns.size(); ++k)
        r += std::string(k ? " AND " : "") + "p." + QuoteName(fk.parentColumns[k]) + " = " + childRow + "." + QuoteName(fk.columns[k]);
      (void)parentRow;
      return r;
    };
    // The prefix is passed as empty for the DELETE and UPDATE bodies, where the child table has no
    // alias c.
    auto childMatch = [&](const char* parentRow, const char* prefix = "c.") {
      std::string r;
      for (size_t k = 0; k < fk.columns.size(); ++k)
        r += std::string(k ? " AND " : "") + prefix + QuoteName(fk.columns[k]) + " = " + parentRow + "." + QuoteName(fk.parentColumns[k]);
      return r;
    };
    // A child key with a NULL in one of its columns is not checked. For columns A and B, the
    // parent is looked up only when both new values are set.
    std::string notNull;
    for (const auto& c : fk.columns) notNull += std::string(notNull.empty() ? "" : " AND ") + "NEW." + QuoteName(c) + " IS NOT NULL";
    // IS NOT treats two NULLs as equal and a NULL and a value as different. With <> the comparison
    // would yield NULL and the trigger would not fire.
    std::string changed;
    for (const auto& c : fk.parentColumns) changed += std::string(changed.empty() ? "" : " OR ") + "OLD." + QuoteName(c) + " IS NOT NEW." + QuoteName(c);
    const std::string parentMissing = SqlLiteral("ORA-02291: integrity constraint (" + fk.name + ") violated - parent key not found");
    const std::string childFound = SqlLiteral("ORA-02292: integrity constraint (" + fk.name + ") violated - child record found");
    const std::string base = "ORA$FK " + fk.name;
    const std::string child = "main." + QuoteName(fk.table), parent = "main." + QuoteName(fk.parent);
    // These go without main. because SQLite does not accept a schema name on a table that a
    // trigger body modifies.
    const std::string childName = QuoteName(fk.table), parentName = QuoteName(fk.parent);
    // an update is checked when it sets a key column (as the server checks it), not on every update
    std::string childColumns, parentColumns;
    for (const auto& c : fk.columns) childColumns += std::string(childColumns.empty() ? "" : ", ") + QuoteName(c);
    for (const auto& c : fk.parentColumns) parentColumns += std::string(parentColumns.empty() ? "" : ", ") + QuoteName(c);
    for (const std::string when : {std::string("INSERT"), "UPDATE OF " + childColumns}) {
      // substr(0, 6) shortens the two forms to INSERT and UPDATE. DropForeignKeyTriggers builds
      // the same endings, along with DELETE and KEY, so the names have to change in both places.
      s_.Exec("CREATE TRIGGER main." + QuoteName(base + " " + when.substr(0, 6)) + " BEFORE " + when + " ON " + childName +
              " FOR EACH ROW WHEN " + notNull + " BEGIN SELECT RAISE(ABORT, " + parentMissing + ") WHERE NOT EXISTS (SELECT 1 FROM " +
              parentName + " p WHERE " + match("NEW", "p") + "); END");
    }
    if (fk.onDelete == "CASCADE") {
      // Deleting the child rows fires the delete triggers of other foreign keys that point at the
      // child table, so a cascade passes further down, or is stopped by one that refuses.
      s_.Exec("CREATE TRIGGER main." + QuoteName(base + " DELETE") + " AFTER DELETE ON " + parentName +
              " FOR EACH ROW BEGIN DELETE FROM " + childName + " WHERE " + childMatch("OLD", "") + "; END");
    } else if (fk.onDelete == "SET NULL") {
      // Setting the columns to NULL also fires the child's update trigger, but its WHEN condition
      // is then false, so no missing parent is reported.
      std::string sets;
      for (const auto& c : fk.columns) sets += std::string(sets.empty() ? "" : ", ") + QuoteName(c) + " = NULL";
      s_.Exec("CREATE TRIGGER main." + QuoteName(base + " DELETE") + " AFTER DELETE ON " + parentName +
              " FOR EACH ROW BEGIN UPDATE " + childName + " SET " + sets + " WHERE " + childMatch("OLD", "") + "; END");
    } else {
      s_.Exec("CREATE TRIGGER main." + QuoteName(base + " DELETE") + " BEFORE DELETE ON " + parentName +
              " FOR EACH ROW BEGIN SELECT RAISE(ABORT, " + childFound + ") WHERE EXISTS (SELECT 1 FROM " + childName +
              " c WHERE " + childMatch("OLD") + "); END");
    }
    // Made whatever the delete rule is, because ON DELETE says nothing about a changed parent key.
    // An update that writes the same key back passes, since the WHEN condition compares old and
    // new.
    s_.Exec("CREATE TRIGGER main." + QuoteName(base + " KEY") + " BEFORE UPDATE OF " + parentColumns + " ON " + parentName +
            " FOR EACH ROW WHEN " +
            changed + " BEGIN SELECT RAISE(ABORT, " + childFound + ") WHERE EXISTS (SELECT 1 FROM " + childName +
            " c WHERE " + childMatch("OLD") + "); END");
    (void)child;
    (void)parent;
  }

  // IF EXISTS allows a name without triggers, so AlterTable can call this before it knows what
  // kind of constraint it drops.
  void DropForeignKeyTriggers(const std::string& name) {
    for (const char* suffix : {" INSERT", " UPDATE", " DELETE", " KEY"})
      s_.Exec("DROP TRIGGER IF EXISTS main." + QuoteName("ORA$FK " + name + suffix));
  }

  // ---- other objects ----

  void CreateSequence() {
    const std::string name = Name();
    // These values stand where a clause is absent; NOMINVALUE and NOMAXVALUE are accepted and
    // leave them as they are.
    int64_t start = 1, increment = 1, min = 1, max = INT64_MAX / 2;
    bool cycle = false, hasStart = false;
    while (i_ < t_.size()) {
      auto number = [&]() {
        // The minus sign is a token of its own, so INCREMENT BY -1 is read as a symbol followed by
        // the number 1.
        bool negative = AcceptSymbol("-");
        if (i_ >= t_.size() || t_[i_].kind != TokenKind::Number) throw Error(2283, "ORA-02283: cannot alter starting sequence number");
        const int64_t v = std::stoll(t_[i_++].text);
        return negative ? -v : v;
      };
      if (Accept("START")) Expect("WITH"), start = number(), hasStart = true;
      else if (Accept("INCREMENT")) Expect("BY"), increment = number();
      else if (Accept("MINVALUE")) min = number();
      else if (Accept("MAXVALUE")) max = number();
      else if (Accept("CACHE")) number();
      else if (Accept("CYCLE")) cycle = true;
      else if (Accept("NOCYCLE") || Accept("NOCACHE") || Accept("ORDER") || Accept("NOORDER") || Accept("NOMINVALUE") || Accept("NOMAXVALUE")) {
      } else throw Error(933, "ORA-00933: SQL command not properly ended");
    }
    // Settled after the loop because the clauses come in free order. An ascending sequence starts
    // at its minimum, a descending one at its maximum: INCREMENT BY -1 MAXVALUE 100 starts at 100.
    if (!hasStart) start = increment > 0 ? min : max;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s_.Db(), "INSERT INTO main.\"ORA$SEQUENCE\" VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6, 0)", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, start);
    sqlite3_bind_int64(st, 3, increment);
    sqlite3_bind_int64(st, 4, min);
    sqlite3_bind_int64(st, 5, max);
    sqlite3_bind_int(st, 6, cycle ? 1 : 0);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    // sqlite3_step returns this specific code only when extended result codes are on for the
    // connection. It is how a sequence name that is already taken shows up.
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY) throw Error(955, "ORA-00955: name is already used by an existing object");
    if (rc != SQLITE_DONE) s_.ThrowSqlite(rc);
  }

  void DropSequence() {
    const std::string name = Name();
    s_.Exec("DELETE FROM main.\"ORA$SEQUENCE\" WHERE NAME = " + SqlLiteral(name));
    // sqlite3_changes reports on the latest completed statement, so it has to be read right after
    // the DELETE.
    if (sqlite3_changes(s_.Db()) == 0) throw Error(2289, "ORA-02289: sequence does not exist");
  }

  void CreateIndex(bool unique) {
    const std::string name = Name();
    Expect("ON");
    const std::string table = ExistingTable();
    if (i_ >= t_.size() || !t_[i_].IsSymbol("(")) throw Error(906, "ORA-00906: missing left parenthesis");
    const size_t c = Close(i_);
    std::vector<std::string> cols, exprs;
    size_t b = i_ + 1;
    // The loop includes the right parenthesis at c, which closes the last element. Inner
    // parentheses are skipped, so (A, NVL(B, 0) DESC) splits into A and NVL(B, 0) DESC.
    for (size_t k = i_ + 1; k <= c; ++k) {
      if (k == c || (t_[k].IsSymbol(",") && k > b)) {
        size_t e = k;
        std::string order;
        // The direction comes off first, which leaves A DESC with one token. A single token is
        // taken as a column and quoted; a longer element is translated as an expression.
        if (e > b + 1 && (t_[e - 1].Is("ASC") || t_[e - 1].Is("DESC"))) order = " " + t_[--e].upper;
        if (e == b + 1) cols.push_back(t_[b].upper), exprs.push_back(QuoteName(t_[b].upper) + order);
        else exprs.push_back(Expression(b, e) + order), cols.push_back(Expression(b, e));
        b = k + 1;
      } else if (t_[k].IsSymbol("(")) {
        k = Close(k);
      }
    }
    i_ = c + 1;
    s_.Exec(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX main." + QuoteName(name) + " ON " + QuoteName(table) +
            " (" + Join(exprs, ", ", false) + ")");
    // A unique index also gets a row of type U under its own name, which DropIndex deletes
    // together with the index.
    if (unique) {
      Record(name, table, "U", cols);
      for (const auto& p : post_) s_.Exec(p);
    }
  }

  void DropIndex() {
    const std::string name = Name();
    s_.Exec("DROP INDEX main." + QuoteName(name));
    s_.Exec("DELETE FROM main.\"ORA$CONSTRAINT\" WHERE NAME = " + SqlLiteral(name));
  }

  void CreateView(bool orReplace) {
    const std::string name = Name();
    std::string columns;
    if (i_ < t_.size() && t_[i_].IsSymbol("(")) {
      auto cols = ColumnList();
      columns = " (" + Join(cols, ", ", true) + ")";
    }
    Expect("AS");
    std::vector<Token> query(t_.begin() + static_cast<long>(i_), t_.end());
    const std::string sql = Translate(query, s_.Names()).sql;
    // The query has been translated by now, so an error there comes before the drop. If CREATE
    // VIEW fails, the rollback in ExecuteDdl brings the old view back.
    if (orReplace) s_.Exec("DROP VIEW IF EXISTS main." + QuoteName(name));
    s_.Exec("CREATE VIEW main." + QuoteName(name) + columns + " AS " + sql);
  }

  void DropTable() {
    const std::string table = ExistingTable();
    const bool cascade = Accept("CASCADE") && Expect("CONSTRAINTS");
    std::vector<std::string> children, own;
    sqlite3_stmt* st = nullptr;
    // One query finds both roles: the second column is 1 for foreign keys of this table and 0 for
    // those of other tables that point at it. A table that refers to itself counts as its own, so
    // it does not block the drop.
    sqlite3_prepare_v2(s_.Db(), "SELECT NAME, TABLE_NAME = ?1 FROM main.\"ORA$CONSTRAINT\" WHERE TYPE = 'R' AND (R_CONSTRAINT = ?1 OR TABLE_NAME = ?1)", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
      (sqlite3_column_int(st, 1) ? own : children).push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (!children.empty() && !cascade) throw Error(2449, "ORA-02449: unique/primary keys in table referenced by foreign keys");
    // The insert and update triggers of these keys sit on the child tables. Dropping the parent
    // would leave them behind, looking up a table that is gone.
    for (const auto& fk : children) DropForeignKeyTriggers(fk), s_.Exec("DELETE FROM main.\"ORA$CONSTRAINT\" WHERE NAME = " + SqlLiteral(fk));
    // The delete and key triggers of these sit on the parent tables, while SQLite drops by itself
    // just the triggers on the dropped table.
    for (const auto& fk : own) DropForeignKeyTriggers(fk);
    s_.Exec("DELETE FROM main.\"ORA$CONSTRAINT\" WHERE TABLE_NAME = " + SqlLiteral(table));
    s_.Exec("DELETE FROM main.\"ORA$TEMP_TABLE\" WHERE NAME = " + SqlLiteral(table));
    s_.Exec("DROP TABLE " + QuoteName(table));
  }

  void AlterTable() {
    const std::string table = ExistingTable();
    if (Accept("ADD")) {
      std::string given;
      if (Accept("CONSTRAINT")) given = Ident();
      if (i_ < t_.size() && (t_[i_].Is("PRIMARY") || t_[i_].Is("UNIQUE") || t_[i_].Is("FOREIGN"))) {
        std::vector<std::string> parts;
        std::vector<ForeignKey> fks;
        TableConstraint(table, given, parts, fks);
        for (const auto& fk : fks) AddForeignKey(fk);
        // The rows must be in place before the query below, which takes the table's newest one to
        // learn the name of the key just added.
        for (const auto& p : post_) s_.Exec(p);
        if (!parts.empty()) {
          // PRIMARY KEY / UNIQUE on an existing table: a unique index under the constraint's name
          const std::string& part = parts[0];
          // Keeps the text from the first parenthesis on, so PRIMARY KEY over A and B leaves just
          // the quoted list of A and B.
          const std::string cols = part.substr(part.find('('));
          sqlite3_stmt* q = nullptr;
          sqlite3_prepare_v2(s_.Db(), "SELECT NAME FROM main.\"ORA$CONSTRAINT\" WHERE TABLE_NAME = ?1 ORDER BY ROWID DESC LIMIT 1", -1, &q, nullptr);
          sqlite3_bind_text(q, 1, table.c_str(), -1, SQLITE_TRANSIENT);
          std::string name = table + "_KEY";
          if (sqlite3_step(q) == SQLITE_ROW) name = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
          sqlite3_finalize(q);
          s_.Exec("CREATE UNIQUE INDEX main." + QuoteName(name) + " ON " + QuoteName(table) + " " + cols);
        }
        return;
      }
      if (i_ < t_.size() && t_[i_].Is("CHECK")) Unsupported("ADD CHECK on an existing table");
      // ADD takes one bare column or a list in parentheses. ADD (A NUMBER, B DATE) becomes two
      // ALTER TABLE statements, as SQLite adds one column at a time.
      const bool list = AcceptSymbol("(");
      std::vector<ForeignKey> fks;
      do {
        std::string def = ColumnDefinition(table, fks);
        // SQLite cannot add a NOT NULL column without a default to a table that may hold rows
        if (def.find(" NOT NULL") != std::string::npos && def.find(" DEFAULT ") == std::string::npos)
          def.erase(def.find(" NOT NULL"), 9);
        s_.Exec("ALTER TABLE " + QuoteName(table) + " ADD COLUMN " + def);
      } while (list && AcceptSymbol(","));
      if (list) ExpectSymbol(")");
      for (const auto& fk : fks) AddForeignKey(fk);
      for (const auto& p : post_) s_.Exec(p);
      return;
    }
    if (Accept("DROP")) {
      if (Accept("CONSTRAINT")) {
        const std::string name = Schema(table) + "." + Ident();
        DropForeignKeyTriggers(name);
        s_.Exec("DROP INDEX IF EXISTS main." + QuoteName(name));
        s_.Exec("DELETE FROM main.\"ORA$CONSTRAINT\" WHERE NAME = " + SqlLiteral(name));
        return;
      }
      Accept("COLUMN");
      const bool list = AcceptSymbol("(");
      // a view that names the column is left invalid, as on Oracle, rather than refusing the drop
      s_.Exec("PRAGMA legacy_alter_table = ON");
      try {
        do s_.Exec("ALTER TABLE " + QuoteName(table) + " DROP COLUMN " + QuoteName(Ident()));
        while (list && AcceptSymbol(","));
      } catch (...) {
        s_.Exec("PRAGMA legacy_alter_table = OFF");
        throw;
      }
      s_.Exec("PRAGMA legacy_alter_table = OFF");
      return;
    }
    if (Accept("RENAME")) {
      if (Accept("COLUMN")) {
        const std::string from = Ident();
        Expect("TO");
        s_.Exec("ALTER TABLE " + QuoteName(table) + " RENAME COLUMN " + QuoteName(from) + " TO " + QuoteName(Ident()));
        return;
      }
      Expect("TO");
      // The table stays in its schema: HR.EMP renamed to STAFF becomes HR.STAFF.
      const std::string to = Schema(table) + "." + Ident();
      s_.Exec("ALTER TABLE " + QuoteName(table) + " RENAME TO " + QuoteName(to));
      s_.Exec("UPDATE main.\"ORA$CONSTRAINT\" SET TABLE_NAME = " + SqlLiteral(to) + " WHERE TABLE_NAME = " + SqlLiteral(table));
      return;
    }
    Unsupported("ALTER TABLE " + (i_ < t_.size() ? t_[i_].upper : std::string()));
  }
};

}  // namespace

void ExecuteDdl(SqliteSession& session, const std::vector<Token>& tokens) {
  // Autocommit being on means that no transaction is open, so the DDL gets its own; otherwise a
  // savepoint nests it in the caller's. Either way, a statement made of several steps can be
  // undone as a whole.
  const bool outer = sqlite3_get_autocommit(session.Db()) != 0;
  session.Exec(outer ? "BEGIN IMMEDIATE" : "SAVEPOINT ORA$DDL");
  try {
    Ddl(session, tokens).Run();
  } catch (...) {
    session.Exec(outer ? "ROLLBACK" : "ROLLBACK TO ORA$DDL");
    // ROLLBACK TO undoes the work but keeps the savepoint on the stack, so it is released as well.
    // The caller's earlier changes stay pending.
    if (!outer) session.Exec("RELEASE ORA$DDL");
    session.AfterDdl();
    throw;
  }
  session.Exec(outer ? "COMMIT" : "RELEASE ORA$DDL");
  session.AfterDdl();
  // After a released savepoint the caller's transaction is still open. It is committed here, as
  // DDL on Oracle commits the work before it.
  if (session.InTransaction()) session.CommitWork();
}

}  // namespace oracle
