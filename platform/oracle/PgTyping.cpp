// The PostgreSQL target's types of binds: what Oracle infers of a bind from where it stands, so that
// the server is sent a NULL or a text of the type it needs.
#include <map>
#include <set>

#include "PgDialect.h"
#include "Session.h"

namespace oracle::pg {

namespace {

using Kind = ParameterType::Kind;

struct Span {
  size_t b, e;  // [b, e)
};

// The end of the CASE opened at `c` (the index of its END).
size_t CaseEnd(const std::vector<Token>& t, size_t c) {
  int depth = 0;
  for (size_t i = c; i < t.size(); ++i) {
    if (t[i].Is("CASE")) ++depth;
    if (t[i].Is("END") && --depth == 0) return i;
  }
  return t.size();
}

// The parts of [b, e) between the top-level occurrences of `split` (a symbol or a word).
std::vector<Span> Split(const std::vector<Token>& t, Span s, const char* split) {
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

Span Unwrapped(const std::vector<Token>& t, Span s) {
  while (s.e > s.b + 1 && t[s.b].IsSymbol("(") && ClosingParenthesis(t, s.b) == s.e - 1) s = {s.b + 1, s.e - 1};
  return s;
}

// A function call covering the whole of `s`: its name and arguments.
bool Call(const std::vector<Token>& t, Span s, std::string& name, std::vector<Span>& args) {
  if (s.e < s.b + 3 || t[s.b].kind != TokenKind::Word || !t[s.b + 1].IsSymbol("(") || ClosingParenthesis(t, s.b + 1) != s.e - 1)
    return false;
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
  if (name == "TRUNC" && !args.empty()) return KindOf(t, args[0]) == Kind::Date ? Kind::Date : Kind::None;
  return Kind::None;
}

// The expressions whose value the whole of `s` may take: the branches of NVL, COALESCE, DECODE,
// CASE, GREATEST and LEAST, each followed down; `s` itself otherwise.
void Results(const std::vector<Token>& t, Span s, std::vector<Span>& out) {
  s = Unwrapped(t, s);
  std::string name;
  std::vector<Span> args;
  if (Call(t, s, name, args)) {
    if (name == "NVL" || name == "COALESCE" || name == "GREATEST" || name == "LEAST") {
      for (Span a : args) Results(t, a, out);
      return;
    }
    if (name == "NVL2" && args.size() == 3) {
      Results(t, args[1], out);
      Results(t, args[2], out);
      return;
    }
    if (name == "DECODE" && args.size() >= 3) {
      for (size_t k = 2; k < args.size(); k += 2) Results(t, args[k], out);
      if (args.size() % 2 == 0) Results(t, args.back(), out);
      return;
    }
  }
  if (s.e > s.b && t[s.b].Is("CASE") && CaseEnd(t, s.b) == s.e - 1) {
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
        if (ends && from) Results(t, {from, i}, out), from = 0;
        if (x.Is("THEN") || x.Is("ELSE")) from = i + 1;
      }
    }
    return;
  }
  out.push_back(s);
}

class Typing {
 public:
  Typing(const std::vector<Token>& t, const std::map<size_t, std::string>& calls, const ColumnKinds* columns)
      : t_(t), calls_(calls), columns_(columns) {}

  // The text literals stored into a number column, by their index.
  std::set<size_t> StoredTexts() {
    Stores();
    return storedTexts_;
  }

  std::map<std::string, ParameterType> Run() {
    Stores();
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].Is("CASE")) Branches({i, std::min(CaseEnd(t_, i) + 1, t_.size())});
      // (a) IS NOT DISTINCT FROM (b), a DECODE's search
      if (t_[i].Is("DISTINCT") && i >= 3 && t_[i - 1].Is("NOT") && t_[i - 2].Is("IS") && t_[i - 3].IsSymbol(")") &&
          i + 2 < t_.size() && t_[i + 1].Is("FROM") && t_[i + 2].IsSymbol("(")) {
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
        if (close < t_.size()) Branches({i, close + 1});
        std::string name;
        std::vector<Span> args;
        if (close < t_.size() && Call(t_, {i, close + 1}, name, args) && name == "DECODE" && args.size() >= 3) {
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

  void Note(const std::string& bind, Kind kind, bool column) {
    if (kind == Kind::None) return;
    auto [it, added] = types_.try_emplace(bind, ParameterType{kind, column});
    if (!added && column && !it->second.column) it->second = {kind, true};
  }

  // The binds among `spans` take the kind of the first of them that has one.
  void Group(const std::vector<Span>& spans) {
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
    if (results.size() > 1) Group(results);
  }

  // A value stored into a column: the binds it may be take the column's kind, and so do its texts
  // stored into a number.
  void Store(Span value, Kind kind) {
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
    if (!columns_ || t_.size() < 4) return;
    if (t_[0].Is("INSERT") && t_[1].Is("INTO")) {
      size_t i = 2;
      const std::string table = TableAt(i);
      const auto columns = columns_->Columns(table);
      if (columns.empty()) return;
      if (i < t_.size() && t_[i].kind == TokenKind::Word && !t_[i].Is("VALUES") && !t_[i].Is("SELECT")) ++i;  // alias
      std::vector<std::string> names;
      if (i < t_.size() && t_[i].IsSymbol("(") && !(i + 1 < t_.size() && t_[i + 1].Is("SELECT"))) {
        const size_t close = ClosingParenthesis(t_, i);
        for (Span c : Split(t_, {i + 1, close}, ","))
          if (c.e > c.b) names.push_back(t_[c.e - 1].upper);
        i = close + 1;
      } else {
        for (const auto& c : columns) names.push_back(c.first);
      }
      if (i + 1 >= t_.size() || !t_[i].Is("VALUES") || !t_[i + 1].IsSymbol("(")) return;
      const size_t close = ClosingParenthesis(t_, i + 1);
      const auto values = Split(t_, {i + 2, close}, ",");
      // the server would take the columns left over as their defaults
      if (values.size() < names.size()) throw Error(947, "ORA-00947: not enough values");
      if (values.size() > names.size()) throw Error(913, "ORA-00913: too many values");
      for (size_t k = 0; k < values.size(); ++k) Store(values[k], ColumnKind(columns, names[k]));
      return;
    }
    if (!t_[0].Is("UPDATE")) return;
    size_t i = 1;
    const std::string table = TableAt(i);
    if (i < t_.size() && t_[i].kind == TokenKind::Word && !t_[i].Is("SET")) ++i;  // alias
    if (i >= t_.size() || !t_[i].Is("SET")) return;
    const auto columns = columns_->Columns(table);
    if (columns.empty()) return;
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
    }
  }

  const std::vector<Token>& t_;
  const std::map<size_t, std::string>& calls_;
  const ColumnKinds* columns_;
  std::map<std::string, ParameterType> types_;
  std::set<size_t> storedTexts_;
};

}  // namespace

std::set<size_t> TextsStoredAsNumbers(const std::vector<Token>& tokens, const ColumnKinds* columns) {
  return Typing(tokens, {}, columns).StoredTexts();
}

ParameterType::Kind ExpressionKind(const std::vector<Token>& t, size_t b, size_t e) {
  auto name = [&](size_t k) { return t[k].kind == TokenKind::Word || t[k].kind == TokenKind::QuotedName; };
  if (e >= b + 2 && name(e - 1) && !t[e - 1].Is("END") && !(t[e - 2].kind == TokenKind::Symbol && !t[e - 2].IsSymbol(")")) &&
      !t[e - 2].IsSymbol(".")) {  // the alias
    --e;
    if (e >= b + 2 && t[e - 1].Is("AS")) --e;
  }
  std::vector<Span> results;
  Results(t, {b, e}, results);
  for (Span s : results)
    if (const Kind k = KindOf(t, s); k != Kind::None) return k;
  return Kind::None;
}

std::vector<ParameterType> ParameterTypes(const std::vector<Token>& tokens, const std::vector<std::string>& parameters,
                                          const std::map<size_t, std::string>& calls, const ColumnKinds* columns) {
  const auto types = Typing(tokens, calls, columns).Run();
  std::vector<ParameterType> out(parameters.size());
  for (size_t k = 0; k < parameters.size(); ++k)
    if (auto it = types.find(parameters[k]); it != types.end()) out[k] = it->second;
  return out;
}

}  // namespace oracle::pg
