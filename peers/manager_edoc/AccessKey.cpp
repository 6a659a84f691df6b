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
  int dv = 11 - sum % 11;
  return char('0' + (dv >= 10 ? 0 : dv));
}

std::optional<AccessKey> parse_access_key(std::string_view id) {
  std::string t = text::trim(id);
  size_t i = 0;
  while (i < t.size() && ((t[i] >= 'a' && t[i] <= 'z') || (t[i] >= 'A' && t[i] <= 'Z'))) ++i;
  std::string digits = t.substr(i);
  if (digits.size() != 44 || !text::all_digits(digits)) return std::nullopt;
  return AccessKey{digits};
}

std::vector<std::string> keys_in(std::string_view s) {
  std::vector<std::string> keys;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] < '0' || s[i] > '9') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    if (j - i == 44) keys.emplace_back(s.substr(i, 44));
    i = j;
  }
  return keys;
}

}  // namespace manager_edoc
