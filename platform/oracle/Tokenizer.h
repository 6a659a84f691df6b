#pragma once
// Splits Oracle SQL and PL/SQL text into tokens. String literals, quoted identifiers and comments
// are single tokens, so nothing later ever looks inside them.
#include <string>
#include <string_view>
#include <vector>

namespace oracle {

enum class TokenKind { Word, QuotedName, String, Number, Bind, Symbol, Comment, Space };

struct Token {
  TokenKind kind;
  std::string text;   // as written (a String keeps its quotes)
  std::string upper;  // Word: upper-cased; QuotedName: the name inside the quotes; Bind: upper-cased name
  size_t offset = 0;  // in the source text

  bool Is(std::string_view word) const { return kind == TokenKind::Word && upper == word; }
  bool IsSymbol(std::string_view s) const { return kind == TokenKind::Symbol && text == s; }
  std::string StringValue() const;  // String: the literal's value, quotes undone
};

// All tokens, blanks and comments included. Throws Error(1756) on an unterminated literal,
// Error(1742) on an unterminated comment.
std::vector<Token> Tokenize(std::string_view sql);
// Only the tokens that matter to the statement (no blanks, no comments).
std::vector<Token> SignificantTokens(std::string_view sql);

std::string UpperAscii(std::string_view s);

}  // namespace oracle
