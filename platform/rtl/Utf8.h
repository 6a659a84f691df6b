#pragma once
// UTF-8 walking shared by the text routines. Positions are counted in
// characters (code points); continuation bytes never start a character.
#include <cstddef>
#include <string>
#include <string_view>

namespace rtl::detail {

inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsAscii(std::string_view s);
std::size_t CharCount(std::string_view s);
// Byte offset of the character with 0-based index `chars` (s.size() past the end).
std::size_t ByteOffset(std::string_view s, std::size_t chars);
// Character index (0-based) of a byte offset.
std::size_t CharIndex(std::string_view s, std::size_t byteOffset);
// Reads the code point at s[i] and moves i past it; a malformed byte reads as itself.
char32_t Decode(std::string_view s, std::size_t& i);
void Append(std::string& out, char32_t c);
char32_t ToUpper(char32_t c);
// Equality ignoring the case of all letters, with a byte loop while the texts are ASCII.
bool SameFolded(std::string_view a, std::string_view b);
char32_t ToLower(char32_t c);

}  // namespace rtl::detail
