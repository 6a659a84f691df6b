/*
 * Turns message objects and parameter values into pugixml elements, in document/literal or RPC
 * style, and finished trees into text. WriteProperties hands the fields of an object to
 * WriteValue, which passes arrays to WriteArray and objects to WriteObject; WriteObject comes back
 * to WriteProperties for the nested object, so the recursion is as deep as the object graph. Wire
 * names and namespaces come from the type registry, so a class has to be registered before an
 * object of it can be written. AddElement keeps namespace lookups in mutable members even though
 * the methods are const, so one writer must not be used by two threads at once.
 */
#include "SOAPWriter.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "Base64.h"
#include "TypeRegistry.h"
#include "rtl/Variants.h"
#include "XMLNames.h"
#include "XMLDocument.h"
#include "XSTypes.h"

namespace soap {

namespace {

// Turns a failed lookup into an exception, so callers use the entry without a null test.
const TTypeEntry& Registered(const TTypeInfo& info) {
  const TTypeEntry* e = RemClassRegistry().Find(info);
  if (!e) throw ESOAPMessageError("the type %s is not registered", {info.Name});
  return *e;
}

// Without a format argument to_chars gives the shortest text that reads back as the same double,
// whatever the locale: 0.1 becomes "0.1". NaN and the infinities are handled first because XML
// Schema spells them NaN, INF and -INF, and to_chars does not.
std::string DoubleText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The xsd type and text of a variant value.
std::pair<const char*, std::string> VariantText(const Variant& v) {
  // Only the base type picks the case; bits outside varTypeMask are ignored. A type with no case
  // of its own travels as a string.
  switch (v.VType() & varTypeMask) {
    case varBoolean: return {"boolean", v.AsBoolean() ? "true" : "false"};
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord: return {"int", std::to_string(v.AsInteger())};
    case varLongWord:
    case varInt64:
    case varUInt64: return {"long", std::to_string(v.AsInt64())};
    case varSingle:
    case varDouble:
    case varCurrency: return {"double", DoubleText(v.AsDouble())};
    case varDate: {
      TXSDateTime dt;
      dt.SetAsDateTime(v.AsDateTime());
      return {"dateTime", dt.NativeToXS()};
    }
    default: return {"string", v.AsString()};
  }
}

}  // namespace

std::string DefaultNamespace(const pugi::xml_node& node) { return ResolvePrefix(node, ""); }

pugi::xml_node TSOAPWriter::AddElement(pugi::xml_node parent, const std::string& name,
                                       const std::string& ns) const {
  // The parent's default namespace is worked out only when the parent changes. For the first child
  // of an element just made it is lastMadeNs_, for the next children it is already in
  // lastParentNs_, and only a return to an outer parent costs a lookup. An xmlns on a parent must
  // therefore be set before its first child is added.
  if (parent != lastParent_) {
    lastParentNs_ = parent == lastMade_ ? lastMadeNs_ : DefaultNamespace(parent);
    lastParent_ = parent;
  }
  pugi::xml_node e = parent.append_child(name.c_str());
  // An empty `ns` under a parent with a default namespace gives xmlns="", which takes the element
  // out of that namespace. Without it an unqualified element would silently inherit its parent's.
  if (lastParentNs_ != ns) e.append_attribute("xmlns") = ns.c_str();
  lastMade_ = e;
  lastMadeNs_ = ns;
  return e;
}

void TSOAPWriter::SetType(pugi::xml_node element, const std::string& ns,
                          const std::string& name) const {
  // The xsd and xsi prefixes must be declared on an ancestor, as ToXML does on its root. Other
  // namespaces get the prefix t on the element itself, so nested elements can bind t to different
  // namespaces without a clash.
  if (ns == XMLSchemaNS) {
    element.append_attribute("xsi:type") = ("xsd:" + name).c_str();
    return;
  }
  element.append_attribute("xmlns:t") = ns.c_str();
  element.append_attribute("xsi:type") = ("t:" + name).c_str();
}

// Arrays, objects and documents leave early because they decide for themselves which elements to
// make; the rest become one element with a text.
void TSOAPWriter::WriteValue(pugi::xml_node parent, const TElementSpec& spec, TKind kind,
                             const TTypeInfo* type, const void* value) const {
  if (IsArrayKind(kind)) return WriteArray(parent, spec, kind, type, value);
  if (kind == TKind::Object) return WriteObject(parent, spec, type,
                                                static_cast<const TRemotable*>(value));
  if (kind == TKind::XMLDocument) {
    // The document's root element stands in the property's place; no document, no element.
    const TXMLDocumentRef& doc = *static_cast<const TXMLDocumentRef*>(value);
    // The copied root keeps its own name, so spec.Name serves only the nil element. Without a
    // document and without xoNillable nothing is written and nothing is raised.
    if (doc && doc->DocumentElement()) parent.append_copy(doc->DocumentElement());
    else if (spec.Options & xoNillable)
      AddElement(parent, spec.Name, spec.Namespace).append_attribute("xsi:nil") = "true";
    return;
  }
  // For these two kinds `value` is the object itself and may be null; for the other simple kinds
  // it points at the field. The test comes before AddElement, so a missing value leaves no element
  // behind.
  const bool owned = kind == TKind::DateTime || kind == TKind::Decimal;
  if (owned && !value) {
    if (!(spec.Options & xoNillable))
      throw ESOAPMessageError("the element %s has no value and is not nillable", {spec.Name});
    AddElement(parent, spec.Name, spec.Namespace).append_attribute("xsi:nil") = "true";
    return;
  }
  pugi::xml_node e = AddElement(parent, spec.Name, spec.Namespace);
  std::string text;
  const char* xsd = KindName(kind);
  switch (kind) {
    case TKind::String:
      // The text is tested after WithoutXMLControls has run, so only what is still unfit for XML
      // raises.
      text = WithoutXMLControls(*static_cast<const std::string*>(value));
      if (!IsXMLText(text))
        throw ESOAPMessageError("the element %s holds text that XML cannot carry", {spec.Name});
      break;
    case TKind::Int32: text = std::to_string(*static_cast<const std::int32_t*>(value)); break;
    case TKind::Int64: text = std::to_string(*static_cast<const std::int64_t*>(value)); break;
    case TKind::Int16: text = std::to_string(*static_cast<const std::int16_t*>(value)); break;
    // The byte is promoted to int, so 65 is written as "65" and not as the letter A.
    case TKind::Byte: text = std::to_string(*static_cast<const std::uint8_t*>(value)); break;
    case TKind::Double: text = DoubleText(*static_cast<const double*>(value)); break;
    case TKind::Boolean: text = *static_cast<const bool*>(value) ? "true" : "false"; break;
    case TKind::DateTime: text = static_cast<const TXSDateTime*>(value)->NativeToXS(dateTimes_); break;
    case TKind::Decimal: text = static_cast<const TXSDecimal*>(value)->DecimalString(); break;
    case TKind::ByteArray: text = Base64Encode(*static_cast<const std::vector<std::uint8_t>*>(value)); break;
    case TKind::Enum: {
      std::int32_t ordinal;
      // The field's own enum type is unknown here, so its bytes are copied instead of being read
      // through a pointer of another type. The field must be 32 bits wide.
      std::memcpy(&ordinal, value, sizeof ordinal);
      text = EnumText(*type, ordinal);
      break;
    }
    case TKind::AnyType: {
      const Variant& v = *static_cast<const Variant*>(value);
      // Null and empty variants both become nil, without a type.
      if (v.IsNull() || v.IsEmpty()) {
        e.append_attribute("xsi:nil") = "true";
        return;
      }
      auto [name, raw] = VariantText(v);
      const std::string t = WithoutXMLControls(raw);
      if (!IsXMLText(t))
        throw ESOAPMessageError("the element %s holds text that XML cannot carry", {spec.Name});
      // The type is written in document style too, since the declaration of such an element does
      // not tell what it holds.
      SetType(e, XMLSchemaNS, name);
      e.text().set(t.c_str());
      return;
    }
    default: break;
  }
  if (rpc_) {
    if (kind == TKind::Enum) {
      const TTypeEntry& reg = Registered(*type);
      SetType(e, reg.URI, reg.XMLName());
    } else {
      SetType(e, XMLSchemaNS, xsd);
    }
  }
  // An empty text adds no text node: the element stays childless.
  if (!text.empty()) e.text().set(text.c_str());
}

void TSOAPWriter::WriteObject(pugi::xml_node parent, const TElementSpec& spec,
                              const TTypeInfo* declared, const TRemotable* object) const {
  if (!object) {
    if (!(spec.Options & xoNillable))
      throw ESOAPMessageError("the element %s has no object and is not nillable", {spec.Name});
    AddElement(parent, spec.Name, spec.Namespace).append_attribute("xsi:nil") = "true";
    return;
  }
  const TTypeInfo& actual = object->ClassInfo();
  // An object of a descendant class is accepted where its ancestor is declared. A null `declared`
  // accepts an object of whatever class.
  if (declared && !InheritsFrom(&actual, declared))
    throw ESOAPMessageError("the element %s holds a %s, not a %s",
                            {spec.Name, actual.Name, declared->Name});
  const TTypeEntry& reg = Registered(actual);
  pugi::xml_node e = AddElement(parent, spec.Name, spec.Namespace);
  if (rpc_) {
    // RPC style names the class each time. Document style does so only when the class is not the
    // declared one and its wire name or namespace differs; two classes registered under the same
    // pair would tell the reader nothing new.
    SetType(e, reg.URI, reg.XMLName());
  } else if (declared && &actual != declared) {
    const TTypeEntry& decl = Registered(*declared);
    if (decl.URI != reg.URI || decl.XMLName() != reg.XMLName()) SetType(e, reg.URI, reg.XMLName());
  }
  WriteProperties(e, *object);
}

void TSOAPWriter::WriteProperties(pugi::xml_node element, const TRemotable& object) const {
  const TTypeInfo& info = object.ClassInfo();
  const TTypeInfo* holder = &info;
  while (holder->Parent) holder = holder->Parent;
  const std::string& uri = Registered(info).URI;
  // The accessors take a non-const object; the code here only reads through them.
  auto& self = const_cast<TRemotable&>(object);
  for (int i = 0; i < holder->PropCount; ++i) {
    const TPropInfo& p = holder->Props[i];
    // An optional property whose flag is not set is left out altogether, which differs from a nil
    // element.
    if (p.Specified && !*p.Specified(self)) continue;
    TElementSpec spec{p.Name, (rpc_ || (p.Options & xoUnqualified)) ? std::string() : uri,
                      p.Options, {}};
    if (IsArrayKind(p.Kind)) spec.ItemName = RemClassRegistry().ItemName(*holder, p.Name);
    const void* field = p.Field(self);
    // These fields are owning holders, while WriteValue expects the bare object or null, so the
    // holder is unwrapped first.
    if (p.Kind == TKind::Object || p.Kind == TKind::DateTime || p.Kind == TKind::Decimal)
      field = static_cast<const TOwnedBase*>(field)->Get();
    WriteValue(element, spec, p.Kind, p.Type, field);
  }
}

void TSOAPWriter::WriteArray(pugi::xml_node parent, const TElementSpec& spec, TKind kind,
                             const TTypeInfo* type, const void* value) const {
  // An inline array has no element around its items, so an empty one leaves no trace; an empty
  // wrapped array still writes its own element.
  const bool inlined = spec.Options & xoUnbounded;
  pugi::xml_node holder = parent;
  std::string itemNs = spec.Namespace;
  const TTypeEntry* reg = type ? RemClassRegistry().Find(*type) : nullptr;
  if (!inlined) {
    holder = AddElement(parent, spec.Name, spec.Namespace);
    if (rpc_ && reg) SetType(holder, reg->URI, reg->XMLName());
    // Items of a registered array type go into that type's namespace, which may differ from the
    // wrapper's. An unqualified wrapper keeps its items unqualified.
    if (reg && !rpc_ && !spec.Namespace.empty()) itemNs = reg->URI;
  }
  TKind itemKind = type ? type->ItemKind : TKind::String;
  const TTypeInfo* itemType = type ? type->Item : nullptr;
  // The first name found wins: the registered item name, then the property's own name for an
  // inline array, then "item" in RPC style, else the item type's name. An inline property Phone
  // without an item name thus gives a row of Phone elements.
  std::string itemName = spec.ItemName;
  if (inlined && itemName.empty()) itemName = spec.Name;
  if (itemName.empty()) {
    if (rpc_) itemName = "item";
    else if (itemType) itemName = Registered(*itemType).XMLName();
    else itemName = KindName(itemKind);
  }
  // Items are nillable whatever the array's options say, so a null object in the middle is written
  // as nil and the items after it keep their positions.
  TElementSpec item{itemName, itemNs, xoNillable, {}};
  switch (kind) {
    case TKind::StringArray:
      for (const std::string& s : *static_cast<const std::vector<std::string>*>(value))
        WriteValue(holder, item, TKind::String, nullptr, &s);
      break;
    case TKind::Int32Array:
      for (const std::int32_t& v : *static_cast<const std::vector<std::int32_t>*>(value))
        WriteValue(holder, item, TKind::Int32, nullptr, &v);
      break;
    case TKind::AnyTypeArray:
      for (const Variant& v : *static_cast<const std::vector<Variant>*>(value))
        WriteValue(holder, item, TKind::AnyType, nullptr, &v);
      break;
    case TKind::EnumArray:
      for (const std::int32_t& v : static_cast<const TEnumArrayBase*>(value)->Ordinals())
        WriteValue(holder, item, TKind::Enum, itemType, &v);
      break;
    case TKind::ObjectArray: {
      auto* array = static_cast<const TObjectArrayBase*>(value);
      for (std::size_t i = 0; i < array->Length(); ++i)
        WriteObject(holder, item, itemType, array->Item(i));
      break;
    }
    default: break;
  }
}

std::string TSOAPWriter::ToXML(const TRemotable& object, const std::string& elementName) {
  const TTypeEntry& reg = Registered(object.ClassInfo());
  pugi::xml_document doc;
  pugi::xml_node root =
      doc.append_child(elementName.empty() ? reg.XMLName().c_str() : elementName.c_str());
  // The namespaces go on the root before the writer starts: qualified children then need no xmlns
  // of their own, and the prefixes used by SetType are bound.
  root.append_attribute("xmlns") = reg.URI.c_str();
  root.append_attribute("xmlns:xsi") = XMLSchemaInstanceNS;
  root.append_attribute("xmlns:xsd") = XMLSchemaNS;
  TSOAPWriter().WriteProperties(root, object);
  return SaveXML(doc, pugi::format_no_declaration);
}

bool IsLatin1Name(std::string_view name) {
  std::string n;
  // The cast keeps bytes above 127 from reaching toupper as negative values, for which it is
  // undefined.
  for (char c : name) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n == "ISO-8859-1" || n == "ISO8859-1" || n == "LATIN1" || n == "ISO_8859-1" || n == "LATIN-1";
}

std::string SaveXML(const pugi::xml_document& doc, unsigned flags, bool latin1) {
  std::ostringstream out;
  if (latin1) {
    // pugixml would put '?' for a character beyond Latin-1: refuse instead of changing the text.
    struct Check : pugi::xml_tree_walker {
      bool ok = true;
      static bool Fits(const char* t) {
        // In UTF-8, C2 and C3 lead U+0080 to U+00FF, and continuation bytes end at BF. So é (C3
        // A9) passes, while the euro sign (E2 82 AC) is refused at its first byte.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(t); *p; ++p)
          if (*p >= 0xC4) return false;  // lead bytes of U+0100 and above
        return true;
      }
      bool for_each(pugi::xml_node& n) override {
        if (!Fits(n.value()) || !Fits(n.name())) ok = false;
        for (pugi::xml_attribute a : n.attributes())
          if (!Fits(a.value())) ok = false;
        // Returning false ends the walk at the first node that does not fit.
        return ok;
      }
    } check;
    const_cast<pugi::xml_document&>(doc).traverse(check);
    if (!check.ok) throw ESOAPMessageError("the message holds a character that ISO-8859-1 cannot carry");
  }
  doc.save(out, "", pugi::format_raw | flags, latin1 ? pugi::encoding_latin1 : pugi::encoding_utf8);
  // Raw output puts nothing between nodes, and attribute values come escaped: a carriage return
  // left in the text is one of a text node.
  std::string text = out.str();
  // The search resumes at the replacement, which holds no carriage return itself, so the loop
  // moves on.
  for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at))
    text.replace(at, 1, "&#13;");
  return text;
}

}  // namespace soap
