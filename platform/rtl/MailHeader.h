#pragma once
// Text bound for a header field of an e-mail (subject, address, name): one line. A run of line
// breaks becomes one blank and the other control characters go, so that no text from the
// database can add a header line to the message the outside sender builds.
#include <string>
#include <string_view>

inline std::string MailHeaderText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool quebra = false;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n') {
      quebra = true;
      continue;
    }
    if (quebra) {
      if (!out.empty() && out.back() != ' ' && c != ' ') out += ' ';
      quebra = false;
    }
    if (c == '\t') out += ' ';
    else if (b >= 0x20 && b != 0x7F) out += c;
  }
  return out;
}
