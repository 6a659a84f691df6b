/*
 * Splits the qualified names pugixml stores whole, resolves their prefixes through the xmlns
 * attributes of the node and its ancestors, and checks or filters text for XML. NamespaceOf and
 * FindAttribute both rest on ResolvePrefix, while FindChild compares local names without looking
 * at the namespace. The string views returned point into the node's own name, so they hold only
 * while that name is unchanged.
 */
#include "XMLNames.h"

#include <cstdint>
#include <cstring>

namespace soap {

std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view Prefix(const pugi::xml_node& node) {
  std::string_view name = node.name();
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

std::string ResolvePrefix(const pugi::xml_node& node, std::string_view prefix) {
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  std::string attr = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  // Inner declarations hide outer ones, so the first match ends the walk.
  for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
    if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
  // An undeclared prefix and an absent default namespace both give an empty string.
  return {};
}

std::string NamespaceOf(const pugi::xml_node& node) { return ResolvePrefix(node, Prefix(node)); }

pugi::xml_attribute FindAttribute(const pugi::xml_node& node, const char* ns,
                                  std::string_view local) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    std::string_view name = a.name();
    std::size_t colon = name.find(':');
    // A name without a prefix is passed over: the default namespace does not apply to attributes.
    if (colon == std::string_view::npos || name.substr(colon + 1) != local) continue;
    std::string_view prefix = name.substr(0, colon);
    if (prefix == "xmlns") continue;
    if (ResolvePrefix(node, prefix) == ns) return a;
  }
  return {};
}

pugi::xml_node FindChild(const pugi::xml_node& parent, std::string_view local,
                         pugi::xml_node from) {
  // `from` is itself a candidate, so a caller going on after a match passes the match's next
  // sibling.
  for (pugi::xml_node n = from ? from : parent.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element && LocalName(n) == local) return n;
  return {};
}

std::string TextOf(const pugi::xml_node& element) {
  std::string text;
  for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
  return text;
}

std::string WithoutXMLControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
  return out;
}

bool IsXMLText(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char c = s[i];
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++i;
      continue;
    }
    int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (!length || c > 0xF4 || i + length > n) return false;
    // Keeps the lead byte's payload bits: for E2 82 AC the length is 3, the mask 0x0F, and the
    // code point grows 0x2, 0x82, 0x20AC.
    std::uint32_t cp = c & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (s[i + k] & 0x3F);
    }
    // Smallest code point per length, which refuses overlong forms: C0 80 decodes to 0, below
    // 0x80.
    static const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE ||
        cp == 0xFFFF)
      return false;
    i += length;
  }
  return true;
}

}  // namespace soap
