// The PostgreSQL target of the dialect layer.
#include "PgDialect.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "Nls.h"
#include "Database.h"
#include "Routines.h"
#include "Session.h"
#include "StatementChecks.h"
#include "Translator.h"

namespace oracle::pg {

size_t ClosingParenthesis(const std::vector<Token>& t, size_t open) {
  int depth = 0;
  for (size_t i = open; i < t.size(); ++i) {
    if (t[i].IsSymbol("(")) ++depth;
    if (t[i].IsSymbol(")") && --depth == 0) return i;
  }
  return t.size();
}

namespace {

// TO_DATE of a literal or a bound text with a given model, read before the statement runs as the
// embedded file reads it: RR and Y take the session clock's century and decade, and a text the
// model does not fit raises Oracle's own error.
constexpr const char* kToDate = "ORA$TO_DATE";
const bool kToDateAdded = [] {
  Routine r;
  r.name = kToDate;
  r.minArgs = r.maxArgs = 2;
  r.body = [](RoutineCall& c) {
    if (c.Arg(0).IsNull() || c.Arg(1).IsNull()) return Value::Null();
    return Value::FromDate(ParseDate(c.Text(0), c.Text(1), Nls{}, c.session.Clock().Now()));
  };
  Routines::Instance().Add(std::move(r));
  return true;
}();

[[noreturn]] void Unsupported(const std::string& what) {
  throw Error(600, "ORA-00600: internal error code, arguments: [" + what + " is not supported by the server target]");
}

Token Word(const std::string& text) { return Token{TokenKind::Word, text, UpperAscii(text), 0}; }
Token Symbol(const std::string& text) { return Token{TokenKind::Symbol, text, text, 0}; }

bool IsPlainName(const std::string& s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#')) return false;
  return true;
}

Value NumberLiteral(const std::string& text) {
  if (text.find_first_of(".eE") == std::string::npos && text.size() <= 18) return Value::FromInteger(std::stoll(text));
  return Value::FromDecimal(text);
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Index of the token closing the parenthesis opened at `open`.
size_t Closing(const std::vector<Token>& t, size_t open) {
  const size_t close = ClosingParenthesis(t, open);
  if (close == t.size()) throw Error(907, "ORA-00907: missing right parenthesis");
  return close;
}

// Positions in [b, e) at parenthesis depth 0 where `pred` holds.
template <class Pred>
std::vector<size_t> AtTop(const std::vector<Token>& t, size_t b, size_t e, Pred pred) {
  std::vector<size_t> out;
  int depth = 0;
  for (size_t i = b; i < e; ++i) {
    if (t[i].IsSymbol("(")) ++depth;
    else if (t[i].IsSymbol(")")) --depth;
    else if (depth == 0 && pred(t[i], i)) out.push_back(i);
  }
  return out;
}

bool IsOuterMark(const std::vector<Token>& t, size_t i) {
  return i + 2 < t.size() && t[i].IsSymbol("(") && t[i + 1].IsSymbol("+") && t[i + 2].IsSymbol(")");
}

// Whether a subquery opens at `i`: `(` then SELECT or WITH.
bool Subquery(const std::vector<Token>& t, size_t i) {
  return i + 1 < t.size() && t[i].IsSymbol("(") && (t[i + 1].Is("SELECT") || t[i + 1].Is("WITH"));
}

// The end of the block starting at SELECT `s` (exclusive): its closing parenthesis, a set
// operator or the end.
size_t SelectBlockEnd(const std::vector<Token>& t, size_t s) {
  int depth = 0;
  for (size_t i = s; i < t.size(); ++i) {
    if (t[i].IsSymbol("(")) ++depth;
    if (t[i].IsSymbol(")") && --depth < 0) return i;
    if (depth == 0 && (t[i].Is("UNION") || t[i].Is("MINUS") || t[i].Is("INTERSECT") || t[i].Is("EXCEPT"))) return i;
  }
  return t.size();
}

// Where the conditions of a block's WHERE at `where` end (its GROUP BY, ORDER BY, CONNECT BY ...),
// `e` when nothing follows them; what comes before WHERE (a select list's `WITHIN GROUP`) is not looked at.
size_t ConditionsEnd(const std::vector<Token>& t, size_t where, size_t e) {
  auto at = AtTop(t, where + 1, e, [](const Token& x, size_t) {
    return x.Is("GROUP") || x.Is("ORDER") || x.Is("CONNECT") || x.Is("START") || x.Is("HAVING") || x.Is("FOR");
  });
  return at.empty() ? e : at.front();
}

// The items [begin, end) of the select list of the block starting at SELECT `s`, ending at `e`.
struct SelectItem {
  size_t begin, end;
};
std::vector<SelectItem> SelectItems(const std::vector<Token>& t, size_t s, size_t e) {
  auto froms = AtTop(t, s + 1, e, [&](const Token& x, size_t k) { return x.Is("FROM") && !t[k - 1].Is("DISTINCT"); });
  size_t first = s + 1;
  if (first < e && (t[first].Is("DISTINCT") || t[first].Is("ALL"))) ++first;
  const size_t listEnd = froms.empty() ? e : froms.front();
  auto commas = AtTop(t, first, listEnd, [](const Token& x, size_t) { return x.IsSymbol(","); });
  commas.push_back(listEnd);
  std::vector<SelectItem> items;
  for (size_t c : commas) items.push_back({first, c}), first = c + 1;
  return items;
}

// The result columns of a query as Oracle names and sizes them; none when its select list holds a `*`.
std::vector<ResultColumn> ResultColumns(const std::vector<Token>& t) {
  size_t s = 0;
  while (s < t.size() && t[s].IsSymbol("(")) ++s;
  if (s < t.size() && t[s].Is("WITH"))  // past the subqueries it names
    while (s < t.size() && !t[s].Is("SELECT")) s = t[s].IsSymbol("(") ? ClosingParenthesis(t, s) + 1 : s + 1;
  if (s >= t.size() || !t[s].Is("SELECT")) return {};
  std::vector<ResultColumn> columns;
  for (const SelectItem& it : SelectItems(t, s, SelectBlockEnd(t, s))) {
    if (it.begin >= it.end || t[it.end - 1].IsSymbol("*")) return {};
    const size_t e = ItemEnd(t, it.begin, it.end);
    columns.push_back({e < it.end ? t[it.end - 1].upper : ResultHeading(t, it.begin, e), TextSize(t, it.begin, e)});
  }
  return columns;
}

// ---- Oracle's (+) outer joins, as LEFT JOINs ----
// In a block `SELECT ... FROM a A, b B ... WHERE ... B.x (+) = A.y AND ...`, every table marked
// with (+) becomes `LEFT JOIN b B ON <its marked conditions>`, in the order its conditions come.
class OuterJoins {
 public:
  explicit OuterJoins(std::vector<Token> t) : t_(std::move(t)) {}

  std::vector<Token> Run() {
    for (size_t i = 0; i < t_.size(); ++i)
      if (t_[i].Is("SELECT")) i = Block(i);
    return t_;
  }

 private:
  size_t BlockEnd(size_t s) const { return SelectBlockEnd(t_, s); }

  size_t Block(size_t s) {
    const size_t e = BlockEnd(s);
    auto find = [&](const char* w) {
      auto at = AtTop(t_, s + 1, e, [&](const Token& x, size_t) { return x.Is(w); });
      return at.empty() ? e : at.front();
    };
    const size_t from = find("FROM"), where = find("WHERE");
    if (from == e || where == e) return s;
    const size_t whereEnd = ConditionsEnd(t_, where, e);
    // a subquery's marks are its own block's
    bool marked = false;
    for (size_t i = where; i < whereEnd; i = Subquery(t_, i) ? Closing(t_, i) + 1 : i + 1)
      marked = marked || IsOuterMark(t_, i);
    if (!marked) return s;
    // FROM items: `table [alias]`, split at top-level commas
    struct Item {
      std::vector<Token> tokens;
      std::string alias;
    };
    std::vector<Item> items;
    size_t b = from + 1;
    auto commas = AtTop(t_, from + 1, where, [](const Token& x, size_t) { return x.IsSymbol(","); });
    commas.push_back(where);
    for (size_t c : commas) {
      Item it;
      it.tokens.assign(t_.begin() + static_cast<long>(b), t_.begin() + static_cast<long>(c));
      if (it.tokens.empty()) throw Error(903, "ORA-00903: invalid table name");
      const Token& last = it.tokens.back();
      it.alias = last.kind == TokenKind::QuotedName ? last.upper : last.upper;
      if (it.tokens.size() >= 2 && it.tokens[it.tokens.size() - 2].IsSymbol(".")) {
        it.alias = last.upper;  // no alias: the table's own name
      }
      items.push_back(std::move(it));
      b = c + 1;
    }
    // WHERE conditions split at top-level ANDs
    std::vector<std::vector<Token>> conditions;
    auto ands = AtTop(t_, where + 1, whereEnd, [](const Token& x, size_t) { return x.Is("AND"); });
    ands.push_back(whereEnd);
    b = where + 1;
    for (size_t a : ands) {
      conditions.emplace_back(t_.begin() + static_cast<long>(b), t_.begin() + static_cast<long>(a));
      b = a + 1;
    }
    std::vector<std::string> outerOrder;
    std::map<std::string, std::vector<std::vector<Token>>> joinConditions;
    std::vector<std::vector<Token>> rest;
    for (auto& c : conditions) {
      std::string table;
      std::vector<Token> clean;
      for (size_t i = 0; i < c.size(); ++i) {
        if (Subquery(c, i)) {
          const size_t close = Closing(c, i);
          clean.insert(clean.end(), c.begin() + static_cast<long>(i), c.begin() + static_cast<long>(close + 1));
          i = close;
          continue;
        }
        if (IsOuterMark(c, i)) {
          // the qualifier of the column just before the mark
          if (clean.size() >= 3 && clean[clean.size() - 2].IsSymbol(".")) table = clean[clean.size() - 3].upper;
          else if (items.size() == 2) table = "";
          i += 2;
          continue;
        }
        clean.push_back(c[i]);
      }
      if (table.empty()) {
        rest.push_back(std::move(clean));
        continue;
      }
      if (!joinConditions.count(table)) outerOrder.push_back(table);
      joinConditions[table].push_back(std::move(clean));
    }
    std::vector<Token> out;
    bool first = true;
    std::set<std::string> placed;
    for (const Item& it : items) {
      if (joinConditions.count(it.alias)) continue;
      if (!first) out.push_back(Word("CROSS")), out.push_back(Word("JOIN"));
      out.insert(out.end(), it.tokens.begin(), it.tokens.end());
      placed.insert(it.alias);
      first = false;
    }
    if (first) throw Error(1416, "ORA-01416: two tables cannot be outer-joined to each other");
    for (const std::string& alias : JoinOrder(items, outerOrder, joinConditions, placed)) {
      const auto item = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.alias == alias; });
      if (item == items.end()) throw Error(904, "ORA-00904: \"" + alias + "\": invalid identifier");
      out.push_back(Word("LEFT"));
      out.push_back(Word("JOIN"));
      out.insert(out.end(), item->tokens.begin(), item->tokens.end());
      out.push_back(Word("ON"));
      bool firstCondition = true;
      for (const auto& c : joinConditions[alias]) {
        if (!firstCondition) out.push_back(Word("AND"));
        out.push_back(Symbol("("));
        out.insert(out.end(), c.begin(), c.end());
        out.push_back(Symbol(")"));
        firstCondition = false;
      }
    }
    if (!rest.empty()) {
      out.push_back(Word("WHERE"));
      bool firstCondition = true;
      for (const auto& c : rest) {
        if (!firstCondition) out.push_back(Word("AND"));
        out.insert(out.end(), c.begin(), c.end());
        firstCondition = false;
      }
    }
    std::vector<Token> rebuilt(t_.begin(), t_.begin() + static_cast<long>(from + 1));
    rebuilt.insert(rebuilt.end(), out.begin(), out.end());
    rebuilt.insert(rebuilt.end(), t_.begin() + static_cast<long>(whereEnd), t_.end());
    t_ = std::move(rebuilt);
    return s;
  }

  // The outer-joined tables in an order where each ON names only tables joined before it (a
  // LEFT JOIN binds tighter than the comma): the first in the conditions' order whose conditions
  // are met, each time.
  template <class Item>
  static std::vector<std::string> JoinOrder(const std::vector<Item>& items, std::vector<std::string> pending,
                                            std::map<std::string, std::vector<std::vector<Token>>>& conditions,
                                            std::set<std::string> placed) {
    std::set<std::string> aliases;
    for (const Item& it : items) aliases.insert(it.alias);
    auto ready = [&](const std::string& alias) {
      for (const auto& c : conditions[alias])
        for (size_t i = 0; i + 1 < c.size(); ++i)
          if ((c[i].kind == TokenKind::Word || c[i].kind == TokenKind::QuotedName) && c[i + 1].IsSymbol(".") &&
              c[i].upper != alias && aliases.count(c[i].upper) && !placed.count(c[i].upper))
            return false;
      return true;
    };
    std::vector<std::string> order;
    while (!pending.empty()) {
      const auto next = std::find_if(pending.begin(), pending.end(), ready);
      if (next == pending.end()) throw Error(1416, "ORA-01416: two tables cannot be outer-joined to each other");
      placed.insert(*next);
      order.push_back(*next);
      pending.erase(next);
    }
    return order;
  }

  std::vector<Token> t_;
};

// ---- ROWNUM ----
// A block over one table or subquery whose WHERE numbers its rows (`ROWNUM op n`, AND-ed at the
// top) reads its rows through a subquery that keeps the first ones, so that grouping, DISTINCT and
// ORDER BY come after the numbering, as on Oracle; ROWNUM in its select list is the row's number.
// A counter that only grows keeps a prefix of the rows: each condition gives how many.
class RownumBlocks {
 public:
  explicit RownumBlocks(std::vector<Token> t) : t_(std::move(t)) {}

  std::vector<Token> Run() {
    for (size_t i = 0; i < t_.size(); ++i)
      if (t_[i].Is("SELECT")) Block(i);
    return t_;
  }

 private:
  size_t BlockEnd(size_t s) const { return SelectBlockEnd(t_, s); }

  // The LIMIT of one condition `ROWNUM op v` (op already turned to have ROWNUM on its left), as
  // tokens; empty when it is not such a condition.
  static std::vector<Token> Limit(const std::string& op, const Token& v) {
    auto w = [](const std::string& text) { return Symbol(text); };
    std::vector<Token> out;
    auto add = [&](const std::string& before, const std::string& after) {
      out.push_back(w(before));
      out.push_back(v);
      out.push_back(w(after));
    };
    if (op == "<=") add("FLOOR((", "))");
    else if (op == "<") add("CEIL(", ") - 1");
    else if (op == "=") add("CASE WHEN (", ") = 1 THEN 1 ELSE 0 END");
    else if (op == ">") add("CASE WHEN (", ") < 1 THEN NULL ELSE 0 END");
    else if (op == ">=") add("CASE WHEN (", ") <= 1 THEN NULL ELSE 0 END");
    else if (op == "<>" || op == "!=") {  // all but the v-th: the rows before it
      for (const char* text : {"CASE WHEN (", ") >= 1 AND (", ") = TRUNC(", ") THEN ("}) {
        out.push_back(w(text));
        out.push_back(v);
      }
      out.push_back(w(") - 1 END"));
    }
    return out;
  }

  void Block(size_t s) {
    const size_t e = BlockEnd(s);
    auto find = [&](const char* word) {
      auto at = AtTop(t_, s + 1, e, [&](const Token& x, size_t) { return x.Is(word); });
      return at.empty() ? e : at.front();
    };
    const size_t from = find("FROM"), where = find("WHERE");
    if (from == e || where == e || where < from) return;
    const size_t whereEnd = ConditionsEnd(t_, where, e);
    // one FROM item, or a join
    bool joined = false;
    for (size_t i = from + 1; i < where; ++i) {
      if (t_[i].IsSymbol("(")) i = Closing(t_, i);
      else if (t_[i].IsSymbol(",") || t_[i].Is("JOIN")) joined = true;
    }
    auto ands = AtTop(t_, where + 1, whereEnd, [](const Token& x, size_t) { return x.Is("AND"); });
    ands.push_back(whereEnd);
    std::vector<std::vector<Token>> kept;
    std::vector<std::vector<Token>> limits;
    size_t b = where + 1;
    for (size_t a : ands) {
      std::vector<Token> c(t_.begin() + static_cast<long>(b), t_.begin() + static_cast<long>(a));
      b = a + 1;
      if (c.size() == 3 && (c[0].Is("ROWNUM") || c[2].Is("ROWNUM")) && c[1].kind == TokenKind::Symbol) {
        const bool left = c[0].Is("ROWNUM");
        const Token& v = left ? c[2] : c[0];
        std::string op = c[1].text;
        if (!left) op = op == "<" ? ">" : op == ">" ? "<" : op == "<=" ? ">=" : op == ">=" ? "<=" : op;
        if (v.kind == TokenKind::Number || v.kind == TokenKind::Bind) {
          std::vector<Token> limit = Limit(op, v);
          if (limit.empty()) return;
          limits.push_back(std::move(limit));
          continue;
        }
      }
      for (const Token& x : c)
        if (x.Is("ROWNUM")) return;  // ROWNUM in a condition of another form
      kept.push_back(std::move(c));
    }
    if (limits.empty()) return;
    if (joined) return Joined(s, from, where, whereEnd, kept, limits);
    // the item and its alias
    std::vector<Token> item(t_.begin() + static_cast<long>(from + 1), t_.begin() + static_cast<long>(where));
    if (item.empty()) return;
    Token alias = item.back();
    const bool aliased = item.size() >= 2 && (alias.kind == TokenKind::Word || alias.kind == TokenKind::QuotedName) &&
                         !item[item.size() - 2].IsSymbol(".");
    if (!aliased) {
      if (alias.IsSymbol(")")) {
        alias = Word("\"ora$rownum\"");
        item.push_back(alias);
      } else if (alias.kind != TokenKind::Word && alias.kind != TokenKind::QuotedName) {
        return;
      }
    }
    std::vector<Token> out{Symbol("("), Word("SELECT"), Symbol("*"), Word("FROM")};
    out.insert(out.end(), item.begin(), item.end());
    if (!kept.empty()) {
      out.push_back(Word("WHERE"));
      for (size_t k = 0; k < kept.size(); ++k) {
        if (k) out.push_back(Word("AND"));
        out.push_back(Symbol("("));
        out.insert(out.end(), kept[k].begin(), kept[k].end());
        out.push_back(Symbol(")"));
      }
    }
    out.push_back(Symbol("LIMIT"));
    Count(limits, out);
    out.push_back(Symbol(")"));
    out.push_back(alias);
    // ROWNUM elsewhere in the block: the row's number among those read
    std::vector<Token> head;
    for (size_t i = s; i < from; ++i) {
      if (t_[i].Is("ROWNUM") && !(i > 0 && t_[i - 1].IsSymbol("."))) {
        for (const char* x : {"row_number", "(", ")", "OVER", "(", ")"})
          head.push_back(std::string(x) == "(" || std::string(x) == ")" ? Symbol(x) : Word(x));
      } else {
        head.push_back(t_[i]);
      }
    }
    std::vector<Token> rebuilt(t_.begin(), t_.begin() + static_cast<long>(s));
    rebuilt.insert(rebuilt.end(), head.begin(), head.end());
    rebuilt.push_back(t_[from]);
    rebuilt.insert(rebuilt.end(), out.begin(), out.end());
    rebuilt.insert(rebuilt.end(), t_.begin() + static_cast<long>(whereEnd), t_.end());
    t_ = std::move(rebuilt);
  }

  // How many rows the conditions keep.
  static void Count(const std::vector<std::vector<Token>>& limits, std::vector<Token>& out) {
    out.push_back(Symbol("GREATEST(0, LEAST("));
    for (size_t k = 0; k < limits.size(); ++k) {  // a NULL limit keeps every row
      out.push_back(Symbol(k ? ", COALESCE((" : "COALESCE(("));
      out.insert(out.end(), limits[k].begin(), limits[k].end());
      out.push_back(Symbol("), 9223372036854775807)"));
    }
    out.push_back(Symbol("))::bigint"));
  }

  // Over a join, the rows that meet the block's other conditions are counted as the server makes
  // them, and those past the count are left out; ROWNUM in the select list is the row's count.
  void Joined(size_t s, size_t from, size_t where, size_t whereEnd, const std::vector<std::vector<Token>>& kept,
              const std::vector<std::vector<Token>>& limits) {
    const std::string block = std::to_string(++joinedBlocks_);
    std::vector<Token> head;
    for (size_t i = s; i < from; ++i) {
      if (t_[i].Is("ROWNUM") && !(i > 0 && t_[i - 1].IsSymbol("."))) head.push_back(Symbol("norva_pg.rownum_count(" + block + ")"));
      else head.push_back(t_[i]);
    }
    std::vector<Token> out{Word("WHERE")};
    for (const auto& c : kept) {
      out.push_back(Symbol("("));
      out.insert(out.end(), c.begin(), c.end());
      out.push_back(Symbol(")"));
      out.push_back(Word("AND"));
    }
    // its parentheses as tokens of their own, which the writer counts as those of the statement
    out.push_back(Word("norva_pg.rownum_keep"));
    out.push_back(Symbol("("));
    out.push_back(Token{TokenKind::Number, block, block, 0});
    out.push_back(Symbol(","));
    Count(limits, out);
    out.push_back(Symbol(")"));
    std::vector<Token> rebuilt(t_.begin(), t_.begin() + static_cast<long>(s));
    rebuilt.insert(rebuilt.end(), head.begin(), head.end());
    rebuilt.insert(rebuilt.end(), t_.begin() + static_cast<long>(from), t_.begin() + static_cast<long>(where));
    rebuilt.insert(rebuilt.end(), out.begin(), out.end());
    rebuilt.insert(rebuilt.end(), t_.begin() + static_cast<long>(whereEnd), t_.end());
    t_ = std::move(rebuilt);
  }

  std::vector<Token> t_;
  int joinedBlocks_ = 0;
};

// ---- NULL in the branches of a UNION ----
// The server type of a select item [b, e) of the block [s, e) that is a table's column (`X.COL`,
// `COL`, with or without an alias), "?" when it is none or its table is not known.
std::string TableColumnType(const std::vector<Token>& t, size_t b, size_t e, size_t s, size_t blockEnd,
                            const ColumnKinds* columns) {
  if (!columns) return "?";
  auto word = [&](size_t k) { return k < e && (t[k].kind == TokenKind::Word || t[k].kind == TokenKind::QuotedName); };
  std::string qualifier, column;
  size_t end = b;
  if (word(b) && b + 2 < e && t[b + 1].IsSymbol(".") && word(b + 2)) qualifier = t[b].upper, column = t[b + 2].upper, end = b + 3;
  else if (word(b) && !(b + 1 < e && (t[b + 1].IsSymbol("(") || t[b + 1].IsSymbol(".")))) column = t[b].upper, end = b + 1;
  else return "?";
  if (end < e && t[end].Is("AS")) ++end;
  if (end < e && word(end)) ++end;
  if (end != e) return "?";
  auto froms = AtTop(t, s + 1, blockEnd, [&](const Token& x, size_t k) { return x.Is("FROM") && !t[k - 1].Is("DISTINCT"); });
  if (froms.empty()) return "?";
  size_t fromEnd = blockEnd;
  for (const char* w : {"WHERE", "GROUP", "ORDER", "HAVING", "CONNECT", "START"}) {
    auto at = AtTop(t, froms.front() + 1, blockEnd, [&](const Token& x, size_t) { return x.Is(w); });
    if (!at.empty()) fromEnd = std::min(fromEnd, at.front());
  }
  auto commas = AtTop(t, froms.front() + 1, fromEnd, [](const Token& x, size_t) { return x.IsSymbol(","); });
  commas.push_back(fromEnd);
  for (size_t k = froms.front() + 1, c = 0; c < commas.size(); k = commas[c++] + 1) {
    // schema . table [alias]
    if (!(k < commas[c] && (t[k].kind == TokenKind::Word))) continue;
    std::string table = t[k].upper;
    size_t n = k + 1;
    if (n + 1 < commas[c] && t[n].IsSymbol(".") && t[n + 1].kind == TokenKind::Word) table += "." + t[n + 1].upper, n += 2;
    const std::string alias = n < commas[c] && t[n].kind == TokenKind::Word ? t[n].upper : table.substr(table.rfind('.') + 1);
    if (!qualifier.empty() && qualifier != alias) continue;
    for (const auto& [name, kind] : columns->Columns(table)) {
      if (name != column) continue;
      if (kind == ParameterType::Kind::Number) return "numeric";
      if (kind == ParameterType::Kind::Text) return "text";
      if (kind == ParameterType::Kind::Date) return "oracle.date";
      return "?";
    }
  }
  return "?";
}

// The server type of a select item that is neither a bare NULL nor a literal: its table column's,
// or its expression's; "?" when neither tells.
std::string ItemType(const std::vector<Token>& t, size_t b, size_t e, std::pair<size_t, size_t> block,
                     const ColumnKinds* columns) {
  const std::string type = TableColumnType(t, b, e, block.first, block.second, columns);
  if (type != "?") return type;
  switch (ExpressionKind(t, b, e)) {
    case ParameterType::Kind::Number: return "numeric";
    case ParameterType::Kind::Text: return "text";
    case ParameterType::Kind::Date: return "oracle.date";
    default: return "?";
  }
}

// The server types a column that its first branches give as NULL as text, and then refuses a
// later number or date there; Oracle takes the type of the first branch that gives a value. A bare
// NULL is given the type of the column's first literal (a number, a text, a date) or of its first
// table column.
std::vector<Token> TypedUnionNulls(std::vector<Token> t, const ColumnKinds* columns) {
  using Item = SelectItem;
  std::set<size_t> seen;
  std::vector<std::pair<size_t, std::string>> casts;  // NULL token, type
  for (size_t s = 0; s < t.size(); ++s) {
    if (!t[s].Is("SELECT") || seen.count(s)) continue;
    std::vector<std::vector<Item>> branches;
    std::vector<std::pair<size_t, size_t>> blocks;
    for (size_t b = s; b < t.size() && t[b].Is("SELECT");) {
      seen.insert(b);
      const size_t e = SelectBlockEnd(t, b);
      branches.push_back(SelectItems(t, b, e));
      blocks.emplace_back(b, e);
      if (e >= t.size() || !(t[e].Is("UNION") || t[e].Is("MINUS") || t[e].Is("INTERSECT") || t[e].Is("EXCEPT"))) break;
      b = e + 1 < t.size() && t[e + 1].Is("ALL") ? e + 2 : e + 1;
    }
    if (branches.size() < 2) continue;
    auto bareNull = [&](const Item& it) {
      const size_t n = it.end - it.begin;
      if (n < 1 || n > 3 || !t[it.begin].Is("NULL")) return false;
      const bool alias = t[it.end - 1].kind == TokenKind::Word || t[it.end - 1].kind == TokenKind::QuotedName;
      return n == 1 || (n == 2 && alias) || (n == 3 && alias && t[it.begin + 1].Is("AS"));
    };
    for (size_t k = 0; k < branches[0].size(); ++k) {
      std::string type;
      bool nulls = false;
      for (const auto& items : branches) {
        if (k >= items.size()) break;
        const Item& it = items[k];
        if (bareNull(it)) {
          nulls = true;
          continue;
        }
        if (!type.empty()) continue;
        const Token& x = t[it.begin];
        const Token& y = it.begin + 1 < it.end ? t[it.begin + 1] : x;
        if (x.kind == TokenKind::Number || (x.IsSymbol("-") && y.kind == TokenKind::Number)) type = "numeric";
        else if (x.kind == TokenKind::String && !x.StringValue().empty()) type = "text";
        else if (x.Is("SYSDATE") || x.Is("TO_DATE") || x.Is("TRUNC")) type = "oracle.date";
        else type = ItemType(t, it.begin, it.end, blocks[static_cast<size_t>(&items - branches.data())], columns);
      }
      if (!nulls || type.empty() || type == "?") continue;
      for (const auto& items : branches)
        if (k < items.size() && bareNull(items[k])) casts.emplace_back(items[k].begin, type);
    }
  }
  std::sort(casts.begin(), casts.end());
  for (auto c = casts.rbegin(); c != casts.rend(); ++c) {
    const std::vector<Token> typed{Word("CAST"), Symbol("("), Word("NULL"), Word("AS"), Word(c->second), Symbol(")")};
    t.erase(t.begin() + static_cast<long>(c->first));
    t.insert(t.begin() + static_cast<long>(c->first), typed.begin(), typed.end());
  }
  return t;
}

// ---- the day of a date column compared with a value ----
// `TRUNC(col) op v` over a DATE column of the block's tables is written as a range on the column
// itself, so that the column's statistics and indexes serve. With d = TRUNC(col), a midnight:
//   d >= a  <=>  col >= the first midnight not before a
//   d >  a  <=>  col >= TRUNC(a) + 1
//   d <= b  <=>  col <  TRUNC(b) + 1
//   d <  b  <=>  col <  the first midnight not before b
// BETWEEN is the first and the third; = the same two with one value. A NULL column or value
// gives NULL on both sides; the range is in parentheses, so that NOT takes the whole of it.
class DayRanges {
 public:
  DayRanges(std::vector<Token> t, const ColumnKinds* columns) : t_(std::move(t)), columns_(columns) {}

  std::vector<Token> Run() {
    for (size_t i = t_.size(); i-- > 0;) Rewrite(i);  // from the end: the tokens before a rewrite stay where they are
    return t_;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  static bool Name(const Token& x) { return x.kind == TokenKind::Word || x.kind == TokenKind::QuotedName; }

  // Where a condition starts.
  static bool ConditionStart(const Token& x) {
    return x.IsSymbol("(") || x.Is("WHERE") || x.Is("AND") || x.Is("OR") || x.Is("NOT") || x.Is("ON") || x.Is("WHEN") ||
           x.Is("HAVING");
  }

  // The SELECT of the block that holds the token at `i`; kNone when none does.
  size_t BlockStart(size_t i) const {
    int depth = 0;
    for (size_t k = i; k-- > 0;) {
      if (t_[k].IsSymbol(")")) ++depth;
      else if (t_[k].IsSymbol("(") && depth > 0) --depth;
      else if (depth == 0 && t_[k].Is("SELECT")) return k;
    }
    return kNone;
  }

  // The end of the value starting at `b`: the token after it. kNone when it is not a plain value
  // (a comparison of its own, IS, LIKE, IN, an outer-join mark ...). With `single`, a value that
  // runs no routine, to be written twice.
  size_t ValueEnd(size_t b, bool single) const {
    static const std::set<std::string> ends = {"AND", "OR", "THEN", "WHEN", "ELSE", "END", "ORDER", "GROUP", "HAVING",
                                               "UNION", "MINUS", "INTERSECT", "EXCEPT", "CONNECT", "START", "FOR"};
    static const std::set<std::string> refused = {"IS", "LIKE", "IN", "NOT", "BETWEEN", "CASE", "PRIOR", "ANY", "ALL",
                                                  "SOME", "ESCAPE", "EXISTS", "SELECT", "FETCH", "OFFSET"};
    size_t k = b;
    for (; k < t_.size(); ++k) {
      const Token& x = t_[k];
      if (x.IsSymbol("(")) {
        if (IsOuterMark(t_, k)) return kNone;
        if (single && !(k > b && (t_[k - 1].Is("TRUNC") || t_[k - 1].Is("TO_DATE")))) return kNone;
        k = ClosingParenthesis(t_, k);
        if (k == t_.size()) return kNone;
        continue;
      }
      if (x.IsSymbol(")") || (x.kind == TokenKind::Word && ends.count(x.upper))) break;
      if (x.kind == TokenKind::Word && refused.count(x.upper)) return kNone;
      if (x.kind == TokenKind::Symbol && !(x.text == "." || x.text == "+" || x.text == "-" || x.text == "*" ||
                                           x.text == "/" || x.text == "||"))
        return kNone;
    }
    return k == b ? kNone : k;
  }

  // col op the first midnight not before the value [b, e)
  void AgainstFirstMidnight(std::vector<Token>& out, const std::vector<Token>& column, const char* op, size_t b,
                            size_t e) const {
    Range(out, column, op, "pg_catalog.date_trunc('day', (", b, e, ")::timestamp + interval '86399.999999 seconds')");
  }
  // col op TRUNC(value) + 1
  void AgainstNextMidnight(std::vector<Token>& out, const std::vector<Token>& column, const char* op, size_t b,
                           size_t e) const {
    Range(out, column, op, "pg_catalog.date_trunc('day', (", b, e, ")::timestamp) + interval '1 day'");
  }
  void Range(std::vector<Token>& out, const std::vector<Token>& column, const char* op, const char* before, size_t b,
             size_t e, const char* after) const {
    out.insert(out.end(), column.begin(), column.end());
    out.push_back(Symbol(op));
    out.push_back(Symbol(before));
    out.insert(out.end(), t_.begin() + static_cast<long>(b), t_.begin() + static_cast<long>(e));
    out.push_back(Symbol(after));
  }

  void Rewrite(size_t i) {
    if (!t_[i].Is("TRUNC") || i == 0 || !ConditionStart(t_[i - 1]) || i + 1 >= t_.size() || !t_[i + 1].IsSymbol("("))
      return;
    const size_t close = ClosingParenthesis(t_, i + 1), b = i + 2;
    if (close + 1 >= t_.size()) return;
    const bool column = (close == b + 1 && Name(t_[b])) ||
                        (close == b + 3 && Name(t_[b]) && t_[b + 1].IsSymbol(".") && Name(t_[b + 2]));
    if (!column) return;
    const Token& op = t_[close + 1];
    const bool between = op.Is("BETWEEN");
    if (!between && !(op.IsSymbol(">=") || op.IsSymbol(">") || op.IsSymbol("<=") || op.IsSymbol("<") || op.IsSymbol("=")))
      return;
    const size_t s = BlockStart(i);
    if (s == kNone || TableColumnType(t_, b, close, s, SelectBlockEnd(t_, s), columns_) != "oracle.date") return;
    const size_t first = close + 2, firstEnd = ValueEnd(first, op.IsSymbol("="));
    if (firstEnd == kNone) return;
    size_t second = kNone, end = firstEnd;
    if (between) {
      if (firstEnd >= t_.size() || !t_[firstEnd].Is("AND")) return;
      second = firstEnd + 1;
      end = ValueEnd(second, false);
      if (end == kNone) return;
    }
    const std::vector<Token> col(t_.begin() + static_cast<long>(b), t_.begin() + static_cast<long>(close));
    std::vector<Token> out{Symbol("(")};
    if (between || op.IsSymbol("=")) {
      AgainstFirstMidnight(out, col, ">=", first, firstEnd);
      out.push_back(Word("AND"));
      AgainstNextMidnight(out, col, "<", between ? second : first, end);
    } else if (op.IsSymbol(">=") || op.IsSymbol("<")) {
      AgainstFirstMidnight(out, col, op.text.c_str(), first, end);
    } else {  // > and <=
      AgainstNextMidnight(out, col, op.IsSymbol(">") ? ">=" : "<", first, end);
    }
    out.push_back(Symbol(")"));
    t_.erase(t_.begin() + static_cast<long>(i), t_.begin() + static_cast<long>(end));
    t_.insert(t_.begin() + static_cast<long>(i), out.begin(), out.end());
  }

  std::vector<Token> t_;
  const ColumnKinds* columns_;
};

}  // namespace

bool DecimalCommaText(const std::string& v) {
  size_t i = v.empty() || (v[0] != '-' && v[0] != '+') ? 0 : 1;
  const size_t comma = v.find(',');
  if (comma == std::string::npos || comma + 1 == v.size()) return false;
  for (; i < v.size(); ++i)
    if (i != comma && !std::isdigit(static_cast<unsigned char>(v[i]))) return false;
  return true;
}

namespace {

// Words the server reserves that Oracle names may be (an alias TO, a column LIMIT).
bool ServerReserved(const std::string& word) {
  static const std::set<std::string> reserved = {"TO", "LIMIT", "OFFSET", "ANALYSE", "ANALYZE", "DO", "LATERAL",
                                                 "WINDOW", "VARIADIC", "PLACING", "SYMMETRIC", "ASYMMETRIC", "ARRAY",
                                                 "FREEZE", "VERBOSE", "ILIKE", "SIMILAR", "CONCURRENTLY",
                                                 "TABLESAMPLE", "OVERLAPS", "NOTNULL", "ISNULL", "COLLATION"};
  return reserved.count(word) > 0;
}

// ---- statements ----
class Writer {
 public:
  Writer(const std::vector<Token>& t, const std::string& user, const ColumnKinds* columns = nullptr)
      : t_(t), user_(user), columns_(columns) {}

  Statement Run() {
    Statement st;
    const Token& first = t_[0];
    st.query = first.Is("SELECT") || first.Is("WITH") || (first.IsSymbol("(") && t_.size() > 1 && t_[1].Is("SELECT"));
    st.writes = !st.query;
    if (!st.query)
      for (size_t i : TextsStoredAsNumbers(t_, columns_)) {
        before_[i] += "norva_pg.text_number(";
        after_[i] += ")";
      }
    for (size_t i = 0; i < t_.size(); ++i) {
      if (auto b = before_.find(i); b != before_.end()) out_.push_back(b->second);
      const size_t start = i;
      Emit(i);
      for (auto a = after_.lower_bound(start); a != after_.end() && a->first <= i; ++a) out_.push_back(a->second);
    }
    CloseLimits(-1);
    st.sql = Joined();
    st.parameters = parameters_;
    st.parameterTypes = ParameterTypes(t_, parameters_, callStarts_, columns_);
    st.calls = calls_;
    st.writes = st.writes || writes_;
    st.links = links_;
    return st;
  }

 private:
  std::string Joined() const {
    std::string s;
    for (const std::string& p : out_) {
      if (p.empty()) continue;
      if (!s.empty()) s += ' ';
      s += p;
    }
    return s;
  }

  size_t Parameter(const std::string& name) {
    for (size_t k = 0; k < parameters_.size(); ++k)
      if (parameters_[k] == name) return k + 1;
    parameters_.push_back(name);
    return parameters_.size();
  }

  bool Prev(size_t i, const char* symbolOrWord) const {
    if (i == 0) return false;
    return t_[i - 1].IsSymbol(symbolOrWord) || t_[i - 1].Is(symbolOrWord);
  }
  bool Next(size_t i, const char* symbolOrWord) const {
    return i + 1 < t_.size() && (t_[i + 1].IsSymbol(symbolOrWord) || t_[i + 1].Is(symbolOrWord));
  }

  // LIMITs for ROWNUM conditions, by parenthesis depth of their block
  void CloseLimits(int depth) {
    while (!limits_.empty() && limits_.back().first > depth) {
      out_.push_back("LIMIT " + limits_.back().second);
      limits_.pop_back();
    }
  }
  void CloseLimitAt(int depth) {
    if (!limits_.empty() && limits_.back().first == depth) {
      out_.push_back("LIMIT " + limits_.back().second);
      limits_.pop_back();
    }
  }

  // Whether an alias follows the subquery closing at `i`.
  bool AliasFollows(size_t i) const {
    if (i + 1 >= t_.size()) return false;
    const Token& n = t_[i + 1];
    if (n.kind == TokenKind::QuotedName) return true;
    if (n.kind != TokenKind::Word) return false;
    static const std::set<std::string> clauses = {"WHERE", "GROUP", "ORDER", "UNION", "MINUS", "INTERSECT", "JOIN", "LEFT",
                                                  "RIGHT", "INNER", "FULL", "CROSS", "ON", "CONNECT", "START", "FOR",
                                                  "HAVING", "NATURAL", "OUTER"};
    return n.Is("AS") || !clauses.count(n.upper);
  }

  bool BlockBoundary(size_t i) const {
    if (i >= t_.size()) return true;
    const Token& x = t_[i];
    return x.IsSymbol(")") || x.Is("ORDER") || x.Is("GROUP") || x.Is("UNION") || x.Is("MINUS") || x.Is("INTERSECT") ||
           x.Is("FOR") || x.Is("HAVING");
  }

  // WHERE ROWNUM <= n / < n / = 1 (AND-ed at the top of its block): a LIMIT at the block's end.
  bool Rownum(size_t& i) {
    if (!(Prev(i, "WHERE") || Prev(i, "AND")) || i + 2 >= t_.size() + 0) return false;
    const Token& op = t_[i + 1];
    const Token& v = t_[i + 2];
    if (!(v.kind == TokenKind::Number || v.kind == TokenKind::Bind)) return false;
    std::string value = v.kind == TokenKind::Bind ? "$" + std::to_string(Parameter(v.upper)) : v.text;
    std::string limit;
    if (op.IsSymbol("<=")) limit = value;
    else if (op.IsSymbol("<")) limit = "(" + value + ") - 1";
    else if (op.IsSymbol("=")) limit = v.kind == TokenKind::Number && v.text == "1" ? "1" : "0";
    else return false;
    limits_.emplace_back(depth_, "GREATEST(0, TRUNC(" + limit + "))::bigint");
    const bool afterWhere = Prev(i, "WHERE");
    i += 2;
    if (afterWhere) {
      if (Next(i, "AND")) ++i;  // WHERE ROWNUM = 1 AND x: WHERE x
      else if (BlockBoundary(i + 1)) out_.back().clear();  // nothing else: no WHERE
    } else {
      out_.back().clear();  // the AND before it
    }
    return true;
  }

  // A server routine's name at `i` ([schema .] [package .] name), its registered routine or null.
  const Routine* RoutineAt(size_t i, size_t& end, std::string& qualified) const {
    std::string name = t_[i].upper;
    end = i + 1;
    const Routine* found = nullptr;
    auto look = [&](const std::string& n) -> const Routine* {
      for (const std::string& candidate : {n, user_ + "." + n, std::string("NORVA.") + n})
        if (const Routine* r = Routines::Instance().Find(candidate); r && r->function) {
          qualified = candidate;
          return r;
        }
      return nullptr;
    };
    size_t k = i + 1;
    while (true) {
      if (const Routine* r = look(name)) found = r, end = k;
      if (k + 1 < t_.size() && t_[k].IsSymbol(".") && t_[k + 1].kind == TokenKind::Word) {
        name += "." + t_[k + 1].upper;
        k += 2;
      } else {
        break;
      }
    }
    if (found) look(UpperName(i, end));
    return found;
  }
  std::string UpperName(size_t b, size_t e) const {
    std::string n;
    for (size_t k = b; k < e; ++k) n += t_[k].IsSymbol(".") ? "." : t_[k].upper;
    return n;
  }

  // A call of a server routine whose arguments are binds and literals: a parameter the session
  // fills by calling it.
  bool RoutineCall(size_t& i) {
    size_t end = 0;
    std::string qualified;
    const Routine* r = RoutineAt(i, end, qualified);
    if (!r || (end < t_.size() && t_[end].IsSymbol("."))) return false;
    // one of no arguments with a server form gives a new value at every row (a sequence's draw)
    const ServerForm server = ServerFormOf(qualified);
    const bool drawn = !server.name.empty() && server.parameters.empty();
    if (!drawn && PrecomputedCall(i, end, *r, qualified)) return true;
    // with a column for an argument: the server's own form, row by row
    if (server.name.empty()) return false;
    out_.push_back(server.name);
    if (drawn) writes_ = true;
    if (drawn && (end >= t_.size() || !t_[end].IsSymbol("("))) out_.push_back("()");
    if (end < t_.size() && t_[end].IsSymbol("(")) {
      const size_t close = Closing(t_, end);
      auto commas = AtTop(t_, end + 1, close, [](const Token& x, size_t) { return x.IsSymbol(","); });
      commas.push_back(close);
      size_t b = end + 1;
      for (size_t k = 0; k < commas.size() && k < server.parameters.size() && b < commas[k]; ++k) {
        const std::string& type = server.parameters[k];
        before_[b] += type == "text" ? "norva_pg.as_text(" : "(";
        after_[commas[k] - 1] = type == "text" ? ")" : ")::" + type;
        b = commas[k] + 1;
      }
    }
    i = end - 1;
    return true;
  }

  bool PrecomputedCall(size_t& i, size_t end, const Routine& routine, const std::string& qualified) {
    const Routine* r = &routine;
    RoutineCallSite call;
    call.routine = qualified;
    size_t last = end - 1;
    if (end < t_.size() && t_[end].IsSymbol("(")) {
      const size_t close = Closing(t_, end);
      size_t k = end + 1;
      while (k < close) {
        RoutineArgument a;
        bool negative = false;
        if (t_[k].IsSymbol("-") && k + 1 < close && t_[k + 1].kind == TokenKind::Number) negative = true, ++k;
        const Token& x = t_[k];
        if (x.kind == TokenKind::Bind) a.kind = RoutineArgument::Kind::Bind, a.bind = x.upper;
        else if (x.kind == TokenKind::String) a.literal = Value::FromText(x.StringValue());
        else if (x.kind == TokenKind::Number) a.literal = NumberLiteral((negative ? "-" : "") + x.text);
        else if (x.Is("NULL")) a.literal = Value::Null();
        else if (x.Is("SYSDATE")) a.kind = RoutineArgument::Kind::Sysdate;
        else return false;
        call.arguments.push_back(std::move(a));
        ++k;
        if (k < close && !t_[k].IsSymbol(",")) return false;
        ++k;
      }
      last = close;
    } else if (r->minArgs > 0) {
      return false;
    }
    if (call.arguments.size() < r->minArgs || call.arguments.size() > r->maxArgs) return false;
    call.parameter = "ORA$CALL" + std::to_string(calls_.size() + 1);
    callStarts_[i] = call.parameter;
    out_.push_back("$" + std::to_string(Parameter(call.parameter)));
    calls_.push_back(std::move(call));
    i = last;
    return true;
  }

  void Emit(size_t& i) {
    const Token& x = t_[i];
    switch (x.kind) {
      case TokenKind::String:  // a number written with a decimal comma is a text: it meets a number as one
        out_.push_back(x.StringValue().empty() ? "NULL" : DecimalCommaText(x.StringValue()) ? x.text + "::text" : x.text);
        return;
      case TokenKind::QuotedName:
        out_.push_back(IsPlainName(x.upper) ? "\"" + Lower(x.upper) + "\"" : x.text);
        return;
      case TokenKind::Bind: {  // beside || a bind is text, a number written as Oracle writes it
        const std::string p = "$" + std::to_string(Parameter(x.upper));
        out_.push_back(Prev(i, "||") || Next(i, "||") ? "norva_pg.as_text(" + p + ")" : p);
        return;
      }
      case TokenKind::Symbol:
        if (x.text == "(") {
          const bool inFrom = fromAt_.count(depth_) > 0 && i > 0 &&
                              (Prev(i, "FROM") || Prev(i, ",") || Prev(i, "JOIN")) && Next(i, "SELECT");
          ++depth_;
          if (inFrom) derived_.insert(depth_);
        } else if (x.text == ")") {
          CloseLimits(depth_ - 1 < 0 ? 0 : depth_ - 1);
          fromAt_.erase(depth_);
          const bool derived = derived_.erase(depth_) > 0;
          --depth_;
          if (derived && !AliasFollows(i)) {  // the server names every subquery in FROM
            out_.push_back(")");
            out_.push_back("\"ora$q" + std::to_string(++derivedCount_) + "\"");
            return;
          }
        } else if (x.text == "@" && i + 1 < t_.size() && t_[i + 1].kind == TokenKind::Word && i >= 1 &&
                   t_[i - 1].kind != TokenKind::Symbol) {
          // [schema .] table @ LINK: the foreign table of the link's schema
          const std::string link = t_[i + 1].upper;
          links_.push_back(link);
          const bool qualified = i >= 3 && t_[i - 2].IsSymbol(".") && t_[i - 3].kind != TokenKind::Symbol;
          const std::string table = out_.back();
          out_.pop_back();
          if (qualified) out_.pop_back(), out_.pop_back();
          out_.push_back(LinkSchema(qualified ? t_[i - 3].upper : user_, link) + "." + table);
          ++i;
          return;
        } else if (x.text == "@") {
          throw Error(2019, "ORA-02019: connection description for remote database not found (" +
                                (i + 1 < t_.size() ? t_[i + 1].upper : std::string()) + ")");
        }
        out_.push_back(x.text);
        return;
      case TokenKind::Word:
        break;
      case TokenKind::Number:  // an integer past int4 is a NUMBER, not the server's bigint that overflows
        out_.push_back(x.text.size() > 9 && x.text.find_first_of(".eE") == std::string::npos ? x.text + "::numeric" : x.text);
        return;
      default:
        out_.push_back(x.text);
        return;
    }
    const bool dotted = Prev(i, ".");
    const std::string& w = x.upper;
    if (!dotted && !Next(i, "(") && (w == "SYSDATE" || w == "SYSTIMESTAMP" || w == "CURRENT_DATE" || w == "CURRENT_TIMESTAMP")) {
      const bool date = w == "SYSDATE" || w == "CURRENT_DATE";
      out_.push_back("$" + std::to_string(Parameter(kSysdateParameter)) + (date ? "::oracle.date" : "::timestamp"));
      return;
    }
    if (!dotted && !Next(i, "(") && !Next(i, ".") && w == "SESSIONTIMEZONE") {
      out_.push_back("$" + std::to_string(Parameter(kTimeZoneParameter)) + "::varchar");
      return;
    }
    if (!dotted && Next(i, "(") && (w == "GREATEST" || w == "LEAST")) {  // NULL when an argument is NULL
      out_.push_back("oracle." + Lower(w));
      return;
    }
    if (w == "ROWID" && !Next(i, "(") && !Next(i, ".")) {  // the row's address, as text; named as Oracle names it
      const bool item = (Next(i, ",") || Next(i, "FROM")) && (dotted ? i >= 2 && (Prev(i - 2, "SELECT") || Prev(i - 2, ","))
                                                                     : Prev(i, "SELECT") || Prev(i, ","));
      out_.push_back(item ? "ctid::text AS \"ROWID\"" : "ctid::text");
      return;
    }
    if (!dotted && Next(i, "(") && (w == "TRIM" || w == "LTRIM" || w == "RTRIM")) {  // nothing left is NULL
      out_.push_back("NULLIF(" + x.text);
      const size_t close = Closing(t_, i + 1);
      after_[close] += ", '')";
      if (w == "TRIM" && i + 2 < close && !t_[i + 2].Is("LEADING") && !t_[i + 2].Is("TRAILING") && !t_[i + 2].Is("BOTH")) {
        before_[i + 2] += "norva_pg.as_text(";  // a number's text, as Oracle writes it
        after_[close - 1] += ")";
      }
      return;
    }
    if (!dotted && Next(i, "(") && (w == "RPAD" || w == "LPAD")) {  // a text of the width it is padded to
      const size_t close = Closing(t_, i + 1);
      const auto commas = AtTop(t_, i + 2, close, [](const Token& y, size_t) { return y.IsSymbol(","); });
      const size_t n = commas.empty() ? 0 : commas[0] + 1;
      const bool width = n && n + 1 < t_.size() && t_[n].kind == TokenKind::Number && (t_[n + 1].IsSymbol(",") || n + 1 == close) &&
                         t_[n].text.size() <= 4 && t_[n].text.find_first_not_of("0123456789") == std::string::npos &&
                         std::stoi(t_[n].text) > 0;
      if (width) {
        out_.push_back("CAST(" + x.text);
        after_[close] += " AS varchar(" + std::to_string(std::stoi(t_[n].text)) + "))";
        return;
      }
    }
    if (!dotted && w == "NVL" && Next(i, "(") && i + 3 < t_.size() && t_[i + 2].Is("NULL") && t_[i + 3].IsSymbol(",")) {
      out_.push_back("COALESCE");  // of the type of its second argument
      return;
    }
    if (!dotted && Next(i, "(") && w == "ADD_MONTHS") {
      out_.push_back("norva_pg.add_months");
      return;
    }
    if (!dotted && w == "USER" && !Next(i, ".") && !Next(i, "(")) {
      out_.push_back("'" + user_ + "'");
      return;
    }
    if (!dotted && w == "ROWNUM") {
      if (Rownum(i)) return;
      if (Prev(i, "WHERE") || Prev(i, "AND") || Prev(i, "OR") || Next(i, "<") || Next(i, ">") || Next(i, "=") ||
          Prev(i, "<") || Prev(i, ">") || Prev(i, "=") || Prev(i, ">=") || Prev(i, "<=") || Next(i, "<=") || Next(i, ">="))
        Unsupported("ROWNUM in this condition");
      // the row's number, in the order rows are read; inside an aggregate, counted row by row
      const bool aggregated = i >= 2 && Prev(i, "(") &&
                              (t_[i - 2].Is("MAX") || t_[i - 2].Is("MIN") || t_[i - 2].Is("SUM") || t_[i - 2].Is("AVG") ||
                               t_[i - 2].Is("COUNT"));
      out_.push_back(aggregated ? "norva_pg.rownum_next(" + std::to_string(++aggregatedRownums_) + ")" : "row_number() OVER ()");
      return;
    }
    if (!dotted && w == "TO_DATE" && Next(i, "(")) {
      if (kToDateAdded && PrecomputedCall(i, i + 1, *Routines::Instance().Find(kToDate), kToDate)) {
        out_.back() += "::oracle.date";
        return;
      }
    }
    if (!dotted && RoutineCall(i)) return;
    if (dotted && (w == "NEXTVAL" || w == "CURRVAL")) {
      // [schema .] sequence . NEXTVAL
      std::string name;
      size_t k = i - 1;
      std::vector<std::string> parts;
      while (k >= 1 && t_[k].IsSymbol(".") && (t_[k - 1].kind == TokenKind::Word || t_[k - 1].kind == TokenKind::QuotedName)) {
        parts.insert(parts.begin(), Lower(t_[k - 1].upper));
        out_.pop_back();
        out_.pop_back();
        if (k < 2 || !t_[k - 2].IsSymbol(".")) break;
        k -= 2;
      }
      for (const std::string& p : parts) name += (name.empty() ? "" : ".") + p;
      if (w == "NEXTVAL") writes_ = true;
      if (Next(i, "@") && i + 2 < t_.size()) {  // drawn at the link's database, in the session's own connection there
        links_.push_back(t_[i + 2].upper);
        out_.push_back(std::string(w == "NEXTVAL" ? "norva_pg.link_nextval" : "norva_pg.link_currval") + "('" +
                       Lower(t_[i + 2].upper) + "', '" + name + "')");
        i += 2;
        return;
      }
      out_.push_back(std::string(w == "NEXTVAL" ? "nextval" : "norva_pg.currval") + "('" + name + "')");
      return;
    }
    if (!dotted && Next(i, ".") && i + 2 < t_.size()) {
      const std::string temp = TemporaryTableOf(w + "." + t_[i + 2].upper);
      if (!temp.empty() && !(i + 3 < t_.size() && t_[i + 3].IsSymbol("."))) {
        out_.push_back(temp);
        i += 2;
        return;
      }
    }
    if (w == "MINUS" && !dotted) {
      CloseLimitAt(depth_);
      out_.push_back("EXCEPT");
      return;
    }
    if (!dotted && (w == "UNION" || w == "INTERSECT" || w == "FOR")) CloseLimitAt(depth_);
    if (!dotted && w == "FROM" && !Prev(i, "DISTINCT")) fromAt_.insert(depth_);  // not IS [NOT] DISTINCT FROM
    if (!dotted && (w == "WHERE" || w == "GROUP" || w == "ORDER" || w == "UNION" || w == "MINUS" || w == "INTERSECT" ||
                    w == "HAVING" || w == "CONNECT" || w == "START"))
      fromAt_.erase(depth_);
    if (w == "DELETE" && i == 0 && !Next(i, "FROM")) {
      out_.push_back("DELETE FROM");
      return;
    }
    if (w == "FOR" && Next(i, "UPDATE")) {
      writes_ = true;
      out_.push_back("FOR UPDATE");
      ++i;
      if (Next(i, "OF")) {  // FOR UPDATE OF columns: the rows of every table of the block
        ++i;
        while (i + 1 < t_.size() && !t_[i + 1].Is("NOWAIT") && !t_[i + 1].Is("WAIT") && !t_[i + 1].Is("SKIP")) ++i;
      }
      if (Next(i, "WAIT") && i + 2 < t_.size()) i += 2;  // waits for the lock, as without WAIT
      return;
    }
    if (ServerReserved(w) || w.find('#') != std::string::npos) {  // NUM#: the server's names take no '#'
      out_.push_back("\"" + Lower(w) + "\"");
      return;
    }
    out_.push_back(x.text);
  }

  const std::vector<Token>& t_;
  const std::string& user_;
  const ColumnKinds* columns_;
  std::map<size_t, std::string> callStarts_;  // precomputed routine calls by their first token
  std::vector<std::string> out_;
  std::vector<std::string> parameters_;
  std::vector<std::pair<int, std::string>> limits_;
  std::vector<RoutineCallSite> calls_;
  std::vector<std::string> links_;
  std::map<size_t, std::string> before_, after_;  // written before / after the token at an index
  std::set<int> fromAt_;    // depths whose block is in its FROM clause
  std::set<int> derived_;   // depths of the subqueries in FROM being written
  int derivedCount_ = 0;
  int aggregatedRownums_ = 0;
  int depth_ = 0;
  bool writes_ = false;
};

// DECODE(e, s1, r1, ..., [d]) as the CASE that gives the same: a NULL search matches a NULL e.
// NVL2(e, a, b) as CASE WHEN e IS NOT NULL THEN a ELSE b END: the server's NVL2 takes one type for
// both choices, where Oracle gives a whole number and a NUMBER as the number.
std::vector<Token> DecodeAsCase(std::vector<Token> t) {
  for (size_t i = t.size(); i-- > 0;) {  // innermost first
    const bool nvl2 = t[i].Is("NVL2");
    if (!(nvl2 || t[i].Is("DECODE")) || i + 1 >= t.size() || !t[i + 1].IsSymbol("(") || (i > 0 && t[i - 1].IsSymbol(".")))
      continue;
    const size_t close = Closing(t, i + 1);
    auto commas = AtTop(t, i + 2, close, [](const Token& x, size_t) { return x.IsSymbol(","); });
    if (commas.size() < 2 || (nvl2 && commas.size() != 2)) continue;
    std::vector<std::vector<Token>> args;
    size_t b = i + 2;
    commas.push_back(close);
    for (size_t c : commas) {
      args.emplace_back(t.begin() + static_cast<long>(b), t.begin() + static_cast<long>(c));
      b = c + 1;
    }
    std::vector<Token> out{Word("CASE")};
    auto paren = [&](const std::vector<Token>& x) {
      out.push_back(Symbol("("));
      out.insert(out.end(), x.begin(), x.end());
      out.push_back(Symbol(")"));
    };
    auto words = [&](std::initializer_list<const char*> ws) {
      for (const char* w : ws) out.push_back(Word(w));
    };
    size_t k = 1;
    if (nvl2) {
      out.push_back(Word("WHEN"));
      paren(args[0]);
      words({"IS", "NOT", "NULL", "THEN"});
      paren(args[1]);
      k = 2;
    }
    for (; !nvl2 && k + 1 < args.size(); k += 2) {
      out.push_back(Word("WHEN"));
      paren(args[0]);
      words({"IS", "NOT", "DISTINCT", "FROM"});
      paren(args[k]);
      out.push_back(Word("THEN"));
      paren(args[k + 1]);
    }
    if (k < args.size()) {
      out.push_back(Word("ELSE"));
      paren(args[k]);
    }
    out.push_back(Word("END"));
    t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(close + 1));
    t.insert(t.begin() + static_cast<long>(i), out.begin(), out.end());
  }
  return t;
}

// LISTAGG(e [, sep]) WITHIN GROUP (ORDER BY ...) as the server's string_agg, each value written
// as Oracle writes it.
std::vector<Token> ListaggAsStringAgg(std::vector<Token> t) {
  for (size_t i = t.size(); i-- > 0;) {
    if (!t[i].Is("LISTAGG") || i + 1 >= t.size() || !t[i + 1].IsSymbol("(") || (i > 0 && t[i - 1].IsSymbol("."))) continue;
    const size_t close = Closing(t, i + 1);
    auto commas = AtTop(t, i + 2, close, [](const Token& x, size_t) { return x.IsSymbol(","); });
    const size_t valueEnd = commas.empty() ? close : commas.front();
    std::vector<Token> out{Word("string_agg"), Symbol("("), Word("norva_pg.as_text"), Symbol("(")};
    out.insert(out.end(), t.begin() + static_cast<long>(i + 2), t.begin() + static_cast<long>(valueEnd));
    out.push_back(Symbol(")"));
    out.push_back(Symbol(","));
    if (commas.empty()) out.push_back(Word("NULL"));  // no separator
    else out.insert(out.end(), t.begin() + static_cast<long>(valueEnd + 1), t.begin() + static_cast<long>(close));
    size_t end = close + 1;
    if (!(end + 2 < t.size() && t[end].Is("WITHIN") && t[end + 1].Is("GROUP") && t[end + 2].IsSymbol("(")))
      throw Error(2000, "ORA-02000: missing WITHIN keyword");
    const size_t groupClose = Closing(t, end + 2);
    out.insert(out.end(), t.begin() + static_cast<long>(end + 3), t.begin() + static_cast<long>(groupClose));
    end = groupClose + 1;
    out.push_back(Symbol(")"));
    t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(end));
    t.insert(t.begin() + static_cast<long>(i), out.begin(), out.end());
  }
  return t;
}

// UPDATE t SET [schema.]table.column = ...: the server names a column it sets by its name alone.
std::vector<Token> UnqualifiedSetTargets(std::vector<Token> t) {
  auto set = AtTop(t, 1, t.size(), [](const Token& x, size_t) { return x.Is("SET"); });
  if (set.empty()) return t;
  auto where = AtTop(t, set.front(), t.size(), [](const Token& x, size_t) { return x.Is("WHERE") || x.Is("RETURNING"); });
  const size_t end = where.empty() ? t.size() : where.front();
  auto starts = AtTop(t, set.front() + 1, end, [](const Token& x, size_t) { return x.IsSymbol(","); });
  starts.insert(starts.begin(), set.front());
  for (auto k = starts.rbegin(); k != starts.rend(); ++k) {
    size_t b = *k + 1, e = b;
    while (e + 2 < end && t[e + 1].IsSymbol(".") && (t[e + 2].kind == TokenKind::Word || t[e + 2].kind == TokenKind::QuotedName))
      e += 2;
    if (e > b && e + 1 < end && t[e + 1].IsSymbol("="))
      t.erase(t.begin() + static_cast<long>(b), t.begin() + static_cast<long>(e));
  }
  return t;
}

bool HasWord(const std::vector<Token>& t, const char* word) {
  for (const Token& x : t)
    if (x.Is(word)) return true;
  return false;
}

bool HasDecodeOrNvl2(const std::vector<Token>& t) { return HasWord(t, "DECODE") || HasWord(t, "NVL2"); }

bool HasOuterMark(const std::vector<Token>& t) {
  for (size_t i = 0; i < t.size(); ++i)
    if (IsOuterMark(t, i)) return true;
  return false;
}

// ---- DDL ----
// A column's Oracle type and the text after it, as the server declares them.
void WriteTypes(const std::vector<Token>& t, size_t b, size_t e, std::vector<Token>& out) {
  for (size_t i = b; i < e; ++i) {
    const Token& x = t[i];
    const bool dotted = i > 0 && t[i - 1].IsSymbol(".");
    if (x.kind == TokenKind::Word && !dotted) {
      const std::string& w = x.upper;
      if (w == "VARCHAR2" || w == "NVARCHAR2" || w == "VARCHAR") {
        out.push_back(Word("varchar"));
        continue;
      }
      if (w == "NUMBER" || w == "DECIMAL" || w == "NUMERIC") {
        out.push_back(Word("numeric"));
        if (i + 3 < e && t[i + 1].IsSymbol("(") && t[i + 2].IsSymbol("*")) {  // NUMBER(*, s)
          out.push_back(Symbol("("));
          out.push_back(Token{TokenKind::Number, "38", "38", 0});
          i += 2;
        }
        continue;
      }
      if (w == "INTEGER" || w == "INT" || w == "SMALLINT") {
        out.push_back(Word("numeric(38)"));
        continue;
      }
      if (w == "DATE") {
        out.push_back(Word("oracle.date"));
        continue;
      }
      if (w == "CLOB" || w == "NCLOB" || w == "LONG") {
        out.push_back(Word("text"));
        continue;
      }
      if (w == "BLOB" || w == "RAW") {
        out.push_back(Word("bytea"));
        if (w == "RAW" && i + 1 < e && t[i + 1].IsSymbol("(")) i = Closing(t, i + 1);
        continue;
      }
      if (w == "FLOAT" || w == "BINARY_DOUBLE") {
        out.push_back(Word("float8"));
        if (i + 1 < e && t[i + 1].IsSymbol("(")) i = Closing(t, i + 1);
        continue;
      }
      if ((w == "BYTE" || w == "CHAR") && i + 1 < e && t[i + 1].IsSymbol(")") && i > 0 && t[i - 1].kind == TokenKind::Number)
        continue;  // VARCHAR2(10 CHAR)
      if (w == "SYSDATE") {  // DEFAULT SYSDATE: the session's clock
        out.push_back(Word("norva_pg.session_sysdate()"));
        continue;
      }
      if (w == "ENABLE" || w == "NOVALIDATE" || w == "VALIDATE") continue;
    }
    out.push_back(x);
  }
}

std::string Text(const std::vector<Token>& t) {
  std::string s;
  for (const Token& x : t) {
    if (!s.empty()) s += ' ';
    // a column LIMIT; TO stays the keyword of RENAME ... TO
    if ((x.kind == TokenKind::QuotedName && IsPlainName(x.upper)) ||
        (x.kind == TokenKind::Word && (x.upper.find('#') != std::string::npos || (ServerReserved(x.upper) && !x.Is("TO")))))
      s += "\"" + Lower(x.upper) + "\"";
    else s += x.text;
  }
  return s;
}

std::string Name(const std::vector<Token>& t, size_t& i) {
  std::string name;
  while (i < t.size() && (t[i].kind == TokenKind::Word || t[i].kind == TokenKind::QuotedName)) {
    name += (name.empty() ? "" : ".") + t[i].upper;
    ++i;
    if (i < t.size() && t[i].IsSymbol(".")) ++i;
    else break;
  }
  if (name.empty()) throw Error(903, "ORA-00903: invalid table name");
  return name;
}

std::string PgName(const std::string& qualified) { return Lower(qualified); }

// A text literal of a name of ours (letters, digits, '_', '$', '#', '.').
std::string SqlText(const std::string& name) { return "'" + name + "'"; }

// The views left invalid, made again from their own text once what they read stands again.
constexpr const char* kRevalidateViews = "SELECT norva_pg.revalidate_views()";

class DdlWriter {
 public:
  DdlWriter(const std::vector<Token>& t, const std::string& user) : t_(t), user_(user) {}

  Ddl Run() {
    if (Accept("CREATE")) {
      const bool orReplace = Accept("OR") && Expect("REPLACE");
      if (Accept("GLOBAL")) {
        Expect("TEMPORARY");
        Expect("TABLE");
        return CreateTable(true);
      }
      if (Accept("TABLE")) return CreateTable(false);
      if (Accept("SEQUENCE")) return CreateSequence();
      const bool unique = Accept("UNIQUE");
      if (Accept("INDEX")) return CreateIndex(unique);
      if (!Accept("FORCE")) Accept("NOFORCE");
      if (Accept("VIEW")) return CreateView(orReplace);
      Accept("PUBLIC");
      if (Accept("SYNONYM")) return {};
      Unsupported("stored PL/SQL (" + (i_ < t_.size() ? t_[i_].upper : std::string()) + ")");
    }
    if (Accept("DROP")) {
      if (Accept("TABLE")) {
        const std::string name = Name(t_, i_);
        Ddl d;
        if (!TemporaryTableOf(name).empty()) {
          d.statements.push_back("DROP TABLE IF EXISTS " + TemporaryTableOf(name));
          d.temporaryName = name;
          return d;
        }
        d.statements.push_back("SELECT norva_pg.drop_table(" + SqlText(PgName(name)) + ", " +
                               (Accept("CASCADE") ? "true" : "false") + ")");
        return d;
      }
      if (Accept("VIEW")) return Single("SELECT norva_pg.drop_view(" + SqlText(PgName(Name(t_, i_))) + ")");
      for (const char* kind : {"SEQUENCE", "INDEX"})
        if (Accept(kind)) return Single(std::string("DROP ") + kind + " " + PgName(Name(t_, i_)));
      if (Accept("PUBLIC") || Accept("SYNONYM")) return {};
    }
    if (Accept("ALTER")) {
      Expect("TABLE");
      Ddl d = AlterTable();
      d.statements.push_back(kRevalidateViews);
      return d;
    }
    if (Accept("TRUNCATE")) {
      Accept("TABLE");
      const std::string name = Name(t_, i_);
      const std::string temp = TemporaryTableOf(name);
      return Single("TRUNCATE TABLE " + (temp.empty() ? PgName(name) : temp));
    }
    if (Accept("COMMENT")) return Single(Text(t_));
    if (Accept("GRANT") || Accept("REVOKE")) return {};
    Unsupported(t_.empty() ? std::string("an empty statement") : t_[0].upper);
  }

 private:
  bool Accept(const char* w) {
    if (i_ < t_.size() && t_[i_].Is(w)) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Expect(const char* w) {
    if (!Accept(w)) throw Error(905, "ORA-00905: missing keyword");
    return true;
  }
  // The schema of a new object, made with its first one.
  static void Schema(Ddl& d, const std::string& qualified) {
    if (const size_t dot = qualified.find('.'); dot != std::string::npos)
      d.statements.push_back("CREATE SCHEMA IF NOT EXISTS " + PgName(qualified.substr(0, dot)));
  }
  static Ddl Single(std::string sql) {
    Ddl d;
    d.statements.push_back(std::move(sql));
    return d;
  }

  Ddl CreateTable(bool temporary) {
    const std::string name = Name(t_, i_);
    if (i_ >= t_.size() || !t_[i_].IsSymbol("(")) Unsupported("CREATE TABLE without its columns");
    const size_t close = Closing(t_, i_);
    std::vector<Token> body;
    WriteTypes(t_, i_, close + 1, body);
    Ddl d;
    if (temporary) {
      const std::string temp = TemporaryTableOf(name);
      if (temp.empty()) Unsupported("a temporary table other than the session tables");
      d.temporaryName = name;
      d.temporaryTable = "CREATE TEMP TABLE IF NOT EXISTS " + temp.substr(temp.find('.') + 1) + " " + Text(body) +
                         " ON COMMIT PRESERVE ROWS";
      return d;
    }
    Schema(d, name);
    d.statements.push_back("CREATE TABLE " + PgName(name) + " " + Text(body));
    d.statements.push_back(kRevalidateViews);
    return d;
  }

  Ddl CreateSequence() {
    const std::string name = Name(t_, i_);
    Ddl d;
    Schema(d, name);
    std::string sql = "CREATE SEQUENCE " + PgName(name);
    for (; i_ < t_.size(); ++i_) {
      const Token& x = t_[i_];
      if (x.Is("NOCACHE") || x.Is("NOORDER") || x.Is("ORDER")) continue;
      if (x.Is("NOCYCLE")) sql += " NO CYCLE";
      else if (x.Is("NOMAXVALUE")) sql += " NO MAXVALUE";
      else if (x.Is("NOMINVALUE")) sql += " NO MINVALUE";
      else sql += " " + x.text;
    }
    d.statements.push_back(sql);
    return d;
  }

  Ddl CreateIndex(bool unique) {
    std::string name = Name(t_, i_);
    name = name.substr(name.rfind('.') + 1);  // the server keeps an index in its table's schema
    Expect("ON");
    const std::string table = Name(t_, i_);
    std::vector<Token> rest(t_.begin() + static_cast<long>(i_), t_.end());
    return Single(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + PgName(name) + " ON " + PgName(table) +
                  " " + Text(rest));
  }

  Ddl CreateView(bool orReplace) {
    const std::string name = Name(t_, i_);
    std::vector<Token> columns;
    if (i_ < t_.size() && t_[i_].IsSymbol("(")) {
      const size_t close = Closing(t_, i_);
      columns.assign(t_.begin() + static_cast<long>(i_), t_.begin() + static_cast<long>(close + 1));
      i_ = close + 1;
    }
    Expect("AS");
    std::vector<Token> query(t_.begin() + static_cast<long>(i_), t_.end());
    while (!query.empty() && (query.back().Is("READ") || query.back().Is("ONLY") || query.back().Is("WITH"))) query.pop_back();
    Ddl d;
    Schema(d, name);
    const std::string ddl = "CREATE VIEW " + PgName(name) + (columns.empty() ? "" : " " + Text(columns)) + " AS " +
                            Translate(query, user_).sql;
    d.statements.push_back("SELECT norva_pg.create_view(" + SqlText(PgName(name)) + ", " + SqlLiteral(ddl) + ", " +
                           (orReplace ? "true" : "false") + ")");
    if (orReplace) d.statements.push_back(kRevalidateViews);
    return d;
  }

  Ddl AlterTable() {
    const std::string name = Name(t_, i_);
    const std::string table = "ALTER TABLE " + PgName(name) + " ";
    Ddl d;
    // a column added, changed, renamed or dropped leaves the views over the table invalid
    const bool constraint = i_ + 1 < t_.size() && (t_[i_].Is("ADD") || t_[i_].Is("DROP")) &&
                            (t_[i_ + 1].Is("CONSTRAINT") || t_[i_ + 1].Is("PRIMARY") || t_[i_ + 1].Is("UNIQUE") ||
                             t_[i_ + 1].Is("FOREIGN") || t_[i_ + 1].Is("CHECK"));
    if (Accept("RENAME")) {  // the views follow a rename
      if (Accept("COLUMN")) {
        std::vector<Token> rest(t_.begin() + static_cast<long>(i_), t_.end());
        d.statements.push_back(table + "RENAME COLUMN " + Text(rest));
        if (i_ + 2 < t_.size())
          d.statements.push_back("SELECT norva_pg.views_follow_rename(" + SqlText(PgName(name)) + ", " +
                                 SqlText(Lower(t_[i_ + 2].upper)) + ")");
        return d;
      }
      Expect("TO");
      std::string to = PgName(Name(t_, i_));
      to = to.substr(to.rfind('.') + 1);  // a table keeps its schema
      d.statements.push_back(table + "RENAME TO " + to);
      const std::string schema = PgName(name).substr(0, PgName(name).rfind('.') + 1);
      d.statements.push_back("SELECT norva_pg.views_follow_rename(" + SqlText(schema + to) + ", NULL)");
      return d;
    }
    if (!constraint) d.statements.push_back("SELECT norva_pg.set_aside_views(" + SqlText(PgName(name)) + ")");
    auto columnList = [&](const char* action, bool types) {
      std::vector<std::string> parts;
      if (i_ < t_.size() && t_[i_].IsSymbol("(")) {
        const size_t close = Closing(t_, i_);
        auto commas = AtTop(t_, i_ + 1, close, [](const Token& x, size_t) { return x.IsSymbol(","); });
        commas.push_back(close);
        size_t b = i_ + 1;
        for (size_t c : commas) {
          std::vector<Token> def;
          if (types) WriteTypes(t_, b, c, def);
          else def.assign(t_.begin() + static_cast<long>(b), t_.begin() + static_cast<long>(c));
          parts.push_back(std::string(action) + Text(def));
          b = c + 1;
        }
        i_ = close + 1;
      } else {
        std::vector<Token> def;
        if (types) WriteTypes(t_, i_, t_.size(), def);
        else def.assign(t_.begin() + static_cast<long>(i_), t_.end());
        parts.push_back(std::string(action) + Text(def));
        i_ = t_.size();
      }
      std::string sql = table;
      for (size_t k = 0; k < parts.size(); ++k) sql += (k ? ", " : "") + parts[k];
      d.statements.push_back(sql);
    };
    if (Accept("ADD")) {
      if (i_ < t_.size() && (t_[i_].Is("CONSTRAINT") || t_[i_].Is("PRIMARY") || t_[i_].Is("UNIQUE") || t_[i_].Is("FOREIGN") ||
                             t_[i_].Is("CHECK"))) {
        std::vector<Token> rest(t_.begin() + static_cast<long>(i_), t_.end());
        d.statements.push_back(table + "ADD " + Text(rest));
        return d;
      }
      columnList("ADD COLUMN ", true);
      return d;
    }
    if (Accept("DROP")) {
      if (Accept("COLUMN")) {
        d.statements.push_back(table + "DROP COLUMN " + Lower(t_[i_].upper));
        return d;
      }
      if (i_ < t_.size() && t_[i_].IsSymbol("(")) {
        columnList("DROP COLUMN ", false);
        return d;
      }
      std::vector<Token> rest(t_.begin() + static_cast<long>(i_), t_.end());
      d.statements.push_back(table + "DROP " + Text(rest));
      return d;
    }
    if (Accept("MODIFY")) {
      // MODIFY (col type [NULL | NOT NULL]) / MODIFY col type
      std::vector<std::pair<size_t, size_t>> defs;
      if (i_ < t_.size() && t_[i_].IsSymbol("(")) {
        const size_t close = Closing(t_, i_);
        auto commas = AtTop(t_, i_ + 1, close, [](const Token& x, size_t) { return x.IsSymbol(","); });
        commas.push_back(close);
        size_t b = i_ + 1;
        for (size_t c : commas) defs.emplace_back(b, c), b = c + 1;
      } else {
        defs.emplace_back(i_, t_.size());
      }
      std::string sql = table;
      bool first = true;
      for (auto [b, e] : defs) {
        const std::string column = Lower(t_[b].upper);
        size_t typeEnd = e;
        std::string nullity;
        if (e >= b + 2 && t_[e - 1].Is("NULL")) {
          nullity = t_[e - 2].Is("NOT") ? "SET NOT NULL" : "DROP NOT NULL";
          typeEnd = t_[e - 2].Is("NOT") ? e - 2 : e - 1;
        }
        std::vector<Token> type;
        WriteTypes(t_, b + 1, typeEnd, type);
        if (!type.empty()) {
          sql += std::string(first ? "" : ", ") + "ALTER COLUMN " + column + " TYPE " + Text(type);
          first = false;
        }
        if (!nullity.empty()) {
          sql += std::string(first ? "" : ", ") + "ALTER COLUMN " + column + " " + nullity;
          first = false;
        }
      }
      d.statements.push_back(sql);
      return d;
    }
    std::vector<Token> rest(t_.begin() + static_cast<long>(i_), t_.end());
    d.statements.push_back(table + Text(rest));
    return d;
  }

  const std::vector<Token>& t_;
  const std::string& user_;
  size_t i_ = 0;
};

}  // namespace

// ---- look-ups joined after the order ----
// A query `SELECT ... FROM <tables> LEFT JOIN t L ON L.<unique key> = X.c ... WHERE ... ORDER BY ...`
// whose LEFT JOINed tables are look-ups (joined on all the columns of one of their unique keys, named
// in neither WHERE, ORDER BY nor the condition of a table that stays) reads the other tables as a
// derived table, ordered, with the columns the rest reads, and joins the look-ups outside it under
// the same ORDER BY: a cursor's first rows make only their own look-ups. A LEFT JOIN on a unique key
// gives every row one row, so the rows are the statement's and its ORDER BY orders them. Anything
// else (DISTINCT, GROUP BY, aggregates, binds or subqueries outside the filter, names not known from
// the catalog) leaves the statement as written.
class LookupsAfterOrder {
 public:
  LookupsAfterOrder(const std::vector<Token>& t, const ColumnKinds& columns) : t_(t), columns_(columns) {}

  std::vector<Token> Run() {
    if (!Parse()) return t_;
    std::vector<bool> moved(tables_.size(), false);
    for (size_t k = 1; k < tables_.size(); ++k) moved[k] = Lookup(k);
    // a look-up named by a condition of a table that stays stays too
    for (bool changed = true; changed;) {
      changed = false;
      for (size_t k = 0; k < tables_.size(); ++k)
        for (size_t m = 1; m < tables_.size() && !moved[k]; ++m)
          if (moved[m] && Names(tables_[k].onBegin, tables_[k].onEnd, m)) moved[m] = false, changed = true;
    }
    if (std::find(moved.begin(), moved.end(), true) == moved.end()) return t_;
    std::map<std::string, size_t> stays;  // alias -> table
    for (size_t k = 0; k < tables_.size(); ++k)
      if (!moved[k]) stays[tables_[k].alias] = k;
    // the columns of the tables that stay read outside the derived table, named ORA$Cn there
    std::map<std::pair<std::string, std::string>, std::string> exposed;
    std::vector<Token> outside;
    auto rewrite = [&](size_t b, size_t e, std::vector<Token>& out) {
      for (size_t i = b; i < e; ++i) {
        const Token& x = t_[i];
        if (x.kind == TokenKind::Word && i + 2 < e && t_[i + 1].IsSymbol(".") && stays.count(x.upper)) {
          const Token& c = t_[i + 2];
          if (c.kind != TokenKind::Word || (i + 3 < t_.size() && (t_[i + 3].IsSymbol("(") || t_[i + 3].IsSymbol("."))) ||
              !HasColumn(tables_[stays[x.upper]].name, c.upper))
            return false;
          auto [it, added] = exposed.emplace(std::make_pair(x.upper, c.upper), "");
          if (added) it->second = "ORA$C" + std::to_string(exposed.size());
          out.push_back(Word(kRows));
          out.push_back(Symbol("."));
          out.push_back(Word(it->second));
          i += 2;
          continue;
        }
        out.push_back(x);
      }
      return true;
    };
    std::vector<Token> out{t_[0]};
    for (const SelectItem& it : SelectItems(t_, 0, t_.size())) {
      if (out.size() > 1) out.push_back(Symbol(","));
      if (!rewrite(it.begin, it.end, out)) return t_;
      // a bare column keeps its name
      if (it.end - it.begin == 3 && t_[it.begin + 1].IsSymbol(".") && stays.count(t_[it.begin].upper))
        out.push_back(t_[it.begin + 2]);
    }
    std::vector<Token> joins;
    for (size_t k = 1; k < tables_.size(); ++k)
      if (moved[k] && !rewrite(tables_[k].begin, tables_[k].end, joins)) return t_;
    std::vector<Token> order;
    if (!rewrite(order_, t_.size(), order)) return t_;
    if (exposed.empty()) return t_;
    // the derived table: the columns read outside, the tables that stay, WHERE and ORDER BY as written;
    // the ORDER BY's columns lead its rows, where the server's sort reads them without walking the rest
    std::vector<std::pair<std::string, std::string>> written;
    for (size_t k = order_ + 2; k + 2 < t_.size(); ++k)
      if (t_[k].kind == TokenKind::Word && t_[k + 1].IsSymbol(".") && stays.count(t_[k].upper)) {
        const auto column = std::make_pair(t_[k].upper, t_[k + 2].upper);
        if (exposed.count(column) && std::find(written.begin(), written.end(), column) == written.end())
          written.push_back(column);
        k += 2;
      }
    for (const auto& [column, name] : exposed)
      if (std::find(written.begin(), written.end(), column) == written.end()) written.push_back(column);
    out.push_back(Word("FROM"));
    out.push_back(Symbol("("));
    out.push_back(Word("SELECT"));
    for (const auto& column : written) {
      if (column != written.front()) out.push_back(Symbol(","));
      out.push_back(Word(column.first));
      out.push_back(Symbol("."));
      out.push_back(Word(column.second));
      out.push_back(Word(exposed.at(column)));
    }
    out.push_back(Word("FROM"));
    for (size_t k = 0; k < tables_.size(); ++k)
      if (!moved[k]) out.insert(out.end(), t_.begin() + static_cast<long>(tables_[k].begin), t_.begin() + static_cast<long>(tables_[k].end));
    out.insert(out.end(), t_.begin() + static_cast<long>(fromEnd_), t_.end());
    out.push_back(Symbol(")"));
    out.push_back(Word(kRows));
    out.insert(out.end(), joins.begin(), joins.end());
    out.insert(out.end(), order.begin(), order.end());
    derivedTables_ = stays.size();
    return out;
  }

  // The tables the derived table holds; 0 when the statement stays as written.
  size_t DerivedTables() const { return derivedTables_; }

 private:
  static constexpr const char* kRows = "ORA$ROWS";
  struct Table {
    size_t begin = 0, end = 0;  // its tokens, the join's words included
    std::string name, alias;
    bool left = false;
    size_t onBegin = 0, onEnd = 0;  // its condition
  };

  static bool Name(const Token& x) { return x.kind == TokenKind::Word || x.kind == TokenKind::QuotedName; }

  // One block with FROM, an optional WHERE and ORDER BY; tables joined with JOIN ... ON, each with
  // an alias; a select list of neither binds, subqueries, `*` nor aggregates.
  bool Parse() {
    if (!t_[0].Is("SELECT") || SelectBlockEnd(t_, 0) != t_.size() || t_.size() < 2 || t_[1].Is("DISTINCT") ||
        t_[1].Is("UNIQUE"))
      return false;
    // anywhere: what numbers, links or draws; at the top of the block after FROM: what groups or
    // limits the rows; in the select list: subqueries, aggregates, windows
    static const std::set<std::string> anywhere = {"ROWNUM", "LEVEL", "PRIOR", "NEXTVAL", "CURRVAL", "ROWID"};
    static const std::set<std::string> top = {"GROUP", "HAVING", "CONNECT", "START", "FOR", "LIMIT", "OFFSET", "FETCH"};
    static const std::set<std::string> list = {"SELECT", "OVER", "COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG",
                                               "STRING_AGG", "STDDEV", "VARIANCE", "MEDIAN", "XMLAGG"};
    const auto froms = AtTop(t_, 1, t_.size(), [&](const Token& x, size_t k) { return x.Is("FROM") && !t_[k - 1].Is("DISTINCT"); });
    const auto orders = AtTop(t_, 1, t_.size(), [&](const Token& x, size_t k) {
      return x.Is("ORDER") && k + 1 < t_.size() && t_[k + 1].Is("BY");
    });
    if (froms.empty() || orders.size() != 1) return false;
    from_ = froms.front();
    order_ = orders.front();
    if (!AtTop(t_, from_, t_.size(), [](const Token& x, size_t) { return x.kind == TokenKind::Word && top.count(x.upper); })
             .empty())
      return false;
    for (size_t i = 1; i < t_.size(); ++i) {
      const Token& x = t_[i];
      if (x.IsSymbol("@") || (x.kind == TokenKind::Word && anywhere.count(x.upper))) return false;
      if (i < from_ && ((x.kind == TokenKind::Word && list.count(x.upper)) || x.kind == TokenKind::Bind ||
                        (x.IsSymbol("*") && (t_[i - 1].IsSymbol(".") || t_[i - 1].Is("SELECT") || t_[i - 1].IsSymbol(",")))))
        return false;
    }
    const auto wheres = AtTop(t_, from_, order_, [](const Token& x, size_t) { return x.Is("WHERE"); });
    fromEnd_ = wheres.empty() ? order_ : wheres.front();
    // FROM a A [LEFT [OUTER] | INNER] JOIN b B ON ...
    size_t i = from_ + 1;
    while (i < fromEnd_) {
      Table table;
      table.begin = i;
      if (!tables_.empty()) {
        if (t_[i].Is("LEFT")) {
          table.left = true;
          ++i;
          if (i < fromEnd_ && t_[i].Is("OUTER")) ++i;
        } else if (t_[i].Is("INNER")) {
          ++i;
        }
        if (i >= fromEnd_ || !t_[i].Is("JOIN")) return false;
        ++i;
      }
      for (;;) {
        if (i >= fromEnd_ || t_[i].kind != TokenKind::Word) return false;
        table.name += t_[i++].upper;
        if (i < fromEnd_ && t_[i].IsSymbol(".")) {
          table.name += ".";
          ++i;
          continue;
        }
        break;
      }
      if (i >= fromEnd_ || t_[i].kind != TokenKind::Word || t_[i].Is("LEFT") || t_[i].Is("JOIN") || t_[i].Is("INNER") ||
          t_[i].Is("ON"))
        return false;
      table.alias = t_[i++].upper;
      if (!tables_.empty()) {
        if (i >= fromEnd_ || !t_[i].Is("ON")) return false;
        table.onBegin = ++i;
        int depth = 0;
        for (; i < fromEnd_; ++i) {
          if (t_[i].IsSymbol("(")) ++depth;
          else if (t_[i].IsSymbol(")")) --depth;
          else if (depth == 0 && (t_[i].Is("LEFT") || t_[i].Is("JOIN") || t_[i].Is("INNER") || t_[i].Is("RIGHT") ||
                                  t_[i].Is("FULL") || t_[i].Is("CROSS") || t_[i].Is("NATURAL") || t_[i].IsSymbol(",")))
            break;
        }
        table.onEnd = i;
      } else if (i < fromEnd_ && !(t_[i].Is("LEFT") || t_[i].Is("JOIN") || t_[i].Is("INNER"))) {
        return false;
      }
      table.end = i;
      if (columns_.Columns(table.name).empty()) return false;
      for (const Table& other : tables_)
        if (other.alias == table.alias) return false;
      tables_.push_back(table);
    }
    if (tables_.size() < 2) return false;
    // ORDER BY: columns of the block's tables only
    for (size_t k = order_ + 2; k < t_.size(); ++k) {
      const Token& x = t_[k];
      if (x.IsSymbol(",") || x.Is("ASC") || x.Is("DESC") || x.Is("NULLS") || x.Is("FIRST") || x.Is("LAST")) continue;
      if (x.kind == TokenKind::Word && k + 2 < t_.size() && t_[k + 1].IsSymbol(".") && t_[k + 2].kind == TokenKind::Word &&
          Alias(x.upper) != kNone) {
        k += 2;
        continue;
      }
      return false;
    }
    // the select list names no column without its table's alias
    for (const SelectItem& it : SelectItems(t_, 0, t_.size()))
      if (Bare(it.begin, it.end - (Aliased(it) ? 1 : 0), kNone)) return false;
    return true;
  }

  static constexpr size_t kNone = static_cast<size_t>(-1);

  size_t Alias(const std::string& alias) const {
    for (size_t k = 0; k < tables_.size(); ++k)
      if (tables_[k].alias == alias) return k;
    return kNone;
  }

  // Whether the item ends with an alias of its own.
  bool Aliased(const SelectItem& it) const {
    if (it.end - it.begin < 2 || !Name(t_[it.end - 1])) return false;
    const Token& before = t_[it.end - 2];
    return before.Is("AS") || before.IsSymbol(")") || (before.kind != TokenKind::Symbol);
  }

  bool HasColumn(const std::string& table, const std::string& column) const {
    for (const auto& c : columns_.Columns(table))
      if (c.first == column) return true;
    return false;
  }
  ParameterType::Kind KindOf(const std::string& table, const std::string& column) const {
    for (const auto& c : columns_.Columns(table))
      if (c.first == column) return c.second;
    return ParameterType::Kind::None;
  }

  // Whether [b, e) holds a name without a table's alias that is a column of a table of the block
  // (of table `only` when given), or a quoted name.
  bool Bare(size_t b, size_t e, size_t only) const {
    for (size_t i = b; i < e; ++i) {
      const Token& x = t_[i];
      if (x.kind == TokenKind::QuotedName) return true;
      if (x.kind != TokenKind::Word || (i > 0 && t_[i - 1].IsSymbol(".")) ||
          (i + 1 < t_.size() && (t_[i + 1].IsSymbol(".") || t_[i + 1].IsSymbol("("))))
        continue;
      for (size_t k = 0; k < tables_.size(); ++k)
        if ((only == kNone || only == k) && HasColumn(tables_[k].name, x.upper)) return true;
    }
    return false;
  }

  // Whether [b, e) names table `m`: by its alias, or a column of it without one.
  bool Names(size_t b, size_t e, size_t m) const {
    for (size_t i = b; i < e; ++i)
      if (t_[i].kind == TokenKind::Word && t_[i].upper == tables_[m].alias && i + 1 < t_.size() && t_[i + 1].IsSymbol("."))
        return true;
    return Bare(b, e, m);
  }

  // Whether table `k` is a look-up: LEFT JOINed on `k.col = X.col` conditions only (X a table before
  // it, of the same kind of value), whose columns hold a unique key of it, named in neither WHERE
  // nor ORDER BY.
  bool Lookup(size_t k) const {
    const Table& table = tables_[k];
    if (!table.left || Names(fromEnd_, t_.size(), k)) return false;
    std::set<std::string> key;
    size_t i = table.onBegin;
    while (i < table.onEnd) {
      size_t b = i, e = i;
      int depth = 0;
      for (; e < table.onEnd; ++e) {
        if (t_[e].IsSymbol("(")) ++depth;
        else if (t_[e].IsSymbol(")")) --depth;
        else if (depth == 0 && t_[e].Is("AND")) break;
      }
      i = e + 1;
      while (e - b >= 2 && t_[b].IsSymbol("(") && ClosingParenthesis(t_, b) == e - 1) ++b, --e;
      if (e - b != 7 || !t_[b + 3].IsSymbol("=")) return false;
      for (size_t side : {b, b + 4})
        if (t_[side].kind != TokenKind::Word || !t_[side + 1].IsSymbol(".") || t_[side + 2].kind != TokenKind::Word)
          return false;
      size_t own = b, other = b + 4;
      if (t_[own].upper != table.alias) std::swap(own, other);
      const size_t x = Alias(t_[other].upper);
      if (t_[own].upper != table.alias || x == kNone || x >= k) return false;
      const auto kind = KindOf(table.name, t_[own + 2].upper);
      if (kind == ParameterType::Kind::None || kind != KindOf(tables_[x].name, t_[other + 2].upper)) return false;
      key.insert(t_[own + 2].upper);
    }
    for (const auto& unique : columns_.UniqueKeys(table.name))
      if (!unique.empty() && std::includes(key.begin(), key.end(), unique.begin(), unique.end())) return true;
    return false;
  }

  const std::vector<Token>& t_;
  const ColumnKinds& columns_;
  std::vector<Table> tables_;
  size_t from_ = 0, fromEnd_ = 0, order_ = 0;
  size_t derivedTables_ = 0;
};

std::string LinkSchema(const std::string& schema, const std::string& link) {
  return "\"" + Lower(schema) + "@" + Lower(link) + "\"";
}

std::string TemporaryTableOf(const std::string& qualified) {
  if (qualified == "NORVA.CLAUSULA_IN") return "pg_temp.clausula_in";
  if (qualified == "NORVA.NORVA_SESSION") return "pg_temp.norva_session";
  return {};
}

namespace {

Statement Rewritten(const std::vector<Token>& tokens, const std::string& user, const ColumnKinds* columns) {
  if (tokens.empty()) throw Error(900, "ORA-00900: invalid SQL statement");
  CheckGrammar(tokens);
  int depth = 0, signs = 0;  // refused before the server's parser runs out of its stack
  for (const Token& x : tokens) {
    signs = x.IsSymbol("-") || x.IsSymbol("+") ? signs + 1 : 0;
    if (x.IsSymbol("(") || x.Is("CASE")) ++depth;
    else if (x.IsSymbol(")") || x.Is("END")) --depth;
    if (depth + signs > kMaxNesting)
      throw Error(36, "ORA-00036: maximum number of recursive SQL levels (" + std::to_string(kMaxNesting) + ") exceeded");
  }
  if (tokens[0].Is("UPDATE")) {
    const std::vector<Token> t = UnqualifiedSetTargets(tokens);
    if (t.size() != tokens.size()) return Translate(t, user, columns);
  }
  const bool listagg = HasWord(tokens, "LISTAGG"), rownum = HasWord(tokens, "ROWNUM"),
             unionNulls = HasWord(tokens, "UNION") && HasWord(tokens, "NULL"),
             declared = columns && (tokens[0].Is("SELECT") || tokens[0].Is("WITH")) &&
                        (HasWord(tokens, "NVL") || HasWord(tokens, "COALESCE") || HasWord(tokens, "DECODE") ||
                         HasWord(tokens, "CASE") || HasWord(tokens, "MAX") || HasWord(tokens, "MIN"));
  const bool dayRanges = columns && HasWord(tokens, "TRUNC");
  const bool lookups = columns && tokens[0].Is("SELECT") && !rownum && HasWord(tokens, "ORDER") &&
                       (HasOuterMark(tokens) || HasWord(tokens, "LEFT"));
  if (!HasOuterMark(tokens) && !HasDecodeOrNvl2(tokens) && !listagg && !rownum && !unionNulls && !declared && !dayRanges &&
      !lookups)
    return Writer(tokens, user, columns).Run();
  // the day ranges first, while FROM still lists the tables as written
  std::vector<Token> t = dayRanges ? DayRanges(tokens, columns).Run() : tokens;
  if (HasOuterMark(t)) t = OuterJoins(std::move(t)).Run();
  if (declared) t = DeclaredTypes(t, columns);
  if (HasDecodeOrNvl2(t)) t = DecodeAsCase(std::move(t));
  if (listagg) t = ListaggAsStringAgg(std::move(t));
  if (rownum) t = RownumBlocks(std::move(t)).Run();
  if (unionNulls) t = TypedUnionNulls(std::move(t), columns);
  size_t derived = 0;
  if (lookups) {
    LookupsAfterOrder moved(t, *columns);
    t = moved.Run();
    derived = moved.DerivedTables();
  }
  Statement st = Writer(t, user, columns).Run();
  // the look-ups' order as written is the plan's: the planner need not search it (nor, with one or
  // two tables, the derived table's)
  st.joinsAsWritten = derived > 0 && derived <= 2;
  return st;
}

}  // namespace

// The table an INSERT INTO or a MERGE INTO writes ("SCHEMA.TABLE" or "TABLE"), empty for another
// statement or a table at a database link.
std::string InsertedTable(const std::vector<Token>& t) {
  if (t.size() < 3 || !(t[0].Is("INSERT") || t[0].Is("MERGE")) || !t[1].Is("INTO")) return {};
  auto name = [&](size_t k) { return k < t.size() && (t[k].kind == TokenKind::Word || t[k].kind == TokenKind::QuotedName); };
  if (!name(2)) return {};
  std::string table = t[2].upper;
  size_t next = 3;
  if (next + 1 < t.size() && t[next].IsSymbol(".") && name(next + 1)) table += "." + t[next + 1].upper, next += 2;
  if (next < t.size() && t[next].IsSymbol("@")) return {};
  return table;
}

Statement Translate(const std::vector<Token>& tokens, const std::string& user, const ColumnKinds* columns) {
  Statement st = Rewritten(tokens, user, columns);
  if (st.query) st.results = ResultColumns(tokens);  // named as written, before any rewriting
  else st.insertedTable = InsertedTable(tokens);
  return st;
}

Ddl TranslateDdl(const std::vector<Token>& tokens, const std::string& user) { return DdlWriter(tokens, user).Run(); }

std::string SearchPath(const std::vector<std::string>& schemas) {
  std::string path = "norva_pg, oracle";
  for (const std::string& s : schemas) path += ", " + Lower(s);
  return path + ", pg_catalog, public";
}

}  // namespace oracle::pg
