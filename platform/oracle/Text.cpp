/*
 * Turns UTF-8 bytes into code points and back, and builds case mapping, counting and positioning
 * on that. The string forms of the case functions decode the whole text, map it code point by code
 * point and encode the result. Characters are cut by lead byte and remaining length alone, in
 * Decode and CharBytes alike, so offsets and counts agree with decoded indexes even on malformed
 * bytes. ValidUtf8 is the strict check and stands apart from them.
 */
#include "oracle/Text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace oracle::text {

std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    size_t len = 1;
    // The length tests keep the reads inside s. A byte that fits no longer form becomes the code
    // point of its own value, so a lone 0xE9 decodes to U+00E9 and Encode writes it as the two
    // bytes C3 A9.
    if (c >= 0xF0 && i + 3 < s.size()) {
      cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
      len = 4;
    } else if (c >= 0xE0 && i + 2 < s.size()) {
      cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      len = 3;
    } else if (c >= 0xC0 && i + 1 < s.size()) {
      cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      len = 2;
    }
    if (i + len > s.size()) {
      cp = c;
      len = 1;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

// The ranges pick the shortest form: U+20AC is below 0x10000, so it becomes E2 82 AC. The value
// itself is not checked.
std::string Encode(char32_t cp) {
  std::string r;
  if (cp < 0x80) {
    r += static_cast<char>(cp);
  } else if (cp < 0x800) {
    r += static_cast<char>(0xC0 | (cp >> 6));
    r += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    r += static_cast<char>(0xE0 | (cp >> 12));
    r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    r += static_cast<char>(0xF0 | (cp >> 18));
    r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return r;
}

std::string Encode(const std::vector<char32_t>& cps) {
  std::string r;
  r.reserve(cps.size());
  for (char32_t c : cps) r += Encode(c);
  return r;
}

char32_t Upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // Latin-1 pairs lie 32 apart. 0xF7 is the division sign, and 0xFF has its capital outside the
  // block, at 0x178.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Pairs here are neighbours, mostly with the capital even (0x100, 0x101), but in these two
    // stretches the capital is odd: 0x142 goes to 0x141. The code points excluded above have no
    // such neighbour.
    const bool oddUpperBlock = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpperBlock) return (c % 2 == 0) ? c - 1 : c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  return c;
}

char32_t Lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // Must come before the range below, where the even 0x178 would be taken for a capital and turned
  // into 0x179.
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    const bool oddUpperBlock = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpperBlock) return (c % 2 == 1) ? c + 1 : c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  return c;
}

std::string Upper(std::string_view s) {
  auto cps = Decode(s);
  for (auto& c : cps) c = Upper(c);
  return Encode(cps);
}

std::string Lower(std::string_view s) {
  auto cps = Decode(s);
  for (auto& c : cps) c = Lower(c);
  return Encode(cps);
}

std::string InitCap(std::string_view s) {
  auto cps = Decode(s);
  bool start = true;
  for (auto& c : cps) {
    // A letter is whatever the two mappings tell apart. Digits continue a word, so "1ST" gives
    // "1st", while an apostrophe starts a new one: "o'neil" gives "O'Neil".
    const bool alnum = Upper(c) != Lower(c) || (c >= '0' && c <= '9');
    c = start ? Upper(c) : Lower(c);
    start = !alnum;
  }
  return Encode(cps);
}

// Counts the bytes that are not continuation bytes. This equals Characters on well-formed text,
// but a lone 0x80 counts 0 here and 1 there.
size_t Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool ValidUtf8(std::string_view s) {
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    // runs of ASCII thirty-two bytes, then eight bytes at a time
    for (uint64_t w[4]; i + 32 <= n; i += 32) {
      std::memcpy(w, s.data() + i, 32);
      // One high bit among the 32 bytes ends this loop without moving i; the next loop then
      // narrows the place down to eight bytes.
      if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) break;
    }
    for (uint64_t w; i + 8 <= n; i += 8) {
      std::memcpy(&w, s.data() + i, 8);
      if (w & 0x8080808080808080ull) break;
    }
    if (i >= n) break;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = 0;
    char32_t cp = 0, least = 0;
    // C0 and C1 could only begin overlong forms, and bytes above F4 only values past the Unicode
    // range, so neither is accepted as a lead.
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1Fu, least = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0Fu, least = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07u, least = 0x10000;
    else return false;
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3Fu);
    }
    // least catches the overlong forms the lead byte lets through: E0 80 80 yields 0, below 0x800.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

namespace {

// Needs i < s.size(). The tests must stay the same as Decode's, or Advance and Characters would
// cut the text elsewhere.
size_t CharBytes(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c >= 0xF0 && i + 3 < s.size()) return 4;
  if (c >= 0xE0 && i + 2 < s.size()) return 3;
  if (c >= 0xC0 && i + 1 < s.size()) return 2;
  return 1;
}

}  // namespace

size_t Advance(std::string_view s, size_t at, size_t chars) {
  while (chars > 0 && at < s.size()) {
    // a run of ASCII eight characters at a time
    uint64_t w;
    if (chars >= 8 && at + 8 <= s.size() && (std::memcpy(&w, s.data() + at, 8), (w & 0x8080808080808080ull) == 0)) {
      at += 8;
      chars -= 8;
      continue;
    }
    // the last few, ASCII: read as the word that ends with them
    if (std::endian::native == std::endian::little && chars < 8 && at + chars <= s.size() && at + chars >= 8) {
      std::memcpy(&w, s.data() + at + chars - 8, 8);
      // With chars 3 the word covers five earlier bytes and the three wanted ones, which
      // little-endian order puts on top. Shifting the mask by 40 bits ignores the earlier five.
      if ((w & (0x8080808080808080ull << (8 * (8 - chars)))) == 0) return at + chars;
    }
    at += CharBytes(s, at);
    --chars;
  }
  return at < s.size() ? at : s.size();
}

bool IsAscii(std::string_view s) {
  size_t i = 0;
  for (uint64_t w; i + 8 <= s.size(); i += 8) {
    std::memcpy(&w, s.data() + i, 8);
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// Gives the size Decode's result would have, without building it.
size_t Characters(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += CharBytes(s, i)) ++n;
  return n;
}

}  // namespace oracle::text
