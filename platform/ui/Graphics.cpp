/*
 * Turns colours into text and back through one name table, and holds the longer members of the
 * font and picture classes. StringToColor tries the names first and then a number, while
 * ColorToString gives the name or eight hex digits that StringToColor can read again. Font and
 * picture changes end in the object's OnChange, which runs after the new values are in place.
 */
#include "Graphics.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "rtl/Exception.h"

namespace {

struct ColorName {
  const char* name;
  TColor color;
};

// Searched from the top in both directions, by name and by value. A colour missing here still
// converts, but only in its numeric form.
const ColorName kColorNames[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInfoBk", clInfoBk},
    {"clNone", clNone},
    {"clDefault", clDefault},
};

// Ignores case for A to Z only, by adding 32 ('C' 67 becomes 'c' 99), so the result does not
// depend on the locale.
bool SameAscii(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  // Both strings must end together; otherwise a mere prefix such as "clBtn" would match a longer
  // name.
  return i == a.size() && b[i] == 0;
}

}  // namespace

bool IdentToColor(const std::string& ident, TColor& color) {
  for (const auto& c : kColorNames)
    if (SameAscii(ident, c.name)) {
      color = c.color;
      return true;
    }
  return false;
}

TColor StringToColor(const std::string& text) {
  TColor color;
  if (IdentToColor(text, color)) return color;
  std::string s = text;
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (!s.empty()) {
    char* end = nullptr;
    // Wider than TColor because "$FF000005" exceeds a signed 32-bit value; the casts below bring
    // it back to the negative clWindow.
    long long v = 0;
    if (s[0] == '$')
      v = std::strtoll(s.c_str() + 1, &end, 16);
    else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
      v = std::strtoll(s.c_str() + 2, &end, 16);
    else
      v = std::strtoll(s.c_str(), &end, 10);
    // The whole text must be used up, and a lone "$" is refused because no digit follows it.
    if (end && *end == 0 && end != s.c_str() + (s[0] == '$' ? 1 : 0))
      return static_cast<TColor>(static_cast<std::uint32_t>(v));
  }
  throw EConvertError("'" + text + "' is not a valid integer value");
}

std::string ColorToString(TColor color) {
  for (const auto& c : kColorNames)
    if (c.color == color) return c.name;
  std::ostringstream out;
  out << '$';
  out.width(8);
  out.fill('0');
  // The unsigned cast prints a negative colour as its plain bit pattern. An unnamed 0x123456 gives
  // "$00123456".
  out << std::uppercase << std::hex << static_cast<std::uint32_t>(color);
  return out.str();
}

// Compares everything first and fires OnChange at most once, where separate setters would fire
// once per changed field. The handler itself is not copied.
void TFont::Assign(const TFont& other) {
  // the name copied only when it differs (a grid's cell font takes its plain font back at each cell)
  const bool sameName = name_ == other.name_;
  if (sameName && size_ == other.size_ && color_ == other.color_ && style_ == other.style_) return;
  if (!sameName) name_ = other.name_;
  size_ = other.size_;
  color_ = other.color_;
  style_ = other.style_;
  if (OnChange) OnChange(this);
}

void TPicture::LoadFromFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  // Reads the bytes unchanged and replaces the content through SetData, which also drops a glyph
  // name and notifies. A failed open throws earlier and leaves the picture as it was.
  SetData(std::string(std::istreambuf_iterator<char>(in), {}));
}

void TPicture::SaveToFile(const std::string& fileName) const {
  std::ofstream out(fileName, std::ios::binary);
  if (!out) throw EFCreateError("Cannot create file \"" + fileName + "\"");
  out << data_;
}
