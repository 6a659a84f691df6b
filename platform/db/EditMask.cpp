/*
 * Lays values out in an edit mask and strips the mask's characters again. Both directions split
 * the mask with Sections; FormatMaskText then turns the first section into a list of input and
 * literal positions and fills it, while UnmaskText gathers the literals and the blank and drops
 * them from the text.
 */
#include "EditMask.h"

#include <cctype>
#include <vector>

namespace db::detail {

namespace {

struct MaskElement {
  bool input = false;
  char literal = 0;
  int caseShift = 0;  // 1 upper, -1 lower
};

bool IsInputChar(char c) {
  return c == 'L' || c == 'l' || c == 'A' || c == 'a' || c == 'C' || c == 'c' || c == '0' ||
         c == '9' || c == '#';
}

// Splits at the separators of the last two fields (unescaped ';').
std::vector<std::string> Sections(const std::string& mask) {
  // Starts with one section, so sections[0] exists even for an empty mask.
  std::vector<std::string> out(1);
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '\\' && i + 1 < mask.size()) {
      // The backslash stays in the section, because the callers parse escapes again and need it to
      // see a literal.
      out.back() += mask[i];
      out.back() += mask[++i];
    } else if (mask[i] == ';') {
      out.emplace_back();
    } else {
      out.back() += mask[i];
    }
  }
  return out;
}

}  // namespace

std::string FormatMaskText(const std::string& editMask, const std::string& value) {
  if (editMask.empty()) return value;
  std::vector<std::string> sections = Sections(editMask);
  const std::string& mask = sections[0];
  bool saveLiterals = sections.size() < 2 || sections[1] != "0";
  char blank = sections.size() > 2 && !sections[2].empty() ? sections[2][0] : '_';

  std::vector<MaskElement> elements;
  bool rightAlign = false;
  int shift = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    char c = mask[i];
    if (c == '!') {
      rightAlign = true;
    } else if (c == '>') {
      shift = 1;
    } else if (c == '<') {
      // "<>" ends case shifting: the comma expression steps over the '>' and yields 0. A lone '<'
      // switches to lower case.
      shift = (i + 1 < mask.size() && mask[i + 1] == '>') ? (++i, 0) : -1;
    } else if (c == '\\' && i + 1 < mask.size()) {
      elements.push_back({false, mask[++i], 0});
    } else if (IsInputChar(c)) {
      elements.push_back({true, 0, shift});
    } else {
      elements.push_back({false, c, 0});
    }
  }

  // A value of full length with each literal in place is returned untouched: "12345-678" for the
  // mask "00000-000".
  if (value.size() == elements.size()) {
    bool laidOut = true;
    for (size_t i = 0; i < elements.size() && laidOut; ++i)
      if (!elements[i].input && value[i] != elements[i].literal) laidOut = false;
    if (laidOut) return value;
  }

  size_t inputs = 0;
  for (const MaskElement& e : elements) inputs += e.input ? 1 : 0;
  std::string raw = value;
  // Characters beyond the input positions are cut off. With '!' a short value is padded on the
  // left: "7" in "!###" with a space as blank gives two spaces and "7".
  if (raw.size() > inputs) raw.resize(inputs);
  if (rightAlign && raw.size() < inputs) raw.insert(0, inputs - raw.size(), blank);

  std::string out;
  size_t next = 0;
  for (const MaskElement& e : elements) {
    if (!e.input) {
      out += e.literal;
      continue;
    }
    char c = next < raw.size() ? raw[next++] : blank;
    // toupper and tolower are undefined for negative values, which a plain char may hold for
    // non-ASCII bytes.
    unsigned char u = static_cast<unsigned char>(c);
    if (e.caseShift > 0) c = static_cast<char>(std::toupper(u));
    if (e.caseShift < 0) c = static_cast<char>(std::tolower(u));
    out += c;
  }
  return out;
}

std::string UnmaskText(const std::string& editMask, const std::string& text) {
  std::vector<std::string> sections = Sections(editMask);
  if (editMask.empty() || sections.size() < 2 || sections[1] != "0") return text;
  const std::string& mask = sections[0];
  const char blank = sections.size() > 2 && !sections[2].empty() ? sections[2][0] : '_';
  std::string literals(1, blank);
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '\\' && i + 1 < mask.size()) literals += mask[++i];
    else if (!IsInputChar(c) && c != '!' && c != '>' && c != '<') literals += c;
  }
  std::string out;
  // Letters and digits are kept even when the mask has them as literals. For "00000-000;0;_" the
  // dropped set is "_-", so "12345-6__" gives "123456".
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c)) || literals.find(c) == std::string::npos) out += c;
  return out;
}

}  // namespace db::detail
