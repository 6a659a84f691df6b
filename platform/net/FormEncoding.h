#pragma once
// The form encoding the module's HTTP client uses for the values it URL-encodes: letters, digits
// and ! $ ' ( ) * - . @ _ stay as they are, a blank becomes "+", every other byte of the UTF-8 text
// becomes "%" and two upper-case hexadecimal digits.
#include <string>
#include <string_view>

namespace net {

std::string FormEncode(std::string_view text);

}  // namespace net
