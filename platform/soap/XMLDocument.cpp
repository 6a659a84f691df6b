/*
 * Builds documents that own their pugixml tree, from text or by copying an element out of another
 * tree, and writes them back as text.
 */
#include "XMLDocument.h"

#include <cstring>

#include "SOAPReader.h"
#include "SOAPWriter.h"

namespace soap {

std::string TXMLDocument::XML() const { return SaveXML(doc_, pugi::format_no_declaration); }

std::shared_ptr<TXMLDocument> TXMLDocument::FromXML(const std::string& text) {
  auto doc = std::make_shared<TXMLDocument>();
  ParseXML(doc->doc_, text);
  return doc;
}

std::shared_ptr<TXMLDocument> TXMLDocument::FromElement(const pugi::xml_node& element) {
  auto doc = std::make_shared<TXMLDocument>();
  pugi::xml_node root = doc->doc_.append_copy(element);
  // Declarations made above the element travel with it, unless the element makes its own.
  for (pugi::xml_node n = element.parent(); n && n.type() == pugi::node_element; n = n.parent())
    for (pugi::xml_attribute a : n.attributes()) {
      const char* name = a.name();
      // The walk goes outwards from the nearest ancestor, so the innermost declaration of a prefix
      // wins: once the root has it, a farther one is skipped.
      if ((std::strcmp(name, "xmlns") == 0 || std::strncmp(name, "xmlns:", 6) == 0) && !root.attribute(name))
        root.append_attribute(name) = a.value();
    }
  return doc;
}

}  // namespace soap
