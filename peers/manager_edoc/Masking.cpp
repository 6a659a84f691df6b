#include "Masking.h"

#include "FormFields.h"
#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {

constexpr const char* kMask = "***";

// Replaces the value after each `key` (found ignoring case) up to the first of `ends`.
std::string mask_after(std::string text, std::string_view key, std::string_view ends) {
  for (size_t p = text::ifind(text, key); p != std::string::npos; p = text::ifind(text, key, p)) {
    const size_t start = p + key.size();
    size_t end = text.find_first_of(ends, start);
    if (end == std::string::npos) end = text.size();
    text.replace(start, end - start, kMask);
    p = start + 3;
  }
  return text;
}

// "senha": "value" in JSON: the string after the colon.
std::string mask_json(std::string text) {
  for (size_t p = text::ifind(text, "\"senha\""); p != std::string::npos; p = text::ifind(text, "\"senha\"", p + 1)) {
    size_t i = p + 7;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i >= text.size() || text[i] != ':') continue;
    ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i >= text.size() || text[i] != '"') continue;
    size_t end = i + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    if (end > text.size()) end = text.size();
    text.replace(i + 1, end - i - 1, kMask);
  }
  return text;
}

}  // namespace

std::string mask_secrets(std::string_view input, const std::vector<std::string>& passwords) {
  std::string text(input);
  for (const std::string& p : passwords) {
    if (p.empty()) continue;
    text = text::replace_all(std::move(text), p, kMask);
    const std::string encoded = form_encode(p);
    if (encoded != p) text = text::replace_all(std::move(text), encoded, kMask);
  }
  text = mask_after(std::move(text), "senha=", "&;\r\n");
  text = mask_after(std::move(text), "senha%3D", "&;%");
  return mask_json(std::move(text));
}

std::string mask_authorization(std::string_view value) {
  const size_t blank = value.find(' ');
  return blank == std::string_view::npos ? kMask : std::string(value.substr(0, blank + 1)) + kMask;
}

std::string logged_text(std::string_view text, const std::vector<std::string>& passwords, size_t limit) {
  // masked on more than is kept (masks shorten the text), so that no password cut in two at the
  // end of what was masked lands in what is kept
  const size_t margin = 1024;
  size_t take = limit + margin;
  std::string kept;
  for (;;) {
    kept = mask_secrets(text.substr(0, take), passwords);
    if (take >= text.size() || kept.size() >= limit + margin) break;
    take *= 2;
  }
  if (text.size() <= limit && kept.size() <= limit) return kept;
  if (kept.size() > limit) kept.resize(limit);
  // made at its size: the log keeps it, and a copy grown by an append would hold twice the prefix
  const std::string tail = "... [" + std::to_string(text.size()) + " bytes]";
  std::string cut;
  cut.reserve(kept.size() + tail.size());
  cut.append(kept).append(tail);
  return cut;
}

}  // namespace manager_edoc
