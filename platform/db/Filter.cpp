/*
 * Compiles a filter text into a tree of nodes and tests the tree against the dataset's active
 * record. The text is split into tokens, and a recursive descent parser turns them into
 * comparison, null and logic nodes, resolving field names to TField pointers on the way. Accepts
 * walks the tree, and field operands read their cell afresh, so the wanted record must be active
 * before the call. The nodes do not own the fields, so the expression must not be tested after
 * those fields are gone.
 */
#include "rtl/SysUtils.h"
#include "Filter.h"

#include <cctype>
#include <vector>

#include "DataSet.h"
#include "Field.h"
#include "Values.h"

namespace db::detail {

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

struct Token {
  enum Kind { End, Name, String, Number, Symbol } kind = End;
  std::string text;
};

std::vector<Token> Tokenize(const std::string& s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (c == '\'') {
      std::string text;
      ++i;
      for (;;) {
        if (i >= s.size()) DatabaseError("Unterminated string in filter: " + s);
        // A doubled quote stands for one quote inside the string: 'O''Neil' gives O'Neil.
        if (s[i] == '\'') {
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            text += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += s[i++];
      }
      out.push_back({Token::String, text});
    } else if (c == '[' || c == '"') {
      // Bracketed or quoted names may hold spaces and other signs, as in [Unit Price]; they have
      // no escape for the closing sign.
      char close = c == '[' ? ']' : '"';
      size_t end = s.find(close, i + 1);
      if (end == std::string::npos) DatabaseError("Unterminated name in filter: " + s);
      out.push_back({Token::Name, s.substr(i + 1, end - i - 1)});
      i = end + 1;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // Numbers are unsigned and use a point whatever the locale; a leading point needs a digit
      // after it.
      size_t start = i;
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      out.push_back({Token::Number, s.substr(start, i - start)});
    } else if (std::isalpha(c) || c == '_' || c >= 0x80) {
      size_t start = i;
      while (i < s.size()) {
        unsigned char d = static_cast<unsigned char>(s[i]);
        if (!(std::isalnum(d) || d == '_' || d == '$' || d == '#' || d >= 0x80)) break;
        ++i;
      }
      out.push_back({Token::Name, s.substr(start, i - start)});
    } else {
      // Two-character operators are tried first, or "<=" would split into "<" and "=".
      std::string two = s.substr(i, 2);
      if (two == "<>" || two == "<=" || two == ">=" || two == "!=") {
        out.push_back({Token::Symbol, two});
        i += 2;
      } else if (c == '=' || c == '<' || c == '>' || c == '(' || c == ')') {
        out.push_back({Token::Symbol, std::string(1, static_cast<char>(c))});
        ++i;
      } else {
        DatabaseError("Invalid character in filter: " + s);
      }
    }
  }
  // The End token lets Peek look ahead without a bounds check. Wherever the parser can take it, it
  // fails at once, so pos_ is not read past the end.
  out.push_back({Token::End, ""});
  return out;
}

bool IsWord(const Token& t, const char* word) { return t.kind == Token::Name && SameText(t.text, word); }

}  // namespace

class FilterNode {
 public:
  virtual ~FilterNode() = default;
  // Options come with each test and are not built into the tree, so changing them needs no new
  // parse.
  virtual bool Test(TFilterOptions options) const = 0;
};

namespace {

// One side of a comparison: a field, or a literal.
struct Operand {
  // When null, the operand is the literal, which also holds the word NULL.
  const TField* field = nullptr;
  oracle::Value literal;
  // Set for quoted literals; a trailing * in a field's own value is never a wildcard.
  bool textLiteral = false;

  ValueView Get() const { return field ? field->Cell() : ValueView(literal); }
};

// The case-sensitive order is by bytes, so "Z" sorts before "a".
int CompareText(const std::string& a, const std::string& b, bool caseless) {
  if (caseless) return AnsiCompareText(a, b);
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

class CompareNode : public FilterNode {
 public:
  CompareNode(Operand l, Op op, Operand r) : l_(std::move(l)), op_(op), r_(std::move(r)) {}

  bool Test(TFilterOptions options) const override {
    const ValueView a = l_.Get();
    const ValueView b = r_.Get();
    // Null equals nothing, not even null. With one side null only <> holds, and with both null no
    // operator does, so "A = NULL" is never true and IS NULL is the way to test.
    if (a.IsNull() || b.IsNull()) return op_ == Op::Ne ? a.IsNull() != b.IsNull() : false;
    int c = 0;
    // A field compares by its declared type, a literal by the type of its value.
    TFieldType ta = l_.field ? l_.field->DataType() : TypeOfValue(a);
    TFieldType tb = r_.field ? r_.field->DataType() : TypeOfValue(b);
    bool caseless = options.Contains(foCaseInsensitive);
    if (IsStringType(ta) && IsStringType(tb)) {
      std::string x = ToText(a, ta), y = ToText(b, tb);
      // Prefix match, for = and <> with the literal on the right. 'AB*' gives the prefix "AB", so
      // "ABC" matches and "A" is too short; '*' alone matches every text that is not null. With
      // the other operators the star is an ordinary character.
      if ((op_ == Op::Eq || op_ == Op::Ne) && !options.Contains(foNoPartialCompare) && r_.textLiteral &&
          !y.empty() && y.back() == '*') {
        std::string prefix = y.substr(0, y.size() - 1);
        bool match = x.size() >= prefix.size() && CompareText(x.substr(0, prefix.size()), prefix, caseless) == 0;
        return op_ == Op::Eq ? match : !match;
      }
      c = CompareText(x, y, caseless);
    } else if (IsDateType(ta) || IsDateType(tb)) {
      // One date side makes it a date comparison. Text on the other side is parsed at each test,
      // by the current format settings, and text that is no date raises an error.
      double x = IsStringType(ta) ? StrToDateTime(ToText(a, ta)) : ToDateTime(a);
      double y = IsStringType(tb) ? StrToDateTime(ToText(b, tb)) : ToDateTime(b);
      c = x < y ? -1 : (x > y ? 1 : 0);
    } else {
      // Everything else compares as numbers, including text against a number: '10' is greater than
      // 9 here, though as text it would sort before it.
      double x = ToNumber(a, ta), y = ToNumber(b, tb);
      c = x < y ? -1 : (x > y ? 1 : 0);
    }
    switch (op_) {
      case Op::Eq: return c == 0;
      case Op::Ne: return c != 0;
      case Op::Lt: return c < 0;
      case Op::Gt: return c > 0;
      case Op::Le: return c <= 0;
      case Op::Ge: return c >= 0;
    }
    return false;
  }

 private:
  static double ToNumber(const ValueView& v, TFieldType type) {
    if (v.type == oracle::ValueType::Text) {
      TFormatSettings dot;
      dot.DecimalSeparator = '.';
      double d = 0;
      const std::string text = Trim(std::string(v.text));
      // The point is tried before the local separator, so "1.5" means one and a half in every
      // locale, while "1,5" is still accepted where the comma is the decimal separator.
      if (TryStrToFloat(text, d, dot) || TryStrToFloat(text, d)) return d;
      DatabaseError("'" + std::string(v.text) + "' is not a valid number in filter");
    }
    return ToDouble(v);
  }

  Operand l_;
  Op op_;
  Operand r_;
};

class NullNode : public FilterNode {
 public:
  NullNode(Operand o, bool negate) : o_(std::move(o)), negate_(negate) {}
  // For IS NOT NULL negate_ is true, so a null cell gives true != true, which is false.
  bool Test(TFilterOptions) const override { return o_.Get().IsNull() != negate_; }

 private:
  Operand o_;
  bool negate_;
};

class LogicNode : public FilterNode {
 public:
  LogicNode(bool isAnd, std::unique_ptr<FilterNode> l, std::unique_ptr<FilterNode> r)
      : and_(isAnd), l_(std::move(l)), r_(std::move(r)) {}
  bool Test(TFilterOptions o) const override {
    // The right side is skipped when the left one decides, so a conversion error there shows up
    // only for records that reach it.
    return and_ ? (l_->Test(o) && r_->Test(o)) : (l_->Test(o) || r_->Test(o));
  }

 private:
  bool and_;
  std::unique_ptr<FilterNode> l_, r_;
};

class NotNode : public FilterNode {
 public:
  explicit NotNode(std::unique_ptr<FilterNode> n) : n_(std::move(n)) {}
  // Plain negation without SQL's unknown: NOT (A = 1) accepts a record whose A is null.
  bool Test(TFilterOptions o) const override { return !n_->Test(o); }

 private:
  std::unique_ptr<FilterNode> n_;
};

// Each level of precedence has its own method, from OR down through AND and NOT to a single
// comparison. "A = 1 OR B = 2 AND C = 3" therefore groups as A = 1 OR (B = 2 AND C = 3).
class Parser {
 public:
  Parser(const std::string& text, const TDataSet& ds) : text_(text), tokens_(Tokenize(text)), ds_(ds) {}

  std::unique_ptr<FilterNode> Parse() {
    auto node = ParseOr();
    // A complete expression followed by more tokens, as in "A = 1 B", is refused and not cut
    // short.
    if (Peek().kind != Token::End) Fail();
    return node;
  }

 private:
  const Token& Peek() const { return tokens_[pos_]; }
  Token Take() { return tokens_[pos_++]; }
  [[noreturn]] void Fail() const { DatabaseError("Invalid filter expression: " + text_); }

  std::unique_ptr<FilterNode> ParseOr() {
    auto left = ParseAnd();
    while (IsWord(Peek(), "OR")) {
      Take();
      left = std::make_unique<LogicNode>(false, std::move(left), ParseAnd());
    }
    return left;
  }
  std::unique_ptr<FilterNode> ParseAnd() {
    auto left = ParseNot();
    while (IsWord(Peek(), "AND")) {
      Take();
      left = std::make_unique<LogicNode>(true, std::move(left), ParseNot());
    }
    return left;
  }
  std::unique_ptr<FilterNode> ParseNot() {
    // NOT takes just the next comparison or group: "NOT A = 1 AND B = 2" negates A = 1 alone. The
    // recursion allows repeated NOTs.
    if (IsWord(Peek(), "NOT")) {
      Take();
      return std::make_unique<NotNode>(ParseNot());
    }
    if (Peek().kind == Token::Symbol && Peek().text == "(") {
      Take();
      auto inner = ParseOr();
      if (Take().text != ")") Fail();
      return inner;
    }
    return ParseComparison();
  }
  std::unique_ptr<FilterNode> ParseComparison() {
    // A bare field is no condition; IS or an operator must follow the first operand.
    Operand left = ParseOperand();
    if (IsWord(Peek(), "IS")) {
      Take();
      bool negate = false;
      if (IsWord(Peek(), "NOT")) {
        Take();
        negate = true;
      }
      if (!IsWord(Take(), "NULL")) Fail();
      return std::make_unique<NullNode>(std::move(left), negate);
    }
    Token t = Take();
    if (t.kind != Token::Symbol) Fail();
    Op op;
    if (t.text == "=") op = Op::Eq;
    else if (t.text == "<>" || t.text == "!=") op = Op::Ne;
    else if (t.text == "<") op = Op::Lt;
    else if (t.text == ">") op = Op::Gt;
    else if (t.text == "<=") op = Op::Le;
    else if (t.text == ">=") op = Op::Ge;
    else Fail();
    Operand right = ParseOperand();
    return std::make_unique<CompareNode>(std::move(left), op, std::move(right));
  }
  Operand ParseOperand() {
    Token t = Take();
    Operand o;
    if (t.kind == Token::String) {
      o.literal = oracle::Value::FromText(t.text);
      if (o.literal.IsNull()) {
        o.literal.type = oracle::ValueType::Text;  // '' compares as an empty text
      }
      o.textLiteral = true;
    } else if (t.kind == Token::Number) {
      o.literal = oracle::Value::FromDecimal(t.text);
    } else if (t.kind == Token::Name && SameText(t.text, "NULL")) {
      o.literal = oracle::Value::Null();
    } else if (t.kind == Token::Name) {
      // The name is looked up once here, so testing a record needs no search by name.
      o.field = ds_.FieldByName(t.text);
    } else {
      Fail();
    }
    return o;
  }

  std::string text_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  const TDataSet& ds_;
};

}  // namespace

// The parser is temporary: the nodes own their operands and keep nothing of it. Bad text raises
// here, so a constructed expression has a complete tree.
FilterExpression::FilterExpression(const std::string& text, const TDataSet& dataSet)
    : root_(Parser(text, dataSet).Parse()) {}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::Accepts(TFilterOptions options) const { return root_->Test(options); }

}  // namespace db::detail
