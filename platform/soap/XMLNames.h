#pragma once
// Namespace URIs the runtime writes, and namespace resolution over pugixml nodes (pugixml keeps
// prefixes as part of the names; these helpers resolve them through the xmlns declarations in
// scope).
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace soap {

inline constexpr const char* SoapEnvelopeNS = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* SoapEncodingNS = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* XMLSchemaNS = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* XMLSchemaInstanceNS = "http://www.w3.org/2001/XMLSchema-instance";

std::string_view LocalName(const pugi::xml_node& node);
std::string_view Prefix(const pugi::xml_node& node);
// The namespace bound to a prefix ("" for the default namespace) where the node stands.
std::string ResolvePrefix(const pugi::xml_node& node, std::string_view prefix);
std::string NamespaceOf(const pugi::xml_node& node);
// An attribute by namespace and local name (xsi:type, xsi:nil under any prefix).
pugi::xml_attribute FindAttribute(const pugi::xml_node& node, const char* ns, std::string_view local);
// The first child element with the local name, from `from` on (the first child when null).
pugi::xml_node FindChild(const pugi::xml_node& parent, std::string_view local,
                         pugi::xml_node from = pugi::xml_node());
// The text of an element: its text and CDATA children joined, as a reader of the XML sees it
// (a value may come in several pieces: CDATA sections, text around a comment).
std::string TextOf(const pugi::xml_node& element);
// Whether a text can travel as XML 1.0 character data: valid UTF-8 without control characters
// other than tab, line feed and carriage return, and without U+FFFE and U+FFFF.
bool IsXMLText(std::string_view text);
// The text without the control characters XML 1.0 cannot carry (all below 0x20 but tab, line feed
// and carriage return).
std::string WithoutXMLControls(std::string_view text);

}  // namespace soap
