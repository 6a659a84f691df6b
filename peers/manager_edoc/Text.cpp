/*
 * String and date helpers for the document server. Comparison, folding and trimming work on bytes
 * and know only ASCII, so the bytes of accented UTF-8 letters pass through unchanged. The
 * case-blind searches all rest on iequals, and both date writers go through one conversion to
 * local time.
 */
#include "peers/manager_edoc/Text.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace manager_edoc::text {

namespace {
char up(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
char down(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// localtime_r fills the caller's own struct, where localtime would share one static buffer between
// threads.
std::tm local(std::chrono::system_clock::time_point t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return tm;
}
}  // namespace

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = up(c);
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = down(c);
  return r;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (up(a[i]) != up(b[i])) return false;
  return true;
}

bool istarts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

size_t ifind(std::string_view haystack, std::string_view needle, size_t from) {
  if (needle.empty()) return from <= haystack.size() ? from : std::string_view::npos;
  // Adding to i, rather than subtracting the needle's size from the haystack's, avoids unsigned
  // wrap-around when the needle is the longer one.
  for (size_t i = from; i + needle.size() <= haystack.size(); ++i)
    if (iequals(haystack.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string cnpj_chars(std::string_view s) {
  std::string r;
  for (char c : s)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) r += c;
  return r;
}

std::string digits_only(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

// Yields one part more than there are separators, empty ones included: "a||b" split at "|" gives
// "a", "" and "b". An empty separator gives the whole text back as one part.
std::vector<std::string> split(std::string_view s, std::string_view separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t p = separator.empty() ? std::string_view::npos : s.find(separator, start);
    if (p == std::string_view::npos) {
      parts.emplace_back(s.substr(start));
      return parts;
    }
    parts.emplace_back(s.substr(start, p - start));
    start = p + separator.size();
  }
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  if (from.empty()) return s;
  size_t p = 0;
  while ((p = s.find(from, p)) != std::string::npos) {
    s.replace(p, from.size(), to);
    // Skips the text just inserted, so replacing "a" with "aa" ends instead of matching its own
    // output.
    p += to.size();
  }
  return s;
}

std::string format_br(std::chrono::system_clock::time_point t) {
  std::tm tm = local(t);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string format_iso(std::chrono::system_clock::time_point t) {
  std::tm tm = local(t);
  // tm_gmtoff is in seconds: -10800 gives -180 minutes, printed as '-' and 03:00. The sign comes
  // off first because quotient and remainder would otherwise both carry it.
  long offset = tm.tm_gmtoff / 60;
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, offset / 60,
                offset % 60);
  return buf;
}

bool parse_br(std::string_view s, std::chrono::system_clock::time_point& out) {
  std::string t = trim(s);
  int d, mo, y, h = 0, mi = 0, se = 0;
  char tail;
  // The count of conversions tells the forms apart: 3 is a date alone, whose time stays 00:00:00,
  // and 6 a date with its full time. One more character after the seconds fills tail, makes it 7
  // and refuses the text.
  int n = std::sscanf(t.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &d, &mo, &y, &h, &mi, &se, &tail);
  if (n != 3 && n != 6) return false;
  if (d < 1 || d > 31 || mo < 1 || mo > 12 || y < 1900 || h > 23 || mi > 59 || se > 59) return false;
  std::tm tm{};
  tm.tm_mday = d;
  tm.tm_mon = mo - 1;
  tm.tm_year = y - 1900;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = se;
  // -1 lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  std::time_t tt = std::mktime(&tm);
  if (tt == -1) return false;
  out = std::chrono::system_clock::from_time_t(tt);
  return true;
}

std::string xml_escape(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\r':
      case '\n': r += ' '; break;
      default: r += c;
    }
  }
  return r;
}

std::string valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0xA9 gives 0 and ends the check.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) break;
    bool ok = true;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) ok = false;
    if (!ok) break;
    i += n;
  }
  if (i == s.size()) return std::string(s);
  std::string r;
  for (unsigned char c : s) {
    if (c < 0x80) {
      r += char(c);
    } else {
      // ISO-8859-1 codes equal the first 256 Unicode code points, so two bytes suffice: 0xE9
      // becomes 0xC3 0xA9.
      r += char(0xC0 | (c >> 6));
      r += char(0x80 | (c & 0x3F));
    }
  }
  return r;
}

std::string random_token(size_t length) {
  // tokens are secrets (download links, the control token): every digit from the system's source
  static thread_local std::random_device source;
  static const char hex[] = "0123456789abcdef";
  std::string r;
  // 16 divides the source's range evenly, so the remainder favours no digit.
  for (size_t i = 0; i < length; ++i) r += hex[source() % 16];
  return r;
}

}  // namespace manager_edoc::text
