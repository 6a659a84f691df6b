#pragma once
// What the request log may keep of a request: passwords masked wherever they stand, long texts
// cut to a prefix.
#include <string>
#include <string_view>
#include <vector>

namespace manager_edoc {

// Every `senha=` value (up to '&', ';', a line end or the end, any letter case), every JSON
// "senha" string and every occurrence of one of `passwords` (as written or form-encoded) becomes "***".
std::string mask_secrets(std::string_view text, const std::vector<std::string>& passwords);
// An Authorization header keeps only its scheme.
std::string mask_authorization(std::string_view value);
// What the log keeps of a header or body: masked as above, at most `limit` bytes of it, a longer
// one ending with a note of its full size.
std::string logged_text(std::string_view text, const std::vector<std::string>& passwords, size_t limit);

}  // namespace manager_edoc
