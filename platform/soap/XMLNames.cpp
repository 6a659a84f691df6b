#include "XMLNames.h"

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
  for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
    if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
  return {};
}

std::string NamespaceOf(const pugi::xml_node& node) { return ResolvePrefix(node, Prefix(node)); }

pugi::xml_attribute FindAttribute(const pugi::xml_node& node, const char* ns,
                                  std::string_view local) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    std::string_view name = a.name();
    std::size_t colon = name.find(':');
    if (colon == std::string_view::npos || name.substr(colon + 1) != local) continue;
    std::string_view prefix = name.substr(0, colon);
    if (prefix == "xmlns") continue;
    if (ResolvePrefix(node, prefix) == ns) return a;
  }
  return {};
}

pugi::xml_node FindChild(const pugi::xml_node& parent, std::string_view local,
                         pugi::xml_node from) {
  for (pugi::xml_node n = from ? from : parent.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element && LocalName(n) == local) return n;
  return {};
}

}  // namespace soap
