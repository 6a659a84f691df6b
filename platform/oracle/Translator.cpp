#include "Translator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "DateTime.h"
#include "oracle/Decimal.h"
#include "NonNullKeys.h"
#include "Session.h"
#include "StatementChecks.h"

namespace oracle {

std::string QuoteName(const std::string& name) {
  std::string r = "\"";
  for (char c : name) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

std::string SqliteTableName(const std::string& qualified, const std::string& link) {
  return link.empty() ? QuoteName(qualified) : link + "." + QuoteName(qualified);
}

std::string SqlLiteral(const std::string& v) {
  std::string r = "'";
  for (char c : v) {
    if (c == '\'') r += '\'';
    r += c;
  }
  return r + "'";
}

std::string ResultHeading(const std::vector<Token>& t, size_t b, size_t e) {
  bool plainName = true;
  for (size_t k = b; k < e; ++k)
    if (!(t[k].kind == TokenKind::Word || t[k].kind == TokenKind::QuotedName || t[k].IsSymbol("."))) plainName = false;
  if (plainName) return t[e - 1].upper;
  std::string r;
  for (size_t k = b; k < e; ++k) r += t[k].kind == TokenKind::Word || t[k].kind == TokenKind::QuotedName ? t[k].upper : t[k].text;
  if (r.size() <= kMaxHeadingBytes) return r;
  size_t cut = kMaxHeadingBytes;  // not inside a character
  while (cut > 0 && (static_cast<unsigned char>(r[cut]) & 0xC0) == 0x80) --cut;
  return r.substr(0, cut);
}

namespace {

const std::set<std::string>& Keywords() {
  static const std::set<std::string> k = {
      "SELECT", "FROM",   "WHERE",  "AND",     "OR",     "NOT",       "IN",     "IS",       "LIKE",
      "BETWEEN", "AS",    "ON",     "JOIN",    "LEFT",   "RIGHT",     "INNER",  "OUTER",    "FULL",
      "CROSS",  "NATURAL", "GROUP", "ORDER",   "BY",     "HAVING",    "UNION",  "ALL",      "MINUS",
      "INTERSECT", "EXCEPT", "DISTINCT", "UNIQUE", "SET", "VALUES",   "INTO",   "INSERT",   "UPDATE",
      "DELETE", "WHEN",   "THEN",   "ELSE",    "END",    "ASC",       "DESC",   "NULLS",    "FIRST",
      "LAST",   "WITH",   "ESCAPE", "FOR",     "USING",  "CONNECT",   "START",  "PRIOR",    "EXISTS",
      "ANY",    "SOME",   "MERGE",  "RETURNING", "NOWAIT", "OF",      "OVER",   "PARTITION", "WAIT",
      "OFFSET"};
  return k;
}

bool IsKeyword(const Token& t) { return t.kind == TokenKind::Word && Keywords().count(t.upper) > 0; }

bool IsComparison(const Token& t) {
  if (t.kind != TokenKind::Symbol) return t.Is("LIKE");
  return t.text == "=" || t.text == "<>" || t.text == "!=" || t.text == "^=" || t.text == "<" ||
         t.text == ">" || t.text == "<=" || t.text == ">=";
}

BindTarget TargetOf(const std::string& declType) {
  const std::string u = UpperAscii(declType);
  if (u.rfind("DATE", 0) == 0 || u.rfind("TIMESTAMP", 0) == 0) return BindTarget::Date;
  if (u.rfind("NUMBER", 0) == 0 || u.rfind("INTEGER", 0) == 0 || u.rfind("FLOAT", 0) == 0 ||
      u.rfind("DECIMAL", 0) == 0 || u.rfind("NUMERIC", 0) == 0)
    return BindTarget::Number;
  return BindTarget::None;
}

// The precision and scale of NUMBER(p) and NUMBER(p,s); nothing for other types.
std::optional<std::pair<int, int>> NumberSize(const std::string& u) {
  if (u.rfind("NUMBER(", 0) != 0) return std::nullopt;
  const int precision = std::atoi(u.c_str() + 7);
  const size_t comma = u.find(',');
  return std::make_pair(precision, comma == std::string::npos ? 0 : std::atoi(u.c_str() + comma + 1));
}

// The character length of VARCHAR2(n), CHAR(n) and the like; 0 for other types.
int TextSize(const std::string& u) {
  const size_t paren = u.find('(');
  if (paren == std::string::npos || u.find("CHAR") >= paren) return 0;
  return std::atoi(u.c_str() + paren + 1);
}

// "NORVA.T" and "NOME" as Oracle names the column in its errors: "NORVA"."T"."NOME".
std::string ColumnLabel(const std::string& table, const std::string& column) {
  std::string r;
  size_t start = 0;
  for (size_t dot = table.find('.'); ; dot = table.find('.', start)) {
    r += "\"" + table.substr(start, dot == std::string::npos ? std::string::npos : dot - start) + "\".";
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return r + "\"" + column + "\"";
}

// A value stored into a column of `declType`: a text literal converts to a NUMBER or DATE column,
// a number takes the column's scale and must fit its precision (ORA-01438), a text must fit the
// column's length in characters (ORA-12899).
std::string Stored(const std::string& value, const std::string& declType, const std::string& label) {
  const BindTarget target = TargetOf(declType);
  if (!value.empty() && value[0] == '\'' && target == BindTarget::Date) return "ORA_TODATE(" + value + ")";
  if (value == "NULL") return value;
  const std::string u = UpperAscii(declType);
  if (const auto size = NumberSize(u)) {
    const std::string number = !value.empty() && value[0] == '\'' ? "ORA_TONUM(" + value + ")" : value;
    return "ORA_STORE_NUMBER(" + number + ", " + std::to_string(size->first) + ", " + std::to_string(size->second) + ", " +
           SqlLiteral(label) + ")";
  }
  if (const int length = TextSize(u); length > 0)
    return "ORA_STORE_TEXT(" + value + ", " + std::to_string(length) + ", " + SqlLiteral(label) + ")";
  if (!value.empty() && value[0] == '\'' && target == BindTarget::Number) return "ORA_TONUM(" + value + ")";
  return value;
}

void Append(std::string& out, const std::string& piece) {
  if (piece.empty()) return;
  if (!out.empty() && out.back() != '(' && piece[0] != ')' && piece[0] != ',') out += ' ';
  out += piece;
}

std::string HexBlob(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string r = "X'";
  for (unsigned char c : bytes) {
    r += hex[c >> 4];
    r += hex[c & 15];
  }
  return r + "'";
}

struct Operand {
  std::string text;
  std::string colType;  // declared type of a bare column, or the type the expression gives
  std::string bind;     // bind name when the operand is a bare bind
  bool exact = false;   // a computed number, which may come in the exact form of long numbers
  std::string quotient = {};  // "x, y" when the operand is the division ORA_DIV(x, y)
  std::string charArgs = {};  // the arguments when the operand is the call TO_CHAR(...)
  size_t charArgCount = 0;
  bool alwaysText = false;  // a text or NULL whatever the data: a call of a text function, ||
  std::string replaces = {};  // "s, from, to, ..." when the operand is the call replacesCall of a
  std::string replacesCall = {};  // REPLACE or of a chain of them
  std::string cut = {};  // when the operand is the form cutOf of a function over a joined row:
  std::string cutOf = {};  // that form's first # characters (see RowLookup)
};

struct FromItem {
  std::string text;
  std::string alias;
};

class Translator {
 public:
  Translator(const std::vector<Token>& t, const NameResolver& r, const std::set<std::string>& numberBinds, bool bareStores)
      : t_(t), r_(r), numberBinds_(numberBinds), bareStores_(bareStores) {}

  Translation Run() {
    const size_t e = t_.size();
    if (e == 0) throw Error(900, "ORA-00900: invalid SQL statement");
    const Token& first = t_[0];
    if (first.Is("SELECT") || first.Is("WITH") || first.IsSymbol("(")) {
      tr_.kind = StatementKind::Query;
      tr_.sql = Query(0, e);
      if (!block_.star) tr_.columnTypes = block_.order;
    } else if (first.Is("INSERT")) {
      tr_.kind = StatementKind::Insert;
      tr_.sql = Insert(e);
    } else if (first.Is("UPDATE")) {
      tr_.kind = StatementKind::Update;
      size_t i = 1;
      std::string target = TableRef(i, e, true, &tr_.targetTable);
      tr_.sql = "UPDATE " + target + " " + SetClause(i, e);
    } else if (first.Is("DELETE")) {
      tr_.kind = StatementKind::Delete;
      size_t i = 1;
      if (i < e && t_[i].Is("FROM")) ++i;
      std::string target = TableRef(i, e, true, &tr_.targetTable);
      tr_.sql = "DELETE FROM " + target;
      Append(tr_.sql, Seq(i, e));
    } else {
      throw Error(900, "ORA-00900: invalid SQL statement");
    }
    return std::move(tr_);
  }

 private:
  const std::vector<Token>& t_;
  const NameResolver& r_;
  const std::set<std::string>& numberBinds_;
  const bool bareStores_;
  Translation tr_;
  std::vector<std::string> outerMarks_;  // qualifiers of the columns marked (+)
  bool compound_ = false;                // the block being read is one of a UNION / MINUS / INTERSECT
  std::vector<std::pair<std::string, std::string>> scope_;  // alias -> qualified table
  // A subquery in FROM: the declared types of its columns, and the tables its `*` reads.
  struct Derived {
    std::string alias;
    std::map<std::string, std::string> types;
    std::vector<std::string> tables;
    std::vector<std::string> order;  // the type of each item in order
    std::vector<std::string> names;  // the name of each item in order
    bool single = false;             // one row whatever the data: an aggregate without GROUP BY
    bool star = false;
  };
  std::vector<Derived> derived_;
  Derived block_;  // the columns of the select list being translated, then of the last block
  bool rownumColumn_ = false;  // ROWNUM of the block being translated is a column of its row source
  // The columns of a join made a row source ("ORA$SOURCE"), by alias and name; the scope entries
  // from sourceScope_ on are those of blocks inside it.
  const std::map<std::pair<std::string, std::string>, std::string>* source_ = nullptr;
  size_t sourceScope_ = 0;
  std::set<std::string> cteNames_;
  int nesting_ = 0;
  // What each probed range gives: a CASE nested in a CASE result is probed once, not once per
  // enclosing level (which would grow as two to the power of the depth).
  std::map<std::pair<size_t, size_t>, Operand> probes_;
  int caseDepth_ = 0;  // CASE expressions of the query block being translated around the text
  // The tables the block whose items are being translated outer-joins by a key (see JoinedKeys).
  struct JoinedKey {
    std::string alias, table, key, value;
  };
  const std::vector<JoinedKey>* joinedKeys_ = nullptr;

  // A query block starts outside any CASE; the depth comes back when it ends.
  struct Depth {
    int& depth;
    const int saved;
    explicit Depth(int& d) : depth(d), saved(d) { depth = 0; }
    ~Depth() { depth = saved; }
  };
  struct InCase {
    int& depth;
    explicit InCase(int& d) : depth(d) { ++depth; }
    ~InCase() { --depth; }
  };

  // Each level of expression or query nesting holds one while it is translated: text nested
  // deeper than any statement of the module is refused before the recursion can exhaust the stack.
  class Nested {
   public:
    explicit Nested(int& depth) : depth_(depth) {
      if (depth_ >= kMaxNesting)
        throw Error(36, "ORA-00036: maximum number of recursive SQL levels (" + std::to_string(kMaxNesting) + ") exceeded");
      ++depth_;
    }
    ~Nested() { --depth_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    int& depth_;
  };

  [[noreturn]] static void Fail(int code = 933, const char* text = "SQL command not properly ended") {
    char buf[16];
    std::snprintf(buf, sizeof buf, "ORA-%05d", code);
    throw Error(code, std::string(buf) + ": " + text);
  }

  size_t Close(size_t open) const {
    int depth = 0;
    for (size_t i = open; i < t_.size(); ++i) {
      if (t_[i].IsSymbol("(")) ++depth;
      if (t_[i].IsSymbol(")") && --depth == 0) return i;
    }
    throw Error(907, "ORA-00907: missing right parenthesis");
  }

  // Index of the END closing the CASE at `i`.
  size_t CaseEnd(size_t i, size_t e) const {
    int depth = 0;
    for (size_t k = i; k < e; ++k) {
      if (t_[k].IsSymbol("(")) {
        k = Close(k);
        continue;
      }
      if (t_[k].Is("CASE")) ++depth;
      if (t_[k].Is("END") && --depth == 0) return k;
    }
    throw Error(905, "ORA-00905: missing keyword");
  }

  // Positions in [b, e) at depth 0 (outside parentheses and CASE) where `pred` holds.
  template <class Pred>
  std::vector<size_t> TopLevel(size_t b, size_t e, Pred pred) const {
    std::vector<size_t> r;
    int cases = 0;
    for (size_t i = b; i < e; ++i) {
      if (t_[i].IsSymbol("(")) {
        i = Close(i);
        continue;
      }
      if (t_[i].Is("CASE")) ++cases;
      if (t_[i].Is("END") && cases > 0) {
        --cases;
        continue;
      }
      if (cases == 0 && pred(i)) r.push_back(i);
    }
    return r;
  }

  std::vector<std::pair<size_t, size_t>> SplitCommas(size_t b, size_t e) const {
    std::vector<std::pair<size_t, size_t>> parts;
    size_t start = b;
    for (size_t c : TopLevel(b, e, [&](size_t i) { return t_[i].IsSymbol(","); })) {
      parts.emplace_back(start, c);
      start = c + 1;
    }
    if (start < e || !parts.empty()) parts.emplace_back(start, e);
    return parts;
  }

  static std::string Name(const Token& t) { return t.kind == TokenKind::QuotedName ? t.upper : t.upper; }
  // Names go out quoted, so that no Oracle name collides with a word of SQLite's.
  static std::string Ident(const Token& t) { return QuoteName(t.upper); }

  bool StartsOperand(size_t i, size_t e) const {
    if (i >= e) return false;
    const Token& k = t_[i];
    switch (k.kind) {
      case TokenKind::Number:
      case TokenKind::String:
      case TokenKind::Bind:
      case TokenKind::QuotedName:
        return true;
      case TokenKind::Word:
        return !IsKeyword(k);
      case TokenKind::Symbol:
        return k.text == "(";
      default:
        return false;
    }
  }

  // ---- expressions ----

  // A run of clause text: operands (through Expr), keywords and operators. It also notes the
  // binds compared with or assigned to a column: `col = :b`, `:b < col`, `col BETWEEN :a AND :b`.
  std::string Seq(size_t b, size_t e) {
    std::string out;
    size_t i = b;
    Operand prev;
    size_t prevStart = 0, prevLength = 0;  // where the text of `prev` lies in `out`
    bool prevIsOperand = false, afterComparison = false, afterLike = false;
    std::string comparison;  // the operator of the comparison being read
    std::string betweenType;  // the column of a BETWEEN whose bounds are still to come
    Operand beforeNot;        // the operand before a NOT (NOT IN, NOT BETWEEN), and where it lies in `out`
    size_t beforeNotStart = 0, beforeNotLength = 0;
    size_t prevFirst = 0, beforeNotFirst = 0;  // the first token of `prev` and of `beforeNot`
    int betweenLeft = 0;
    // The type x of `x [NOT] IN (...)` or `x [NOT] BETWEEN ...` compares as: a text column met by a
    // bind bound to a number converts to NUMBER.
    auto subjectType = [&](const std::vector<std::string>& binds) -> std::string {
      const bool negated = !prevIsOperand && i > b && t_[i - 1].Is("NOT");
      Operand& subject = prevIsOperand ? prev : beforeNot;
      if (!prevIsOperand && !negated) return "";
      if (!ComparesAsNumber(subject, binds)) return subject.colType;
      if (prevIsOperand) ConvertInPlace(out, prevStart, prevLength, subject.text);
      else ConvertInPlace(out, beforeNotStart, beforeNotLength, subject.text);
      return "NUMBER";
    };
    while (i < e) {
      const Token& k = t_[i];
      if (k.Is("SELECT") || k.Is("WITH")) {
        Append(out, Query(i, e));
        break;
      }
      const bool sign = (k.IsSymbol("-") || k.IsSymbol("+")) && (!prevIsOperand || afterComparison) && StartsOperand(i + 1, e);
      if (StartsOperand(i, e) || sign) {
        prevFirst = i;
        Operand op = Expr(i, e, 1);
        if (afterComparison && prevIsOperand) {
          NoteTarget(prev, op);
          if (!afterLike) {
            Coerce(prev, op);
            if (MayBeExact(prev) || MayBeExact(op) || (IsRange(comparison) && (WideNumber(prev) || WideNumber(op)))) {
              // computed numbers compare as numbers whatever form they come in
              out.resize(prevStart);
              while (!out.empty() && out.back() == ' ') out.pop_back();
              op = Operand{ExactComparison(prev, comparison, op), "", ""};
            } else {
              out.replace(prevStart, prevLength, prev.text);
            }
          }
        }
        if (betweenLeft > 0) {
          if (!op.bind.empty()) NoteBind(op.bind, betweenType);
          if (IsStringLiteral(op)) op.text = Converted(op.text, TargetOf(betweenType));
          --betweenLeft;
        }
        Append(out, op.text);
        prevStart = out.size() - op.text.size();
        prevLength = op.text.size();
        prev = op;
        prevIsOperand = true;
        afterComparison = false;
        continue;
      }
      if (IsComparison(k)) {
        afterComparison = prevIsOperand;
        afterLike = k.Is("LIKE");
        comparison = k.IsSymbol("^=") || k.IsSymbol("!=") ? "<>" : k.text;
        Append(out, k.IsSymbol("^=") ? "<>" : (k.kind == TokenKind::Word ? k.upper : k.text));
        ++i;
        continue;
      }
      if (k.Is("IN") && i + 2 < e && t_[i + 1].IsSymbol("(") && !t_[i + 2].Is("SELECT") && !t_[i + 2].Is("WITH")) {
        // `x [NOT] IN (a, b, ...)`: each item meets x as a comparison would
        const size_t close = Close(i + 1);
        const auto items = SplitCommas(i + 2, close);
        std::vector<std::string> binds;
        for (const auto& [ib, ie] : items)
          if (ie == ib + 1 && t_[ib].kind == TokenKind::Bind) binds.push_back(t_[ib].upper);
        const std::string type = subjectType(binds);
        std::string list, whens;
        bool literals = items.size() > 2;
        for (const auto& [ib, ie] : items) {
          if (ie == ib + 1 && t_[ib].kind == TokenKind::Bind) NoteBind(t_[ib].upper, type);
          std::string item = Seq(ib, ie);
          const std::string plain = item;
          if (!item.empty() && item[0] == '\'' && ie == ib + 1) item = Converted(item, TargetOf(type));
          literals = literals && ie == ib + 1 && item == plain && IsPlainLiteral(t_[ib], item);
          list += (list.empty() ? "" : ", ") + item;
          whens += " WHEN " + item + " THEN 1";
        }
        const bool negated = !prevIsOperand && i > b && t_[i - 1].Is("NOT");
        const Operand& subject = prevIsOperand ? prev : beforeNot;
        const size_t first = prevIsOperand ? prevFirst : beforeNotFirst;
        if (literals && caseDepth_ > 0 && (prevIsOperand || negated) && first > 0 && StartsTerm(first - 1)) {
          // inside a CASE no index serves the list: its comparisons in a row, without the
          // temporary index SQLite would build for it at each run. A NULL subject gives NULL where
          // that can differ from false.
          std::string in = "(CASE " + subject.text + whens + " ELSE 0 END)";
          if (negated || !WhenCondition(first, close)) {
            if (!Repeatable(subject.text)) in.clear();
            else in = "(CASE " + subject.text + whens + " ELSE CASE WHEN " + subject.text + " IS NULL THEN NULL ELSE 0 END END)";
          }
          if (!in.empty()) {
            out.resize(prevIsOperand ? prevStart : beforeNotStart);
            Append(out, negated ? "NOT " + in : in);
          } else {
            Append(out, "IN (" + list + ")");
          }
        } else {
          Append(out, "IN (" + list + ")");
        }
        i = close + 1;
        prevIsOperand = false;
        afterComparison = false;
        continue;
      }
      if (k.Is("NOT")) {
        beforeNot = prevIsOperand ? prev : Operand{};
        beforeNotStart = prevStart;
        beforeNotLength = prevLength;
        beforeNotFirst = prevFirst;
      }
      if (k.Is("BETWEEN")) {
        betweenType = subjectType(BetweenBinds(i, e));
        betweenLeft = 2;
      } else if (!(k.Is("AND") && betweenLeft == 1)) {
        betweenLeft = 0;
      }
      prevIsOperand = false;
      afterComparison = false;
      Append(out, k.kind == TokenKind::Word ? k.upper : k.text);
      ++i;
    }
    return out;
  }

  // A bare text column meeting bare binds (`col = :b`, `col IN (:a, :b)`, `col BETWEEN :a AND :b`)
  // compares as TO_NUMBER(col) when one of them is bound to a number, as text otherwise.
  bool ComparesAsNumber(const Operand& column, const std::vector<std::string>& binds) {
    if (!IsName(column) || !IsText(column)) return false;
    bool number = false;
    for (const auto& bind : binds) {
      tr_.textCompared.insert(bind);
      number = number || numberBinds_.count(bind) > 0;
    }
    return number;
  }

  static void ConvertInPlace(std::string& out, size_t start, size_t length, std::string& text) {
    text = Converted(text, BindTarget::Number);
    out.replace(start, length, text);
  }

  // The bounds of the BETWEEN at `i` that are bare binds.
  std::vector<std::string> BetweenBinds(size_t i, size_t e) const {
    std::vector<std::string> binds;
    size_t j = i + 1;
    if (j + 1 < e && t_[j].kind == TokenKind::Bind && t_[j + 1].Is("AND")) binds.push_back(t_[j].upper);
    for (int depth = 0; j < e; ++j) {
      if (t_[j].IsSymbol("(")) ++depth;
      if (t_[j].IsSymbol(")") && --depth < 0) return binds;
      if (depth == 0 && t_[j].Is("AND")) break;
    }
    if (j + 1 < e && t_[j + 1].kind == TokenKind::Bind && (j + 2 >= e || Precedence(t_[j + 2]) == 0))
      binds.push_back(t_[j + 1].upper);
    return binds;
  }

  void NoteBind(const std::string& bind, const std::string& colType) {
    const BindTarget target = TargetOf(colType);
    if (target != BindTarget::None) tr_.bindTargets.emplace_back(bind, target);
  }

  void NoteTarget(const Operand& left, const Operand& right) {
    if (!left.colType.empty() && !right.bind.empty()) NoteBind(right.bind, left.colType);
    if (!right.colType.empty() && !left.bind.empty()) NoteBind(left.bind, right.colType);
  }

  // Oracle's implicit conversion of two compared operands: a text meeting a number converts to
  // NUMBER, a text meeting a date converts under the session's date format. A bind compared with
  // an expression converts as its value, or the expression's, turns out at run time.
  static bool IsStringLiteral(const Operand& o) { return !o.text.empty() && o.text[0] == '\''; }
  // Whether the token at `k` may stand before a condition of its own.
  bool StartsTerm(size_t k) const {
    return t_[k].Is("AND") || t_[k].Is("OR") || t_[k].Is("WHEN") || t_[k].IsSymbol("(") || t_[k].Is("NOT");
  }

  // Whether the condition [b, a] is a WHEN's condition or one of the terms AND and OR join into
  // it, with no NOT over it and nothing comparing its value: there a NULL works as false.
  bool WhenCondition(size_t b, size_t a) const {
    for (;;) {
      if (b == 0 || a + 1 >= t_.size()) return false;
      const Token& before = t_[b - 1];
      const Token& after = t_[a + 1];
      if (!(before.Is("AND") || before.Is("OR") || before.Is("WHEN") || before.IsSymbol("("))) return false;
      if (!(after.Is("AND") || after.Is("OR") || after.Is("THEN") || after.IsSymbol(")"))) return false;
      size_t k = b;
      while (k > 0 && !t_[k - 1].IsSymbol("(") && !t_[k - 1].Is("WHEN")) {
        const Token& p = t_[k - 1];
        if (p.Is("THEN") || p.Is("ELSE") || p.Is("CASE") || p.Is("END") || p.IsSymbol(",") || p.Is("SELECT")) return false;
        if (p.IsSymbol(")")) {
          k = Open(k - 1);
          continue;
        }
        --k;
      }
      if (k == 0) return false;
      if (t_[k - 1].Is("WHEN")) return true;
      b = k - 1;  // the group around: a condition of its own in turn
      a = Close(b);
    }
  }

  // Index of the ( that the ) at `close` closes.
  size_t Open(size_t close) const {
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;) {
      if (t_[i].IsSymbol(")")) ++depth;
      if (t_[i].IsSymbol("(") && --depth == 0) return i;
    }
    Fail(907, "missing right parenthesis");
  }

  // A text or number literal that is its own translation: never NULL, never a conversion.
  static bool IsPlainLiteral(const Token& t, const std::string& translated) {
    if (t.kind == TokenKind::Number) return translated == t.text;
    return t.kind == TokenKind::String && !translated.empty() && translated[0] == '\'';
  }
  // An operand that may be evaluated twice for the same row: names, binds, literals and the
  // pure text functions over them.
  static bool Repeatable(const std::string& text) {
    if (text.empty() || text.find("SELECT") != std::string::npos) return false;
    for (size_t p = text.find('('); p != std::string::npos; p = text.find('(', p + 1)) {
      size_t w = p;
      while (w > 0 && (std::isalnum(static_cast<unsigned char>(text[w - 1])) || text[w - 1] == '_')) --w;
      const std::string_view call(text.data() + w, p - w);
      if (call != "ORA_SUBSTR" && call != "IFNULL" && call != "ORA_TRIM" && call != "ORA_UPPER" && call != "ORA_CONCAT")
        return false;
    }
    return true;
  }
  static bool PositiveWhole(const std::string& text) {  // a literal 1 to 999999999
    return !text.empty() && text.size() <= 9 && text[0] != '0' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  static bool IsName(const Operand& o) { return !o.text.empty() && o.text[0] == '"'; }
  static bool IsText(const Operand& o) {
    const std::string u = UpperAscii(o.colType);
    return u.find("CHAR") != std::string::npos || u == "LONG" || u == "CLOB";
  }

  static std::string Converted(const std::string& text, BindTarget to) {
    if (to == BindTarget::Number) return "ORA_TONUM(" + text + ")";
    if (to == BindTarget::Date) return "ORA_TODATE(" + text + ")";
    return text;
  }

  // A text, or an expression whose type shows only in its value, meeting a number or a date.
  static bool Converts(const Operand& o, BindTarget to) {
    if (IsStringLiteral(o)) return true;
    if (IsName(o) || !o.bind.empty()) return to == BindTarget::Number && IsText(o);
    return (to == BindTarget::Number && IsText(o)) || TargetOf(o.colType) == BindTarget::None;
  }

  void Coerce(Operand& a, Operand& b) {
    const BindTarget ta = TargetOf(a.colType), tb = TargetOf(b.colType);
    if (!b.bind.empty() && ComparesAsNumber(a, {b.bind})) {
      a.text = Converted(a.text, BindTarget::Number);
    } else if (!a.bind.empty() && ComparesAsNumber(b, {a.bind})) {
      b.text = Converted(b.text, BindTarget::Number);
    } else if (ta != BindTarget::None && tb == BindTarget::None && Converts(b, ta)) {
      b.text = Converted(b.text, ta);
    } else if (tb != BindTarget::None && ta == BindTarget::None && Converts(a, tb)) {
      a.text = Converted(a.text, tb);
    } else if (ta == BindTarget::None && tb == BindTarget::None &&
               ((!a.bind.empty() && b.bind.empty() && !IsName(b)) || (!b.bind.empty() && a.bind.empty() && !IsName(a)))) {
      const std::string x = a.text, y = b.text;
      a.text = "ORA_IMPLICIT(" + x + ", " + y + ")";
      b.text = "ORA_IMPLICIT(" + y + ", " + x + ")";
    }
  }

  static bool MayBeExact(const Operand& o) { return o.exact && TargetOf(o.colType) != BindTarget::Date; }
  static bool IsRange(const std::string& op) { return op == "<" || op == ">" || op == "<=" || op == ">="; }

  // A column of NUMBER wider than a double's 15 digits: it may hold the exact form of long numbers.
  static bool WideNumber(const Operand& o) {
    if (!IsName(o) || TargetOf(o.colType) != BindTarget::Number) return false;
    const auto size = NumberSize(UpperAscii(o.colType));
    return !size || size->first > 15;
  }

  // `a op b` over numbers that may come in the exact form. A bare column keeps a comparison of its
  // own, against the nearest double (never narrower than the exact one) or any exact form it holds
  // (a blob, which sorts after every number), so that its index serves.
  static std::string ExactComparison(const Operand& a, const std::string& op, const Operand& b) {
    const std::string exact = "ORA_CMP(" + a.text + ", " + b.text + ") " + op + " 0";
    if (IsName(a) == IsName(b) || op == "<>") return exact;
    const std::string wide = op == "<" ? "<=" : (op == ">" ? ">=" : op);
    const std::string left = IsName(a) ? a.text : "ORA_APPROX(" + a.text + ")";
    const std::string right = IsName(b) ? b.text : "ORA_APPROX(" + b.text + ")";
    return "((" + left + " " + wide + " " + right + " OR " + (IsName(a) ? a.text : b.text) + " >= X'') AND " + exact + ")";
  }

  // The type of a + b, a - b ...: dates move by days, a date minus a date is a number.
  static Operand Arithmetic(const std::string& op, const Operand& a, const Operand& b) {
    Operand r{std::string(OperatorFunction(op)) + "(" + a.text + ", " + b.text + ")", "", ""};
    if (op == "||") {
      r.colType = "VARCHAR2(4000)";
      r.alwaysText = true;
      return r;
    }
    const bool da = TargetOf(a.colType) == BindTarget::Date, db = TargetOf(b.colType) == BindTarget::Date;
    if ((da && !db && (op == "+" || op == "-")) || (db && !da && op == "+")) {
      r.colType = "DATE";
      return r;
    }
    r.exact = true;
    if ((da && db) || (!a.colType.empty() && !b.colType.empty())) r.colType = "NUMBER";
    if (op == "/") r.quotient = a.text + ", " + b.text;
    return r;
  }

  static int Precedence(const Token& t) {
    if (t.kind != TokenKind::Symbol) return 0;
    if (t.text == "+" || t.text == "-" || t.text == "||") return 1;
    if (t.text == "*" || t.text == "/") return 2;
    return 0;
  }

  static const char* OperatorFunction(const std::string& op) {
    if (op == "+") return "ORA_ADD";
    if (op == "-") return "ORA_SUB";
    if (op == "*") return "ORA_MUL";
    if (op == "/") return "ORA_DIV";
    return "ORA_CONCAT";
  }

  Operand Expr(size_t& i, size_t e, int minPrec) {
    Operand lhs = Unary(i, e);
    for (;;) {
      if (i >= e) break;
      const int prec = Precedence(t_[i]);
      if (prec == 0 || prec < minPrec) break;
      const bool signNext = (t_[i + 1 < e ? i + 1 : i].IsSymbol("-") || t_[i + 1 < e ? i + 1 : i].IsSymbol("+"));
      if (!StartsOperand(i + 1, e) && !(signNext && StartsOperand(i + 2, e))) break;
      const std::string op = t_[i].text;
      ++i;
      Operand rhs = Expr(i, e, prec + 1);
      lhs = Arithmetic(op, lhs, rhs);
    }
    return lhs;
  }

  Operand Unary(size_t& i, size_t e) {
    const Nested level(nesting_);
    if (t_[i].IsSymbol("-") || t_[i].IsSymbol("+")) {
      const bool minus = t_[i].IsSymbol("-");
      ++i;
      Operand o = Unary(i, e);
      if (!minus) return o;
      return Operand{"ORA_NEG(" + o.text + ")", o.colType.empty() ? "" : "NUMBER", "", true};
    }
    return Primary(i, e);
  }

  Operand Primary(size_t& i, size_t e) {
    const Token& k = t_[i];
    switch (k.kind) {
      case TokenKind::Number: {
        ++i;
        // a literal longer than a double holds goes in whole
        const auto d = Decimal::Parse(k.text);
        if (d && !d->ToInt64() && !d->FitsDouble()) return {HexBlob(d->Exact()), "NUMBER", "", true};
        return {k.text, "NUMBER", ""};
      }
      case TokenKind::String: {
        ++i;
        const std::string v = k.StringValue();
        if (v.empty()) return {"NULL", "", ""};
        return {SqlLiteral(v), "VARCHAR2(" + std::to_string(std::max<size_t>(1, v.size())) + ")", ""};
      }
      case TokenKind::Bind:
        ++i;
        return {":" + k.upper, "", k.upper};
      case TokenKind::Symbol: {
        const size_t c = Close(i);
        if (i + 1 < c && (t_[i + 1].Is("SELECT") || t_[i + 1].Is("WITH"))) {
          const bool scalar = i == 0 || !(t_[i - 1].Is("IN") || t_[i - 1].Is("EXISTS") || t_[i - 1].Is("ANY") ||
                                           t_[i - 1].Is("SOME") || t_[i - 1].Is("ALL"));
          const std::string inner = Query(i + 1, c);
          i = c + 1;
          if (!scalar || block_.star || block_.names.size() != 1) return {"(" + inner + ")", "", ""};
          if (block_.single) return {"(" + inner + ")", block_.order[0], ""};
          // a scalar subquery gives one value: a second row is ORA-01427
          const std::string v = QuoteName(block_.names[0]);
          return {"(SELECT CASE WHEN COUNT(*) > 1 THEN ORA_RAISE(1427) ELSE MAX(" + v + ") END FROM (SELECT * FROM (" +
                      inner + ") LIMIT 2))",
                  block_.order[0], ""};
        }
        // a parenthesized expression keeps its type
        size_t j = i + 1;
        if (StartsOperand(j, c) || ((t_[j].IsSymbol("-") || t_[j].IsSymbol("+")) && StartsOperand(j + 1, c))) {
          Operand o = Expr(j, c, 1);
          if (j == c) {
            i = c + 1;
            o.text = "(" + o.text + ")";
            o.bind.clear();
            return o;
          }
        }
        const std::string inner = Seq(i + 1, c);
        i = c + 1;
        return {"(" + inner + ")", "", ""};
      }
      default:
        break;
    }
    if (k.Is("CASE")) {
      const size_t end = CaseEnd(i, e);
      const Operand result = CaseResult(i + 1, end);
      std::string body;
      {
        const InCase inside(caseDepth_);
        body = Seq(i + 1, end);
      }
      i = end + 1;
      return {"CASE " + body + " END", result.colType, "", result.exact};
    }
    if (k.Is("NULL")) {
      ++i;
      return {"NULL", "", ""};
    }
    if (k.Is("DATE") && i + 1 < e && t_[i + 1].kind == TokenKind::String) {
      const std::string v = t_[i + 1].StringValue();
      int y = 0, m = 0, d = 0;
      if (std::sscanf(v.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || !dt::ValidDate(y, m, d))
        throw Error(1861, "ORA-01861: literal does not match format string");
      i += 2;
      return {HexBlob(dt::Encode(static_cast<double>(dt::DayNumber(y, m, d)))), "", ""};
    }
    // a dotted name, maybe with a database link, a call or an outer-join mark
    std::vector<const Token*> parts{&k};
    ++i;
    while (i + 1 < e && t_[i].IsSymbol(".") &&
           (t_[i + 1].kind == TokenKind::Word || t_[i + 1].kind == TokenKind::QuotedName)) {
      parts.push_back(&t_[i + 1]);
      i += 2;
    }
    std::string link;
    if (i + 1 < e && t_[i].IsSymbol("@") && t_[i + 1].kind == TokenKind::Word) {
      link = t_[i + 1].upper;
      i += 2;
    }
    if (i < e && t_[i].IsSymbol("(")) {
      if (i + 3 <= e && t_[i + 1].IsSymbol("+") && t_[i + 2].IsSymbol(")")) {
        outerMarks_.push_back(parts.size() > 1 ? Name(*parts[parts.size() - 2]) : "");
        i += 3;
        return NameRef(parts, link);
      }
      return Call(parts, i, e);
    }
    return NameRef(parts, link);
  }

  std::string Joined(const std::vector<const Token*>& parts, size_t count) const {
    std::string r;
    for (size_t k = 0; k < count; ++k) r += (k ? "." : "") + Name(*parts[k]);
    return r;
  }

  std::string RoutineName(const std::vector<const Token*>& parts) const {
    const std::string full = Joined(parts, parts.size());
    if (parts.size() > 1 && r_.IsSchema(Name(*parts[0])) && r_.IsRoutine(full)) return full;
    const std::string withSchema = r_.DefaultSchema() + "." + full;
    if (r_.IsRoutine(withSchema)) return withSchema;
    if (r_.IsRoutine("NORVA." + full)) return "NORVA." + full;
    return {};
  }

  std::string ColumnTypeOf(const std::string& qualifier, const std::string& column) const {
    for (const auto& [alias, table] : scope_) {
      if (!qualifier.empty() && alias != qualifier) continue;
      std::string type = r_.ColumnType(table, column);
      if (!type.empty()) return type;
    }
    for (const auto& d : derived_) {
      if (!qualifier.empty() && d.alias != qualifier) continue;
      if (auto it = d.types.find(column); it != d.types.end() && !it->second.empty()) return it->second;
      for (const auto& table : d.tables)
        if (std::string type = r_.ColumnType(table, column); !type.empty()) return type;
    }
    return {};
  }

  Operand NameRef(const std::vector<const Token*>& parts, const std::string& link) {
    const size_t n = parts.size();
    const std::string last = parts[n - 1]->kind == TokenKind::Word ? parts[n - 1]->upper : "";
    if (n >= 2 && (last == "NEXTVAL" || last == "CURRVAL")) {
      std::string seq = Joined(parts, n - 1);
      if (n == 2) seq = r_.DefaultSchema() + "." + seq;
      return {std::string(last == "NEXTVAL" ? "ORA_NEXTVAL(" : "ORA_CURRVAL(") + SqlLiteral(seq) + ", " +
                  SqlLiteral(link) + ")",
              "", ""};
    }
    if (n == 1 && parts[0]->kind == TokenKind::Word) {
      const std::string& w = parts[0]->upper;
      if (w == "SYSDATE" || w == "CURRENT_DATE" || w == "SYSTIMESTAMP" || w == "CURRENT_TIMESTAMP")
        return {"ORA_SYSDATE()", "DATE", ""};
      if (w == "USER") return {"ORA_USER()", "VARCHAR2(30)", ""};
      if (w == "ROWNUM") return {rownumColumn_ ? QuoteName("ORA$ROWNUM") : "ROW_NUMBER() OVER ()", "NUMBER", ""};
      if (w == "SESSIONTIMEZONE") return {"ORA_SESSIONTIMEZONE()", "VARCHAR2(75)", ""};
      if (w == "LEVEL") throw Error(997, "ORA-00997: hierarchical queries are not supported here");
    }
    if (std::string routine = RoutineName(parts); !routine.empty() && (n > 1 || !IsColumnInScope(Name(*parts[0]))))
      return {"ORA_CALL(" + SqlLiteral(routine) + ")", "", ""};
    if (source_) {
      if (auto column = SourceColumn(parts)) return *column;
    }
    if (n == 3 && r_.IsSchema(Name(*parts[0])))
      return {Ident(*parts[1]) + "." + Ident(*parts[2]), ColumnTypeOf(Name(*parts[1]), Name(*parts[2])), ""};
    if (n == 2) return {Ident(*parts[0]) + "." + Ident(*parts[1]), ColumnTypeOf(Name(*parts[0]), Name(*parts[1])), ""};
    if (n == 1) return {Ident(*parts[0]), ColumnTypeOf("", Name(*parts[0])), ""};
    std::string r;
    for (size_t k = 0; k < n; ++k) r += (k ? "." : "") + Ident(*parts[k]);
    return {r, "", ""};
  }

  bool IsColumnInScope(const std::string& column) const { return !ColumnTypeOf("", column).empty(); }

  // A column of the join made a row source, unless a block inside it names its own.
  std::optional<Operand> SourceColumn(const std::vector<const Token*>& parts) const {
    const size_t n = parts.size();
    std::string alias, column = Name(*parts[n - 1]);
    if (n == 3 && r_.IsSchema(Name(*parts[0]))) alias = Name(*parts[1]);
    else if (n == 2) alias = Name(*parts[0]);
    else if (n != 1) return std::nullopt;
    for (size_t k = sourceScope_; k < scope_.size(); ++k)
      if (alias.empty() ? !r_.ColumnType(scope_[k].second, column).empty() : scope_[k].first == alias) return std::nullopt;
    for (const auto& [key, name] : *source_)
      if (key.second == column && (alias.empty() || key.first == alias))
        return Operand{QuoteName("ORA$SOURCE") + "." + QuoteName(name), ColumnTypeOf(key.first, column), ""};
    return std::nullopt;
  }

  // The operands of an argument list; an argument that is not one expression (COUNT(DISTINCT x))
  // is kept as clause text, of no known type.
  std::vector<Operand> ArgOperands(size_t b, size_t e) {
    std::vector<Operand> args;
    for (const auto& [ab, ae] : SplitCommas(b, e)) {
      size_t j = ab;
      const bool sign = ab < ae && (t_[ab].IsSymbol("-") || t_[ab].IsSymbol("+")) && StartsOperand(ab + 1, ae);
      if (StartsOperand(ab, ae) || sign) {
        Operand o = Expr(j, ae, 1);
        if (j == ae) {
          args.push_back(std::move(o));
          continue;
        }
      }
      args.push_back(Operand{Seq(ab, ae), "", ""});
    }
    return args;
  }

  static std::string Joined(const std::vector<Operand>& args) {
    std::string r;
    for (const auto& a : args) r += (r.empty() ? "" : ", ") + a.text;
    return r;
  }

  std::string Args(size_t b, size_t e) { return Joined(ArgOperands(b, e)); }

  // The operand [b, e) would give, without leaving any trace in the translation.
  Operand Probe(size_t b, size_t e) {
    if (!StartsOperand(b, e)) return {};
    if (auto known = probes_.find({b, e}); known != probes_.end()) return known->second;
    const Translation saved = tr_;
    const auto marks = outerMarks_;
    const Derived block = block_;
    Operand o;
    try {
      size_t j = b;
      o = Expr(j, e, 1);
      if (j != e) o = {};
    } catch (const Error& error) {
      if (error.Code() == 36) throw;  // too deep for the translation too
      o = {};
    }
    tr_ = saved;
    outerMarks_ = marks;
    block_ = block;
    probes_[{b, e}] = o;
    return o;
  }

  // The first result of a CASE (between CASE and its END) of known type.
  Operand CaseResult(size_t b, size_t e) {
    const auto marks = TopLevel(b, e, [&](size_t k) { return t_[k].Is("THEN") || t_[k].Is("ELSE") || t_[k].Is("WHEN"); });
    for (size_t m = 0; m < marks.size(); ++m) {
      if (t_[marks[m]].Is("WHEN")) continue;
      const size_t end = m + 1 < marks.size() ? marks[m + 1] : e;
      Operand o = Probe(marks[m] + 1, end);
      if (!o.colType.empty()) return o;
    }
    return {};
  }

  Operand Call(const std::vector<const Token*>& parts, size_t& i, size_t e) {
    const size_t open = i, close = Close(open);
    i = close + 1;
    Operand r;
    if (parts.size() == 2 && parts[0]->Is("DBMS_LOB") && parts[1]->Is("GETLENGTH")) {
      r = {"ORA_LOBLENGTH(" + Args(open + 1, close) + ")", "NUMBER", ""};
    } else if (parts.size() == 1 && parts[0]->kind == TokenKind::Word && RoutineName(parts).empty()) {
      r = BuiltinCall(parts[0]->upper, open + 1, close);
      if (parts[0]->Is("LISTAGG")) r.text = WithinGroup(r.text, i, e);
    } else {
      const std::string routine = RoutineName(parts);
      if (routine.empty()) {
        std::string shown;
        for (const Token* p : parts) shown += (shown.empty() ? "\"" : ".\"") + Name(*p) + "\"";
        throw Error(904, "ORA-00904: " + shown + ": invalid identifier");
      }
      const std::vector<Operand> operands = ArgOperands(open + 1, close);
      const std::string args = Joined(operands);
      r.text = "ORA_CALL(" + SqlLiteral(routine) + (args.empty() ? "" : ", " + args) + ")";
      if (!operands.empty() && std::all_of(operands.begin(), operands.end(), IsText))
        if (const std::string form = r_.SqliteFormOf(routine, operands.size()); !form.empty()) r.text = form + "(" + args + ")";
      if (operands.size() == 1)
        if (std::string joined = JoinedRowForm(routine, operands[0].text, r.cut); !joined.empty()) r.text = r.cutOf = joined;
    }
    if (i < e && t_[i].Is("OVER") && i + 1 < e && t_[i + 1].IsSymbol("(")) {
      const size_t oc = Close(i + 1);
      r.text += " OVER (" + Seq(i + 2, oc) + ")";
      i = oc + 1;
    }
    return r;
  }

  // A query's call of a function that reads the row of a table that the query's block joins by the
  // same key to the same value: the function's expression over the joined row ("" when none),
  // and into `cut` its cut form over the same row when it has one.
  std::string JoinedRowForm(const std::string& routine, const std::string& argument, std::string& cut) const {
    if (tr_.kind != StatementKind::Query || !joinedKeys_) return {};
    const RowLookup* lookup = r_.RowLookupOf(routine);
    if (!lookup) return {};
    for (const JoinedKey& k : *joinedKeys_) {
      if (k.table != lookup->table || k.key != lookup->key || k.value != argument) continue;
      auto over = [&](const std::string& form) {
        std::string e;
        for (char c : form) e += c == '$' ? QuoteName(k.alias) : std::string(1, c);
        return e;
      };
      cut = lookup->cut.empty() ? std::string() : "(" + over(lookup->cut) + ")";
      return "(" + over(lookup->expression) + ")";
    }
    return {};
  }

  // The tables a block outer-joins by one equality of a column to a value, and nothing else.
  std::vector<JoinedKey> JoinedKeys(const std::vector<FromItem>& from, const std::map<size_t, std::vector<std::string>>& conditions,
                                    size_t scopeMark) const {
    std::vector<JoinedKey> keys;
    for (const auto& [index, conds] : conditions) {
      if (conds.size() != 1 || from[index].alias.empty()) continue;
      const std::string& alias = from[index].alias;
      std::string table;
      for (size_t k = scopeMark; k < scope_.size(); ++k)
        if (scope_[k].first == alias) table = scope_[k].second;
      const std::string prefix = QuoteName(alias) + ".\"";
      const std::string& c = conds[0];
      const size_t eq = c.find("\" = ");
      if (table.empty() || c.rfind(prefix, 0) != 0 || eq == std::string::npos) continue;
      const std::string column = c.substr(prefix.size(), eq - prefix.size());
      if (column.find('"') != std::string::npos) continue;
      keys.push_back({alias, table, column, c.substr(eq + 4)});
    }
    return keys;
  }

  // LISTAGG(x, sep) WITHIN GROUP (ORDER BY k [ASC|DESC] [NULLS FIRST|LAST], ...): the keys follow
  // the value and the separator, with their directions in a text ('A' ascending, 'D' descending;
  // lower case when the nulls go the other way).
  std::string WithinGroup(const std::string& call, size_t& i, size_t e) {
    if (!(i + 4 < e && t_[i].Is("WITHIN") && t_[i + 1].Is("GROUP") && t_[i + 2].IsSymbol("(") && t_[i + 3].Is("ORDER") &&
          t_[i + 4].Is("BY")))
      throw Error(2000, "ORA-02000: missing WITHIN keyword");
    const size_t close = Close(i + 2);
    std::string directions, keys;
    for (const auto& [kb, ke] : SplitCommas(i + 5, close)) {
      size_t end = ke;
      bool desc = false, nullsFirst = false, nullsGiven = false;
      while (end > kb && t_[end - 1].kind == TokenKind::Word &&
             (t_[end - 1].Is("ASC") || t_[end - 1].Is("DESC") || t_[end - 1].Is("FIRST") || t_[end - 1].Is("LAST") ||
              t_[end - 1].Is("NULLS"))) {
        desc = desc || t_[end - 1].Is("DESC");
        if (t_[end - 1].Is("FIRST") || t_[end - 1].Is("LAST")) nullsGiven = true, nullsFirst = t_[end - 1].Is("FIRST");
        --end;
      }
      const bool usual = !nullsGiven || nullsFirst == desc;
      directions += desc ? (usual ? 'D' : 'd') : (usual ? 'A' : 'a');
      keys += ", " + Seq(kb, end);
    }
    i = close + 1;
    return call + ", " + SqlLiteral(directions) + keys + ")";
  }

  // A built-in function: its SQL and the type Oracle gives its result.
  Operand BuiltinCall(const std::string& name, size_t b, size_t e) {
    if (name == "TRIM") {
      auto from = TopLevel(b, e, [&](size_t k) { return t_[k].Is("FROM"); });
      if (!from.empty()) {
        size_t k = b;
        std::string fn = "TRIM";
        if (t_[k].Is("LEADING")) fn = "LTRIM", ++k;
        else if (t_[k].Is("TRAILING")) fn = "RTRIM", ++k;
        else if (t_[k].Is("BOTH")) ++k;
        const std::string set = k < from[0] ? Seq(k, from[0]) : "' '";
        return {fn + "(" + Seq(from[0] + 1, e) + ", " + set + ")", "VARCHAR2(4000)", ""};
      }
    }
    if (name == "EXTRACT") {
      auto from = TopLevel(b, e, [&](size_t k) { return t_[k].Is("FROM"); });
      if (from.empty() || from[0] != b + 1) throw Error(907, "ORA-00907: missing right parenthesis");
      return {"ORA_EXTRACT(" + SqlLiteral(t_[b].upper) + ", " + Seq(from[0] + 1, e) + ")", "NUMBER", ""};
    }
    if (name == "CAST") {
      auto as = TopLevel(b, e, [&](size_t k) { return t_[k].Is("AS"); });
      if (as.empty()) throw Error(905, "ORA-00905: missing keyword");
      std::string type;
      for (size_t k = as[0] + 1; k < e; ++k) type += t_[k].kind == TokenKind::Word ? t_[k].upper : t_[k].text;
      return {"ORA_CAST(" + Seq(b, as[0]) + ", " + SqlLiteral(type) + ")", type, "", TargetOf(type) == BindTarget::Number};
    }
    std::vector<Operand> args = ArgOperands(b, e);
    static const std::map<std::string, std::string> renamed = {
        {"NVL", "IFNULL"}, {"GREATEST", "ORA_GREATEST"}, {"LEAST", "ORA_LEAST"}, {"SUM", "ORA_SUM"},
        {"AVG", "ORA_AVG"}, {"LENGTHB", "LENGTH"}, {"SUBSTRB", "SUBSTR"}, {"TRUNC", "ORA_TRUNC"},
        {"ROUND", "ORA_ROUND"}, {"REPLACE", "ORA_REPLACE"}, {"UPPER", "ORA_UPPER"}, {"LOWER", "ORA_LOWER"},
        {"SUBSTR", "ORA_SUBSTR"}, {"INSTR", "ORA_INSTR"}, {"LENGTH", "ORA_LENGTH"}, {"TRIM", "ORA_TRIM"},
        {"LTRIM", "ORA_LTRIM"}, {"RTRIM", "ORA_RTRIM"}, {"ABS", "ORA_ABS"}, {"MOD", "ORA_MOD"},
        {"SIGN", "ORA_SIGN"}, {"CHR", "ORA_CHR"}, {"ASCII", "ORA_ASCII"}, {"LISTAGG", "ORA_LISTAGG"}};
    // the first characters of a function's form over a joined row: its own cut form
    if (name == "SUBSTR" && args.size() == 3 && !args[0].cut.empty() && args[0].text == args[0].cutOf && args[1].text == "1" &&
        PositiveWhole(args[2].text)) {
      std::string cut;
      for (char c : args[0].cut) cut += c == '#' ? args[2].text : std::string(1, c);
      Operand r{cut, BuiltinType(name, b, e, args), ""};
      r.alwaysText = true;
      return r;
    }
    auto it = renamed.find(name);
    std::string text = (it == renamed.end() ? name : it->second) + "(" + Joined(args);
    // SUM of quotients adds each quotient as it is computed, without handing it to SQLite first
    if (name == "SUM" && args.size() == 1 && IsQuotient(args[0])) text = "ORA_SUMDIV(" + args[0].quotient;
    // SQLite orders the exact form of long numbers after every number: MAX and MIN of computed
    // numbers compare as numbers
    if ((name == "MAX" || name == "MIN") && args.size() == 1 && args[0].exact) text = "ORA_" + name + "(" + args[0].text;
    if (name == "LISTAGG") {
      if (args.empty() || args.size() > 2) throw Error(909, "ORA-00909: invalid number of arguments");
      if (args.size() == 1) text += ", NULL";
      return {text, "VARCHAR2(4000)", ""};
    }
    // REPLACE of a TO_CHAR (how a number is written with a point) runs as one function, which
    // takes TO_CHAR's argument count first
    if (name == "REPLACE" && (args.size() == 2 || args.size() == 3) && !args[0].charArgs.empty() &&
        args[0].text == "TO_CHAR(" + args[0].charArgs + ")")
      text = "ORA_TOCHAR_REPLACE(" + std::to_string(args[0].charArgCount) + ", " + args[0].charArgs + ", " +
             Joined(std::vector<Operand>(args.begin() + 1, args.end()));
    if (name == "DECODE")
      if (auto c = DecodeAsCase(b, e, args)) return {*c, BuiltinType(name, b, e, args), "", ExactResult(name, args)};
    // NVL2 of a column, a bind or a literal chosen: SQLite's CASE, which hands the chosen one on
    // without a call
    if (name == "NVL2" && args.size() == 3 && Inert(args[1]) && Inert(args[2]))
      return {"CASE WHEN (" + args[0].text + ") IS NULL THEN " + args[2].text + " ELSE " + args[1].text + " END",
              BuiltinType(name, b, e, args), "", ExactResult(name, args)};
    // REPLACE of a REPLACE, searching and putting in columns, binds or literals: one call that
    // makes the replacements in turn
    std::string replaces;
    if (name == "REPLACE" && (args.size() == 2 || args.size() == 3) && text.rfind("ORA_REPLACE(", 0) == 0) {
      const std::string pair = args[1].text + ", " + (args.size() == 3 ? args[2].text : std::string("NULL"));
      const bool chained = !args[0].replaces.empty() && args[0].text == args[0].replacesCall && Inert(args[1]) &&
                           (args.size() == 2 || Inert(args[2]));
      replaces = (chained ? args[0].replaces : args[0].text) + ", " + pair;
      if (chained) text = "ORA_REPLACES(" + replaces;
    }
    Operand r{text + ")", BuiltinType(name, b, e, args), ""};
    r.replaces = replaces;
    r.replacesCall = r.text;
    r.exact = ExactResult(name, args);
    static const std::set<std::string> textFunctions = {"TO_CHAR", "SUBSTR", "UPPER", "LOWER", "INITCAP", "TRIM", "LTRIM",
                                                        "RTRIM", "REPLACE", "LPAD", "RPAD", "TRANSLATE", "CHR"};
    r.alwaysText = textFunctions.count(name) > 0;
    if (name == "TO_CHAR" && !args.empty() && args.size() <= 3) r.charArgs = Joined(args), r.charArgCount = args.size();
    return r;
  }

  // DECODE as the CASE that gives the same, where the comparisons are SQLite's own: one NULL search
  // (any expression), or text literals searched in a text. The CASE leaves the results it does not
  // choose unevaluated, so they must be ones whose evaluation cannot fail or change anything: a
  // literal, a bind, a column (no function call in their translation).
  std::optional<std::string> DecodeAsCase(size_t b, size_t e, const std::vector<Operand>& args) const {
    if (args.size() < 3) return std::nullopt;
    const auto ranges = SplitCommas(b, e);
    if (ranges.size() != args.size()) return std::nullopt;
    auto isNull = [&](size_t k) {
      const auto [ab, ae] = ranges[k];
      return ae == ab + 1 && (t_[ab].Is("NULL") || (t_[ab].kind == TokenKind::String && t_[ab].StringValue().empty()));
    };
    auto isText = [&](size_t k) {
      const auto [ab, ae] = ranges[k];
      return ae == ab + 1 && t_[ab].kind == TokenKind::String && !t_[ab].StringValue().empty();
    };
    auto inert = [&](size_t k) { return args[k].text.find('(') == std::string::npos; };
    const size_t pairs = (args.size() - 1) / 2;
    const bool withDefault = (args.size() - 1) % 2 == 1;
    for (size_t p = 0; p < pairs; ++p)
      if (!inert(2 + 2 * p)) return std::nullopt;
    if (withDefault && !inert(args.size() - 1)) return std::nullopt;
    const std::string otherwise = withDefault ? " ELSE " + args.back().text : "";
    if (pairs == 1 && isNull(1)) return "CASE WHEN " + args[0].text + " IS NULL THEN " + args[2].text + otherwise + " END";
    auto isNumber = [&](size_t k) {
      const auto [ab, ae] = ranges[k];
      return ae == ab + 1 && IsPlainLiteral(t_[ab], args[k].text) && t_[ab].kind == TokenKind::Number;
    };
    auto all = [&](auto&& searched) {
      for (size_t p = 0; p < pairs; ++p)
        if (!searched(1 + 2 * p)) return false;
      return true;
    };
    const Operand& subject = args[0];
    // a text column holds texts (its affinity turns a number stored into it into its text), a
    // number column numbers: SQLite's equality is Oracle's there
    const bool textSubject = subject.alwaysText || (IsName(subject) && IsText(subject));
    const bool numberSubject = IsName(subject) && TargetOf(subject.colType) == BindTarget::Number;
    std::string c;
    if ((textSubject && all(isText)) || (numberSubject && all(isNumber))) {
      c = "CASE " + subject.text;
      for (size_t p = 0; p < pairs; ++p) c += " WHEN " + args[1 + 2 * p].text + " THEN " + args[2 + 2 * p].text;
    } else if (IsConstant(subject) && (all(isText) || all(isNumber))) {
      // a bind or a literal searched: each comparison is Oracle's, made once a run (a function of
      // constants is worked out before the rows)
      c = "CASE";
      for (size_t p = 0; p < pairs; ++p)
        c += " WHEN ORA_CMP(" + subject.text + ", " + args[1 + 2 * p].text + ") = 0 THEN " + args[2 + 2 * p].text;
    } else {
      return std::nullopt;
    }
    return c + otherwise + " END";
  }

  // A column, a bind or a literal: no function call in its translation.
  static bool Inert(const Operand& o) { return o.text.find('(') == std::string::npos; }

  // A bare bind or a literal: the same value at every row of a run.
  static bool IsConstant(const Operand& o) {
    if (!o.bind.empty()) return o.text == ":" + o.bind;
    if (o.text.empty()) return false;
    if (o.text[0] == '\'') return o.text.find('\'', 1) == o.text.size() - 1;
    return std::all_of(o.text.begin(), o.text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
  }

  static bool IsQuotient(const Operand& o) {
    if (o.quotient.empty()) return false;
    const std::string division = "ORA_DIV(" + o.quotient + ")";
    return o.text == division || o.text == "(" + division + ")";
  }

  static bool AnyExact(const std::vector<Operand>& args, size_t from = 0) {
    for (size_t k = from; k < args.size(); ++k)
      if (args[k].exact) return true;
    return false;
  }

  // Whether a built-in's result may be a number in the exact form.
  static bool ExactResult(const std::string& name, const std::vector<Operand>& args) {
    static const std::set<std::string> computed = {"SUM", "AVG", "TO_NUMBER", "POWER", "SQRT", "MONTHS_BETWEEN"};
    static const std::set<std::string> passing = {"NVL", "COALESCE", "NVL2", "DECODE", "GREATEST", "LEAST", "MAX", "MIN",
                                                  "ROUND", "TRUNC", "ABS", "MOD", "CEIL", "FLOOR"};
    if (computed.count(name)) return true;
    return passing.count(name) && AnyExact(args);
  }

  // The first of the operands from `from` on, every second one, of known type.
  static std::string FirstType(const std::vector<Operand>& args, size_t from, size_t step) {
    for (size_t k = from; k < args.size(); k += step)
      if (!args[k].colType.empty()) return args[k].colType;
    return {};
  }

  // The type Oracle gives a call of a built-in function, where the call or its arguments tell it.
  std::string BuiltinType(const std::string& name, size_t b, size_t e, const std::vector<Operand>& args) const {
    if (name == "RPAD" || name == "LPAD") {
      auto commas = TopLevel(b, e, [&](size_t k) { return t_[k].IsSymbol(","); });
      if (!commas.empty() && commas[0] + 2 == (commas.size() > 1 ? commas[1] : e) && t_[commas[0] + 1].kind == TokenKind::Number)
        return "VARCHAR2(" + t_[commas[0] + 1].text + ")";
      return "VARCHAR2(4000)";
    }
    if (name == "NVL" || name == "COALESCE" || name == "GREATEST" || name == "LEAST" || name == "MAX" || name == "MIN")
      return FirstType(args, 0, 1);
    if (name == "NVL2") return FirstType(args, 1, 1);
    if (name == "DECODE") {
      // the results: the third argument, the fifth ..., and a default last when the count is even
      std::string type = FirstType(args, 2, 2);
      if (type.empty() && args.size() % 2 == 0 && !args.empty()) type = args.back().colType;
      return type;
    }
    if (name == "ROUND" || name == "TRUNC")
      return !args.empty() && TargetOf(args[0].colType) == BindTarget::Date ? "DATE" : (args.empty() || args[0].colType.empty() ? "" : "NUMBER");
    static const std::set<std::string> text = {"TO_CHAR", "SUBSTR", "UPPER", "LOWER", "INITCAP", "TRIM", "LTRIM", "RTRIM",
                                               "REPLACE", "TRANSLATE", "CHR", "SUBSTRB"};
    static const std::set<std::string> dates = {"TO_DATE", "ADD_MONTHS", "LAST_DAY"};
    static const std::set<std::string> numbers = {"COUNT", "SUM", "AVG", "TO_NUMBER", "LENGTH", "INSTR", "MOD", "ABS",
                                                  "SIGN", "CEIL", "FLOOR", "POWER", "SQRT", "MONTHS_BETWEEN", "ASCII", "EXTRACT",
                                                  "LENGTHB", "ROW_NUMBER", "RANK", "DENSE_RANK"};
    if (text.count(name)) return "VARCHAR2(4000)";
    if (dates.count(name)) return "DATE";
    if (numbers.count(name)) return "NUMBER";
    return {};
  }

  // ---- queries ----

  std::string Query(size_t b, size_t e) {
    const Nested level(nesting_);
    const Depth outsideCase(caseDepth_);
    std::string out;
    size_t i = b;
    if (t_[i].Is("WITH")) {
      out = "WITH";
      ++i;
      for (;;) {
        if (i + 2 >= e || !t_[i + 1].Is("AS") || !t_[i + 2].IsSymbol("(")) Fail(905, "missing keyword");
        cteNames_.insert(Name(t_[i]));
        const size_t c = Close(i + 2);
        out += " " + Ident(t_[i]) + " AS (" + Query(i + 3, c) + ")";
        i = c + 1;
        if (i < e && t_[i].IsSymbol(",")) {
          out += ",";
          ++i;
          continue;
        }
        break;
      }
    }
    auto ops = TopLevel(i, e, [&](size_t k) {
      return t_[k].Is("UNION") || t_[k].Is("MINUS") || t_[k].Is("INTERSECT") || t_[k].Is("EXCEPT");
    });
    size_t start = i;
    Derived first;
    const bool outerCompound = compound_;
    for (size_t k = 0; k <= ops.size(); ++k) {
      const size_t end = k < ops.size() ? ops[k] : e;
      compound_ = !ops.empty();
      Append(out, Block(start, end));
      compound_ = outerCompound;
      if (k == 0) first = block_;
      if (k < ops.size()) {
        const Token& op = t_[ops[k]];
        start = ops[k] + 1;
        std::string word = op.Is("MINUS") ? "EXCEPT" : op.upper;
        if (start < e && t_[start].Is("ALL")) {
          word += " ALL";
          ++start;
        }
        Append(out, word);
      }
    }
    block_ = std::move(first);
    block_.single = block_.single && ops.empty();
    return out;
  }

  std::string Block(size_t b, size_t e) {
    if (t_[b].IsSymbol("(") && Close(b) == e - 1) return "SELECT * FROM (" + Query(b + 1, e - 1) + ")";
    if (t_[b].IsSymbol("(")) {
      const size_t c = Close(b);
      return "SELECT * FROM (" + Query(b + 1, c) + ") " + Seq(c + 1, e);
    }
    if (!t_[b].Is("SELECT")) Fail(928, "missing SELECT keyword");
    return SelectBlock(b, e);
  }

  std::string SelectBlock(size_t b, size_t e) {
    size_t i = b + 1;
    std::string head = "SELECT";
    if (i < e && (t_[i].Is("DISTINCT") || t_[i].Is("UNIQUE"))) {
      head += " DISTINCT";
      ++i;
    } else if (i < e && t_[i].Is("ALL")) {
      ++i;
    }
    auto clauses = TopLevel(i, e, [&](size_t k) {
      const Token& t = t_[k];
      return t.Is("FROM") || t.Is("WHERE") || (t.Is("GROUP") && k + 1 < e && t_[k + 1].Is("BY")) ||
             t.Is("HAVING") || (t.Is("ORDER") && k + 1 < e && t_[k + 1].Is("BY")) ||
             (t.Is("FOR") && k + 1 < e && t_[k + 1].Is("UPDATE")) || t.Is("CONNECT") ||
             (t.Is("START") && k + 1 < e && t_[k + 1].Is("WITH"));
    });
    auto clauseEnd = [&](size_t pos) {
      for (size_t c : clauses)
        if (c > pos) return c;
      return e;
    };
    auto findClause = [&](const char* word) -> std::optional<size_t> {
      for (size_t c : clauses)
        if (t_[c].Is(word)) return c;
      return std::nullopt;
    };
    const size_t itemsEnd = clauses.empty() ? e : clauses[0];
    if (findClause("CONNECT") || findClause("START"))
      throw Error(997, "ORA-00997: hierarchical queries are not supported here");

    const size_t scopeMark = scope_.size(), derivedMark = derived_.size();
    std::vector<FromItem> from;
    if (auto f = findClause("FROM")) {
      for (const auto& [fb, fe] : SplitCommas(*f + 1, clauseEnd(*f))) from.push_back(FromEntry(fb, fe));
    }

    const bool compound = compound_;
    std::string where, limit;
    std::map<size_t, std::vector<std::string>> joinConditions;  // from index -> ON conditions
    std::map<size_t, std::set<size_t>> joinNames;  // from index -> the other tables its ON names
    std::vector<std::pair<size_t, size_t>> filters;  // the conditions every row meets, as written
    if (auto w = findClause("WHERE")) {
      const size_t wb = *w + 1, we = clauseEnd(*w);
      const bool hasOr = !TopLevel(wb, we, [&](size_t k) { return t_[k].Is("OR"); }).empty();
      std::vector<std::string> kept;
      for (const auto& [cb, ce] : hasOr ? std::vector<std::pair<size_t, size_t>>{{wb, we}} : Conjuncts(wb, we)) {
        if (!hasOr) {
          if (std::string rows = RownumLimit(cb, ce); !rows.empty()) {
            limit = limit.empty() ? rows : "MIN(" + limit + ", " + rows + ")";
            continue;
          }
        }
        outerMarks_.clear();
        std::string cond = Seq(cb, ce);
        if (outerMarks_.empty()) {
          kept.push_back(cond);
          if (!hasOr) filters.emplace_back(cb, ce);
          continue;
        }
        const std::string alias = outerMarks_[0];
        size_t index = from.size();
        for (size_t k = 0; k < from.size(); ++k)
          if (from[k].alias == alias) index = k;
        if (alias.empty() || index == from.size() || hasOr)
          throw Error(1468, "ORA-01468: a predicate may reference only one outer-joined table");
        joinConditions[index].push_back(cond);
        for (size_t k = cb; k + 1 < ce; ++k)
          if ((t_[k].kind == TokenKind::Word || t_[k].kind == TokenKind::QuotedName) && t_[k + 1].IsSymbol("."))
            for (size_t f = 0; f < from.size(); ++f)
              if (f != index && from[f].alias == Name(t_[k])) joinNames[index].insert(f);
        outerMarks_.clear();
      }
      for (const auto& c : kept) where += (where.empty() ? "" : " AND ") + c;
    }

    // ROWNUM numbers the rows the FROM and WHERE give, before grouping, DISTINCT and ORDER BY:
    // such a block reads a row source that numbers and limits them (OFFSET 0 keeps SQLite from
    // merging it into the block, which would let the block's ORDER BY choose the rows).
    const bool grouped = Aggregates(i, itemsEnd) || findClause("GROUP") || findClause("HAVING") || head != "SELECT";
    bool numbered = MentionsRownum(i, itemsEnd);  // ROWNUM as a value, outside the WHERE
    for (size_t c : clauses)
      if (!t_[c].Is("WHERE") && !t_[c].Is("FROM")) numbered = numbered || MentionsRownum(c, clauseEnd(c));
    const bool sourceNeeded = (!limit.empty() && (grouped || findClause("ORDER"))) || (grouped && numbered);
    std::string fromText = FromText(from, joinConditions, joinNames);
    const bool alone = from.size() == 1 && joinConditions.empty() && from[0].text.find(" JOIN ") == std::string::npos;
    const std::string rows = (numbered ? ", ROW_NUMBER() OVER () AS " + QuoteName("ORA$ROWNUM") : std::string()) + " FROM " +
                             fromText + (where.empty() ? "" : " WHERE " + where) +
                             (limit.empty() ? "" : " LIMIT MAX(0, " + limit + ") OFFSET 0") + ")";
    // a join becomes a row source whose columns are named "alias.column"
    std::map<std::pair<std::string, std::string>, std::string> joined;
    const auto* outerSource = source_;
    const size_t outerSourceScope = sourceScope_;
    const bool wrapped = sourceNeeded && (alone || (JoinedColumns(scopeMark, derivedMark, joined) && !Stars(i, itemsEnd)));
    const bool outerRownum = rownumColumn_;
    rownumColumn_ = wrapped && numbered;
    if (wrapped && alone) {
      fromText = "(SELECT *" + rows + " AS " + QuoteName(from[0].alias.empty() ? "ORA$SOURCE" : from[0].alias);
    } else if (wrapped) {
      std::string list;
      for (const auto& [key, name] : joined) list += (list.empty() ? "" : ", ") + QuoteName(key.first) + "." + QuoteName(key.second) + " AS " + QuoteName(name);
      fromText = "(SELECT " + list + rows + " AS " + QuoteName("ORA$SOURCE");
      source_ = &joined;
      sourceScope_ = scope_.size();
    }
    if (wrapped) {
      where.clear();
      limit.clear();
    }

    const std::vector<JoinedKey> keys = wrapped ? std::vector<JoinedKey>{} : JoinedKeys(from, joinConditions, scopeMark);
    struct KeysInForce {
      const std::vector<JoinedKey>*& in;
      const std::vector<JoinedKey>* outer;
      ~KeysInForce() { in = outer; }
    } keysInForce{joinedKeys_, joinedKeys_};
    joinedKeys_ = &keys;
    std::string items;
    Derived columns;
    columns.single = Aggregates(i, itemsEnd) && !findClause("GROUP");
    for (const auto& [sb, se] : SplitCommas(i, itemsEnd)) {
      items += (items.empty() ? "" : ", ") + SelectItem(sb, se, columns, scopeMark);
    }

    std::string out = head + " " + items;
    if (!from.empty()) out += " FROM " + fromText;
    if (!where.empty()) out += " WHERE " + where;
    if (auto g = findClause("GROUP")) out += " GROUP BY " + Seq(*g + 2, clauseEnd(*g));
    if (auto h = findClause("HAVING")) out += " HAVING " + Seq(*h + 1, clauseEnd(*h));
    // the ORDER BY of a compound query orders the rows of all its blocks
    if (compound) filters.clear();
    if (auto o = findClause("ORDER")) out += " ORDER BY " + OrderBy(*o + 2, clauseEnd(*o), filters);
    if (!limit.empty()) out += " LIMIT MAX(0, " + limit + ")";
    rownumColumn_ = outerRownum;
    source_ = outerSource;
    sourceScope_ = outerSourceScope;
    scope_.resize(scopeMark);
    derived_.resize(derivedMark);
    block_ = std::move(columns);
    return out;
  }

  // The number of rows a condition on ROWNUM lets through, as SQL ("" when [b, e) is no such
  // condition). Rows are numbered as they pass: ROWNUM = 2 or ROWNUM > 1 lets none through.
  std::string RownumLimit(size_t b, size_t e) {
    if (e < b + 3) return {};
    std::string op;
    std::string bound;
    const Token& o = t_[b + 1];
    const bool comparison = o.kind == TokenKind::Symbol && IsComparison(o);
    if (t_[b].Is("ROWNUM") && comparison) {
      op = o.text;
      bound = Seq(b + 2, e);
    } else if (t_[e - 1].Is("ROWNUM") && t_[e - 2].kind == TokenKind::Symbol && IsComparison(t_[e - 2])) {
      static const std::map<std::string, std::string> mirrored = {{"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}};
      op = t_[e - 2].text;
      if (auto m = mirrored.find(op); m != mirrored.end()) op = m->second;
      bound = Seq(b, e - 2);
    } else {
      return {};
    }
    const std::string all = "9223372036854775807", n = "(" + bound + ")";
    if (op == "<=") return "FLOOR(" + n + ")";
    if (op == "<") return "CEIL(" + n + ") - 1";
    if (op == "=") return "CASE WHEN ORA_CMP(" + n + ", 1) = 0 THEN 1 ELSE 0 END";
    if (op == ">") return "CASE WHEN ORA_CMP(" + n + ", 1) < 0 THEN " + all + " ELSE 0 END";
    if (op == ">=") return "CASE WHEN ORA_CMP(" + n + ", 1) <= 0 THEN " + all + " ELSE 0 END";
    // ROWNUM <> n: the rows before the n-th
    return "CASE WHEN ORA_CMP(" + n + ", 1) >= 0 AND ORA_CMP(" + n + ", FLOOR(" + n + ")) = 0 THEN " + n + " - 1 ELSE " + all + " END";
  }

  // Whether [b, e) (outside subqueries) calls an aggregate function.
  bool Aggregates(size_t b, size_t e) const {
    static const std::set<std::string> names = {"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG"};
    for (size_t k = b; k < e; ++k) {
      if (t_[k].IsSymbol("(") && k + 1 < e && (t_[k + 1].Is("SELECT") || t_[k + 1].Is("WITH"))) {
        k = Close(k);
        continue;
      }
      if (t_[k].kind != TokenKind::Word || !names.count(t_[k].upper) || k + 1 >= e || !t_[k + 1].IsSymbol("(")) continue;
      if (k > b && t_[k - 1].IsSymbol(".")) continue;
      const size_t c = Close(k + 1);
      if (!(c + 1 < e && t_[c + 1].Is("OVER"))) return true;
    }
    return false;
  }

  bool MentionsRownum(size_t b, size_t e) const {
    for (size_t k = b; k < e; ++k) {
      if (t_[k].IsSymbol("(") && k + 1 < e && (t_[k + 1].Is("SELECT") || t_[k + 1].Is("WITH"))) {
        k = Close(k);
        continue;
      }
      if (t_[k].Is("ROWNUM")) return true;
    }
    return false;
  }

  // The tables joined by comma first, then the outer-joined ones in their FROM order, each after
  // the tables its ON names (an ON may name only tables to its left).
  std::string FromText(const std::vector<FromItem>& from, const std::map<size_t, std::vector<std::string>>& joinConditions,
                       const std::map<size_t, std::set<size_t>>& joinNames) const {
    std::string text;
    std::set<size_t> placed;
    for (size_t k = 0; k < from.size(); ++k)
      if (!joinConditions.count(k)) text += (text.empty() ? "" : ", ") + from[k].text, placed.insert(k);
    std::map<size_t, std::vector<std::string>> pending = joinConditions;
    while (!pending.empty()) {
      auto next = pending.begin();
      auto ready = [&](size_t k) {
        const auto names = joinNames.find(k);
        if (names == joinNames.end()) return true;
        for (size_t f : names->second)
          if (!placed.count(f)) return false;
        return true;
      };
      while (next != pending.end() && !ready(next->first)) ++next;
      if (next == pending.end()) Fail(1416, "two tables cannot be outer-joined to each other");
      const auto& [k, conds] = *next;
      std::string on;
      for (const auto& c : conds) on += (on.empty() ? "" : " AND ") + c;
      text += (text.empty() ? "" : " LEFT JOIN ") + from[k].text + " ON " + on;
      if (text.rfind(from[k].text, 0) == 0) Fail(1416, "two tables cannot be outer-joined to each other");
      placed.insert(k);
      pending.erase(next);
    }
    return text;
  }

  // Every column of the block's tables and subqueries, by alias; false when some are not known.
  bool JoinedColumns(size_t scopeMark, size_t derivedMark, std::map<std::pair<std::string, std::string>, std::string>& out) const {
    for (size_t k = scopeMark; k < scope_.size(); ++k) {
      const auto names = r_.ColumnNames(scope_[k].second);
      if (names.empty()) return false;
      for (const auto& c : names) out[{scope_[k].first, c}] = scope_[k].first + "." + c;
    }
    for (size_t k = derivedMark; k < derived_.size(); ++k) {
      if (derived_[k].star || derived_[k].alias.empty()) return false;
      for (const auto& c : derived_[k].names) out[{derived_[k].alias, c}] = derived_[k].alias + "." + c;
    }
    return !out.empty();
  }

  // Whether a select list holds * or alias.*.
  bool Stars(size_t b, size_t e) const {
    for (const auto& [sb, se] : SplitCommas(b, e))
      if (t_[se - 1].IsSymbol("*") && (se == sb + 1 || t_[se - 2].IsSymbol("."))) return true;
    return false;
  }

  std::vector<std::pair<size_t, size_t>> Conjuncts(size_t b, size_t e) const {
    std::vector<std::pair<size_t, size_t>> parts;
    int between = 0;
    size_t start = b;
    for (size_t k : TopLevel(b, e, [&](size_t x) { return t_[x].Is("AND") || t_[x].Is("BETWEEN"); })) {
      if (t_[k].Is("BETWEEN")) {
        ++between;
        continue;
      }
      if (between > 0) {
        --between;
        continue;
      }
      parts.emplace_back(start, k);
      start = k + 1;
    }
    parts.emplace_back(start, e);
    return parts;
  }

  // Oracle sorts NULL as the greatest value. A key the block's `filters` keep from being NULL is
  // left without NULLS FIRST / LAST, which lets an index give the order.
  std::string OrderBy(size_t b, size_t e, const std::vector<std::pair<size_t, size_t>>& filters) {
    std::string out;
    for (const auto& [ob, oe] : SplitCommas(b, e)) {
      size_t ee = oe;  // the expression, before ASC / DESC / NULLS FIRST / NULLS LAST
      while (ee > ob + 1 && (t_[ee - 1].Is("ASC") || t_[ee - 1].Is("DESC") || t_[ee - 1].Is("NULLS") ||
                             t_[ee - 1].Is("FIRST") || t_[ee - 1].Is("LAST")))
        --ee;
      std::string item = Seq(ob, ee);
      // computed numbers sort by their nearest double, as SQLite orders the exact form apart
      for (const char* computed : {"ORA_ADD(", "ORA_SUB(", "ORA_MUL(", "ORA_DIV(", "ORA_NEG(", "ORA_SUM(", "ORA_SUMDIV(", "ORA_AVG("})
        if (item.rfind(computed, 0) == 0) {
          item = "ORA_APPROX(" + item + ")";
          break;
        }
      bool nulls = false, desc = false;
      for (size_t k = ee; k < oe; ++k) {
        nulls = nulls || t_[k].Is("NULLS");
        desc = desc || t_[k].Is("DESC");
        item += " " + t_[k].upper;
      }
      if (!nulls && !KeptFromNull(t_, ob, ee, filters)) item += desc ? " NULLS FIRST" : " NULLS LAST";
      out += (out.empty() ? "" : ", ") + item;
    }
    return out;
  }

  // One item of a select list; `columns` learns its name and declared type.
  std::string SelectItem(size_t b, size_t e, Derived& columns, size_t scopeMark) {
    if (t_[b].IsSymbol("*") && e == b + 1) {
      columns.star = true;
      for (size_t k = scopeMark; k < scope_.size(); ++k) columns.tables.push_back(scope_[k].second);
      for (const auto& d : derived_) {
        for (const auto& [name, type] : d.types) columns.types.emplace(name, type);
        columns.tables.insert(columns.tables.end(), d.tables.begin(), d.tables.end());
      }
      return "*";
    }
    if (e >= b + 3 && t_[e - 1].IsSymbol("*") && t_[e - 2].IsSymbol(".")) {
      // t.* or schema.table.*
      const Token& q = t_[e - 3];
      columns.star = true;
      for (size_t k = scopeMark; k < scope_.size(); ++k)
        if (scope_[k].first == Name(q)) columns.tables.push_back(scope_[k].second);
      return Ident(q) + ".*";
    }
    size_t i = b;
    const Operand op = Expr(i, e, 1);
    if (i < e && t_[i].Is("AS")) ++i;
    if (i < e) {
      if (i + 1 != e || (t_[i].kind != TokenKind::Word && t_[i].kind != TokenKind::QuotedName))
        throw Error(923, "ORA-00923: FROM keyword not found where expected");
      columns.types[t_[i].upper] = op.colType;
      columns.order.push_back(op.colType);
      columns.names.push_back(t_[i].upper);
      return op.text + " AS " + QuoteName(t_[i].upper);
    }
    // no alias: the name Oracle gives the column
    const std::string heading = ResultHeading(t_, b, e);
    columns.types[heading] = op.colType;
    columns.order.push_back(op.colType);
    columns.names.push_back(heading);
    return op.text + " AS " + QuoteName(heading);
  }

  FromItem FromEntry(size_t b, size_t e) {
    size_t i = b;
    FromItem item;
    item.text = TableFactor(i, e, &item.alias);
    while (i < e) {
      const Token& k = t_[i];
      if (k.Is("ON")) {
        auto next = TopLevel(i + 1, e, [&](size_t x) {
          return t_[x].Is("JOIN") || t_[x].Is("LEFT") || t_[x].Is("RIGHT") || t_[x].Is("INNER") ||
                 t_[x].Is("FULL") || t_[x].Is("CROSS") || t_[x].Is("NATURAL");
        });
        const size_t end = next.empty() ? e : next[0];
        item.text += " ON " + Seq(i + 1, end);
        i = end;
      } else if (k.Is("JOIN")) {
        item.text += " JOIN ";
        ++i;
        std::string alias;
        item.text += TableFactor(i, e, &alias);
      } else if (k.Is("USING") && i + 1 < e && t_[i + 1].IsSymbol("(")) {
        const size_t c = Close(i + 1);
        item.text += " USING (" + Seq(i + 2, c) + ")";
        i = c + 1;
      } else if (k.kind == TokenKind::Word) {
        item.text += " " + k.upper;
        ++i;
      } else {
        Fail();
      }
    }
    return item;
  }

  std::string TableFactor(size_t& i, size_t e, std::string* aliasOut) {
    if (t_[i].IsSymbol("(")) {
      const size_t c = Close(i);
      std::string text = "(" + Query(i + 1, c) + ")";
      Derived d = std::move(block_);
      i = c + 1;
      if (i < e && t_[i].Is("AS")) ++i;
      if (i < e && (t_[i].kind == TokenKind::QuotedName || (t_[i].kind == TokenKind::Word && !IsKeyword(t_[i])))) {
        *aliasOut = Name(t_[i]);
        text += " " + Ident(t_[i]);
        ++i;
      }
      d.alias = *aliasOut;
      derived_.push_back(std::move(d));
      return text;
    }
    return TableRef(i, e, true, nullptr, aliasOut);
  }

  // A table name in FROM, UPDATE, DELETE or INSERT INTO position.
  std::string TableRef(size_t& i, size_t e, bool alias, std::string* qualifiedOut, std::string* aliasOut = nullptr) {
    if (i >= e || (t_[i].kind != TokenKind::Word && t_[i].kind != TokenKind::QuotedName)) Fail(903, "invalid table name");
    std::vector<std::string> parts{Name(t_[i])};
    ++i;
    while (i + 1 < e && t_[i].IsSymbol(".") && (t_[i + 1].kind == TokenKind::Word || t_[i + 1].kind == TokenKind::QuotedName)) {
      parts.push_back(Name(t_[i + 1]));
      i += 2;
    }
    std::string link;
    if (i + 1 < e && t_[i].IsSymbol("@") && t_[i + 1].kind == TokenKind::Word) {
      link = t_[i + 1].upper;
      i += 2;
    }
    std::string qualified, sqliteName, shortName = parts.back();
    if (parts.size() == 1 && (cteNames_.count(parts[0]) || parts[0] == "DUAL") && link.empty()) {
      qualified = parts[0];
      sqliteName = Ident(t_[i - 1]);
    } else {
      if (parts.size() == 1) {
        std::string schema = r_.SchemaOfTable(parts[0]);
        qualified = schema.empty() ? r_.DefaultSchema() + "." + parts[0] : schema + "." + parts[0];
      } else if (parts.size() == 2) {
        qualified = parts[0] + "." + parts[1];
      } else {
        Fail(903, "invalid table name");
      }
      if (!r_.IsTable(qualified, link)) {
        throw Error(942, "ORA-00942: table or view does not exist");
      }
      sqliteName = SqliteTableName(qualified, link);
    }
    if (qualifiedOut) *qualifiedOut = qualified;
    std::string aliasName = shortName;
    std::string text = sqliteName;
    if (alias) {
      if (i < e && t_[i].Is("AS")) ++i;
      if (i < e && (t_[i].kind == TokenKind::QuotedName || (t_[i].kind == TokenKind::Word && !IsKeyword(t_[i])))) {
        aliasName = Name(t_[i]);
        text += " AS " + Ident(t_[i]);
        ++i;
      } else if (sqliteName != QuoteName(shortName) && sqliteName != shortName) {
        text += " AS " + QuoteName(shortName);
      }
    }
    scope_.emplace_back(aliasName, qualified);
    if (aliasOut) *aliasOut = aliasName;
    return text;
  }

  std::string Insert(size_t e) {
    size_t i = 1;
    if (i >= e || !t_[i].Is("INTO")) Fail(925, "missing INTO keyword");
    ++i;
    std::string out = "INSERT INTO " + TableRef(i, e, false, &tr_.targetTable);
    std::vector<std::string> columns;
    if (i < e && t_[i].IsSymbol("(") && !(i + 1 < e && (t_[i + 1].Is("SELECT") || t_[i + 1].Is("WITH")))) {
      const size_t c = Close(i);
      for (const auto& [cb, ce] : SplitCommas(i + 1, c)) {
        if (ce != cb + 1) Fail(917, "missing comma");
        columns.push_back(Name(t_[cb]));
      }
      std::string list;
      for (size_t k = i + 1; k < c; ++k) list += t_[k].IsSymbol(",") ? ", " : Ident(t_[k]);
      out += " (" + list + ")";
      i = c + 1;
    }
    if (i < e && t_[i].Is("VALUES")) {
      if (i + 1 >= e || !t_[i + 1].IsSymbol("(")) Fail(917, "missing comma");
      const size_t c = Close(i + 1);
      auto values = SplitCommas(i + 2, c);
      if (!columns.empty() && values.size() != columns.size())
        throw Error(values.size() < columns.size() ? 947 : 913,
                    values.size() < columns.size() ? "ORA-00947: not enough values" : "ORA-00913: too many values");
      if (columns.empty()) {
        // the table's columns in order
        columns = r_.ColumnNames(tr_.targetTable);
        if (values.size() != columns.size())
          throw Error(values.size() < columns.size() ? 947 : 913,
                      values.size() < columns.size() ? "ORA-00947: not enough values" : "ORA-00913: too many values");
      }
      std::string list;
      for (size_t k = 0; k < values.size(); ++k) {
        const auto [vb, ve] = values[k];
        const std::string type = r_.ColumnType(tr_.targetTable, columns[k]);
        if (ve == vb + 1 && t_[vb].kind == TokenKind::Bind) NoteBind(t_[vb].upper, type);
        list += (list.empty() ? "" : ", ") + StoredValue(vb, ve, type, ColumnLabel(tr_.targetTable, columns[k]));
      }
      out += " VALUES (" + list + ")";
      i = c + 1;
      if (i < e) Fail();
    } else if (i < e) {
      out += " " + Query(i, e);
    } else {
      Fail(926, "missing VALUES keyword");
    }
    return out;
  }

  // The value of tokens [b, e) stored into a column of `type`; with bareStores a bare bind into a
  // sized column goes in as it is and its check is noted.
  std::string StoredValue(size_t b, size_t e, const std::string& type, const std::string& label) {
    const std::string value = Seq(b, e);
    if (!bareStores_ || e != b + 1 || t_[b].kind != TokenKind::Bind) return Stored(value, type, label);
    const std::string u = UpperAscii(type);
    StoreCheck check;
    check.bind = t_[b].upper;
    if (const auto size = NumberSize(u)) {
      check.precision = size->first;
      check.scale = size->second;
    } else if ((check.length = TextSize(u)) == 0) {
      return Stored(value, type, label);
    }
    tr_.storeChecks.push_back(std::move(check));
    return value;
  }

  // SET col = value, ... [WHERE ...]: a number keeps its column's scale, as Oracle stores it.
  std::string SetClause(size_t i, size_t e) {
    if (i >= e || !t_[i].Is("SET")) return Seq(i, e);
    const auto where = TopLevel(i + 1, e, [&](size_t k) { return t_[k].Is("WHERE"); });
    const size_t setEnd = where.empty() ? e : where[0];
    std::string out = "SET";
    for (auto [ab, ae] : SplitCommas(i + 1, setEnd)) {
      // SET alias.column = ... and SET schema.table.column = ... : SQLite takes the column alone
      if (ae > ab + 5 && t_[ab + 1].IsSymbol(".") && t_[ab + 3].IsSymbol(".") && t_[ab + 5].IsSymbol("=")) ab += 4;
      if (ae > ab + 3 && t_[ab + 1].IsSymbol(".") && t_[ab + 3].IsSymbol("=")) ab += 2;
      const bool simple = ae > ab + 2 && (t_[ab].kind == TokenKind::Word || t_[ab].kind == TokenKind::QuotedName) &&
                          t_[ab + 1].IsSymbol("=");
      if (!simple) {
        out += (out == "SET" ? " " : ", ") + Seq(ab, ae);
        continue;
      }
      const std::string type = r_.ColumnType(tr_.targetTable, Name(t_[ab]));
      if (ae == ab + 3 && t_[ab + 2].kind == TokenKind::Bind) NoteBind(t_[ab + 2].upper, type);
      out += (out == "SET" ? " " : ", ") + Ident(t_[ab]) + " = " + StoredValue(ab + 2, ae, type, ColumnLabel(tr_.targetTable, Name(t_[ab])));
    }
    if (setEnd < e) out += " " + Seq(setEnd, e);
    return out;
  }
};

}  // namespace

Translation Translate(const std::vector<Token>& tokens, const NameResolver& names,
                      const std::set<std::string>& numberBinds, bool bareStores) {
  CheckGrammar(tokens);
  return Translator(tokens, names, numberBinds, bareStores).Run();
}

}  // namespace oracle
