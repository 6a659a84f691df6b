/*
 * Takes apart, checks and finds access keys. Parsing one identifier and scanning free text both
 * accept a candidate through key_shape, which tests length and character classes only, so a caller
 * that needs the check digit verified has to ask check_digit_ok as well. The accessors cut fixed
 * positions and count on all 44 characters being there.
 */
#include "AccessKey.h"

#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

std::string strip_zeros(std::string_view s) {
  if (!text::all_digits(s)) return std::string(s);
  size_t i = 0;
  while (i + 1 < s.size() && s[i] == '0') ++i;
  return std::string(s.substr(i));
}

std::string AccessKey::serie() const { return strip_zeros(digits.substr(22, 3)); }
std::string AccessKey::numero() const { return strip_zeros(digits.substr(25, 9)); }

bool AccessKey::check_digit_ok() const { return key_check_digit(digits.substr(0, 43)) == digits[43]; }

char key_check_digit(std::string_view first43) {
  int weight = 2, sum = 0;
  for (size_t i = first43.size(); i-- > 0;) {
    sum += (first43[i] - '0') * weight;
    weight = weight == 9 ? 2 : weight + 1;
  }
  // Remainders 0 and 1 would give 11 and 10, which do not fit one character, so both become '0';
  // remainder 3 gives '8'.
  int dv = 11 - sum % 11;
  return char('0' + (dv >= 10 ? 0 : dv));
}

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool key_char(char c) { return digit(c) || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool key_shape(std::string_view k) {
  if (k.size() != 44) return false;
  for (size_t i = 0; i < k.size(); ++i)
    if (!(i >= 6 && i < 20 ? key_char(k[i]) : digit(k[i]))) return false;
  return true;
}

std::optional<AccessKey> parse_access_key(std::string_view id) {
  std::string t = text::trim(id);
  // the prefix is letters followed by the key's first digit (the state's code)
  size_t i = 0;
  while (i < t.size() && !digit(t[i]) && ((t[i] >= 'a' && t[i] <= 'z') || (t[i] >= 'A' && t[i] <= 'Z'))) ++i;
  std::string key = t.substr(i);
  if (!key_shape(key)) return std::nullopt;
  return AccessKey{key};
}

std::vector<std::string> keys_in(std::string_view s) {
  std::vector<std::string> keys;
  size_t i = 0;
  while (i < s.size()) {
    if (!key_char(s[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < s.size() && key_char(s[j])) ++j;
    // a run can start with the upper-case letters of a prefix ("NFCE3519...")
    size_t b = i;
    while (j - b > 44 && !digit(s[b])) ++b;
    // "NFCE" plus a key is a run of 48, and b moves past the four letters. A run of 45 digits has
    // no letters to drop and yields nothing, rather than a key cut out of a longer number.
    if (j - b == 44 && key_shape(s.substr(b, 44))) keys.emplace_back(s.substr(b, 44));
    i = j;
  }
  return keys;
}

}  // namespace manager_edoc
