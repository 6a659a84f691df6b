#pragma once
// Edit masks of the form "mask;save-literals;blank" ("00000-000", "99.999.999/9999-99;0;_",
// "!###\.###\.###\-##;0; "): the text of a value laid out in the mask's positions.
#include <string>

namespace db::detail {

// A value that already holds the mask's literals in place comes back as it is; otherwise its
// characters fill the mask's input positions in order, missing ones shown as the blank character.
std::string FormatMaskText(const std::string& editMask, const std::string& value);

// The text to store for a typed text: with a mask that does not save its literals ("…;0;_"), the
// mask's literal characters and blanks typed with it are dropped ("22.334.455/0001-86" gives
// "22334455000186"); any other text comes back as it is.
std::string UnmaskText(const std::string& editMask, const std::string& text);

}  // namespace db::detail
