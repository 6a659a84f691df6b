/*
 * Cuts SQL text into tokens in one pass from left to right, choosing the kind by the first one or
 * two characters. Each token carries its source text and byte offset, and words, binds and quoted
 * names also a form for comparison. Tokenize keeps spaces and comments, so its token texts joined
 * together give the input back; SignificantTokens drops both. An unclosed comment, string or
 * quoted name throws Error.
 */
#include "Tokenizer.h"

#include "Session.h"

namespace oracle {

namespace {

// Bytes from 0x80 up count as letters, so a UTF-8 name stays in one token without being decoded.
bool IsWordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Changes ASCII letters only; the bytes of accented letters and the length stay as they are.
std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string Token::StringValue() const {
  std::string r;
  // Starts after the first quote, which also skips an N prefix. The loop stops short of the
  // closing quote and takes one of each doubled pair: 'it''s' gives it's.
  size_t start = text.find('\'') + 1;
  for (size_t i = start; i + 1 < text.size(); ++i) {
    r += text[i];
    if (text[i] == '\'') ++i;
  }
  return r;
}

namespace {

// Every token, or only the significant ones (no spaces, no comments).
std::vector<Token> Scan(std::string_view s, bool significantOnly) {
  std::vector<Token> out;
  out.reserve(s.size() / 4 + 8);  // about one significant token in four characters of SQL
  size_t i = 0;
  const size_t n = s.size();
  auto push = [&](TokenKind k, size_t begin, size_t end, std::string upper = {}) {
    if (significantOnly && (k == TokenKind::Space || k == TokenKind::Comment)) return;
    out.push_back(Token{k, std::string(s.substr(begin, end - begin)), std::move(upper), begin});
  };
  while (i < n) {
    const char c = s[i];
    const size_t b = i;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
      while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n' || s[i] == '\f')) ++i;
      push(TokenKind::Space, b, i);
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      push(TokenKind::Comment, b, i);
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) throw Error(1742, "ORA-01742: comment not terminated properly");
      i = end + 2;
      push(TokenKind::Comment, b, i);
    } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'')) {
      i = s.find('\'', i) + 1;
      for (;;) {
        const size_t q = s.find('\'', i);
        if (q == std::string_view::npos) throw Error(1756, "ORA-01756: quoted string not properly terminated");
        // A doubled quote belongs to the string, so the search goes on behind it.
        if (q + 1 < n && s[q + 1] == '\'') {
          i = q + 2;
          continue;
        }
        i = q + 1;
        break;
      }
      push(TokenKind::String, b, i);
    } else if (c == '"') {
      const size_t q = s.find('"', i + 1);
      if (q == std::string_view::npos) throw Error(1740, "ORA-01740: missing double quote in identifier");
      i = q + 1;
      // The name without its quotes, in the case it was written, unlike a plain word.
      push(TokenKind::QuotedName, b, i, std::string(s.substr(b + 1, q - b - 1)));
    } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
      while (i < n && IsDigit(s[i])) ++i;
      // A dot followed by another is left for the ".." symbol: "1..10" gives 1, .. and 10.
      if (i < n && s[i] == '.' && !(i + 1 < n && s[i + 1] == '.')) {
        ++i;
        while (i < n && IsDigit(s[i])) ++i;
      }
      if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        // The exponent is taken only when a digit follows; otherwise i stays put and "1e" gives
        // the number 1 and the word e.
        if (j < n && IsDigit(s[j])) {
          i = j;
          while (i < n && IsDigit(s[i])) ++i;
        }
      }
      push(TokenKind::Number, b, i);
    } else if (IsWordStart(static_cast<unsigned char>(c))) {
      while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      push(TokenKind::Word, b, i, UpperAscii(s.substr(b, i - b)));
    } else if (c == ':' && i + 1 < n && (IsWordChar(static_cast<unsigned char>(s[i + 1])))) {
      ++i;
      while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      push(TokenKind::Bind, b, i, UpperAscii(s.substr(b + 1, i - b - 1)));
    } else {
      static const char* const two[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>", "**", ".."};
      // A character that starts none of these pairs becomes a symbol by itself, so the scan moves
      // on at every step.
      size_t len = 1;
      for (const char* t : two)
        if (i + 1 < n && s[i] == t[0] && s[i + 1] == t[1]) len = 2;
      i += len;
      push(TokenKind::Symbol, b, i);
    }
  }
  return out;
}

}  // namespace

std::vector<Token> Tokenize(std::string_view sql) { return Scan(sql, false); }

std::vector<Token> SignificantTokens(std::string_view sql) { return Scan(sql, true); }

}  // namespace oracle
