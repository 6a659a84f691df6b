// Anonymous PL/SQL blocks: DECLARE ... BEGIN ... EXCEPTION ... END; with procedure calls, DML,
// SELECT INTO, assignments, IF/ELSIF/ELSE, cursor FOR loops over a SELECT (with EXIT and
// CONTINUE), NULL, COMMIT, ROLLBACK, user-declared exceptions, RAISE and RAISE_APPLICATION_ERROR.
// Expressions and conditions are evaluated through SQL.
#include <cctype>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "Routines.h"
#include "SqliteSession.h"
#include "Tokenizer.h"
#include "oracle/Text.h"

namespace oracle {

namespace {

using Range = std::pair<size_t, size_t>;  // [first, last) token positions

// Stmt, Block, Handler and Body contain one another, so Body holds pointers and Stmt is only
// announced here. The full definition has to come before any code that creates or destroys a Body.
struct Stmt;
using Body = std::vector<std::unique_ptr<Stmt>>;

// Names joined by OR share one body. The order of handlers matters: Run takes the first one with a
// matching name, so OTHERS written early hides the handlers after it.
struct Handler {
  std::vector<std::string> names;  // OTHERS, NO_DATA_FOUND ...
  Body body;
};

// The tree keeps token positions instead of text, so the token vector must stay alive and
// unchanged for as long as the block is run.
struct Block {
  // A vector keeps the order of declaration, because an initial value may use the variables
  // declared before it. An empty range (first == second) starts the variable as NULL.
  std::vector<std::pair<std::string, Range>> vars;  // name, initial value expression (may be empty)
  std::map<std::string, int> exceptions;            // declared exceptions, with their PRAGMA EXCEPTION_INIT code (0: none)
  Body body;
  std::vector<Handler> handlers;
};

enum class Kind { Null, Commit, Rollback, Raise, Assign, Call, Sql, SelectInto, If, Nested, ForLoop, Exit, Continue };

// One node type serves all kinds, and kind tells which fields are filled. An empty range has a
// meaning of its own: RAISE without a name, or EXIT and CONTINUE without WHEN.
struct Stmt {
  Kind kind = Kind::Null;
  Range range{0, 0};          // Sql, Call, Assign expression, Raise name
  std::string target;         // Assign: variable name
  std::vector<std::string> intoTargets;  // SelectInto: variables or binds (":NAME")
  // SelectInto uses this list too: the first range of its single entry runs from FROM to the end
  // of the statement, and the body stays empty.
  std::vector<std::pair<Range, Body>> branches;  // If: condition, statements; ForLoop: the query, the body
  Body elseBody;
  std::unique_ptr<Block> block;
};

[[noreturn]] void Syntax(const std::string& near) {
  throw Error(6550, "ORA-06550: PLS-00103: Encountered the symbol \"" + near + "\"");
}

[[noreturn]] void UnsupportedLoop() {
  throw Error(6550, "ORA-06550: PLS-00103: this loop is not supported by the embedded server "
                    "(only FOR record IN (SELECT ...) LOOP ... END LOOP)");
}

// An exception declared in a block (name EXCEPTION;), as raised by RAISE name.
class UserException : public Error {
 public:
  UserException(std::string name, int code)
      : Error(code ? code : 6510, code ? "ORA-" + Padded(code) + ": User-Defined Exception"
                                       : "ORA-06510: PL/SQL: unhandled user-defined exception"),
        name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

 private:
  // Fills up to five digits with zeros: 942 gives 00942 and 20001 stays as it is. The size test
  // keeps the unsigned subtraction from wrapping for longer numbers.
  static std::string Padded(int code) {
    std::string s = std::to_string(code);
    return std::string(s.size() < 5 ? 5 - s.size() : 0, '0') + s;
  }
  std::string name_;
};

// Recursive descent over the tokens with one position, i_. The methods that read a block or a
// statement start on its first token and leave i_ just past its last one, while StatementEnd,
// FindWord and ParseInto look ahead without moving it. The first error throws; there is no
// recovery.
class Parser {
 public:
  explicit Parser(const std::vector<Token>& t) : t_(t) {}

  std::unique_ptr<Block> Parse() {
    auto b = ParseBlock();
    while (i_ < t_.size() && (t_[i_].IsSymbol(";") || t_[i_].IsSymbol("/"))) ++i_;
    // Semicolons and slashes may follow the block, but any other token after it is an error, so
    // two blocks in one text are refused.
    if (i_ != t_.size()) Syntax(t_[i_].text);
    return b;
  }

 private:
  const std::vector<Token>& t_;
  size_t i_ = 0;
  int nesting_ = 0;
  int loops_ = 0;  // depth of the loops around the statement being read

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
    // Getting here means a missing semicolon or a parenthesis that was never closed.
    Syntax("end-of-file");
  }
  // Next word `w` at depth 0 (outside parentheses and CASE ... END).
  size_t FindWord(const char* w) const {
    // CASE has a THEN of its own, which must not end an IF condition. In IF CASE WHEN A = 1 THEN 2
    // END = 2 THEN, the first THEN is passed over while cases is 1, END brings it back to 0, and
    // the second THEN is returned.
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
        // An exception declaration is exactly name, EXCEPTION and the semicolon, which puts the
        // end two tokens after the name.
        if (end == i_ + 2 && t_[i_ + 1].Is("EXCEPTION")) {
          b->exceptions[name] = 0;
          i_ = end + 1;
          continue;
        }
        if (t_[i_].Is("PRAGMA")) {
          // PRAGMA EXCEPTION_INIT(name, -code)
          if (!(end == i_ + 8 && t_[i_ + 1].Is("EXCEPTION_INIT") && t_[i_ + 2].IsSymbol("(") && t_[i_ + 4].IsSymbol(",") &&
                t_[i_ + 5].IsSymbol("-") && t_[i_ + 6].kind == TokenKind::Number && t_[i_ + 7].IsSymbol(")")) ||
              !b->exceptions.count(t_[i_ + 3].upper))
            Syntax(t_[i_].text);
          // The minus is a token of its own, so -20001 is stored as 20001. That matches Error,
          // whose codes are positive here.
          b->exceptions[t_[i_ + 3].upper] = std::atoi(t_[i_ + 6].text.c_str());
          i_ = end + 1;
          continue;
        }
        // The type is skipped over: for X NUMBER(5) := 3 the range covers just the 3. Without :=
        // or DEFAULT it stays empty.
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
    // The label is optional and is not compared with anything.
    if (i_ < t_.size() && t_[i_].kind == TokenKind::Word) ++i_;  // END label
    ExpectSemicolon();
    return b;
  }

  // FOR record IN (SELECT ...) LOOP ... END LOOP;
  void ParseFor(Stmt& s) {
    // After FOR the tokens must be a record name, IN, an opening parenthesis and SELECT or WITH.
    // Numeric ranges and named cursors fail this test and end in UnsupportedLoop.
    ++i_;
    if (!(i_ + 3 < t_.size() && t_[i_].kind == TokenKind::Word && t_[i_ + 1].Is("IN") && t_[i_ + 2].IsSymbol("(") &&
          (t_[i_ + 3].Is("SELECT") || t_[i_ + 3].Is("WITH"))))
      UnsupportedLoop();
    s.kind = Kind::ForLoop;
    s.target = t_[i_].upper;
    i_ += 2;
    const size_t open = i_;
    // Finds the parenthesis that closes the query. Subqueries raise depth above 1, so their
    // closing parentheses do not stop the search.
    int depth = 0;
    size_t close = open;
    for (; close < t_.size(); ++close) {
      if (t_[close].IsSymbol("(")) ++depth;
      if (t_[close].IsSymbol(")") && --depth == 0) break;
    }
    if (close >= t_.size()) Syntax("end-of-file");
    i_ = close + 1;
    Expect("LOOP");
    // Counted around the body alone, so that EXIT and CONTINUE are accepted there, also inside
    // nested IFs and blocks.
    ++loops_;
    Body body = ParseStatements();
    --loops_;
    Expect("END");
    Expect("LOOP");
    if (i_ < t_.size() && t_[i_].kind == TokenKind::Word) ++i_;  // END LOOP label
    ExpectSemicolon();
    // The range leaves out the outer parentheses, so the query can be run as a statement by
    // itself.
    s.branches.emplace_back(Range{open + 1, close}, std::move(body));
  }

  // Stops at words that may close some list of statements, without knowing which one is being
  // read. The caller's Expect decides whether the word fits: a stray ELSE in a plain block fails
  // at Expect("END").
  bool AtBodyEnd() const {
    return i_ >= t_.size() || At("END") || At("EXCEPTION") || At("ELSIF") || At("ELSE") || At("WHEN");
  }

  Body ParseStatements() {
    // blocks, IFs and handlers nest through here: a bounded depth keeps the stack whole
    if (nesting_ >= kMaxNesting)
      throw Error(6550, "ORA-06550: PLS-00123: program too large (blocks nested deeper than " +
                            std::to_string(kMaxNesting) + " levels)");
    ++nesting_;
    // The destructor lowers the depth on a normal return and when a syntax error is thrown.
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{nesting_};
    Body body;
    while (!AtBodyEnd()) body.push_back(ParseStatement());
    return body;
  }

  // Needs i_ to be on a token, which the AtBodyEnd test in ParseStatements ensures. The keywords
  // are tried first, then the := form, and what is left counts as a procedure call.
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
      // One turn for IF and one for each ELSIF. The conditions keep their written order, which
      // RunStatement relies on to take the first true one.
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
    if (k.Is("FOR")) {
      ParseFor(*s);
      return s;
    }
    if (k.Is("LOOP") || k.Is("WHILE")) UnsupportedLoop();
    const size_t end = StatementEnd();
    // EXIT and CONTINUE count as keywords only when a semicolon or WHEN follows.
    if ((k.Is("EXIT") || k.Is("CONTINUE")) && (end == i_ + 1 || t_[i_ + 1].Is("WHEN"))) {
      if (loops_ == 0)
        throw Error(6550, "ORA-06550: PLS-00376: illegal EXIT/CONTINUE statement; it must appear inside a loop");
      s->kind = k.Is("EXIT") ? Kind::Exit : Kind::Continue;
      // A plain EXIT gives the empty range {end, end}. With WHEN the condition starts two tokens
      // on, after EXIT and WHEN.
      s->range = {end == i_ + 1 ? end : i_ + 2, end};
      i_ = end + 1;
      return s;
    }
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
      // The leading colon tells Store to write to the caller's bind instead of a variable, so :x
      // := 1 gets the target ":X".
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
      // An unknown statement also lands here. It is not refused while parsing and fails in Call
      // when execution reaches it.
      s->kind = Kind::Call;
      s->range = {i_, end};
    }
    i_ = end + 1;
    return s;
  }

  // Cuts the INTO list out of the query. In SELECT A, B INTO X, :Y FROM T the tokens are numbered
  // 0 to 9: INTO is 4 and FROM is 8, so range is [0, 4), the targets are X and ":Y", and the
  // branch holds [8, 10). Words inside parentheses are ignored, so the FROM of a subquery is not
  // taken for the outer one.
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
    // Without a FROM the range is empty at end, and adding it to the query later changes nothing.
    s.branches.emplace_back(Range{from ? from : end, end}, Body{});
  }
};

// Gives the positive code of a predefined exception, or -1 for a name not in the table.
int ExceptionCode(const std::string& name) {
  static const std::map<std::string, int> codes = {{"NO_DATA_FOUND", 1403}, {"TOO_MANY_ROWS", 1422},
                                                   {"DUP_VAL_ON_INDEX", 1},  {"ZERO_DIVIDE", 1476},
                                                   {"INVALID_NUMBER", 1722}, {"VALUE_ERROR", 6502}};
  auto it = codes.find(name);
  return it == codes.end() ? -1 : it->second;
}

// Walks the parsed tree. The names in scope live in vars_, exceptions_ and records_; Rewrite turns
// them into binds, and the host runs the resulting SQL. It must get the same token vector that the
// parser read.
class Executor {
 public:
  Executor(BlockHost& s, const std::vector<Token>& t, std::vector<Bind>& binds) : s_(s), t_(t), binds_(binds) {}

  void Run(const Block& b) {
    // variables and exceptions live in nested scopes; inner declarations hide outer ones
    std::map<std::string, Value> saved;
    std::vector<std::string> declared;
    for (const auto& [name, init] : b.vars) {
      if (vars_.count(name)) saved[name] = vars_[name];
      // Evaluated outside the try below, so an error in an initial value passes by this block's
      // own handlers and goes to the enclosing block.
      vars_[name] = init.first < init.second ? Evaluate(init) : Value::Null();
      declared.push_back(name);
    }
    // The whole map is copied and put back when the block is left. The declared exceptions stay
    // visible to the handlers, because this happens after the handler has run.
    const auto outerExceptions = exceptions_;
    for (const auto& [name, code] : b.exceptions) exceptions_[name] = code;
    try {
      RunBody(b.body);
    } catch (const Error& e) {
      const Handler* h = nullptr;
      // The test of h keeps the first match in written order, and later handlers are not
      // considered.
      for (const auto& candidate : b.handlers)
        for (const auto& n : candidate.names)
          if (!h && Handles(n, e)) h = &candidate;
      if (!h) {
        // The scope is put back before the error goes on, so the enclosing block's handler sees
        // its own variables and not the inner ones that hid them.
        Restore(declared, saved);
        exceptions_ = outerExceptions;
        throw;
      }
      const std::exception_ptr outer = current_;
      // Lets a bare RAISE in the handler throw this same error again. The previous value comes
      // back afterwards, so a block nested in a handler does not change what the outer RAISE
      // throws.
      current_ = std::current_exception();
      const auto* user = dynamic_cast<const UserException*>(&e);
      // Stored as ordinary variables so that Rewrite turns them into binds. Codes change sign,
      // 1422 becoming -1422, while a declared exception without a number reports 1.
      vars_["SQLCODE"] = Value::FromInteger(user && e.Code() == 6510 ? 1 : -e.Code());
      vars_["SQLERRM"] = Value::FromText(user && e.Code() == 6510 ? "User-Defined Exception" : e.what());
      try {
        RunBody(h->body);
      } catch (...) {
        current_ = outer;
        Restore(declared, saved);
        exceptions_ = outerExceptions;
        throw;
      }
      current_ = outer;
    }
    Restore(declared, saved);
    exceptions_ = outerExceptions;
  }

 private:
  // How a statement's text is run: its tokens with the block's names turned into binds, made once.
  struct Rewritten {
    std::vector<Token> tokens;
    std::string text;
    struct Source {
      std::string bind;    // the bind's name
      std::string name;    // the variable or record; empty for SQL%ROWCOUNT
      std::string field;   // the record's field
    };
    std::vector<Source> sources;
  };
  struct Record {
    // Parallel lists: fields[k] names the column whose value is values[k].
    std::vector<std::string> fields;
    std::vector<Value> values;
  };

  BlockHost& s_;
  const std::vector<Token>& t_;
  std::vector<Bind>& binds_;
  std::map<std::string, Value> vars_;
  std::map<std::string, int> exceptions_;  // declared exceptions in scope, with their codes
  std::map<std::string, Record> records_;  // the rows of the cursor FOR loops running
  // Keyed by token range and form, so a statement in a loop is rewritten once. This works because
  // the names in scope at a given place in the block are the same on each pass; their values are
  // read again for each run.
  std::map<std::tuple<size_t, size_t, int>, Rewritten> rewritten_;
  std::exception_ptr current_;  // the exception being handled
  int64_t rowCount_ = 0;
  bool exit_ = false, continue_ = false;  // an EXIT or CONTINUE leaves the statements of its loop

  // A declared exception hides a predefined one of the same name. It matches by name, or by number
  // when it has one: with a code of 20001 it also catches an ordinary Error with code 20001.
  bool Handles(const std::string& n, const Error& e) const {
    if (n == "OTHERS") return true;
    if (auto it = exceptions_.find(n); it != exceptions_.end()) {
      const auto* user = dynamic_cast<const UserException*>(&e);
      return (user && user->Name() == n) || (it->second != 0 && e.Code() == it->second);
    }
    return ExceptionCode(n) == e.Code();
  }

  // Variables that hid an outer one get the old value back, and the others disappear.
  void Restore(const std::vector<std::string>& declared, const std::map<std::string, Value>& saved) {
    for (const auto& n : declared) {
      auto it = saved.find(n);
      if (it == saved.end()) vars_.erase(n);
      else vars_[n] = it->second;
    }
  }

  void RunBody(const Body& body) {
    for (const auto& st : body) {
      RunStatement(*st);
      // The flags stop the list at once. Since IF bodies and nested blocks also run through here,
      // an EXIT deep inside them unwinds list by list until ForLoop clears the flag.
      if (exit_ || continue_) return;
    }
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
      case Kind::Raise:
        return Raise(st);
      case Kind::Assign:
        Store(st.target, Evaluate(st.range));
        return;
      case Kind::Call:
        return Call(st.range);
      case Kind::Sql: {
        std::vector<Bind> binds;
        RunSql(st.range, 0, binds);
        // The cursor returned by RunSql is already destroyed at this point, and the count is taken
        // before another statement can replace it.
        rowCount_ = s_.Self().RowsAffected();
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
      case Kind::ForLoop:
        return ForLoop(st);
      case Kind::Exit:
      case Kind::Continue: {
        // An empty range is the form without WHEN and leaves unconditionally. When the condition
        // is false or NULL, the flag stays false and the next statement runs.
        const bool leave = st.range.first == st.range.second || Condition(st.range);
        (st.kind == Kind::Exit ? exit_ : continue_) = leave;
        return;
      }
    }
  }

  void Raise(const Stmt& st) {
    if (st.range.first == st.range.second) {
      if (!current_) throw Error(6550, "ORA-06550: PLS-00367: a RAISE statement with no exception name must be inside an exception handler");
      // Throws the original object, so a UserException keeps its name and an outer handler can
      // still match it by that name.
      std::rethrow_exception(current_);
    }
    const std::string name = t_[st.range.first].upper;
    // Looked up before the predefined names, in the same order as in Handles.
    if (auto it = exceptions_.find(name); it != exceptions_.end()) throw UserException(name, it->second);
    const int code = ExceptionCode(name);
    if (code == 1403) throw Error(1403, "ORA-01403: no data found");
    if (code > 0) throw Error(code, "ORA-0" + std::to_string(code) + ": " + name);
    throw Error(6550, "ORA-06550: PLS-00201: identifier '" + name + "' must be declared");
  }

  // The rows are read when the loop starts, as Oracle's cursor sees the data of that moment.
  void ForLoop(const Stmt& st) {
    std::vector<Bind> binds;
    Record record;
    std::vector<std::vector<Value>> rows;
    {
      // The cursor lives in this inner scope and is closed before the body runs. Column names are
      // put in upper case to match the upper-case field names taken from the tokens.
      auto c = RunSql(st.branches[0].first, 0, binds);
      for (const auto& col : c->Columns()) record.fields.push_back(UpperAscii(col.name));
      while (c->Next()) {
        std::vector<Value> row;
        for (size_t k = 0; k < record.fields.size(); ++k) row.push_back(c->Get(k));
        rows.push_back(std::move(row));
      }
    }
    // A loop nested in another with the same record name hides the outer record, which is kept
    // aside here and put back after the last row or an EXIT.
    const auto outer = records_.find(st.target);
    std::optional<Record> hidden;
    if (outer != records_.end()) hidden = outer->second;
    for (auto& row : rows) {
      record.values = std::move(row);
      // A copy is stored, so the field names in record remain for the next row.
      records_[st.target] = record;
      RunBody(st.branches[0].second);
      continue_ = false;
      // Cleared here, so EXIT ends the innermost loop and the loops around it go on.
      if (exit_) {
        exit_ = false;
        break;
      }
    }
    if (hidden) records_[st.target] = *hidden;
    else records_.erase(st.target);
  }

  void Store(const std::string& target, Value v) {
    // The name after the colon is compared in upper case. Writing into binds_ changes the caller's
    // own vector, which is how results leave the block.
    if (target[0] == ':') {
      for (auto& b : binds_)
        if (UpperAscii(b.name) == target.substr(1)) {
          b.value = std::move(v);
          return;
        }
      throw Error(1008, "ORA-01008: not all variables bound");
    }
    // Assignment does not create variables. Loop records are not looked up here either, so they
    // can be read but not assigned.
    if (!vars_.count(target)) throw Error(6550, "ORA-06550: PLS-00201: identifier '" + target + "' must be declared");
    vars_[target] = std::move(v);
  }

  // A word that does not start with a letter becomes a symbol with an empty upper form; this
  // includes the 1 and 0 used for conditions.
  static std::vector<Token> Words(std::initializer_list<const char*> words) {
    std::vector<Token> r;
    for (const char* w : words) {
      const std::string s = w;
      const bool symbol = !s.empty() && !std::isalpha(static_cast<unsigned char>(s[0]));
      r.push_back(Token{symbol ? TokenKind::Symbol : TokenKind::Word, s, symbol ? "" : s, 0});
    }
    return r;
  }

  // The statement of [r) as a query or DML: `form` 0 as written, 1 an expression, 2 a condition.
  std::unique_ptr<Cursor> RunSql(Range r, int form, std::vector<Bind>& binds) {
    // The form is part of the key because the same range with another wrapping is another
    // statement. SelectInto uses 3 in the same map.
    const auto key = std::make_tuple(r.first, r.second, form);
    auto it = rewritten_.find(key);
    if (it == rewritten_.end()) {
      std::vector<Token> source;
      if (form == 1) source = Words({"SELECT"});
      if (form == 2) source = Words({"SELECT", "CASE", "WHEN"});
      source.insert(source.end(), t_.begin() + static_cast<long>(r.first), t_.begin() + static_cast<long>(r.second));
      if (form == 1) for (auto& w : Words({"FROM", "DUAL"})) source.push_back(std::move(w));
      if (form == 2) for (auto& w : Words({"THEN", "1", "ELSE", "0", "END", "FROM", "DUAL"})) source.push_back(std::move(w));
      it = rewritten_.emplace(key, Rewrite(source)).first;
    }
    return RunRewritten(it->second, binds);
  }

  Value Evaluate(Range r) {
    // a bind or a variable holding a text or nothing is that value: no statement is run for it
    if (r.second == r.first + 1) {
      const Token& t = t_[r.first];
      const Value* v = nullptr;
      if (t.kind == TokenKind::Bind) {
        for (const Bind& b : binds_)
          if (UpperAscii(b.name) == t.upper) v = &b.value;
      } else if (t.kind == TokenKind::Word && vars_.count(t.upper)) {
        v = &vars_[t.upper];
      }
      // Numbers, dates, empty text and text that is not valid UTF-8 go on to the SELECT below.
      if (v && (v->IsNull() || (v->type == ValueType::Text && !v->text.empty() && text::ValidUtf8(v->text)))) return *v;
    }
    std::vector<Bind> binds;
    auto c = RunSql(r, 1, binds);
    c->Next();
    return c->Get(0);
  }

  bool Condition(Range r) {
    std::vector<Bind> binds;
    auto c = RunSql(r, 2, binds);
    c->Next();
    // The condition runs as SELECT CASE WHEN ... THEN 1 ELSE 0 END FROM DUAL. One that is NULL
    // takes the ELSE and gives 0, so it counts as false.
    return c->Get(0).integer == 1;
  }

  void SelectInto(const Stmt& st) {
    // the query without its INTO clause
    std::vector<Bind> binds;
    const Range from = st.branches[0].first;
    // The pair is the start of SELECT and the start of FROM, not one continuous range, since the
    // INTO list between them is left out.
    const auto key = std::make_tuple(st.range.first, from.first, 3);
    auto it = rewritten_.find(key);
    if (it == rewritten_.end()) {
      std::vector<Token> source(t_.begin() + static_cast<long>(st.range.first), t_.begin() + static_cast<long>(st.range.second));
      source.insert(source.end(), t_.begin() + static_cast<long>(from.first), t_.begin() + static_cast<long>(from.second));
      it = rewritten_.emplace(key, Rewrite(source)).first;
    }
    auto c = RunRewritten(it->second, binds);
    if (!c->Next()) throw Error(1403, "ORA-01403: no data found");
    std::vector<Value> row;
    for (size_t k = 0; k < st.intoTargets.size(); ++k) row.push_back(c->Get(k));
    // The second fetch comes before any Store, so a query with too many rows leaves the targets
    // unchanged.
    if (c->Next()) throw Error(1422, "ORA-01422: exact fetch returns more than requested number of rows");
    c.reset();
    for (size_t k = 0; k < st.intoTargets.size(); ++k) Store(st.intoTargets[k], row[k]);
    rowCount_ = 1;
  }

  // The block's variables, the fields of the loops' records and SQL%ROWCOUNT become binds.
  Rewritten Rewrite(const std::vector<Token>& source) const {
    Rewritten r;
    for (size_t k = 0; k < source.size(); ++k) {
      const Token& t = source[k];
      // A word next to a dot is not taken for a variable: in T.ID the ID stays a column even when
      // a variable ID exists.
      const bool qualified = k > 0 && source[k - 1].IsSymbol(".");
      const bool dotted = k + 1 < source.size() && source[k + 1].IsSymbol(".");
      // Adds the bind token and its source together, so RunRewritten can supply a value for each
      // bind made here. The PLSQL_ prefixes keep these names apart from ordinary binds in the
      // block.
      auto bind = [&](const std::string& name, const std::string& var, const std::string& field) {
        r.tokens.push_back(Token{TokenKind::Bind, ":" + name, name, 0});
        r.sources.push_back({name, var, field});
      };
      if (t.Is("SQL") && k + 2 < source.size() && source[k + 1].IsSymbol("%") && source[k + 2].Is("ROWCOUNT")) {
        bind("PLSQL_ROWCOUNT", "", "");
        k += 2;
        continue;
      }
      if (t.kind == TokenKind::Word && !qualified && dotted && k + 2 < source.size() && records_.count(t.upper) &&
          source[k + 2].kind == TokenKind::Word) {
        // With a loop record R, the three tokens R . ID become the single bind PLSQL_R_R_ID, and k
        // skips the dot and the field.
        bind("PLSQL_R_" + t.upper + "_" + source[k + 2].upper, t.upper, source[k + 2].upper);
        k += 2;
        continue;
      }
      if (t.kind == TokenKind::Word && !qualified && !dotted && vars_.count(t.upper)) {
        bind("PLSQL_V_" + t.upper, t.upper, "");
        continue;
      }
      r.tokens.push_back(t);
    }
    // The text is built from the same tokens, so both forms handed to the host describe one
    // statement.
    for (const auto& t : r.tokens) r.text += t.text + " ";
    return r;
  }

  // Fills in the current values just before the run, which is what makes the stored rewriting
  // usable again after an assignment or for the next row.
  std::unique_ptr<Cursor> RunRewritten(const Rewritten& r, std::vector<Bind>& binds) {
    for (const auto& source : r.sources) {
      Value v;
      if (source.name.empty()) {
        v = Value::FromInteger(rowCount_);
      } else if (source.field.empty()) {
        v = vars_[source.name];
      } else {
        const Record& rec = records_.at(source.name);
        size_t k = 0;
        while (k < rec.fields.size() && rec.fields[k] != source.field) ++k;
        if (k == rec.fields.size())
          throw Error(6550, "ORA-06550: PLS-00302: component '" + source.field + "' must be declared");
        v = rec.values[k];
      }
      binds.push_back({source.bind, std::move(v), BindDirection::In});
    }
    // The caller's binds are added too, because the statement may name them directly.
    for (const auto& b : binds_) binds.push_back(b);
    return s_.RunStatement(r.text, r.tokens, binds);
  }

  void Call(Range r) {
    // name[.name...] [ ( args ) ]
    size_t k = r.first;
    std::string name = t_[k++].upper;
    // Joins the parts of a dotted name, so PKG.RUN is looked up as one string in upper case.
    while (k + 1 < r.second && t_[k].IsSymbol(".")) {
      name += "." + t_[k + 1].upper;
      k += 2;
    }
    std::string link;  // proc@LINK runs with the package state of the linked database's session
    if (k + 1 < r.second && t_[k].IsSymbol("@") && t_[k + 1].kind == TokenKind::Word) {
      link = t_[k + 1].upper;
      if (!s_.HasLink(link)) throw Error(2019, "ORA-02019: connection description for remote database not found");
      k += 2;
    }
    std::vector<Range> args;
    if (k < r.second && t_[k].IsSymbol("(")) {
      // Splits at commas of depth 1. In P(A, F(B, C)) the comma inside F has depth 2, which leaves
      // two arguments. Empty parentheses give none, since the closing one stands at start.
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
    // Tokens left after the name and its argument list are an error, as in P(1) + 2.
    if (k != r.second) Syntax(t_[k].text);
    std::vector<Value> values;
    // Arguments are evaluated from left to right before the routine is looked up, so an error in
    // one of them comes first.
    for (const auto& a : args) values.push_back(Evaluate(a));
    if (name == "RAISE_APPLICATION_ERROR") {
      if (values.size() < 2) throw Error(6550, "ORA-06550: PLS-00306: wrong number or types of arguments in call to 'RAISE_APPLICATION_ERROR'");
      // The code may arrive as an integer or as a floating-point number. The sign is turned below,
      // so -20001 is passed on as 20001.
      const int64_t code = values[0].type == ValueType::Integer ? values[0].integer : static_cast<int64_t>(values[0].number);
      RaiseApplicationError(static_cast<int>(-code), values[1].text);
    }
    const Routine* routine = Routines::Instance().Find(name);
    // The name is tried as written, then under the session's user, then under the fixed prefix.
    // The first routine found wins.
    for (const char* prefix : {"", "NORVA."}) {
      if (routine) break;
      routine = Routines::Instance().Find(std::string(prefix) + (prefix[0] ? name : s_.Self().UserName() + "." + name));
    }
    if (!routine)
      throw Error(6550, "ORA-06550: PLS-00201: identifier '" + name + "' must be declared");
    if (values.size() < routine->minArgs || values.size() > routine->maxArgs)
      throw Error(6550, "ORA-06550: PLS-00306: wrong number or types of arguments in call to '" + name + "'");
    RoutineCall call{s_.Self(), values, s_.PackageState(link), link};
    routine->body(call);
    // An output goes back only when its argument is a single token naming a bind or a declared
    // variable. An omitted optional argument or an expression such as A + 1 has no place to store
    // it and is skipped.
    for (size_t out : routine->outArgs) {
      if (out >= args.size() || args[out].second != args[out].first + 1) continue;
      const Token& t = t_[args[out].first];
      if (t.kind == TokenKind::Bind) Store(":" + t.upper, values[out]);
      else if (t.kind == TokenKind::Word && vars_.count(t.upper)) vars_[t.upper] = values[out];
    }
  }
};

}  // namespace

void ExecuteBlock(BlockHost& session, const std::vector<Token>& tokens, std::vector<Bind>& binds) {
  // Checked for the whole block in advance, so a missing bind is reported before any statement has
  // run, even if it stands in a branch that would not be taken.
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Bind) continue;
    bool bound = false;
    for (const auto& b : binds) bound = bound || UpperAscii(b.name) == t.upper;
    if (!bound) throw Error(1008, "ORA-01008: not all variables bound");
  }
  // Parsed before BlockBegin, so a syntax error leaves the session untouched.
  auto block = Parser(tokens).Parse();
  session.BlockBegin();
  try {
    Executor(session, tokens, binds).Run(*block);
  } catch (...) {
    // BlockBegin is paired with one BlockEnd on either way out: false after an error that no
    // handler took, true otherwise.
    session.BlockEnd(false);
    throw;
  }
  session.BlockEnd(true);
}

}  // namespace oracle
