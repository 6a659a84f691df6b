#pragma once
// base64 (RFC 4648, with padding) for xs:base64Binary values.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace soap {

std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
// False when the text is not base64 (blanks and line breaks are skipped).
bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& bytes);

}  // namespace soap
