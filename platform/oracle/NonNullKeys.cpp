/*
 * Decides by comparing tokens, without parsing expressions, whether a sort key can still be NULL
 * once the WHERE has passed a row. The key must first prove to be a qualified column; then each
 * condition is tried in turn, and it counts only if it opens with the key's own tokens and goes on
 * with a comparison or IS NOT NULL. False means only that no such condition was recognised: 5 <
 * a.b, with the key on the right, is not matched, and the key then has to be treated as one that
 * may be NULL.
 */
#include "NonNullKeys.h"

namespace oracle {

namespace {

bool IsName(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedName; }

bool SameName(const Token& a, const Token& b) {
  return IsName(a) && IsName(b) && a.upper == b.upper && (a.kind == b.kind || a.kind == TokenKind::Word || b.kind == TokenKind::Word);
}

// Accepts only names at even offsets with points between them, so the length must be 3 (a.b) or 5
// (s.a.b). The test for fewer than 3 tokens comes first, so that the unsigned ke - kb after it
// cannot wrap.
bool ColumnReference(const std::vector<Token>& t, size_t kb, size_t ke) {
  // a bare name may be a select item's alias, which a WHERE does not see
  if (ke < kb + 3 || ke - kb > 5 || (ke - kb) % 2 == 0) return false;
  for (size_t k = kb; k < ke; ++k)
    if ((k - kb) % 2 == 0 ? !IsName(t[k]) : !t[k].IsSymbol(".")) return false;
  return true;
}

// Looks at the first character alone, so that =, <>, <=, >=, != and ^= all pass whatever follows
// it.
bool Comparison(const Token& t) {
  return t.kind == TokenKind::Symbol && !t.text.empty() && std::string_view("=<>!^").find(t.text[0]) != std::string_view::npos;
}

}  // namespace

bool KeptFromNull(const std::vector<Token>& t, size_t kb, size_t ke,
                  const std::vector<std::pair<size_t, size_t>>& conjuncts) {
  if (!ColumnReference(t, kb, ke)) return false;
  const size_t n = ke - kb;
  for (const auto& [cb, ce] : conjuncts) {
    // At least one token must follow the key's length within the condition; this keeps the reads
    // of t[cb + k] and t[after] below inside [cb, ce).
    if (ce <= cb + n) continue;
    bool same = true;
    // Points must meet points and names must meet names, so a.b does not match s.a.b: the second
    // name there stands in another place and the condition is passed over.
    for (size_t k = 0; k < n && same; ++k)
      same = t[kb + k].kind == TokenKind::Symbol ? t[cb + k].IsSymbol(".") : SameName(t[kb + k], t[cb + k]);
    if (!same) continue;
    const size_t after = cb + n;
    // A comparison with NULL is unknown, and a WHERE keeps only rows whose condition is true, so
    // the key holds a value in each row kept. The operator needs something after it within the
    // condition.
    if (Comparison(t[after]) && ce > after + 1) return true;
    // The condition must end right at NULL: for a.b IS NOT NULL, n is 3 and ce is cb + 6. With
    // more tokens after it, such as an OR, it proves nothing about the key. The equality also
    // keeps the reads of after + 1 and after + 2 in range.
    if (ce == after + 3 && t[after].Is("IS") && t[after + 1].Is("NOT") && t[after + 2].Is("NULL")) return true;
  }
  return false;
}

}  // namespace oracle
