/*
 * Builds message objects from XML text, guided by the constant type descriptions. ParseXML turns
 * the text into a UTF-8 tree; ReadObject then picks a class, creates the object and has
 * ReadProperties fill it. Each property goes through ReadValue, which hands arrays to ReadArray
 * and nested classes back to ReadObject, so the three recurse together. They share a depth count
 * and, for RPC messages, an index of elements by id. Values are stored through untyped addresses,
 * so a property's kind must match the real type of its field.
 */
#include "SOAPReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "net/CurlTransfer.h"

#include "Base64.h"
#include "TypeRegistry.h"
#include "rtl/Variants.h"
#include "XMLNames.h"
#include "XMLDocument.h"
#include "XSTypes.h"

namespace soap {

namespace {

bool IsNil(const pugi::xml_node& e) {
  pugi::xml_attribute a = FindAttribute(e, XMLSchemaInstanceNS, "nil");
  return a && (std::strcmp(a.value(), "true") == 0 || std::strcmp(a.value(), "1") == 0);
}

// For " 42\n" the first kept character is at 1 and the last at 2, so two characters are copied.
// Text of blanks alone gives an empty result.
std::string Trimmed(const std::string& text) {
  std::string_view s = text;
  const char* blanks = " \t\r\n";
  std::size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(blanks);
  return std::string(s.substr(b, e - b + 1));
}

template <class T>
T Integer(const std::string& element, const std::string& text) {
  T v{};
  const char* first = text.data();
  // from_chars takes no leading plus sign, though XML Schema integers may carry one.
  if (!text.empty() && text[0] == '+') ++first;
  auto r = std::from_chars(first, text.data() + text.size(), v);
  // The number must use up the whole text and fit T: "12x" is refused because a character is left
  // over, and "40000" is refused for a 16-bit field as out of range.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
    throw EConvertError("'%s' is not a valid %s value of the element %s",
                        {text, std::is_same_v<T, std::int64_t> ? "long" : "integer", element});
  return v;
}

double Floating(const std::string& element, const std::string& text) {
  if (text == "INF") return std::numeric_limits<double>::infinity();
  if (text == "-INF") return -std::numeric_limits<double>::infinity();
  if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  double v = 0;
  // from_chars ignores the process locale, so the decimal separator is a point everywhere.
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
    throw EConvertError("'%s' is not a valid double value of the element %s", {text, element});
  return v;
}

bool Boolean(const std::string& element, const std::string& text) {
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  throw EConvertError("'%s' is not a valid boolean value of the element %s", {text, element});
}

}  // namespace

namespace {

// The encoding the XML declaration names, empty without one.
std::string DeclaredEncoding(const std::string& text) {
  // With position 0, rfind can match only at the very start, so a declaration further on does not
  // count.
  if (text.rfind("<?xml", 0) != 0) return {};
  const std::size_t end = text.find("?>");
  const std::size_t at = text.find("encoding", 0);
  // The word must stand inside the declaration; an "encoding" found in the message body lies
  // beyond "?>" and is ignored.
  if (end == std::string::npos || at == std::string::npos || at > end) return {};
  std::size_t q = text.find_first_of("\"'", at);
  if (q == std::string::npos || q > end) return {};
  // The value ends at the same kind of quote that opened it, single or double.
  const std::size_t close = text.find(text[q], q + 1);
  if (close == std::string::npos || close > end) return {};
  return text.substr(q + 1, close - q - 1);
}

}  // namespace

void ParseXML(pugi::xml_document& doc, const std::string& text, const std::string& charset) {
  // The declaration's encoding, else the transport's charset, else UTF-8 with what is not UTF-8
  // replaced: the tree is valid UTF-8 either way.
  std::string encoding = DeclaredEncoding(text);
  if (encoding.empty()) encoding = charset;
  if (IsLatin1Name(encoding)) encoding = "iso-8859-1";
  // The lambda takes unsigned char because tolower is undefined for negative char values.
  std::transform(encoding.begin(), encoding.end(), encoding.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string utf8 = net::DecodeText(text, encoding);
  // The text is already decoded, so the parser is told UTF-8 and does not guess an encoding again.
  // parse_ws_pcdata keeps text made of blanks alone, which a string value may be. parse_doctype
  // keeps the declaration as a node; without it the parser would drop it silently and the check
  // below would find nothing. load_buffer copies its input, so the tree outlives utf8.
  pugi::xml_parse_result r = doc.load_buffer(
      utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype,
      pugi::encoding_utf8);
  // The offset counts bytes of the decoded UTF-8 text, which can differ from the position in the
  // text received.
  if (!r)
    throw ESOAPMessageError("the message is not well-formed XML: %s at offset %d",
                            {r.description(), static_cast<int>(r.offset)});
  // A SOAP message carries no document type declaration; its entities are never expanded.
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_doctype)
      throw ESOAPMessageError("the message holds a document type declaration");
}

// Finds the type that xsi:type names. Null means that the attribute is absent or names an
// unregistered type of the XML Schema or SOAP encoding namespace; the caller then goes by the
// declared type. An unknown type of another namespace raises.
const TTypeInfo* TSOAPReader::TypeOf(pugi::xml_node element) const {
  pugi::xml_attribute t = FindAttribute(element, XMLSchemaInstanceNS, "type");
  if (!t) return nullptr;
  std::string_view qname = t.value();
  // "ns1:Customer" splits at 3 into the prefix "ns1" and the local name "Customer". The prefix is
  // resolved from this element, since its meaning depends on the declarations in scope here.
  std::size_t colon = qname.find(':');
  std::string_view prefix = colon == std::string_view::npos ? "" : qname.substr(0, colon);
  std::string local(colon == std::string_view::npos ? qname : qname.substr(colon + 1));
  std::string ns = ResolvePrefix(element, prefix);
  const TTypeInfo* found = RemClassRegistry().FindType(unit_, ns, local);
  if (!found && ns != XMLSchemaNS && ns != SoapEncodingNS)
    throw ESOAPMessageError("the element %s names the type %s of %s, unknown to %s",
                            {std::string(LocalName(element)), local, ns, unit_});
  return found;
}

// In RPC style a value may stand elsewhere in the message, with only an href to its id in its
// place. This answers the element that holds the value, or the element itself when there is
// nothing to follow.
pugi::xml_node TSOAPReader::Referenced(pugi::xml_node element) const {
  pugi::xml_attribute href = element.attribute("href");
  if (!rpc_ || !href) return element;
  const std::string name(LocalName(element));
  std::string_view ref = href.value();
  if (ref.empty() || ref[0] != '#')
    throw ESOAPMessageError("the element %s refers to a value outside the message", {name});
  // The index is built at the first reference and kept, so a reader must stay with one document.
  if (!indexed_) {
    indexed_ = true;
    for (pugi::xml_node n = element.root().first_child(); n;) {
      // emplace keeps the first element when an id occurs twice.
      if (n.type() == pugi::node_element)
        if (pugi::xml_attribute id = n.attribute("id")) ids_.emplace(id.value(), n);
      // The walk goes down first, then to the next sibling, climbing until an ancestor has one. It
      // uses no recursion, so deep nesting costs no stack; climbing past the root leaves n null
      // and ends the loop.
      if (n.first_child()) {
        n = n.first_child();
        continue;
      }
      while (n && !n.next_sibling()) n = n.parent();
      if (n) n = n.next_sibling();
    }
  }
  auto it = ids_.find(std::string(ref.substr(1)));
  // Only one step is followed: a target that is itself a reference is refused.
  if (it == ids_.end() || it->second.attribute("href"))
    throw ESOAPMessageError("the element %s refers to no value of the message", {name});
  return it->second;
}

std::unique_ptr<TRemotable> TSOAPReader::ReadObject(pugi::xml_node element,
                                                    const TTypeInfo* declared) const {
  // The reference is resolved first, because the xsi:type and the child elements are those of the
  // target.
  element = Referenced(element);
  const std::string name(LocalName(element));
  const TTypeInfo* cls = declared;
  if (const TTypeInfo* named = TypeOf(element)) {
    // A named class must be the declared one or an heir, since the owner later casts the object to
    // the declared class without a check. If Customer is declared, an heir of Customer is created
    // and an unrelated class raises.
    if (named->Kind != TTypeKind::Class || (declared && !InheritsFrom(named, declared)))
      throw ESOAPMessageError("the element %s holds a %s where a %s is expected",
                              {name, named->Name, declared ? declared->Name : "class"});
    cls = named;
  } else if (declared) {
    // The class travels under the declared type's registered name; the reading unit resolves it.
    const TTypeEntry* reg = RemClassRegistry().Find(*declared);
    if (!reg) throw ESOAPMessageError("the type %s is not registered", {declared->Name});
    const TTypeInfo* found = RemClassRegistry().FindClass(unit_, reg->URI, reg->XMLName());
    if (!found)
      throw ESOAPMessageError("the unit %s registers no class %s of %s for the element %s",
                              {unit_, reg->XMLName(), reg->URI, name});
    // An element class asked for by name is read as itself, not as its type class.
    if (InheritsFrom(found, declared)) cls = found;
  }
  // Also reached when neither the message nor the caller gives a class.
  if (!cls || !cls->Create)
    throw ESOAPMessageError("no class to read the element %s into", {name});
  // Counts the objects being read inside one another: MaxDepth levels pass and the next one
  // raises. This also ends a loop of references, where an object's child refers back to the object
  // and would otherwise be read without end.
  if (++depth_ > MaxDepth) {
    --depth_;
    throw ESOAPMessageError("the element %s is nested too deeply", {name});
  }
  // Owned from the start, so a failure while reading its properties frees the half-filled object.
  std::unique_ptr<TRemotable> object(cls->Create());
  try {
    ReadProperties(element, *object);
  } catch (...) {
    --depth_;
    throw;
  }
  --depth_;
  return object;
}

void TSOAPReader::ReadProperties(pugi::xml_node element, TRemotable& object) const {
  // The properties are taken from the topmost class of the Parent chain; for an element class that
  // is its type class, which describes the content.
  const TTypeInfo* holder = &object.ClassInfo();
  while (holder->Parent) holder = holder->Parent;
  // Elements are taken in order: a property is looked for only after the last one read.
  pugi::xml_node cursor = element.first_child();
  for (int i = 0; i < holder->PropCount; ++i) {
    const TPropInfo& p = holder->Props[i];
    // With properties A, B, C and elements A, C, the search for B finds nothing and leaves the
    // cursor alone, so C is still found. With elements C, A, reading A passes over C, and C then
    // counts as missing.
    pugi::xml_node found = cursor ? FindChild(element, p.Name, cursor) : pugi::xml_node();
    // An absent optional or unbounded property keeps the value and the assigned flag it had when
    // the object was created.
    if (!found) {
      if (!(p.Options & xoOptional) && !(p.Options & xoUnbounded))
        throw ESOAPMessageError("the required element %s of %s is missing",
                                {p.Name, holder->Name});
      continue;
    }
    TElementSpec spec{p.Name, {}, p.Options, {}};
    if (IsArrayKind(p.Kind)) spec.ItemName = RemClassRegistry().ItemName(*holder, p.Name);
    ReadValue(found, spec, p.Kind, p.Type, p.Field(object));
    // Set only after the value has been read; a nil element counts as assigned too.
    if (p.Specified) *p.Specified(object) = true;
    cursor = found.next_sibling();
    // ReadArray has taken the whole run of items starting at found, so the cursor must pass the
    // same run. For Tag, Tag, Note it stops at Note. The item name must be chosen as ReadArray
    // chooses it, or the two would disagree on where the run ends.
    if (p.Options & xoUnbounded) {
      std::string item = spec.ItemName.empty() ? std::string(p.Name) : spec.ItemName;
      while (cursor && (cursor.type() != pugi::node_element || LocalName(cursor) == item))
        cursor = cursor.next_sibling();
    }
  }
}

void TSOAPReader::ReadValue(pugi::xml_node element, const TElementSpec& spec, TKind kind,
                            const TTypeInfo* type, void* slot) const {
  element = Referenced(element);
  // Arrays leave before the nil test, because on an inline array the nil mark belongs to the first
  // item and not to the array.
  if (IsArrayKind(kind)) return ReadArray(element, spec, kind, type, slot);
  const std::string name(LocalName(element));
  const bool nil = IsNil(element);
  if (nil && !(spec.Options & xoNillable) && kind != TKind::AnyType)
    throw ESOAPMessageError("the element %s is nil but not nillable", {name});
  // Blanks are part of a string but only padding around other values, so " 5 " reads as the
  // integer 5.
  const std::string text = kind == TKind::String ? TextOf(element) : Trimmed(TextOf(element));
  switch (kind) {
    case TKind::String: *static_cast<std::string*>(slot) = nil ? std::string() : text; break;
    // A nil number is stored as zero, so the field alone does not tell nil from a zero that was
    // sent.
    case TKind::Int32: *static_cast<std::int32_t*>(slot) = nil ? 0 : Integer<std::int32_t>(name, text); break;
    case TKind::Int64: *static_cast<std::int64_t*>(slot) = nil ? 0 : Integer<std::int64_t>(name, text); break;
    case TKind::Int16: *static_cast<std::int16_t*>(slot) = nil ? 0 : Integer<std::int16_t>(name, text); break;
    case TKind::Byte: *static_cast<std::uint8_t*>(slot) = nil ? 0 : Integer<std::uint8_t>(name, text); break;
    case TKind::Double: *static_cast<double*>(slot) = nil ? 0 : Floating(name, text); break;
    case TKind::ByteArray: {
      auto& bytes = *static_cast<std::vector<std::uint8_t>*>(slot);
      bytes.clear();
      if (!nil && !Base64Decode(text, bytes))
        throw ESOAPMessageError("the element %s holds no base64 text", {name});
      break;
    }
    case TKind::Boolean: *static_cast<bool*>(slot) = nil ? false : Boolean(name, text); break;
    case TKind::Enum: {
      std::int32_t ordinal = nil ? 0 : EnumOrdinal(*type, text);
      // The field has an enumeration type unknown here, so the ordinal is copied as bytes. This
      // needs a binding's enumerations to be four bytes wide.
      std::memcpy(slot, &ordinal, sizeof ordinal);
      break;
    }
    case TKind::DateTime: {
      auto* owned = static_cast<TOwnedBase*>(slot);
      if (nil) return owned->Reset(nullptr);
      // Parsed into a new object first; if the parsing raises, the property still holds its former
      // value.
      auto dt = std::make_unique<TXSDateTime>();
      dt->XSToNative(text);
      owned->Reset(std::move(dt));
      break;
    }
    case TKind::Decimal: {
      auto* owned = static_cast<TOwnedBase*>(slot);
      if (nil) return owned->Reset(nullptr);
      owned->Reset(std::make_unique<TXSDecimal>(text));
      break;
    }
    case TKind::Object: {
      auto* owned = static_cast<TOwnedBase*>(slot);
      // The new object is read completely before Reset frees the one it replaces.
      owned->Reset(nil ? nullptr : ReadObject(element, type));
      break;
    }
    case TKind::XMLDocument:
      *static_cast<TXMLDocumentRef*>(slot) = nil ? nullptr : TXMLDocument::FromElement(element);
      break;
    case TKind::AnyType: {
      Variant& v = *static_cast<Variant*>(slot);
      if (nil) {
        v = ::Null();
        break;
      }
      pugi::xml_attribute t = FindAttribute(element, XMLSchemaInstanceNS, "type");
      std::string_view qname = t ? t.value() : "";
      std::size_t colon = qname.find(':');
      std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
      // The choice goes by the local name alone, so "xsd:int" and "int" are treated alike. The
      // small integer types widen to 32 bits, so an unsignedByte of 300 passes here, while a Byte
      // property refuses it. A type not listed is kept as untrimmed text.
      if (local == "int" || local == "short" || local == "byte" || local == "unsignedByte")
        v = Variant(Integer<std::int32_t>(name, text));
      else if (local == "long")
        v = Variant(Integer<std::int64_t>(name, text));
      else if (local == "double" || local == "float" || local == "decimal")
        v = Variant(Floating(name, text));
      else if (local == "boolean")
        v = Variant(Boolean(name, text));
      else if (local == "dateTime") {
        TXSDateTime dt;
        dt.XSToNative(text);
        v = Variant::FromDateTime(dt.AsDateTime());
      } else
        v = Variant(TextOf(element));
      break;
    }
    default: break;
  }
}

void TSOAPReader::ReadArray(pugi::xml_node element, const TElementSpec& spec, TKind kind,
                            const TTypeInfo* type, void* slot) const {
  // For an inline array, element is the first item; otherwise it is the element wrapped around the
  // items.
  const bool inlined = spec.Options & xoUnbounded;
  // A permitted nil wrapper collects no items, so the array ends up empty instead of keeping its
  // old content.
  if (!inlined && IsNil(element)) {
    if (!(spec.Options & xoNillable))
      throw ESOAPMessageError("the element %s is nil but not nillable",
                              {std::string(LocalName(element))});
  }
  const TTypeInfo* itemType = type ? type->Item : nullptr;
  std::string itemName;
  if (inlined) itemName = spec.ItemName.empty() ? std::string(LocalName(element)) : spec.ItemName;
  std::vector<pugi::xml_node> items;
  if (inlined) {
    // The run ends at the first element of another name; text and comments between items are
    // passed over. A later element of the same name after that break is not taken.
    for (pugi::xml_node n = element; n; n = n.next_sibling())
      if (n.type() == pugi::node_element) {
        if (LocalName(n) != itemName) break;
        items.push_back(n);
      }
  } else if (!IsNil(element)) {
    // Items by their registered name; without one (and in RPC style) every child element is an item.
    std::string expected = spec.ItemName;
    // Where a registered name applies, children with other names are skipped without an error.
    for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_element && (expected.empty() || rpc_ || LocalName(n) == expected))
        items.push_back(n);
  }
  // Items are read as nillable whatever the array's own options. A nil string becomes empty text
  // and a nil integer zero, so later items keep their index.
  TElementSpec item{itemName, {}, xoNillable, {}};
  switch (kind) {
    case TKind::StringArray: {
      auto& out = *static_cast<std::vector<std::string>*>(slot);
      out.clear();
      // emplace_back adds a default item and ReadValue fills it in place, before the next addition
      // can move the storage.
      for (auto n : items) ReadValue(n, item, TKind::String, nullptr, &out.emplace_back());
      break;
    }
    case TKind::Int32Array: {
      auto& out = *static_cast<std::vector<std::int32_t>*>(slot);
      out.clear();
      for (auto n : items) ReadValue(n, item, TKind::Int32, nullptr, &out.emplace_back());
      break;
    }
    case TKind::AnyTypeArray: {
      auto& out = *static_cast<std::vector<Variant>*>(slot);
      out.clear();
      for (auto n : items) ReadValue(n, item, TKind::AnyType, nullptr, &out.emplace_back());
      break;
    }
    case TKind::EnumArray: {
      auto& out = static_cast<TEnumArrayBase*>(slot)->Ordinals();
      out.clear();
      // Items of this kind need the array's item type, since the ordinal is looked up in its list
      // of texts.
      for (auto n : items) ReadValue(n, item, TKind::Enum, itemType, &out.emplace_back());
      break;
    }
    case TKind::ObjectArray: {
      // Collected aside and moved in at the end: if an item fails, the property keeps its former
      // objects. The simple arrays above are cleared first and would be left partly filled.
      TObjectArrayBase read;
      for (auto n : items) {
        // A nil item becomes a null slot, so callers must expect null elements.
        if (IsNil(n)) read.Append(nullptr);
        else read.Append(ReadObject(n, itemType));
      }
      *static_cast<TObjectArrayBase*>(slot) = std::move(read);
      break;
    }
    default: break;
  }
}

// Reads a whole document whose root element is the object itself. No transport charset is passed,
// so the encoding rests on the XML declaration. Types are looked up in the unit that declares the
// expected class.
std::unique_ptr<TRemotable> TSOAPReader::FromXML(const std::string& text,
                                                 const TTypeInfo& declared) {
  pugi::xml_document doc;
  ParseXML(doc, text);
  pugi::xml_node root = doc.document_element();
  if (!root) throw ESOAPMessageError("the message holds no element");
  return TSOAPReader(declared.Unit).ReadObject(root, &declared);
}

}  // namespace soap
