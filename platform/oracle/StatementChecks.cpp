#include "StatementChecks.h"

#include <set>
#include <string>

#include "Session.h"

namespace oracle {

namespace {

const std::set<std::string>& GroupFunctions() {
  static const std::set<std::string> names = {"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "STDDEV",
                                              "VARIANCE", "MEDIAN", "STDDEV_POP", "STDDEV_SAMP", "VAR_POP",
                                              "VAR_SAMP", "COLLECT"};
  return names;
}

// Words of an expression that are no column: operators, literals' and types' words, the parts
// of a date that EXTRACT and TRIM take, and the pseudo-columns that are the same on every row.
const std::set<std::string>& NotColumns() {
  static const std::set<std::string> words = {
      "NULL", "TRUE", "FALSE", "CASE", "WHEN", "THEN", "ELSE", "END", "AND", "OR", "NOT", "IS", "IN", "LIKE",
      "BETWEEN", "ESCAPE", "DISTINCT", "UNIQUE", "ALL", "ANY", "SOME", "EXISTS", "AS", "PRIOR", "DATE",
      "TIMESTAMP", "INTERVAL", "SYSDATE", "SYSTIMESTAMP", "CURRENT_DATE", "CURRENT_TIMESTAMP", "LOCALTIMESTAMP",
      "DBTIMEZONE", "SESSIONTIMEZONE", "USER", "UID", "ROWNUM", "ROWID", "LEVEL", "NUMBER", "VARCHAR2", "VARCHAR",
      "CHAR", "NCHAR", "NVARCHAR2", "INTEGER", "INT", "FLOAT", "DECIMAL", "CLOB", "BLOB", "RAW", "LONG", "YEAR",
      "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "TO", "BOTH", "LEADING", "TRAILING", "FROM", "USING"};
  return words;
}

// The clause words a condition or a select list cannot be followed by at once.
bool EndsExpression(const Token& t) {
  static const std::set<std::string> clauses = {"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION",
                                                "INTERSECT", "MINUS", "INTO"};
  return t.IsSymbol(")") || t.IsSymbol(";") || (t.kind == TokenKind::Word && clauses.count(t.upper));
}

class Checker {
 public:
  explicit Checker(const std::vector<Token>& t) : t_(t), match_(t.size(), kNone) {}

  void Run() {
    if (!MatchParentheses()) return;  // the translator tells what is wrong
    for (size_t i = 0; i < t_.size(); ++i) {
      const Token& k = t_[i];
      const bool needsOne = k.Is("WHERE") || k.Is("HAVING") || k.Is("AND") || k.Is("OR") || k.Is("SELECT");
      if (needsOne) {
        size_t next = i + 1;
        if (k.Is("SELECT") && next < t_.size() && (t_[next].Is("DISTINCT") || t_[next].Is("UNIQUE") || t_[next].Is("ALL")))
          ++next;
        if (next == t_.size() || EndsExpression(t_[next])) throw Error(936, "ORA-00936: missing expression");
      }
    }
    for (size_t i = 0; i < t_.size(); ++i)
      if (t_[i].Is("SELECT")) CheckSingleGroup(i);
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  const std::vector<Token>& t_;
  std::vector<size_t> match_;  // of each "(" its ")", and the other way round

  bool MatchParentheses() {
    std::vector<size_t> open;
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].IsSymbol("(")) open.push_back(i);
      else if (t_[i].IsSymbol(")")) {
        if (open.empty()) return false;
        match_[i] = open.back(), match_[open.back()] = i;
        open.pop_back();
      }
    }
    return open.empty();
  }

  // The index after a parenthesised group that starts at i, or i + 1 for any other token.
  size_t Over(size_t i) const { return t_[i].IsSymbol("(") ? match_[i] + 1 : i + 1; }

  // Without GROUP BY, a query whose list holds a group function holds nothing but group
  // functions, constants and binds: a plain column there has no single value.
  void CheckSingleGroup(size_t select) {
    size_t from = select + 1;
    while (from < t_.size() && !t_[from].Is("FROM") && !t_[from].Is("INTO") && !t_[from].IsSymbol(")"))
      from = Over(from);
    if (from >= t_.size() || t_[from].IsSymbol(")")) return;
    for (size_t i = from; i < t_.size() && !t_[i].IsSymbol(")"); i = Over(i)) {
      if (t_[i].Is("UNION") || t_[i].Is("INTERSECT") || t_[i].Is("MINUS")) break;
      if (t_[i].Is("GROUP") && i + 1 < t_.size() && t_[i + 1].Is("BY")) return;
    }
    bool group = false, column = false;
    size_t begin = select + 1;
    for (size_t i = begin; i <= from; i = i < from ? Over(i) : i + 1) {
      if (i < from && !t_[i].IsSymbol(",")) continue;
      Item(begin, i, group, column);
      begin = i + 1;
    }
    if (group && column) throw Error(937, "ORA-00937: not a single-group group function");
  }

  // One item of a select list, [b, e): whether it calls a group function, names a plain column.
  void Item(size_t b, size_t e, bool& group, bool& column) const {
    if (b < e && (t_[b].Is("DISTINCT") || t_[b].Is("UNIQUE") || t_[b].Is("ALL"))) ++b;
    if (e - b == 1 && t_[b].IsSymbol("*")) {
      column = true;
      return;
    }
    if (e - b >= 2 && t_[e - 1].IsSymbol("*") && t_[e - 2].IsSymbol(".")) {
      column = true;
      return;
    }
    e = WithoutAlias(b, e);
    for (size_t i = b; i < e;) {
      const Token& k = t_[i];
      if (k.IsSymbol("(")) {
        // a query in parentheses gives one value, whatever it reads
        i = i + 1 < e && t_[i + 1].Is("SELECT") ? match_[i] + 1 : i + 1;
        continue;
      }
      if (k.kind != TokenKind::Word && k.kind != TokenKind::QuotedName) {
        ++i;
        continue;
      }
      // a name, or a dotted chain of them: a column, a sequence's value, or a function called
      size_t last = i;
      while (last + 2 < e && t_[last + 1].IsSymbol(".") &&
             (t_[last + 2].kind == TokenKind::Word || t_[last + 2].kind == TokenKind::QuotedName))
        last += 2;
      const bool call = last + 1 < e && t_[last + 1].IsSymbol("(");
      if (call) {
        const size_t close = match_[last + 1];
        if (last + 2 < close && t_[last + 2].Is("SELECT")) {  // EXISTS (SELECT ...), IN (SELECT ...)
          i = close + 1;
          continue;
        }
        const bool analytic = close + 1 < e && t_[close + 1].Is("OVER");
        if (analytic) {
          // computed after the groups: left to the server
          i = close + 2 < e && t_[close + 2].IsSymbol("(") ? match_[close + 2] + 1 : close + 2;
          continue;
        }
        if (last == i && k.kind == TokenKind::Word && GroupFunctions().count(k.upper)) {
          group = true;
          i = close + 1;
          if (i < e && t_[i].Is("KEEP")) i = i + 1 < e ? Over(i + 1) : i + 1;
          if (i + 1 < e && t_[i].Is("WITHIN") && t_[i + 1].Is("GROUP")) i = i + 2 < e ? Over(i + 2) : i + 2;
          continue;
        }
        i = last + 2;  // the arguments are read as the rest of the item
        continue;
      }
      const bool sequence = last > i && (t_[last].Is("NEXTVAL") || t_[last].Is("CURRVAL"));
      if (!sequence && !(last == i && k.kind == TokenKind::Word && NotColumns().count(k.upper))) column = true;
      i = last + 1;
    }
  }

  // The item's end without its alias ("AS name", or a name after a complete expression).
  size_t WithoutAlias(size_t b, size_t e) const {
    if (e - b < 2) return e;
    const Token& name = t_[e - 1];
    if (name.kind != TokenKind::Word && name.kind != TokenKind::QuotedName) return e;
    if (name.kind == TokenKind::Word && NotColumns().count(name.upper)) return e;
    const Token& before = t_[e - 2];
    if (before.Is("AS")) return e - 2;
    static const std::set<std::string> operators = {"AND", "OR", "NOT", "IS", "IN", "LIKE", "BETWEEN", "ELSE",
                                                    "THEN", "WHEN", "CASE", "DISTINCT", "PRIOR", "ESCAPE",
                                                    "UNIQUE", "ALL"};
    const bool complete = before.IsSymbol(")") || before.kind == TokenKind::Number ||
                          before.kind == TokenKind::String || before.kind == TokenKind::Bind ||
                          before.kind == TokenKind::QuotedName ||
                          (before.kind == TokenKind::Word && !operators.count(before.upper));
    return complete ? e - 1 : e;
  }
};

}  // namespace

void CheckGrammar(const std::vector<Token>& tokens) { Checker(tokens).Run(); }

}  // namespace oracle
