#pragma once
// An XML document a message property holds (the schema a dataset reply embeds). The property keeps a
// counted reference: freeing the message drops its reference, not a document someone else holds.
#include <memory>
#include <pugixml.hpp>
#include <string>

namespace soap {

class TXMLDocument {
public:
  pugi::xml_document& Document() { return doc_; }
  const pugi::xml_document& Document() const { return doc_; }
  pugi::xml_node DocumentElement() const { return doc_.document_element(); }
  // The document as text, without declaration and indentation.
  std::string XML() const;
  // Parses a text (ESOAPMessageError when it is not well-formed XML).
  static std::shared_ptr<TXMLDocument> FromXML(const std::string& text);
  // A document holding a copy of `element`, with the namespace declarations in scope where it stood.
  static std::shared_ptr<TXMLDocument> FromElement(const pugi::xml_node& element);

private:
  pugi::xml_document doc_;
};

using TXMLDocumentRef = std::shared_ptr<TXMLDocument>;

}  // namespace soap
