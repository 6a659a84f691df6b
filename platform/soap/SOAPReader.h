#pragma once
// Builds message objects and parameter values from XML elements, following the descriptions and
// the registrations of the binding unit that reads the reply: classes named by xsi:type are looked
// up in that unit only; in RPC style values written apart and referenced by href are followed. Anything that does not fit (a missing required element, an unknown
// enumeration text, a number that is not one, a class of the wrong kind, nesting beyond reason)
// raises ESOAPMessageError or EConvertError naming the element; nothing is left half-owned.
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>

#include "Remotable.h"
#include "SOAPWriter.h"

namespace soap {

class TSOAPReader {
public:
  TSOAPReader(std::string unit, bool rpc = false) : unit_(std::move(unit)), rpc_(rpc) {}

  // Reads `element` into `slot`, the form a property's field has (std::string, std::int32_t,
  // vectors, TEnumArrayBase, TObjectArrayBase, TOwnedBase for Object, DateTime and Decimal).
  // For an inline array (xoUnbounded) `element` is the first item; the items are it and its
  // following siblings of the same name.
  void ReadValue(pugi::xml_node element, const TElementSpec& spec, TKind kind,
                 const TTypeInfo* type, void* slot) const;
  // The properties of `object` from the children of `element`; optional ones get their flags
  // set exactly when present.
  void ReadProperties(pugi::xml_node element, TRemotable& object) const;

  // One object from an XML text whose root element holds its properties.
  static std::unique_ptr<TRemotable> FromXML(const std::string& text, const TTypeInfo& declared);

  static constexpr int MaxDepth = 200;

private:
  std::unique_ptr<TRemotable> ReadObject(pugi::xml_node element, const TTypeInfo* declared) const;
  void ReadArray(pugi::xml_node element, const TElementSpec& spec, TKind kind,
                 const TTypeInfo* type, void* slot) const;
  const TTypeInfo* TypeOf(pugi::xml_node element) const;
  // In RPC style a value may stand apart, named by an href="#id" that points at the element with
  // that id (a multi-reference value of the SOAP encoding): the element that holds the value.
  pugi::xml_node Referenced(pugi::xml_node element) const;

  std::string unit_;
  bool rpc_;
  mutable int depth_ = 0;
  mutable std::unordered_map<std::string, pugi::xml_node> ids_;  // made at the first href
  mutable bool indexed_ = false;
};

// Parses a whole XML text, raising ESOAPMessageError (with the parser's description and offset,
// never the text itself) when it is not well-formed. The text is read in the encoding its
// declaration names, else in `charset` (the transport's), else as UTF-8; the tree is UTF-8.
void ParseXML(pugi::xml_document& doc, const std::string& text, const std::string& charset = {});

}  // namespace soap
