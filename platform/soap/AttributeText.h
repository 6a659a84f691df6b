#pragma once
// Attribute texts of the registrations: `[Key="value", Key2="value2"]`, keys `ReturnName`,
// `Namespace` and `ArrayItemName`. An empty text has no attributes.
#include <string>
#include <utility>
#include <vector>

namespace soap {

class TAttributeText {
public:
  TAttributeText() = default;
  // Raises ESOAPRegistryError on a text that is not such a list, or on an unknown key.
  explicit TAttributeText(const std::string& text);
  static std::string Compose(const std::vector<std::pair<std::string, std::string>>& pairs);

  const std::string& Text() const { return text_; }
  // The value of a key, empty when absent.
  std::string Value(const std::string& key) const;
  bool Has(const std::string& key) const;

private:
  std::string text_;
  std::vector<std::pair<std::string, std::string>> pairs_;
};

}  // namespace soap
