#pragma once
// Edit masks of the form "mask;save-literals;blank" ("00000-000", "99.999.999/9999-99;0;_",
// "!###\.###\.###\-##;0; "): the text of a value laid out in the mask's positions.
#include <string>

namespace db::detail {

// A value that already holds the mask's literals in place comes back as it is; otherwise its
// characters fill the mask's input positions in order, missing ones shown as the blank character.
std::string FormatMaskText(const std::string& editMask, const std::string& value);

}  // namespace db::detail
