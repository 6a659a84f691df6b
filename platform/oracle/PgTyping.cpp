// The PostgreSQL target's types of binds: what Oracle infers of a bind from where it stands, so that
// the server is sent a NULL or a text of the type it needs; and the types Oracle declares for select
// items the server declares none for.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "PgDialect.h"
#include "Session.h"
#include "oracle/Text.h"

namespace oracle::pg {

namespace {

using Kind = ParameterType::Kind;

// Token indexes into the statement's token vector, half-open: `s.e - s.b` is the token count, and
// an empty span has both ends equal. Code that reads `t[s.b]` has to rule out the empty span
// first.
struct Span {
  size_t b, e;  // [b, e)
};

// The end of the CASE opened at `c` (the index of its END).
size_t CaseEnd(const std::vector<Token>& t, size_t c) {
  // The count starts at `c` itself, so a nested CASE raises it to 2 and its END only brings it
  // back to 1. A CASE without its END gives `t.size()`, which callers must not index with.
  int depth = 0;
  for (size_t i = c; i < t.size(); ++i) {
    if (t[i].Is("CASE")) ++depth;
    if (t[i].Is("END") && --depth == 0) return i;
  }
  return t.size();
}

// The parts of [b, e) between the top-level occurrences of `split` (a symbol or a word).
std::vector<Span> Split(const std::vector<Token>& t, Span s, const char* split) {
  // Separators inside parentheses or inside a CASE are passed over: `a, f(b, c)` split at the
  // comma gives two parts, not three. There is at least one part, since the tail is added
  // unconditionally, so an empty span gives one empty span and the argument list of `f()` has size
  // 1.
  std::vector<Span> out;
  int depth = 0, cases = 0;
  size_t from = s.b;
  for (size_t i = s.b; i < s.e; ++i) {
    if (t[i].IsSymbol("(")) ++depth;
    else if (t[i].IsSymbol(")")) --depth;
    else if (t[i].Is("CASE")) ++cases;
    else if (t[i].Is("END")) --cases;
    else if (depth == 0 && cases == 0 && (t[i].IsSymbol(split) || t[i].Is(split))) out.push_back({from, i}), from = i + 1;
  }
  out.push_back({from, s.e});
  return out;
}

// Checking that the first parenthesis closes at the last token keeps `(a) + (b)` whole, because
// there the first one closes earlier. `((a))` loses both pairs, and `()` becomes an empty span.
Span Unwrapped(const std::vector<Token>& t, Span s) {
  while (s.e > s.b + 1 && t[s.b].IsSymbol("(") && ClosingParenthesis(t, s.b) == s.e - 1) s = {s.b + 1, s.e - 1};
  return s;
}

// A function call covering the whole of `s`: its name and arguments.
bool Call(const std::vector<Token>& t, Span s, std::string& name, std::vector<Span>& args) {
  // The shortest call has three tokens: name, opening and closing parenthesis. The parenthesis
  // must close at the span's last token, so `f(a) + 1` is not taken for a call.
  if (s.e < s.b + 3 || t[s.b].kind != TokenKind::Word || !t[s.b + 1].IsSymbol("(") || ClosingParenthesis(t, s.b + 1) != s.e - 1)
    return false;
  // A name after a dot belongs to a package or schema, so it must not be taken for the built-in
  // function of the same name.
  if (s.b > 0 && t[s.b - 1].IsSymbol(".")) return false;
  name = t[s.b].upper;
  args = Split(t, {s.b + 2, s.e - 1}, ",");
  return true;
}

// The kind of a literal or of an expression whose kind its function tells, None otherwise.
Kind KindOf(const std::vector<Token>& t, Span s) {
  s = Unwrapped(t, s);
  const size_t n = s.e - s.b;
  if (n == 0) return Kind::None;
  const Token& x = t[s.b];
  if (n == 1 && x.kind == TokenKind::Number) return Kind::Number;
  if (n == 2 && x.IsSymbol("-") && t[s.b + 1].kind == TokenKind::Number) return Kind::Number;
  // Oracle treats an empty string literal as NULL, so it says nothing about the kind.
  if (n == 1 && x.kind == TokenKind::String) return x.StringValue().empty() ? Kind::None : Kind::Text;
  if (n == 1 && (x.Is("SYSDATE") || x.Is("CURRENT_DATE"))) return Kind::Date;
  std::string name;
  std::vector<Span> args;
  if (!Call(t, s, name, args)) return Kind::None;
  if (name == "TO_DATE" || name == "ADD_MONTHS" || name == "LAST_DAY") return Kind::Date;
  if (name == "TO_NUMBER" || name == "LENGTH" || name == "INSTR" || name == "COUNT") return Kind::Number;
  if (name == "TO_CHAR" || name == "SUBSTR" || name == "LPAD" || name == "RPAD" || name == "UPPER" || name == "LOWER" ||
      name == "TRIM" || name == "REPLACE")
    return Kind::Text;
  // TRUNC takes dates and numbers alike, so only an argument known to be a date settles it:
  // `TRUNC(SYSDATE)` is a date, while `TRUNC(x)` stays None.
  if (name == "TRUNC" && !args.empty()) return KindOf(t, args[0]) == Kind::Date ? Kind::Date : Kind::None;
  return Kind::None;
}

// The expressions whose value the whole of `s` may take: the branches of NVL, COALESCE, DECODE,
// CASE, GREATEST and LEAST, each followed down; `s` itself otherwise.
void Results(const std::vector<Token>& t, Span s, std::vector<Span>& out) {
  // The recursion goes through nested calls: `NVL(a, DECODE(b, 1, c, d))` gives a, c and d. The
  // values that are only compared or tested, such as b and 1 here, are left out.
  s = Unwrapped(t, s);
  std::string name;
  std::vector<Span> args;
  if (Call(t, s, name, args)) {
    if (name == "NVL" || name == "COALESCE" || name == "GREATEST" || name == "LEAST") {
      for (Span a : args) Results(t, a, out);
      return;
    }
    // The first argument of NVL2 is only tested for NULL and is never the result.
    if (name == "NVL2" && args.size() == 3) {
      Results(t, args[1], out);
      Results(t, args[2], out);
      return;
    }
    // Results stand at the even indexes from 2. An even argument count means a default at the end:
    // `DECODE(x, 1, 'a', 2, 'b', 'c')` has six, so the loop takes indexes 2 and 4 and the default
    // is index 5. With five arguments there is no default.
    if (name == "DECODE" && args.size() >= 3) {
      for (size_t k = 2; k < args.size(); k += 2) Results(t, args[k], out);
      if (args.size() % 2 == 0) Results(t, args.back(), out);
      return;
    }
  }
  if (s.e > s.b && t[s.b].Is("CASE") && CaseEnd(t, s.b) == s.e - 1) {
    // `from` is the start of the open branch, 0 when none is open; a branch can't start at 0
    // because the CASE itself comes before it.
    size_t from = 0;
    int depth = 0, cases = 0;
    for (size_t i = s.b + 1; i < s.e; ++i) {
      const Token& x = t[i];
      if (x.IsSymbol("(")) ++depth;
      else if (x.IsSymbol(")")) --depth;
      else if (x.Is("CASE")) ++cases;
      else if (x.Is("END") && cases > 0) --cases;
      else if (depth == 0 && cases == 0) {
        const bool ends = x.Is("WHEN") || x.Is("ELSE") || x.Is("END");
        // Closing comes before opening because an ELSE does both: it ends the THEN branch before
        // it and starts its own.
        if (ends && from) Results(t, {from, i}, out), from = 0;
        if (x.Is("THEN") || x.Is("ELSE")) from = i + 1;
      }
    }
    return;
  }
  out.push_back(s);
}

// Walks the tokens of one statement to find what the binds and literals in it are stored into or
// compared with. Each public method runs Stores first, and Stores appends to `stored_`, so an
// object is meant for one question: asking twice would list the stored values twice.
class Typing {
 public:
  Typing(const std::vector<Token>& t, const std::map<size_t, std::string>& calls, const ColumnKinds* columns)
      : t_(t), calls_(calls), columns_(columns) {}

  // The text literals stored into a number column, by their index.
  std::set<size_t> StoredTexts() {
    Stores();
    return storedTexts_;
  }

  std::vector<StoredValue> Stored() {
    Stores();
    return stored_;
  }

  std::map<std::string, ParameterType> Run() {
    // Columns come first: the kind of the column a bind is stored into outweighs what its
    // neighbours in an expression suggest.
    Stores();
    for (size_t i = 0; i < t_.size(); ++i) {
      // CaseEnd gives `t_.size()` when the END is missing, and the min keeps the span within the
      // tokens. Results then finds no complete CASE and returns the span as a single result, which
      // Branches ignores.
      if (t_[i].Is("CASE")) Branches({i, std::min(CaseEnd(t_, i) + 1, t_.size())});
      // (a) IS NOT DISTINCT FROM (b), a DECODE's search
      if (t_[i].Is("DISTINCT") && i >= 3 && t_[i - 1].Is("NOT") && t_[i - 2].Is("IS") && t_[i - 3].IsSymbol(")") &&
          i + 2 < t_.size() && t_[i + 1].Is("FROM") && t_[i + 2].IsSymbol("(")) {
        // Walks back from the closing parenthesis before IS to its opening one. The index is
        // unsigned, so the loop has to stop at 0 before the decrement. With `(:p) IS NOT DISTINCT
        // FROM (5)`, both sides form one group and :p becomes a number.
        size_t open = i - 3;
        for (int depth = 0;; --open) {
          if (t_[open].IsSymbol(")")) ++depth;
          if (t_[open].IsSymbol("(") && --depth == 0) break;
          if (open == 0) break;
        }
        const size_t close = ClosingParenthesis(t_, i + 2);
        if (t_[open].IsSymbol("(") && close < t_.size()) Group({{open, i - 2}, {i + 2, close + 1}});
      }
      if (t_[i].kind == TokenKind::Word && i + 1 < t_.size() && t_[i + 1].IsSymbol("(")) {
        const size_t close = ClosingParenthesis(t_, i + 1);
        // This runs for each word followed by a parenthesis; one that Results does not follow down
        // yields a single result and changes nothing.
        if (close < t_.size()) Branches({i, close + 1});
        std::string name;
        std::vector<Span> args;
        if (close < t_.size() && Call(t_, {i, close + 1}, name, args) && name == "DECODE" && args.size() >= 3) {
          // The tested value and the searches are compared with each other, so they share a kind
          // apart from that of the results. In `DECODE(:x, 1, 'a', 2, 'b', :d)` the group is :x, 1
          // and 2, making :x a number; `k + 1 < args.size()` keeps the default :d out, and
          // Branches gives it the results' kind, text.
          std::vector<Span> compared{args[0]};
          for (size_t k = 1; k + 1 < args.size(); k += 2) compared.push_back(args[k]);
          Group(compared);
        }
      }
    }
    return types_;
  }

 private:
  // The parameter a bind or a precomputed routine call at the whole of `s` is sent as, empty if none.
  std::string ParameterAt(Span s) const {
    s = Unwrapped(t_, s);
    if (s.e == s.b + 1 && t_[s.b].kind == TokenKind::Bind) return t_[s.b].upper;
    if (auto c = calls_.find(s.b); c != calls_.end()) return c->second;
    return {};
  }

  // The first kind noted for a bind stays, so a bind used in several places keeps its earliest
  // one. Only a column's kind may replace another, and only one that did not come from a column
  // itself.
  void Note(const std::string& bind, Kind kind, bool column) {
    if (kind == Kind::None) return;
    auto [it, added] = types_.try_emplace(bind, ParameterType{kind, column});
    if (!added && column && !it->second.column) it->second = {kind, true};
  }

  // The binds among `spans` take the kind of the first of them that has one.
  void Group(const std::vector<Span>& spans) {
    // Two passes, because the kind may stand after the bind: in `NVL(:p, 0)` the number is found
    // second and then given to :p. If none of the spans has a kind, the binds stay untyped.
    Kind kind = Kind::None;
    for (Span s : spans)
      if (kind == Kind::None) kind = KindOf(t_, s);
    if (kind == Kind::None) return;
    for (Span s : spans)
      if (const std::string p = ParameterAt(s); !p.empty()) Note(p, kind, false);
  }

  void Branches(Span s) {
    std::vector<Span> results;
    Results(t_, s, results);
    // A single result is the expression itself and has no sibling to learn from.
    if (results.size() > 1) Group(results);
  }

  // A value stored into a column: the binds it may be take the column's kind, and so do its texts
  // stored into a number.
  void Store(Span value, Kind kind) {
    // Following the results down reaches values within expressions: storing `NVL(:p, '5')` into a
    // number column types :p as a number and records the index of '5'. The span is unwrapped
    // before the literal is recorded, so the index is that of the string and not of a parenthesis
    // around it.
    std::vector<Span> results;
    Results(t_, value, results);
    for (Span s : results) {
      if (const std::string p = ParameterAt(s); !p.empty()) Note(p, kind, true);
      s = Unwrapped(t_, s);
      if (kind == Kind::Number && s.e == s.b + 1 && t_[s.b].kind == TokenKind::String) storedTexts_.insert(s.b);
    }
  }

  Kind ColumnKind(const std::vector<std::pair<std::string, Kind>>& columns, const std::string& name) const {
    for (const auto& [n, k] : columns)
      if (n == name) return k;
    return Kind::None;
  }

  // [schema .] table at `i`: its name, `i` past it.
  std::string TableAt(size_t& i) const {
    // Parts are joined by dots in upper case. For `INSERT INTO s.t (a)` it starts at 2, returns
    // `S.T` and leaves `i` at 5, on the parenthesis.
    std::string name;
    while (i < t_.size() && (t_[i].kind == TokenKind::Word || t_[i].kind == TokenKind::QuotedName)) {
      name += (name.empty() ? "" : ".") + t_[i].upper;
      ++i;
      if (i + 1 < t_.size() && t_[i].IsSymbol(".")) ++i;
      else break;
    }
    return name;
  }

  // INSERT INTO table [(columns)] VALUES (values); UPDATE table [alias] SET column = value, ...
  void Stores() {
    // Without a catalog, or for a table it lists no columns for, nothing is noted and the value
    // count is not checked.
    if (!columns_ || t_.size() < 4) return;
    if (t_[0].Is("INSERT") && t_[1].Is("INTO")) {
      size_t i = 2;
      const std::string table = TableAt(i);
      const auto columns = columns_->Columns(table);
      if (columns.empty()) return;
      if (i < t_.size() && t_[i].kind == TokenKind::Word && !t_[i].Is("VALUES") && !t_[i].Is("SELECT")) ++i;  // alias
      std::vector<std::string> names;
      // A parenthesis followed by SELECT opens a query, not a column list.
      if (i < t_.size() && t_[i].IsSymbol("(") && !(i + 1 < t_.size() && t_[i + 1].Is("SELECT"))) {
        const size_t close = ClosingParenthesis(t_, i);
        // The last token of each part is the column, so a qualified `t.a` gives A.
        for (Span c : Split(t_, {i + 1, close}, ","))
          if (c.e > c.b) names.push_back(t_[c.e - 1].upper);
        i = close + 1;
      } else {
        // Without a list, values pair with the table's columns in the order the catalog gives
        // them.
        for (const auto& c : columns) names.push_back(c.first);
      }
      // INSERT ... SELECT stops here: only a VALUES list is matched to columns one by one.
      if (i + 1 >= t_.size() || !t_[i].Is("VALUES") || !t_[i + 1].IsSymbol("(")) return;
      const size_t close = ClosingParenthesis(t_, i + 1);
      const auto values = Split(t_, {i + 2, close}, ",");
      // the server would take the columns left over as their defaults
      if (values.size() < names.size()) throw Error(947, "ORA-00947: not enough values");
      if (values.size() > names.size()) throw Error(913, "ORA-00913: too many values");
      // The two checks above make the counts equal, so `names[k]` is in range for each value.
      for (size_t k = 0; k < values.size(); ++k) {
        Store(values[k], ColumnKind(columns, names[k]));
        stored_.push_back({table, names[k], values[k].b, values[k].e});
      }
      return;
    }
    if (!t_[0].Is("UPDATE")) return;
    size_t i = 1;
    const std::string table = TableAt(i);
    if (i < t_.size() && t_[i].kind == TokenKind::Word && !t_[i].Is("SET")) ++i;  // alias
    if (i >= t_.size() || !t_[i].Is("SET")) return;
    const auto columns = columns_->Columns(table);
    if (columns.empty()) return;
    // The SET list ends at the first WHERE or RETURNING outside parentheses; a WHERE inside a
    // subquery of an assigned value does not end it.
    size_t end = t_.size();
    int depth = 0;
    for (size_t k = i; k < t_.size(); ++k) {
      if (t_[k].IsSymbol("(")) ++depth;
      else if (t_[k].IsSymbol(")")) --depth;
      else if (depth == 0 && (t_[k].Is("WHERE") || t_[k].Is("RETURNING"))) {
        end = k;
        break;
      }
    }
    for (Span a : Split(t_, {i + 1, end}, ",")) {
      if (a.e < a.b + 3 || !t_[a.b + 1].IsSymbol("=")) continue;  // SET (a, b) = (SELECT ...)
      Store({a.b + 2, a.e}, ColumnKind(columns, t_[a.b].upper));
      stored_.push_back({table, t_[a.b].upper, a.b + 2, a.e});
    }
  }

  // The tokens and the map are held by reference, so they must outlive the object.
  const std::vector<Token>& t_;
  // Keyed by the index of the token where a precomputed routine call starts; the value is the name
  // of the parameter sent in its place.
  const std::map<size_t, std::string>& calls_;
  const ColumnKinds* columns_;
  std::map<std::string, ParameterType> types_;
  std::set<size_t> storedTexts_;
  std::vector<StoredValue> stored_;
};

// ---- the declared type of a select item ----

// numeric(p,s) as its precision and scale; none for another type.
std::optional<std::pair<int, int>> NumericType(const std::string& type) {
  // Both numbers have to be read, so `numeric(10,2)` gives 10 and 2, while a plain `numeric` gives
  // none.
  int p = 0, sc = 0;
  if (std::sscanf(type.c_str(), "numeric(%d,%d)", &p, &sc) != 2) return std::nullopt;
  return std::make_pair(p, sc);
}

// The n of character varying(n); none for another type.
std::optional<int> VarcharSize(const std::string& type) {
  int n = 0;
  if (std::sscanf(type.c_str(), "character varying(%d)", &n) != 1) return std::nullopt;
  return n;
}

// Whether a number literal (its digits, without the sign) fits numeric(p,s).
bool Fits(const std::string& digits, std::pair<int, int> type) {
  // Refuses literals with an exponent, whose digits can't simply be counted.
  if (digits.find_first_not_of("0123456789.") != std::string::npos) return false;
  const size_t point = digits.find('.');
  std::string whole = digits.substr(0, point), fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  // For a whole part of zeros only, the search gives npos and the min turns that into erasing all
  // of it, so 0 takes no whole digits.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // numeric(p,s) leaves p - s digits before the point. For numeric(4,2), `012.50` is cut to 12 and
  // 5 and fits, while 123 needs three whole digits and does not.
  return static_cast<int>(whole.size()) <= type.first - type.second && static_cast<int>(fraction.size()) <= type.second;
}

// Wraps select items in `CAST(... AS type)` where a column in them gives a type that the other
// possible values fit. Block reads the tables and items of one SELECT, ItemType decides the type,
// and Run writes the new token list, leaving the input as it was.
class DeclaredTyping {
 public:
  DeclaredTyping(const std::vector<Token>& t, const ColumnKinds& columns) : t_(t), columns_(columns) {}

  std::vector<Token> Run() {
    // Subqueries are SELECT tokens too, so casts may nest. They are gathered first and written
    // afterwards, because inserting tokens on the way would shift the spans already found.
    std::vector<std::pair<Span, std::string>> casts;  // an item's expression, its type
    for (size_t s = 0; s < t_.size(); ++s)
      if (t_[s].Is("SELECT")) Block(s, casts);
    std::vector<Token> out;
    // Each cast adds five tokens: CAST, the opening parenthesis, AS, the type and the closing
    // parenthesis.
    out.reserve(t_.size() + casts.size() * 5);
    std::map<size_t, int> opens;
    std::map<size_t, std::vector<std::string>> closes;
    for (const auto& [span, type] : casts) {
      ++opens[span.b];
      closes[span.e].push_back(type);
    }
    // The loop runs one past the last token so that a cast ending there is still closed. Closings
    // come before openings at the same index because spans are half-open. Outer blocks are found
    // before inner ones, so closings at one index are written in reverse.
    for (size_t i = 0; i <= t_.size(); ++i) {
      if (auto c = closes.find(i); c != closes.end())
        for (auto type = c->second.rbegin(); type != c->second.rend(); ++type) {
          out.push_back(Token{TokenKind::Word, "AS", "AS", 0});
          // The whole type, such as `numeric(10,2)`, goes in as one word token.
          out.push_back(Token{TokenKind::Word, *type, UpperAscii(*type), 0});
          out.push_back(Token{TokenKind::Symbol, ")", ")", 0});
        }
      if (i == t_.size()) break;
      if (auto o = opens.find(i); o != opens.end())
        for (int n = 0; n < o->second; ++n) {
          out.push_back(Token{TokenKind::Word, "CAST", "CAST", 0});
          out.push_back(Token{TokenKind::Symbol, "(", "(", 0});
        }
      out.push_back(t_[i]);
    }
    return out;
  }

 private:
  struct Table {
    std::string name, alias;
  };

  // The SELECT block at `s`: its items of NVL, COALESCE, DECODE, CASE, MAX or MIN.
  void Block(size_t s, std::vector<std::pair<Span, std::string>>& casts) {
    if (s + 1 < t_.size() && (t_[s + 1].Is("DISTINCT") || t_[s + 1].Is("UNIQUE"))) return;
    // `from` at 0 means no FROM yet. The block ends at the parenthesis that closes its subquery,
    // where the depth falls below zero, or at a set operator. The FROM in `EXTRACT(YEAR FROM d)`
    // is inside parentheses and is not mistaken for the block's.
    size_t from = 0, end = t_.size();
    int depth = 0;
    for (size_t i = s + 1; i < t_.size(); ++i) {
      if (t_[i].IsSymbol("(")) ++depth;
      else if (t_[i].IsSymbol(")") && --depth < 0) {
        end = i;
        break;
      } else if (depth == 0 && t_[i].Is("FROM") && !from) from = i;
      else if (depth == 0 && from && (t_[i].Is("UNION") || t_[i].Is("MINUS") || t_[i].Is("INTERSECT"))) {
        end = i;
        break;
      }
    }
    if (!from) return;
    size_t fromEnd = end;
    depth = 0;
    // The second condition stops the loop at the first clause word, since setting `fromEnd` makes
    // it differ from `end`.
    for (size_t i = from + 1; i < end && fromEnd == end; ++i) {
      if (t_[i].IsSymbol("(")) ++depth;
      else if (t_[i].IsSymbol(")")) --depth;
      else if (depth == 0 && (t_[i].Is("WHERE") || t_[i].Is("GROUP") || t_[i].Is("ORDER") || t_[i].Is("HAVING") ||
                              t_[i].Is("CONNECT") || t_[i].Is("START")))
        fromEnd = i;
    }
    std::vector<Table> tables;
    for (Span f : Split(t_, {from + 1, fromEnd}, ",")) {
      auto word = [&](size_t k) { return k < f.e && t_[k].kind == TokenKind::Word; };
      if (!word(f.b)) continue;
      Table table{t_[f.b].upper, {}};
      // Only `t`, `t a`, `s.t` and `s.t a` are accepted. Anything with tokens left over, such as a
      // join or a subquery, is passed over, and its columns are not looked up.
      size_t k = f.b + 1;
      if (k + 1 < f.e && t_[k].IsSymbol(".") && word(k + 1)) table.name += "." + t_[k + 1].upper, k += 2;
      if (word(k) && k + 1 == f.e) table.alias = t_[k].upper, ++k;
      if (k != f.e) continue;
      // Without an alias, the table's own name qualifies its columns: `S.EMP` is known as EMP. For
      // a name without a dot, rfind gives npos, and adding 1 wraps to 0, which keeps the whole
      // name.
      if (table.alias.empty()) table.alias = table.name.substr(table.name.rfind('.') + 1);
      tables.push_back(std::move(table));
    }
    if (tables.empty()) return;
    for (Span item : Split(t_, {s + 1, from}, ",")) {
      Span x = item;
      // the alias
      if (x.e >= x.b + 2 && t_[x.e - 1].kind != TokenKind::Symbol && !t_[x.e - 1].Is("END") &&
          (t_[x.e - 2].IsSymbol(")") || t_[x.e - 2].Is("END") || t_[x.e - 2].Is("AS"))) {
        --x.e;
        if (t_[x.e - 1].Is("AS")) --x.e;
      }
      const std::string type = ItemType(x, tables);
      if (!type.empty()) casts.emplace_back(x, type);
    }
  }

  // The column a result span names: its server type, empty when it names none.
  std::string ColumnOf(Span r, const std::vector<Table>& tables) const {
    std::string qualifier, column;
    if (r.e == r.b + 1 && t_[r.b].kind == TokenKind::Word) column = t_[r.b].upper;
    else if (r.e == r.b + 3 && t_[r.b].kind == TokenKind::Word && t_[r.b + 1].IsSymbol(".") && t_[r.b + 2].kind == TokenKind::Word)
      qualifier = t_[r.b].upper, column = t_[r.b + 2].upper;
    else return {};
    // An unqualified column takes the type from the first table in FROM order that has it.
    for (const Table& table : tables)
      if (qualifier.empty() || qualifier == table.alias)
        if (std::string type = columns_.ColumnType(table.name, column); !type.empty()) return type;
    return {};
  }

  // The declared type of an item's expression [b, e), empty when the server's is Oracle's.
  std::string ItemType(Span x, const std::vector<Table>& tables) const {
    std::string name;
    std::vector<Span> args, results;
    const bool call = Call(t_, x, name, args);
    if (call && (name == "MAX" || name == "MIN") && args.size() == 1) results.push_back(Unwrapped(t_, args[0]));
    else if ((call && (name == "NVL" || name == "COALESCE" || name == "DECODE")) ||
             (t_[x.b].Is("CASE") && CaseEnd(t_, x.b) == x.e - 1))
      Results(t_, x, results);
    else return {};
    // The first result that names a column sets the type; the rest must then fit it.
    std::string type;
    for (Span r : results)
      if (type.empty()) type = ColumnOf(Unwrapped(t_, r), tables);
    const auto number = NumericType(type);
    const auto text = VarcharSize(type);
    if (!number && !text) return {};
    // One result that may not fit cancels the cast, since casting to numeric(p,s) rounds and
    // casting to a shorter varchar cuts the text.
    for (Span r : results) {
      r = Unwrapped(t_, r);
      const size_t n = r.e - r.b;
      const Token& a = t_[r.b];
      if (n == 1 && a.Is("NULL")) continue;
      if (const std::string other = ColumnOf(r, tables); !other.empty()) {
        if (other == type) continue;
        const auto o = NumericType(other);
        // Both the whole digits and the scale must fit. With numeric(10,2) as the type,
        // numeric(6,2) passes with 4 whole digits against 8, while numeric(10,4) fails on its
        // scale. A varchar column of another size is refused, even a shorter one.
        if (number && o && o->first - o->second <= number->first - number->second && o->second <= number->second) continue;
        return {};
      }
      // A negative literal is two tokens, the sign and the number; the sign takes no digit of the
      // precision.
      const bool negative = n == 2 && a.IsSymbol("-");
      const Token& v = negative ? t_[r.b + 1] : a;
      if (number && (n == 1 || negative) && v.kind == TokenKind::Number && Fits(v.text, *number)) continue;
      if (text && n == 1 && a.kind == TokenKind::String && text::Length(a.StringValue()) <= static_cast<size_t>(*text))
        continue;
      // Binds, other calls and arithmetic end here: their size is not known from the tokens.
      return {};
    }
    return type;
  }

  const std::vector<Token>& t_;
  const ColumnKinds& columns_;
};

}  // namespace

std::vector<Token> DeclaredTypes(const std::vector<Token>& tokens, const ColumnKinds* columns) {
  if (!columns) return tokens;
  return DeclaredTyping(tokens, *columns).Run();
}

std::vector<StoredValue> StoredValues(const std::vector<Token>& tokens, const ColumnKinds* columns) {
  // The empty map made from `{}` lives until the end of this full expression, so the object has to
  // be used within it. Kept in a variable, it would hold a dangling reference.
  return Typing(tokens, {}, columns).Stored();
}

std::set<size_t> TextsStoredAsNumbers(const std::vector<Token>& tokens, const ColumnKinds* columns) {
  return Typing(tokens, {}, columns).StoredTexts();
}

size_t ItemEnd(const std::vector<Token>& t, size_t b, size_t e) {
  auto name = [&](size_t k) { return t[k].kind == TokenKind::Word || t[k].kind == TokenKind::QuotedName; };
  // A trailing name is an alias only if what precedes it could end an expression: `f(x) total`
  // loses its last token and `1 AS n` its last two, while `a + b` and `t.c` stay whole. Requiring
  // two tokens keeps a lone column from being taken for an alias.
  if (e >= b + 2 && name(e - 1) && !t[e - 1].Is("END") && !(t[e - 2].kind == TokenKind::Symbol && !t[e - 2].IsSymbol(")")) &&
      !t[e - 2].IsSymbol(".")) {  // the alias
    --e;
    if (e >= b + 2 && t[e - 1].Is("AS")) --e;
  }
  return e;
}

ParameterType::Kind ExpressionKind(const std::vector<Token>& t, size_t b, size_t e) {
  std::vector<Span> results;
  // The alias is cut off first, as with it the item would no longer look like a call or a literal.
  Results(t, {b, ItemEnd(t, b, e)}, results);
  for (Span s : results)
    if (const Kind k = KindOf(t, s); k != Kind::None) return k;
  return Kind::None;
}

// Expects the expression without its alias, since ItemEnd is not applied here. Returns 0 when no
// result tells a text size.
int TextSize(const std::vector<Token>& t, size_t b, size_t e) {
  std::vector<Span> results;
  Results(t, {b, e}, results);
  for (Span r : results) {
    r = Unwrapped(t, r);
    if (r.e == r.b + 1 && t[r.b].kind == TokenKind::String)  // its bytes, as the embedded file counts them
      return static_cast<int>(std::max<size_t>(1, t[r.b].StringValue().size()));
    // Without a top-level `||` the only part ends where `r` does and the loop falls through; with
    // one, the first part ends earlier and the size is 4000.
    for (Span part : Split(t, r, "||"))
      if (part.e != r.e) return 4000;
    std::string name;
    std::vector<Span> args;
    if (!Call(t, r, name, args)) continue;
    static const std::set<std::string> text = {"TO_CHAR", "SUBSTR", "UPPER", "LOWER", "INITCAP", "TRIM", "LTRIM", "RTRIM",
                                               "REPLACE", "TRANSLATE", "CHR", "SUBSTRB", "LPAD", "RPAD"};
    if (text.count(name)) return 4000;
    // MAX and MIN return one of their argument's values, so the argument's size serves; a 0 moves
    // on to the next result.
    if ((name == "MAX" || name == "MIN") && args.size() == 1)
      if (const int size = TextSize(t, args[0].b, args[0].e)) return size;
  }
  return 0;
}

std::vector<ParameterType> ParameterTypes(const std::vector<Token>& tokens, const std::vector<std::string>& parameters,
                                          const std::map<size_t, std::string>& calls, const ColumnKinds* columns) {
  const auto types = Typing(tokens, calls, columns).Run();
  // One entry per parameter, in the order given; those nothing was inferred for keep the default
  // ParameterType. The names must be spelled as in the map, where a bind's is in upper case.
  std::vector<ParameterType> out(parameters.size());
  for (size_t k = 0; k < parameters.size(); ++k)
    if (auto it = types.find(parameters[k]); it != types.end()) out[k] = it->second;
  return out;
}

}  // namespace oracle::pg
