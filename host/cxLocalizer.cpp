/*
 * Reads a translation file into a list of languages and looks up texts in the chosen one.
 * LoadFromFile brings the text to UTF-8, replaces the whole list and selects the first language;
 * SetLanguageIndex then moves the choice within that list. Translate relies on the index being -1
 * or valid, and falls back to the original text.
 */
#include "cxLocalizer.h"

#include <fstream>
#include <sstream>

#include "rtl/Encoding.h"
#include "rtl/SysUtils.h"

namespace {

bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // n counts continuation bytes, so this also rejects a sequence cut off at the end.
    if (n < 0 || i + static_cast<size_t>(n) >= s.size()) return false;
    for (int k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
    i += static_cast<size_t>(n) + 1;
  }
  return true;
}

}  // namespace

void TcxLocalizer::LoadFromFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  if (!ValidUtf8(text)) text = TEncoding::ANSI().GetString(text);

  // Cleared only after the file opened, so a failed open keeps the previous languages.
  languages_.clear();
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      languages_.push_back({line.substr(1, line.size() - 2), {}});
    } else if (!languages_.empty()) {
      // Only the first '=' separates; later ones belong to the text.
      size_t eq = line.find('=');
      if (eq != std::string::npos)
        languages_.back().texts.emplace_back(Trim(line.substr(0, eq)), line.substr(eq + 1));
    }
  }
  fileName_ = fileName;
  languageIndex_ = languages_.empty() ? -1 : 0;
}

void TcxLocalizer::SetLanguageIndex(int index) {
  if (languages_.empty()) {
    languageIndex_ = -1;
    return;
  }
  languageIndex_ = std::max(0, std::min(index, LanguageCount() - 1));
}

std::string TcxLocalizer::Translate(const std::string& resourceName, const std::string& original) const {
  if (!active_ || languageIndex_ < 0) return original;
  // Names match without regard to case, and the first entry wins over duplicates.
  for (const auto& [name, text] : languages_[static_cast<size_t>(languageIndex_)].texts)
    if (SameText(name, resourceName)) return text;
  return original;
}
