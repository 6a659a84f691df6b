// norva-sql: the SQL console of the embedded database.
//   norva-sql [--db FILE [--create]] [--link NAME=FILE ...] [-c "SQL"]
// Statements end with ";" or a line holding "/"; SQL*Plus commands (VARIABLE, PRINT, EXEC,
// DESCRIBE, EXIT) take one line. Rows print as aligned columns under their names; errors go to
// standard error, and in -c mode the first one rolls back what the run did and ends the program
// with status 1. On a terminal lines are read with GNU Readline: editing, and a history kept in
// ~/.norva_sql_history.
#include <readline/history.h>
#include <readline/readline.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "oracle/Database.h"
#include "oracle/Decimal.h"
#include "oracle/DateTime.h"
#include "oracle/Nls.h"
#include "oracle/SqliteSession.h"
#include "oracle/Text.h"
#include "oracle/Tokenizer.h"

namespace {

std::string Shown(const oracle::Value& v, const oracle::Nls& nls) {
  switch (v.type) {
    case oracle::ValueType::Null: return {};
    case oracle::ValueType::Integer: return std::to_string(v.integer);
    case oracle::ValueType::Number: {
      const auto d = oracle::Decimal::Parse(v.text);
      return d ? oracle::NumberText(*d, nls) : v.text;
    }
    case oracle::ValueType::Date: {
      // the session's format; one without the time of day shows a time that is not midnight too
      const bool time = v.date != static_cast<double>(static_cast<int64_t>(v.date)) &&
                        oracle::UpperAscii(nls.dateFormat).find("HH") == std::string::npos;
      return oracle::FormatDate(v.date, time ? nls.dateFormat + " HH24:MI:SS" : nls.dateFormat, nls);
    }
    case oracle::ValueType::Blob: return "<" + std::to_string(v.text.size()) + " bytes>";
    default: return v.text;
  }
}

std::string Padded(const std::string& s, size_t width, bool right) {
  const size_t len = oracle::text::Length(s);
  if (len >= width) return s;
  const std::string fill(width - len, ' ');
  return right ? fill + s : s + fill;
}

// The header opens the output of -c mode; elsewhere a blank line comes before it, as in SQL*Plus.
bool blankBeforeHeader = true;

void PrintTable(const std::vector<std::string>& names, const std::vector<bool>& numeric,
                const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> width(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    width[i] = oracle::text::Length(names[i]);
    for (const auto& r : rows) width[i] = std::max(width[i], oracle::text::Length(r[i]));
  }
  std::string header, rule;
  for (size_t i = 0; i < names.size(); ++i) {
    header += (i ? " " : "") + Padded(names[i], width[i], numeric[i]);
    rule += (i ? " " : "") + std::string(width[i], '-');
  }
  while (!header.empty() && header.back() == ' ') header.pop_back();
  std::cout << (blankBeforeHeader ? "\n" : "") << header << "\n" << rule << "\n";
  for (const auto& r : rows) {
    std::string line;
    for (size_t i = 0; i < names.size(); ++i) line += (i ? " " : "") + Padded(r[i], width[i], numeric[i]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::cout << line << "\n";
  }
}

void PrintRows(oracle::Cursor& c, const oracle::Nls& nls) {
  const auto& cols = c.Columns();
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> numeric(cols.size(), false);
  while (c.Next()) {
    std::vector<std::string> row;
    for (size_t i = 0; i < cols.size(); ++i) {
      const auto& v = c.Get(i);
      if (v.type == oracle::ValueType::Integer || v.type == oracle::ValueType::Number) numeric[i] = true;
      row.push_back(Shown(v, nls));
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    std::cout << (blankBeforeHeader ? "\n" : "") << "no rows selected\n\n";
    return;
  }
  std::vector<std::string> names;
  for (const auto& col : cols) names.push_back(col.name);
  PrintTable(names, numeric, rows);
  std::cout << "\n" << rows.size() << (rows.size() == 1 ? " row selected.\n\n" : " rows selected.\n\n");
}

std::string Feedback(const std::string& sql, int64_t rows) {
  const auto tokens = oracle::SignificantTokens(sql);
  const std::string first = tokens.empty() ? "" : tokens[0].upper;
  const std::string count = std::to_string(rows) + (rows == 1 ? " row " : " rows ");
  if (first == "INSERT") return count + "created.";
  if (first == "UPDATE") return count + "updated.";
  if (first == "DELETE") return count + "deleted.";
  if (first == "BEGIN" || first == "DECLARE") return "PL/SQL procedure successfully completed.";
  if (first == "COMMIT") return "Commit complete.";
  if (first == "ROLLBACK") return "Rollback complete.";
  if (first == "SAVEPOINT") return "Savepoint created.";
  if (first == "MERGE") return count + "merged.";
  if (first == "TRUNCATE") return "Table truncated.";
  if (first == "ALTER" && tokens.size() > 1 && tokens[1].Is("SESSION")) return "Session altered.";
  if (first == "SET" && tokens.size() > 1 && tokens[1].Is("ROLE")) return "Role set.";
  if (first == "GRANT") return "Grant succeeded.";
  if (first == "REVOKE") return "Revoke succeeded.";
  if (first == "LOCK") return "Table(s) Locked.";
  if (first == "COMMENT") return "Comment created.";
  // DDL: "Table created.", "View dropped.", "Index altered." ... as SQL*Plus words it
  static const std::map<std::string, std::string> done = {
      {"CREATE", "created."}, {"DROP", "dropped."}, {"ALTER", "altered."}};
  auto verb = done.find(first);
  if (verb == done.end()) return "Statement processed.";
  static const std::set<std::string> objects = {"TABLE", "VIEW", "INDEX", "SEQUENCE", "SYNONYM", "TRIGGER",
                                                "PROCEDURE", "FUNCTION", "PACKAGE", "TYPE", "USER", "ROLE"};
  for (size_t i = 1; i < tokens.size() && i < 6; ++i) {
    if (!objects.count(tokens[i].upper) || tokens[i].kind != oracle::TokenKind::Word) continue;
    std::string object = tokens[i].upper;
    if (object == "PACKAGE" && i + 1 < tokens.size() && tokens[i + 1].Is("BODY")) object += " BODY";
    std::string word = oracle::text::Lower(object);
    word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    return word + " " + verb->second;
  }
  return "Statement processed.";
}

int Usage() {
  std::cerr << "usage: norva-sql [--db FILE [--create]] [--link NAME=FILE ...] [-c \"SQL\"]\n";
  return 2;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The console: statements and SQL*Plus commands, line by line, in one transaction at a time as on
// Oracle. DML and blocks stay uncommitted until COMMIT; EXIT, QUIT and the end of the input commit.
class Console {
 public:
  // nls: the session's settings, which ALTER SESSION changes
  Console(oracle::Session& session, const oracle::Nls& nls, bool commandMode, bool prompt)
      : session_(session), nls_(nls), commandMode_(commandMode), prompt_(prompt) {}

  // Runs every line; the exit status of the program.
  int Run(std::istream& in) {
    for (std::string line; !done_ && ReadLine(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ++lineNumber_;
      if (buffer_.empty()) bufferStart_ = lineNumber_;
      Line(line);
      if (failed_ && commandMode_) return Abort();
    }
    // -c runs its last statement unterminated; at the end of a script or of a terminal's input a
    // statement never ended with ";" or "/" is left unrun, as SQL*Plus leaves it, and said so
    if (!done_ && !Trim(buffer_).empty()) {
      if (commandMode_) RunBuffer();
      else Unfinished();
    }
    if (failed_ && commandMode_) return Abort();
    if (prompt_ && !done_) std::cout << "\n";
    try {
      session_.Commit();
    } catch (const oracle::Error& e) {
      std::cerr << e.what() << "\n";
      return 1;
    }
    return failed_ && !statusGiven_ ? 1 : status_;
  }

 private:
  struct Variable {
    std::string type;  // as declared: NUMBER, VARCHAR2(30) ...
    oracle::Value value;
  };

  oracle::Session& session_;
  const oracle::Nls& nls_;
  const bool commandMode_, prompt_;
  std::string buffer_;  // the statement being read
  int lines_ = 0;       // lines of it
  int lineNumber_ = 0;  // of the input, from 1
  int bufferStart_ = 0; // the input's line where the statement being read begins
  std::map<std::string, Variable> variables_;
  bool failed_ = false, done_ = false;
  int status_ = 0;
  bool statusGiven_ = false;  // by EXIT n, SUCCESS or FAILURE, whatever failed before

  // A failed run in -c mode leaves nothing behind.
  int Abort() {
    try {
      session_.Rollback();
    } catch (const oracle::Error& e) {
      std::cerr << e.what() << "\n";
    }
    return 1;
  }

  // The next line: from the terminal through Readline with the prompt, else from `in`.
  bool ReadLine(std::istream& in, std::string& line) {
    if (!prompt_) return static_cast<bool>(std::getline(in, line));
    std::ostringstream prompt;
    if (buffer_.empty()) prompt << "SQL> ";
    else prompt << std::setw(3) << lines_ + 1 << " ";
    char* read = readline(prompt.str().c_str());
    if (!read) return false;
    line = read;
    std::free(read);
    if (!Trim(line).empty()) {
      add_history(line.c_str());
      if (!history_.empty()) append_history(1, history_.c_str());
    }
    return true;
  }

 public:
  // Readline's history, kept in `file` between runs (made when absent, trimmed to 1000 lines).
  void KeepHistory(std::string file) {
    history_ = std::move(file);
    using_history();
    if (read_history(history_.c_str()) != 0) write_history(history_.c_str());
    history_truncate_file(history_.c_str(), 1000);
  }

 private:
  std::string history_;

  void Fail(const std::string& text) {
    std::cerr << text << "\n";
    failed_ = true;
  }

  void Line(const std::string& line) {
    const std::string trimmed = Trim(line);
    if (buffer_.empty()) {
      if (trimmed.empty() || trimmed.rfind("--", 0) == 0) return;
      if (Command(trimmed)) return;
    }
    if (trimmed == "/") {
      if (!Trim(buffer_).empty()) RunBuffer();
      return;
    }
    buffer_ += line + "\n";
    ++lines_;
    // a statement ends with ";", a block only with a "/" line (in -c mode also the end of the text)
    std::vector<oracle::Token> tokens;
    try {
      tokens = oracle::SignificantTokens(buffer_);
    } catch (const oracle::Error&) {
      return;  // a literal still open: the statement goes on
    }
    if (!tokens.empty() && tokens.back().IsSymbol(";") && !oracle::StartsBlock(tokens)) RunBuffer();
  }

  // What the input left unfinished: a comment or a literal never closed (its text swallowed every
  // line after it), or a statement never ended. None of it runs.
  void Unfinished() {
    const std::string from = std::to_string(bufferStart_);
    try {
      if (oracle::SignificantTokens(buffer_).empty()) return;
    } catch (const oracle::Error& e) {
      return Fail(std::string(e.what()) + "\nNothing from line " + from + " to the end of the input was run.");
    }
    Fail("The statement begun on line " + from + " was not ended with \";\" or a \"/\" line and was not run.");
  }

  void RunBuffer() {
    const std::string text = buffer_;
    buffer_.clear();
    lines_ = 0;
    std::vector<std::string> statements;
    try {
      statements = oracle::SplitScript(text);
    } catch (const oracle::Error& e) {
      return Fail(e.what());
    }
    for (const auto& sql : statements) {
      Execute(sql);
      if (failed_ && commandMode_) return;
    }
  }

  // SQL*Plus commands, one line each; false when the line starts a statement.
  bool Command(const std::string& line) {
    std::string body = line;
    while (!body.empty() && (body.back() == ';' || std::isspace(static_cast<unsigned char>(body.back())))) body.pop_back();
    std::istringstream words(body);
    std::string word;
    words >> word;
    const std::string w = oracle::UpperAscii(word);
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);
    if (w == "EXIT" || w == "QUIT") return Exit(rest), true;
    if (w == "VAR" || w == "VARIABLE") return DeclareVariable(rest), true;
    if (w == "PRINT" || w == "PRI") return Print(rest), true;
    if (w == "EXEC" || w == "EXECUTE") return Execute("BEGIN " + rest + "; END;"), true;
    if (w == "DESC" || w == "DESCRIBE") return Describe(rest), true;
    if (w == "REM" || w == "REMARK" || w == "PROMPT") {
      if (w == "PROMPT") std::cout << rest << "\n";
      return true;
    }
    // other SQL*Plus commands are not taken: the line is refused alone, so that it does not run
    // together with the statement that follows it
    static const std::set<std::string> others = {
        "SET", "SHOW", "SHO", "COLUMN", "COL", "SPOOL", "SPO", "WHENEVER", "TTITLE", "BTITLE", "BREAK", "BRE",
        "COMPUTE", "COMP", "CLEAR", "CL", "DEFINE", "DEF", "UNDEFINE", "UNDEF", "HOST", "HO", "CONNECT", "CONN",
        "DISCONNECT", "DISC", "START", "STA", "ACCEPT", "ACC", "PAUSE", "PAU", "HELP", "STORE", "SAVE", "GET"};
    std::string next;
    std::istringstream(rest) >> next;
    next = oracle::UpperAscii(next);
    const bool sql = w == "SET" && (next == "ROLE" || next == "TRANSACTION" || next == "CONSTRAINT" || next == "CONSTRAINTS");
    if ((others.count(w) && !sql) || (!word.empty() && word[0] == '@')) {
      const std::string start = line.size() > 10 ? line.substr(0, 10) + "..." : line;
      Fail("SP2-0734: unknown command beginning \"" + start + "\" - rest of line ignored.");
      return true;
    }
    return false;
  }

  // EXIT [SUCCESS | FAILURE | n] [COMMIT | ROLLBACK]: commits unless told to roll back.
  void Exit(const std::string& rest) {
    std::istringstream words(rest);
    bool rollback = false;
    for (std::string word; words >> word;) {
      const std::string w = oracle::UpperAscii(word);
      if (w == "ROLLBACK") rollback = true;
      else if (w != "COMMIT") status_ = w == "FAILURE" ? 1 : w == "SUCCESS" ? 0 : std::atoi(w.c_str()), statusGiven_ = true;
    }
    if (rollback) session_.Rollback();
    done_ = true;
  }

  void DeclareVariable(const std::string& rest) {
    std::istringstream words(rest);
    std::string name, type;
    words >> name;
    std::getline(words, type);
    type = oracle::UpperAscii(Trim(type));
    const std::string base = type.substr(0, type.find('('));
    const size_t open = type.find('(');
    const bool sized = open == std::string::npos || std::atoi(type.c_str() + open + 1) > 0;
    static const std::set<std::string> types = {"NUMBER", "VARCHAR2", "CHAR", "NVARCHAR2", "NCHAR", "CLOB", "DATE",
                                                "BINARY_FLOAT", "BINARY_DOUBLE"};
    if (name.empty() || !types.count(Trim(base)) || !sized)
      return Fail("Usage: VAR[IABLE] [ <variable> [ NUMBER | CHAR | CHAR (n [CHAR|BYTE]) |\n"
                  "                    VARCHAR2 (n [CHAR|BYTE]) | NCHAR | NCHAR (n) |\n"
                  "                    NVARCHAR2 (n) | CLOB | NCLOB | BLOB | BFILE |\n"
                  "                    REFCURSOR | BINARY_FLOAT | BINARY_DOUBLE ] ]");
    variables_[oracle::UpperAscii(name)] = Variable{type, oracle::Value::Null()};
  }

  void Print(const std::string& rest) {
    std::vector<std::string> names;
    std::istringstream words(rest);
    for (std::string word; words >> word;) names.push_back(oracle::UpperAscii(word[0] == ':' ? word.substr(1) : word));
    if (names.empty() && variables_.empty()) std::cout << "SP2-0568: No bind variables declared.\n";
    if (names.empty())
      for (const auto& [name, v] : variables_) names.push_back(name);
    for (const auto& name : names) {
      auto it = variables_.find(name);
      if (it == variables_.end()) {
        Fail("SP2-0552: Bind variable \"" + name + "\" not declared.");
        continue;
      }
      const auto& v = it->second.value;
      const bool numeric = v.type == oracle::ValueType::Integer || v.type == oracle::ValueType::Number;
      PrintTable({name}, {numeric}, {{Shown(v, nls_)}});
      std::cout << "\n";
    }
  }

  // DESCRIBE [schema.]table: its columns, as the data dictionary lists them.
  void Describe(const std::string& rest) {
    // names as SQL reads them: unquoted upper-cased, quoted exact
    std::vector<std::string> parts;
    try {
      for (const auto& t : oracle::SignificantTokens(rest))
        if (t.kind == oracle::TokenKind::Word || t.kind == oracle::TokenKind::QuotedName) parts.push_back(t.upper);
        else if (!t.IsSymbol(".")) parts.clear(), parts.resize(3);
    } catch (const oracle::Error&) {
      parts.clear();
    }
    if (parts.empty() || parts.size() > 2 || parts.back().empty())
      return Fail("Usage: DESCRIBE [schema.]object");
    std::string owner = parts.size() == 2 ? parts[0] : "", table = parts.back();
    std::vector<oracle::Bind> binds{{"T", oracle::Value::FromText(table)}, {"O", oracle::Value::FromText(owner)}};
    std::vector<std::vector<std::string>> rows;
    try {
      auto c = session_.Execute(
          "SELECT COLUMN_NAME, NULLABLE, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE FROM ALL_TAB_COLUMNS "
          "WHERE TABLE_NAME = :T AND OWNER = NVL(:O, (SELECT MIN(OWNER) KEEP_OWNER FROM ALL_TAB_COLUMNS "
          "WHERE TABLE_NAME = :T AND (OWNER = USER OR NOT EXISTS (SELECT 1 FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = :T "
          "AND OWNER = USER)))) ORDER BY COLUMN_ID",
          binds);
      while (c->Next()) {
        const std::string type = c->Get(2).text;
        std::string shown = type;
        if (type.find("CHAR") != std::string::npos || type == "RAW") shown += "(" + c->Get(3).text + ")";
        else if (type == "NUMBER" && !c->Get(4).IsNull())
          shown += "(" + c->Get(4).text + (c->Get(5).IsNull() || c->Get(5).text == "0" ? "" : "," + c->Get(5).text) + ")";
        rows.push_back({c->Get(0).text, c->Get(1).text == "N" ? "NOT NULL" : "", shown});
      }
    } catch (const oracle::Error& e) {
      return Fail(e.what());
    }
    if (rows.empty()) return Fail("ERROR:\nORA-04043: object " + rest + " does not exist");
    std::cout << " " << Padded("Name", 41, false) << " Null?    Type\n";
    std::cout << " " << std::string(41, '-') << " -------- " << std::string(28, '-') << "\n";
    for (const auto& r : rows) std::cout << " " << Padded(r[0], 41, false) << " " << Padded(r[1], 8, false) << " " << r[2] << "\n";
    std::cout << "\n";
  }

  // A value assigned to a variable, held in the variable's declared type as PL/SQL would hold it.
  oracle::Value Typed(const Variable& var, const oracle::Value& v) const {
    const oracle::Nls& nls = nls_;
    const std::string base = Trim(var.type.substr(0, var.type.find('(')));
    if (v.IsNull() || base == "CLOB" || base == "DATE") return v;
    auto refuse = [](const std::string& why) {
      return oracle::Error(6502, "ORA-06502: PL/SQL: numeric or value error: " + why);
    };
    if (base == "NUMBER" || base == "BINARY_FLOAT" || base == "BINARY_DOUBLE") {
      if (v.type == oracle::ValueType::Integer || v.type == oracle::ValueType::Number) return v;
      if (v.type != oracle::ValueType::Text) throw refuse("character to number conversion error");
      try {
        return oracle::Value::FromDecimal(oracle::TextToNumber(Trim(v.text), nls).ToString());
      } catch (const oracle::Error&) {
        throw refuse("character to number conversion error");
      }
    }
    const oracle::Value text = v.type == oracle::ValueType::Text ? v : oracle::Value::FromText(Shown(v, nls));
    const size_t open = var.type.find('(');
    if (open == std::string::npos) return text;
    const size_t size = static_cast<size_t>(std::atoi(var.type.c_str() + open + 1));
    const size_t length = oracle::text::Length(text.text);
    if (length > size) throw refuse("character string buffer too small");
    if (base == "CHAR" || base == "NCHAR") return oracle::Value::FromText(text.text + std::string(size - length, ' '));
    return text;
  }

  // One statement with the console's variables as its binds; DML and blocks open the transaction.
  // A value that does not fit its variable fails the statement, whose work is undone.
  void Execute(const std::string& sql) {
    std::vector<oracle::Bind> binds;
    try {
      const auto tokens = oracle::SignificantTokens(sql);
      for (const auto& t : tokens) {
        if (t.kind != oracle::TokenKind::Bind) continue;
        auto it = variables_.find(t.upper);
        if (it == variables_.end()) return Fail("SP2-0552: Bind variable \"" + t.upper + "\" not declared.");
        bool known = false;
        for (const auto& b : binds) known = known || b.name == t.upper;
        if (!known) binds.push_back({t.upper, it->second.value, oracle::BindDirection::InOut});
      }
      static const std::set<std::string> writes = {"INSERT", "UPDATE", "DELETE", "MERGE", "BEGIN", "DECLARE", "LOCK"};
      // SELECT ... FOR UPDATE holds its rows until COMMIT or ROLLBACK, as DML does
      bool locks = false;
      for (size_t i = 1; i < tokens.size() && !locks; ++i) locks = tokens[i - 1].Is("FOR") && tokens[i].Is("UPDATE");
      if (!tokens.empty() && (writes.count(tokens[0].upper) || (tokens[0].Is("SELECT") && locks)) &&
          !session_.InTransaction())
        session_.StartTransaction();
      const bool guarded = !binds.empty() && session_.InTransaction();
      if (guarded) session_.Execute("SAVEPOINT ORA$CONSOLE_BINDS");
      auto cursor = session_.Execute(sql, binds);
      std::vector<oracle::Value> values;
      try {
        for (const auto& b : binds) values.push_back(Typed(variables_[b.name], b.value));
      } catch (const oracle::Error&) {
        if (guarded) session_.Execute("ROLLBACK TO ORA$CONSOLE_BINDS");
        throw;
      }
      if (cursor) PrintRows(*cursor, nls_);
      else std::cout << "\n" << Feedback(sql, session_.RowsAffected()) << "\n\n";
      for (size_t i = 0; i < binds.size(); ++i) variables_[binds[i].name].value = values[i];
    } catch (const oracle::Error& e) {
      Fail(e.what());
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string db = ":memory:", command;
  bool haveCommand = false, create = false;
  std::vector<std::pair<std::string, std::string>> links;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--db" && i + 1 < argc) {
      db = argv[++i];
    } else if (a == "--create") {
      create = true;
    } else if (a == "-c" && i + 1 < argc) {
      command = argv[++i], haveCommand = true;
    } else if (a == "--link" && i + 1 < argc) {
      const std::string link = argv[++i];
      const size_t eq = link.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == link.size()) return Usage();
      links.emplace_back(link.substr(0, eq), link.substr(eq + 1));
    } else if (a == "-h" || a == "--help") {
      return Usage() - 2;
    } else {
      return Usage();
    }
  }
  // a mistyped path makes no new database unless one is asked for (a server URI names a server)
  std::error_code ec;
  if (db != ":memory:" && !oracle::IsServerUri(db) && !create && !std::filesystem::exists(db, ec)) {
    std::cerr << "norva-sql: no database file " << db << " (--create makes a new one)\n";
    return 1;
  }
  std::unique_ptr<oracle::Session> session;
  try {
    session = oracle::OpenSession(db);
    for (const auto& [name, file] : links) {
      // a link reaches a database that exists: a mistyped path makes no new, empty one
      if (!std::filesystem::is_regular_file(file))
        throw oracle::Error(12154, "ORA-12154: TNS:could not resolve the connect identifier specified (" + name +
                                       ": no database file " + file + ")");
      session->AttachLink(name, file);
    }
  } catch (const oracle::Error& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  const oracle::Nls fixed;
  const auto* sqlite = dynamic_cast<const oracle::SqliteSession*>(session.get());
  const bool terminal = !haveCommand && isatty(STDIN_FILENO);
  Console console(*session, sqlite ? sqlite->nls : fixed, haveCommand, terminal);
  if (terminal)
    if (const char* home = std::getenv("HOME"); home && *home) console.KeepHistory(std::string(home) + "/.norva_sql_history");
  if (haveCommand) {
    blankBeforeHeader = false;
    std::istringstream in(command);
    return console.Run(in);
  }
  return console.Run(std::cin);
}
