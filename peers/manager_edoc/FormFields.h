#pragma once
// Name=value lists as the Manager eDoc receives them: query strings, form bodies, and the
// "one URL-encoded text of lines" bodies some operations post.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace manager_edoc {

// Decodes %XX escapes and, when asked, '+' as a blank. A broken escape stays as it was written.
std::string percent_decode(std::string_view s, bool plus_as_space = true);
// The form encoding of the module's HTTP client (net::FormEncode): letters, digits and
// ! $ ' ( ) * - . @ _ stay, a blank becomes '+', every other byte %XX.
std::string form_encode(std::string_view s);

class FormFields {
 public:
  using Item = std::pair<std::string, std::string>;

  void add(std::string name, std::string value);
  // First value of the name, compared ignoring ASCII case; nullptr when absent.
  const std::string* find(std::string_view name) const;
  std::string get(std::string_view name, std::string_view fallback = "") const;
  // First present name of a list of spellings.
  std::string get_any(std::initializer_list<std::string_view> names) const;
  bool has(std::string_view name) const { return find(name) != nullptr; }
  const std::vector<Item>& items() const { return items_; }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<Item> items_;
};

// "a=1&b&c=x=y": each part up to the first '=' is a name; a part without '=' is a name with an
// empty value; empty parts are skipped. Names and values are percent-decoded.
FormFields parse_query(std::string_view query);
// Lines of name=value (CR LF or LF); lines without '=' are skipped.
FormFields parse_lines(std::string_view text);
// A form body ("a=1&b=2") or, when the body holds no '=' at all, one URL-encoded text of lines.
FormFields parse_body(std::string_view body);

}  // namespace manager_edoc
