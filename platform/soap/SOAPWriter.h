#pragma once
// Writes message objects and parameter values as XML elements, from their descriptions and the
// registrations: document/literal (elements qualified by the namespace of the class that holds
// them) or RPC/encoded (unqualified elements, each value with its xsi:type).
#include <pugixml.hpp>
#include <string>

#include "Remotable.h"
#include "XSDateTime.h"

namespace soap {

// Where an element goes and how: its wire name and namespace, its options and, for an array, the
// name of its items (empty: the item type's XML name, "item" in RPC style).
struct TElementSpec {
  std::string Name;
  std::string Namespace;
  unsigned Options = 0;
  std::string ItemName;
};

class TSOAPWriter {
public:
  explicit TSOAPWriter(bool rpc = false, TXSDateTimeForm dateTimes = TXSDateTimeForm::AsHeld)
      : rpc_(rpc), dateTimes_(dateTimes) {}

  // Writes one value under `parent`. `value` points at the value (std::string, std::int32_t,
  // Variant, vectors, TEnumArrayBase, TObjectArrayBase ...); for Object, DateTime and Decimal it
  // is the object itself, or null for none. Raises ESOAPMessageError naming the element when a
  // value that must be there is missing.
  void WriteValue(pugi::xml_node parent, const TElementSpec& spec, TKind kind,
                  const TTypeInfo* type, const void* value) const;
  // The properties of an object, in declaration order, as children of `element`.
  void WriteProperties(pugi::xml_node element, const TRemotable& object) const;

  // One object as an XML text: the root element named after the object's registered XML name
  // (or `elementName`) in its registered namespace.
  static std::string ToXML(const TRemotable& object, const std::string& elementName = {});

private:
  pugi::xml_node AddElement(pugi::xml_node parent, const std::string& name,
                            const std::string& ns) const;
  void SetType(pugi::xml_node element, const std::string& ns, const std::string& name) const;
  void WriteObject(pugi::xml_node parent, const TElementSpec& spec, const TTypeInfo* declared,
                   const TRemotable* object) const;
  void WriteArray(pugi::xml_node parent, const TElementSpec& spec, TKind kind,
                  const TTypeInfo* type, const void* value) const;

  bool rpc_;
  TXSDateTimeForm dateTimes_;
  // The default namespace of the last parent written into and of the last element made (whose
  // default is the namespace it was made in): most elements are made under one of the two, so
  // the namespace is not looked up through every ancestor each time.
  mutable pugi::xml_node lastParent_, lastMade_;
  mutable std::string lastParentNs_, lastMadeNs_;
};

// A document as text, without indentation. A carriage return in a text is written as a character
// reference, since a reader turns a raw one into a line feed.
// `latin1`: the text in ISO-8859-1, for a port that registers that encoding (a character it
// cannot hold raises ESOAPMessageError).
std::string SaveXML(const pugi::xml_document& doc, unsigned flags = 0, bool latin1 = false);

// Whether an encoding name is ISO-8859-1 (any of its usual spellings).
bool IsLatin1Name(std::string_view name);

// The namespace a node's unprefixed children inherit.
std::string DefaultNamespace(const pugi::xml_node& node);

}  // namespace soap
