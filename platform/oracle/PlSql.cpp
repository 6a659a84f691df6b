// Anonymous PL/SQL blocks: DECLARE ... BEGIN ... EXCEPTION ... END; with procedure calls, DML,
// SELECT INTO, assignments, IF/ELSIF/ELSE, NULL, COMMIT, ROLLBACK, RAISE and
// RAISE_APPLICATION_ERROR. Expressions and conditions are evaluated through SQL.
#include <cctype>
#include <map>
#include <memory>

#include "Routines.h"
#include "SqliteSession.h"
#include "Tokenizer.h"

namespace oracle {

namespace {

using Range = std::pair<size_t, size_t>;  // [first, last) token positions

struct Stmt;
using Body = std::vector<std::unique_ptr<Stmt>>;

struct Handler {
  std::vector<std::string> names;  // OTHERS, NO_DATA_FOUND ...
  Body body;
};

struct Block {
  std::vector<std::pair<std::string, Range>> vars;  // name, initial value expression (may be empty)
  Body body;
  std::vector<Handler> handlers;
};

enum class Kind { Null, Commit, Rollback, Raise, Assign, Call, Sql, SelectInto, If, Nested };

struct Stmt {
  Kind kind = Kind::Null;
  Range range{0, 0};          // Sql, Call, Assign expression, Raise name
  std::string target;         // Assign: variable name
  std::vector<std::string> intoTargets;  // SelectInto: variables or binds (":NAME")
  std::vector<std::pair<Range, Body>> branches;  // If: condition, statements
  Body elseBody;
  std::unique_ptr<Block> block;
};

[[noreturn]] void Syntax(const std::string& near) {
  throw Error(6550, "ORA-06550: PLS-00103: Encountered the symbol \"" + near + "\"");
}

class Parser {
 public:
  explicit Parser(const std::vector<Token>& t) : t_(t) {}

  std::unique_ptr<Block> Parse() {
    auto b = ParseBlock();
    while (i_ < t_.size() && (t_[i_].IsSymbol(";") || t_[i_].IsSymbol("/"))) ++i_;
    if (i_ != t_.size()) Syntax(t_[i_].text);
    return b;
  }

 private:
  const std::vector<Token>& t_;
  size_t i_ = 0;
  int nesting_ = 0;

  bool At(const char* w) const { return i_ < t_.size() && t_[i_].Is(w); }
  bool AtSymbol(const char* s) const { return i_ < t_.size() && t_[i_].IsSymbol(s); }
  void Expect(const char* w) {
    if (!At(w)) Syntax(i_ < t_.size() ? t_[i_].text : "end-of-file");
    ++i_;
  }
  void ExpectSemicolon() {
    if (!AtSymbol(";")) Syntax(i_ < t_.size() ? t_[i_].text : "end-of-file");
    ++i_;
  }
  // Next ';' at depth 0 from i_.
  size_t StatementEnd() const {
    int depth = 0;
    for (size_t k = i_; k < t_.size(); ++k) {
      if (t_[k].IsSymbol("(")) ++depth;
      else if (t_[k].IsSymbol(")")) --depth;
      else if (t_[k].IsSymbol(";") && depth == 0) return k;
    }
    Syntax("end-of-file");
  }
  // Next word `w` at depth 0 (outside parentheses and CASE ... END).
  size_t FindWord(const char* w) const {
    int depth = 0, cases = 0;
    for (size_t k = i_; k < t_.size(); ++k) {
      if (t_[k].IsSymbol("(")) ++depth;
      else if (t_[k].IsSymbol(")")) --depth;
      else if (t_[k].Is("CASE")) ++cases;
      else if (t_[k].Is("END") && cases > 0) --cases;
      else if (depth == 0 && cases == 0 && t_[k].Is(w)) return k;
    }
    Syntax("end-of-file");
  }

  std::unique_ptr<Block> ParseBlock() {
    auto b = std::make_unique<Block>();
    if (At("DECLARE")) {
      ++i_;
      while (!At("BEGIN")) {
        if (i_ >= t_.size()) Syntax("end-of-file");
        const std::string name = t_[i_].upper;
        const size_t end = StatementEnd();
        Range init{end, end};
        for (size_t k = i_ + 1; k < end; ++k)
          if (t_[k].IsSymbol(":=") || t_[k].Is("DEFAULT")) {
            init = {k + 1, end};
            break;
          }
        b->vars.emplace_back(name, init);
        i_ = end + 1;
      }
    }
    Expect("BEGIN");
    b->body = ParseStatements();
    if (At("EXCEPTION")) {
      ++i_;
      while (At("WHEN")) {
        ++i_;
        Handler h;
        for (;;) {
          if (i_ >= t_.size()) Syntax("end-of-file");
          h.names.push_back(t_[i_++].upper);
          if (!At("OR")) break;
          ++i_;
        }
        Expect("THEN");
        h.body = ParseStatements();
        b->handlers.push_back(std::move(h));
      }
    }
    Expect("END");
    if (i_ < t_.size() && t_[i_].kind == TokenKind::Word) ++i_;  // END label
    ExpectSemicolon();
    return b;
  }

  bool AtBodyEnd() const {
    return i_ >= t_.size() || At("END") || At("EXCEPTION") || At("ELSIF") || At("ELSE") || At("WHEN");
  }

  Body ParseStatements() {
    // blocks, IFs and handlers nest through here: a bounded depth keeps the stack whole
    if (nesting_ >= kMaxNesting)
      throw Error(6550, "ORA-06550: PLS-00123: program too large (blocks nested deeper than " +
                            std::to_string(kMaxNesting) + " levels)");
    ++nesting_;
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{nesting_};
    Body body;
    while (!AtBodyEnd()) body.push_back(ParseStatement());
    return body;
  }

  std::unique_ptr<Stmt> ParseStatement() {
    auto s = std::make_unique<Stmt>();
    const Token& k = t_[i_];
    if (k.Is("BEGIN") || k.Is("DECLARE")) {
      s->kind = Kind::Nested;
      s->block = ParseBlock();
      return s;
    }
    if (k.Is("IF")) {
      s->kind = Kind::If;
      ++i_;
      for (;;) {
        const size_t then = FindWord("THEN");
        Range cond{i_, then};
        i_ = then + 1;
        s->branches.emplace_back(cond, ParseStatements());
        if (At("ELSIF")) {
          ++i_;
          continue;
        }
        if (At("ELSE")) {
          ++i_;
          s->elseBody = ParseStatements();
        }
        break;
      }
      Expect("END");
      Expect("IF");
      ExpectSemicolon();
      return s;
    }
    const size_t end = StatementEnd();
    if (k.Is("NULL") && end == i_ + 1) {
      s->kind = Kind::Null;
    } else if (k.Is("COMMIT")) {
      s->kind = Kind::Commit;
    } else if (k.Is("ROLLBACK")) {
      s->kind = Kind::Rollback;
    } else if (k.Is("RAISE")) {
      s->kind = Kind::Raise;
      s->range = {i_ + 1, end};
    } else if (i_ + 1 < end && t_[i_ + 1].IsSymbol(":=")) {
      s->kind = Kind::Assign;
      s->target = k.kind == TokenKind::Bind ? ":" + k.upper : k.upper;
      s->range = {i_ + 2, end};
    } else if (k.Is("SELECT") || k.Is("WITH")) {
      s->kind = Kind::SelectInto;
      s->range = {i_, end};
      ParseInto(*s, end);
    } else if (k.Is("INSERT") || k.Is("UPDATE") || k.Is("DELETE") || k.Is("MERGE")) {
      s->kind = Kind::Sql;
      s->range = {i_, end};
    } else {
      s->kind = Kind::Call;
      s->range = {i_, end};
    }
    i_ = end + 1;
    return s;
  }

  void ParseInto(Stmt& s, size_t end) {
    size_t depth = 0, into = 0, from = 0;
    for (size_t k = i_; k < end; ++k) {
      if (t_[k].IsSymbol("(")) ++depth;
      else if (t_[k].IsSymbol(")")) --depth;
      else if (depth == 0 && t_[k].Is("INTO") && !into) into = k;
      else if (depth == 0 && t_[k].Is("FROM") && into && !from) from = k;
    }
    if (!into) throw Error(6550, "ORA-06550: PLS-00428: an INTO clause is expected in this SELECT statement");
    for (size_t k = into + 1; k < (from ? from : end); ++k) {
      if (t_[k].IsSymbol(",")) continue;
      s.intoTargets.push_back(t_[k].kind == TokenKind::Bind ? ":" + t_[k].upper : t_[k].upper);
    }
    s.range = {i_, into};
    s.branches.emplace_back(Range{from ? from : end, end}, Body{});
  }
};

int ExceptionCode(const std::string& name) {
  static const std::map<std::string, int> codes = {{"NO_DATA_FOUND", 1403}, {"TOO_MANY_ROWS", 1422},
                                                   {"DUP_VAL_ON_INDEX", 1},  {"ZERO_DIVIDE", 1476},
                                                   {"INVALID_NUMBER", 1722}, {"VALUE_ERROR", 6502}};
  auto it = codes.find(name);
  return it == codes.end() ? -1 : it->second;
}

class Executor {
 public:
  Executor(SqliteSession& s, const std::vector<Token>& t, std::vector<Bind>& binds) : s_(s), t_(t), binds_(binds) {}

  void Run(const Block& b) {
    // variables live in nested scopes; inner declarations hide outer ones
    std::map<std::string, Value> saved;
    std::vector<std::string> declared;
    for (const auto& [name, init] : b.vars) {
      if (vars_.count(name)) saved[name] = vars_[name];
      vars_[name] = init.first < init.second ? Evaluate(init) : Value::Null();
      declared.push_back(name);
    }
    try {
      RunBody(b.body);
    } catch (const Error& e) {
      const Handler* h = nullptr;
      for (const auto& candidate : b.handlers)
        for (const auto& n : candidate.names)
          if (!h && (n == "OTHERS" || ExceptionCode(n) == e.Code())) h = &candidate;
      if (!h) {
        Restore(declared, saved);
        throw;
      }
      const Error* outer = current_;
      current_ = &e;
      vars_["SQLCODE"] = Value::FromInteger(-e.Code());
      vars_["SQLERRM"] = Value::FromText(e.what());
      try {
        RunBody(h->body);
      } catch (...) {
        current_ = outer;
        Restore(declared, saved);
        throw;
      }
      current_ = outer;
    }
    Restore(declared, saved);
  }

 private:
  SqliteSession& s_;
  const std::vector<Token>& t_;
  std::vector<Bind>& binds_;
  std::map<std::string, Value> vars_;
  const Error* current_ = nullptr;
  int64_t rowCount_ = 0;

  void Restore(const std::vector<std::string>& declared, const std::map<std::string, Value>& saved) {
    for (const auto& n : declared) {
      auto it = saved.find(n);
      if (it == saved.end()) vars_.erase(n);
      else vars_[n] = it->second;
    }
  }

  void RunBody(const Body& body) {
    for (const auto& st : body) RunStatement(*st);
  }

  void RunStatement(const Stmt& st) {
    switch (st.kind) {
      case Kind::Null:
        return;
      case Kind::Commit:
        s_.CommitWork();
        return;
      case Kind::Rollback:
        s_.RollbackWork();
        return;
      case Kind::Raise: {
        if (st.range.first == st.range.second) {
          if (!current_) throw Error(6550, "ORA-06550: PLS-00367: a RAISE statement with no exception name must be inside an exception handler");
          throw *current_;
        }
        const std::string name = t_[st.range.first].upper;
        const int code = ExceptionCode(name);
        if (code == 1403) throw Error(1403, "ORA-01403: no data found");
        if (code > 0) throw Error(code, "ORA-0" + std::to_string(code) + ": " + name);
        throw Error(6510, "ORA-06510: PL/SQL: unhandled user-defined exception");
      }
      case Kind::Assign:
        Store(st.target, Evaluate(st.range));
        return;
      case Kind::Call:
        return Call(st.range);
      case Kind::Sql: {
        std::vector<Bind> binds;
        RunSql(st.range, {}, binds);
        rowCount_ = s_.RowsAffected();
        return;
      }
      case Kind::SelectInto:
        return SelectInto(st);
      case Kind::If:
        for (const auto& [cond, body] : st.branches)
          if (Condition(cond)) return RunBody(body);
        return RunBody(st.elseBody);
      case Kind::Nested:
        return Run(*st.block);
    }
  }

  void Store(const std::string& target, Value v) {
    if (target[0] == ':') {
      for (auto& b : binds_)
        if (UpperAscii(b.name) == target.substr(1)) {
          b.value = std::move(v);
          return;
        }
      throw Error(1008, "ORA-01008: not all variables bound");
    }
    if (!vars_.count(target)) throw Error(6550, "ORA-06550: PLS-00201: identifier '" + target + "' must be declared");
    vars_[target] = std::move(v);
  }

  std::unique_ptr<Cursor> RunSql(Range r, const std::vector<Token>& prefix, std::vector<Bind>& binds,
                                 const std::vector<Token>& suffix = {}) {
    std::vector<Token> source = prefix;
    source.insert(source.end(), t_.begin() + static_cast<long>(r.first), t_.begin() + static_cast<long>(r.second));
    source.insert(source.end(), suffix.begin(), suffix.end());
    return RunTokens(source, binds);
  }

  static std::vector<Token> Words(std::initializer_list<const char*> words) {
    std::vector<Token> r;
    for (const char* w : words) {
      const std::string s = w;
      const bool symbol = !s.empty() && !std::isalpha(static_cast<unsigned char>(s[0]));
      r.push_back(Token{symbol ? TokenKind::Symbol : TokenKind::Word, s, symbol ? "" : s, 0});
    }
    return r;
  }

  Value Evaluate(Range r) {
    std::vector<Bind> binds;
    auto c = RunSql(r, Words({"SELECT"}), binds, Words({"FROM", "DUAL"}));
    c->Next();
    return c->Get(0);
  }

  bool Condition(Range r) {
    std::vector<Bind> binds;
    auto c = RunSql(r, Words({"SELECT", "CASE", "WHEN"}), binds, Words({"THEN", "1", "ELSE", "0", "END", "FROM", "DUAL"}));
    c->Next();
    return c->Get(0).integer == 1;
  }

  void SelectInto(const Stmt& st) {
    // the query without its INTO clause
    std::vector<Bind> binds;
    const Range from = st.branches[0].first;
    std::vector<Token> source(t_.begin() + static_cast<long>(st.range.first), t_.begin() + static_cast<long>(st.range.second));
    source.insert(source.end(), t_.begin() + static_cast<long>(from.first), t_.begin() + static_cast<long>(from.second));
    auto c = RunTokens(source, binds);
    if (!c->Next()) throw Error(1403, "ORA-01403: no data found");
    std::vector<Value> row;
    for (size_t k = 0; k < st.intoTargets.size(); ++k) row.push_back(c->Get(k));
    if (c->Next()) throw Error(1422, "ORA-01422: exact fetch returns more than requested number of rows");
    c.reset();
    for (size_t k = 0; k < st.intoTargets.size(); ++k) Store(st.intoTargets[k], row[k]);
    rowCount_ = 1;
  }

  // The statement with the block's variables as binds; SQL%ROWCOUNT is a bind too.
  std::unique_ptr<Cursor> RunTokens(const std::vector<Token>& source, std::vector<Bind>& binds) {
    std::vector<Token> tokens;
    std::string text;
    for (size_t k = 0; k < source.size(); ++k) {
      const Token& t = source[k];
      const bool qualified = k > 0 && source[k - 1].IsSymbol(".");
      if (t.Is("SQL") && k + 2 < source.size() && source[k + 1].IsSymbol("%") && source[k + 2].Is("ROWCOUNT")) {
        tokens.push_back(Token{TokenKind::Bind, ":PLSQL_ROWCOUNT", "PLSQL_ROWCOUNT", 0});
        binds.push_back({"PLSQL_ROWCOUNT", Value::FromInteger(rowCount_), BindDirection::In});
        k += 2;
        continue;
      }
      if (t.kind == TokenKind::Word && !qualified && vars_.count(t.upper) && !(k + 1 < source.size() && source[k + 1].IsSymbol("."))) {
        const std::string name = "PLSQL_V_" + t.upper;
        tokens.push_back(Token{TokenKind::Bind, ":" + name, name, 0});
        binds.push_back({name, vars_[t.upper], BindDirection::In});
        continue;
      }
      tokens.push_back(t);
    }
    for (const auto& t : tokens) text += t.text + " ";
    for (const auto& b : binds_) binds.push_back(b);
    return s_.RunStatement(text, tokens, binds);
  }

  void Call(Range r) {
    // name[.name...] [ ( args ) ]
    size_t k = r.first;
    std::string name = t_[k++].upper;
    while (k + 1 < r.second && t_[k].IsSymbol(".")) {
      name += "." + t_[k + 1].upper;
      k += 2;
    }
    std::string link;  // proc@LINK runs with the package state of the linked database's session
    if (k + 1 < r.second && t_[k].IsSymbol("@") && t_[k + 1].kind == TokenKind::Word) {
      link = t_[k + 1].upper;
      if (!s_.links.count(link)) throw Error(2019, "ORA-02019: connection description for remote database not found");
      k += 2;
    }
    std::vector<Range> args;
    if (k < r.second && t_[k].IsSymbol("(")) {
      int depth = 0;
      size_t start = k + 1;
      for (size_t x = k; x < r.second; ++x) {
        if (t_[x].IsSymbol("(")) ++depth;
        else if (t_[x].IsSymbol(")") && --depth == 0) {
          if (x > start) args.push_back({start, x});
          k = x + 1;
          break;
        } else if (t_[x].IsSymbol(",") && depth == 1) {
          args.push_back({start, x});
          start = x + 1;
        }
      }
    }
    if (k != r.second) Syntax(t_[k].text);
    std::vector<Value> values;
    for (const auto& a : args) values.push_back(Evaluate(a));
    if (name == "RAISE_APPLICATION_ERROR") {
      if (values.size() < 2) throw Error(6550, "ORA-06550: PLS-00306: wrong number or types of arguments in call to 'RAISE_APPLICATION_ERROR'");
      const int64_t code = values[0].type == ValueType::Integer ? values[0].integer : static_cast<int64_t>(values[0].number);
      RaiseApplicationError(static_cast<int>(-code), values[1].text);
    }
    const Routine* routine = Routines::Instance().Find(name);
    for (const char* prefix : {"", "NORVA."}) {
      if (routine) break;
      routine = Routines::Instance().Find(std::string(prefix) + (prefix[0] ? name : s_.UserName() + "." + name));
    }
    if (!routine)
      throw Error(6550, "ORA-06550: PLS-00201: identifier '" + name + "' must be declared");
    if (values.size() < routine->minArgs || values.size() > routine->maxArgs)
      throw Error(6550, "ORA-06550: PLS-00306: wrong number or types of arguments in call to '" + name + "'");
    RoutineCall call{s_, values, link.empty() ? s_.packageState : s_.linkState[link], link};
    routine->body(call);
    for (size_t out : routine->outArgs) {
      if (out >= args.size() || args[out].second != args[out].first + 1) continue;
      const Token& t = t_[args[out].first];
      if (t.kind == TokenKind::Bind) Store(":" + t.upper, values[out]);
      else if (t.kind == TokenKind::Word && vars_.count(t.upper)) vars_[t.upper] = values[out];
    }
  }
};

}  // namespace

void ExecuteBlock(SqliteSession& session, const std::vector<Token>& tokens, std::vector<Bind>& binds) {
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Bind) continue;
    bool bound = false;
    for (const auto& b : binds) bound = bound || UpperAscii(b.name) == t.upper;
    if (!bound) throw Error(1008, "ORA-01008: not all variables bound");
  }
  auto block = Parser(tokens).Parse();
  session.BlockBegin();
  try {
    Executor(session, tokens, binds).Run(*block);
  } catch (...) {
    session.BlockEnd(false);
    throw;
  }
  session.BlockEnd(true);
}

}  // namespace oracle
