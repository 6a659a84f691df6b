/*
 * Reads and writes the bracketed attribute lists of registrations. The constructor walks the text
 * once, pair by pair, and keeps the pairs in order; a malformed text or unknown key raises, so no
 * object comes from a bad list. Value and Has then search those pairs.
 */
#include "AttributeText.h"

#include "Remotable.h"

namespace soap {

namespace {
bool KnownKey(const std::string& key) {
  return key == "ReturnName" || key == "Namespace" || key == "ArrayItemName";
}
}  // namespace

TAttributeText::TAttributeText(const std::string& text) : text_(text) {
  if (text.empty()) return;
  auto bad = [&text]() {
    return ESOAPRegistryError("'%s' is not a valid attribute text", {text});
  };
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') throw bad();
  // end is the index of the closing bracket: in [Namespace="x"] p starts at 1, eq is 10, close is
  // 13 and p arrives at 14, which is end.
  std::size_t p = 1, end = text.size() - 1;
  while (p < end) {
    std::size_t eq = text.find('=', p);
    if (eq == std::string::npos || eq >= end) throw bad();
    std::string key = text.substr(p, eq - p);
    if (!KnownKey(key)) throw ESOAPRegistryError("unknown attribute '%s' in '%s'", {key, text});
    if (eq + 1 >= end || text[eq + 1] != '"') throw bad();
    std::size_t close = text.find('"', eq + 2);
    if (close == std::string::npos || close >= end) throw bad();
    pairs_.emplace_back(key, text.substr(eq + 2, close - eq - 2));
    p = close + 1;
    if (p == end) break;
    if (text.compare(p, 2, ", ") != 0) throw bad();
    p += 2;
    // A separator must be followed by another pair.
    if (p >= end) throw bad();
  }
}

std::string TAttributeText::Compose(const std::vector<std::pair<std::string, std::string>>& pairs) {
  // No pairs give an empty text, which the constructor accepts as no attributes.
  if (pairs.empty()) return {};
  std::string text = "[";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i) text += ", ";
    text += pairs[i].first + "=\"" + pairs[i].second + "\"";
  }
  return text + "]";
}

// Of a repeated key the first value counts. An absent key and an empty value look alike here; Has
// tells them apart.
std::string TAttributeText::Value(const std::string& key) const {
  for (const auto& [k, v] : pairs_)
    if (k == key) return v;
  return {};
}

bool TAttributeText::Has(const std::string& key) const {
  for (const auto& pair : pairs_)
    if (pair.first == key) return true;
  return false;
}

}  // namespace soap
