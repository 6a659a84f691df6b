/*
 * Encodes in two passes over a table built at compile time: the first adds up the exact output
 * size, the second fills a string of that size through a raw pointer.
 */
#include "FormEncoding.h"

#include <array>

namespace net {

namespace {

// What each byte becomes: 0 kept, 1 "+", 2 "%XX".
constexpr std::array<unsigned char, 256> Classes() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = 2;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = 0;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = 0;
  for (int c = '0'; c <= '9'; ++c) t[c] = 0;
  for (char c : {'!', '$', '\'', '(', ')', '*', '-', '.', '@', '_'}) t[static_cast<unsigned char>(c)] = 0;
  t[' '] = 1;
  return t;
}

constexpr std::array<unsigned char, 256> kClasses = Classes();

}  // namespace

std::string FormEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  size_t size = 0;
  // Must agree with the switch below, which writes unchecked: "a é" is the bytes 61 20 C3 A9, so
  // 1+1+3+3 = 8 for "a+%C3%A9".
  for (char ch : text) size += kClasses[static_cast<unsigned char>(ch)] == 2 ? 3 : 1;
  std::string out(size, '\0');
  char* o = out.data();
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (kClasses[c]) {
      case 0:
        *o++ = ch;
        break;
      case 1:
        *o++ = '+';
        break;
      default:
        *o++ = '%';
        *o++ = kHex[c >> 4];
        *o++ = kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace net
