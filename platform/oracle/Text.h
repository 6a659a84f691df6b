#pragma once
// UTF-8 text helpers with Oracle's character semantics (lengths and positions in characters,
// upper and lower case that know the accented letters).
#include <string>
#include <string_view>
#include <vector>

namespace oracle::text {

std::vector<char32_t> Decode(std::string_view s);
std::string Encode(const std::vector<char32_t>& cps);
std::string Encode(char32_t cp);
char32_t Upper(char32_t c);
char32_t Lower(char32_t c);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
std::string InitCap(std::string_view s);
size_t Length(std::string_view s);
// Well-formed UTF-8: no stray or missing continuation bytes, overlong forms, surrogates or
// code points past U+10FFFF.
bool ValidUtf8(std::string_view s);
// The byte offset `chars` characters after byte offset `at` (the end of s when it has fewer), with
// the character boundaries Decode reads; Characters counts them.
size_t Advance(std::string_view s, size_t at, size_t chars);
size_t Characters(std::string_view s);
// Only bytes below 0x80: one byte, one character, and Decode and Encode give it back as it is.
bool IsAscii(std::string_view s);

}  // namespace oracle::text
