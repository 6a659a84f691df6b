/*
 * Turns URL-encoded text or plain lines into an ordered list of name and value pairs, repeats
 * included, and looks names up from the front of it. A query is split first and each piece decoded
 * afterwards, so an escaped & or = stays inside its value. A body of encoded lines goes the other
 * way: decoded whole, then split into pieces taken as they are.
 */
#include "FormFields.h"

#include "net/FormEncoding.h"
#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void add_pair(FormFields& fields, std::string_view part, bool decode) {
  if (part.empty()) return;
  size_t eq = part.find('=');
  std::string_view name = eq == std::string_view::npos ? part : part.substr(0, eq);
  std::string_view value = eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1);
  if (decode)
    fields.add(percent_decode(name), percent_decode(value));
  else
    fields.add(std::string(name), std::string(value));
}
}  // namespace

std::string percent_decode(std::string_view s, bool plus_as_space) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // Both digits must be there, so the sign in "100%" or "%4" is copied as it stands; "%41" gives
    // 4 * 16 + 1 = 65, an "A".
    if (c == '%' && i + 2 < s.size()) {
      int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        r += char(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    r += (c == '+' && plus_as_space) ? ' ' : c;
  }
  return r;
}

std::string form_encode(std::string_view s) { return net::FormEncode(s); }

void FormFields::add(std::string name, std::string value) {
  items_.emplace_back(std::move(name), std::move(value));
}

const std::string* FormFields::find(std::string_view name) const {
  for (const auto& [n, v] : items_)
    if (text::iequals(text::trim(n), name)) return &v;
  return nullptr;
}

std::string FormFields::get(std::string_view name, std::string_view fallback) const {
  const std::string* v = find(name);
  return v ? *v : std::string(fallback);
}

std::string FormFields::get_any(std::initializer_list<std::string_view> names) const {
  // The order of the spellings decides, not that of the fields, and a field present with an empty
  // value ends the search.
  for (std::string_view n : names)
    if (const std::string* v = find(n)) return *v;
  return {};
}

FormFields parse_query(std::string_view query) {
  FormFields fields;
  for (const std::string& part : text::split(query, "&")) add_pair(fields, part, true);
  return fields;
}

FormFields parse_lines(std::string_view text) {
  FormFields fields;
  for (std::string line : text::split(text, "\n")) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('=') == std::string::npos) continue;
    // Not decoded here: parse_body has already done it, and a second pass would turn a literal '+'
    // into a blank.
    add_pair(fields, line, false);
  }
  return fields;
}

FormFields parse_body(std::string_view body) {
  // "a%3D1%0Ab%3D2" holds no bare '=', so it is decoded to the lines a=1 and b=2.
  if (body.find('=') == std::string_view::npos) return parse_lines(percent_decode(body));
  return parse_query(body);
}

}  // namespace manager_edoc
