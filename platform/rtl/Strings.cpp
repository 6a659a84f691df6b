// Character-counted text routines, case and trimming.
#include <algorithm>

#include "SysUtils.h"
#include "Utf8.h"

using namespace rtl::detail;

namespace {

// Byte offset of the 1-based character position `index` (clamped to the text).
std::size_t OffsetOf(std::string_view s, int index, bool ascii) {
    // Positions below 1 mean the start. For ASCII text one character is one byte, so the offset is
    // plain arithmetic; other text needs ByteOffset to find the character.
    if (index <= 1) return 0;
    std::size_t chars = static_cast<std::size_t>(index - 1);
    return ascii ? std::min(chars, s.size()) : ByteOffset(s, chars);
}

// Applies map to each character. For an ASCII character map must return another ASCII one, because
// the short path keeps a single byte of the result. In the other path Decode moves i forward, and
// the output may differ in byte length from the input.
template <typename F>
std::string MapChars(std::string_view s, F map) {
    std::string out;
    out.reserve(s.size());
    if (IsAscii(s)) {
        for (char c : s) out += static_cast<char>(map(static_cast<unsigned char>(c)));
        return out;
    }
    for (std::size_t i = 0; i < s.size();) Append(out, map(Decode(s, i)));
    return out;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Code-point comparison after mapping every character through `fold`.
template <typename F>
int CompareFolded(std::string_view a, std::string_view b, F fold) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t x = fold(Decode(a, i)), y = fold(Decode(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    // With all shared characters equal, the text that has some left is the greater.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

char32_t AsciiUpper(char32_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace

int Length(std::string_view s) { return static_cast<int>(CharCount(s)); }

std::string Copy(std::string_view s, int index, int count) {
    if (count <= 0) return {};
    // An index below 1 is raised to 1 without shortening count, so Copy("abc", -1, 2) gives "ab".
    if (index < 1) index = 1;
    bool ascii = IsAscii(s);
    std::size_t from = OffsetOf(s, index, ascii);
    if (from >= s.size()) return {};
    std::string_view rest = s.substr(from);
    // count is in characters and len in bytes: Copy("ação", 2, 2) starts at byte 1 and takes 4
    // bytes, "çã".
    std::size_t len = ascii ? std::min(static_cast<std::size_t>(count), rest.size())
                            : ByteOffset(rest, static_cast<std::size_t>(count));
    return std::string(rest.substr(0, len));
}

std::string Copy(std::string_view s, int index) {
    if (index < 1) index = 1;
    std::size_t from = OffsetOf(s, index, IsAscii(s));
    return from >= s.size() ? std::string() : std::string(s.substr(from));
}

int Pos(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

int PosEx(std::string_view sub, std::string_view s, int offset) {
    if (sub.empty() || offset < 1) return 0;
    bool ascii = IsAscii(s);
    std::size_t from = OffsetOf(s, offset, ascii);
    if (from > s.size()) return 0;
    // Searching bytes is enough for UTF-8, since a whole character cannot match in the middle of
    // another. An offset past the end was clamped to the end, where a non-empty sub is not found.
    std::size_t at = s.find(sub, from);
    if (at == std::string_view::npos) return 0;
    // The byte offset is turned back into a character position: in "ação" the "o" lies at byte 5
    // and the result is 4.
    return static_cast<int>(ascii ? at : CharIndex(s, at)) + 1;
}

void Delete(std::string& s, int index, int count) {
    // Unlike Copy, an index below 1 deletes nothing.
    if (index < 1 || count <= 0) return;
    bool ascii = IsAscii(s);
    std::size_t from = OffsetOf(s, index, ascii);
    if (from >= s.size()) return;
    std::string_view rest = std::string_view(s).substr(from);
    std::size_t len = ascii ? std::min(static_cast<std::size_t>(count), rest.size())
                            : ByteOffset(rest, static_cast<std::size_t>(count));
    s.erase(from, len);
}

void Insert(std::string_view sub, std::string& s, int index) {
    // An index below 1 inserts at the front, and one past the end appends.
    s.insert(OffsetOf(s, index, IsAscii(s)), sub);
}

std::string StringOfChar(char ch, int count) {
    return count > 0 ? std::string(static_cast<std::size_t>(count), ch) : std::string();
}

std::string StringOfChar(std::string_view ch, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += ch;
    return out;
}

std::string LeftStr(std::string_view s, int count) { return Copy(s, 1, count); }

std::string RightStr(std::string_view s, int count) {
    int len = Length(s);
    // The whole text is returned before the subtraction could give a position below 1. For 5
    // characters and count 2, the copy starts at position 4.
    return count >= len ? std::string(s) : Copy(s, len - count + 1, count);
}

std::string Trim(std::string_view s) {
    // The casts to unsigned char matter: as signed values the bytes of accented letters would be
    // negative and be trimmed as blanks. The end is cut first, and it then bounds the scan from
    // the start, so a text of blanks becomes empty.
    std::size_t i = 0, n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return std::string(s.substr(i, n - i));
}

std::string TrimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return std::string(s.substr(0, n));
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    // Bytes of multi-byte characters fall outside 'a' to 'z', so UTF-8 text keeps its encoding and
    // length.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

std::string AnsiUpperCase(std::string_view s) { return MapChars(s, ToUpper); }
std::string AnsiLowerCase(std::string_view s) { return MapChars(s, ToLower); }

// compare may return any magnitude, and Sign reduces it to -1, 0 or 1.
int CompareStr(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

int CompareText(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;  // most names compared are written alike
        // Folding to upper case affects the order as well: '_' sorts after the letters. The
        // comparison is unsigned, so bytes above 127 come after all ASCII.
        unsigned char x = static_cast<unsigned char>(AsciiUpper(static_cast<unsigned char>(a[i])));
        unsigned char y = static_cast<unsigned char>(AsciiUpper(static_cast<unsigned char>(b[i])));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
    // Unequal lengths can be refused at once because ASCII folding never changes the byte count.
    // AnsiSameText does not rely on this for other letters.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareStr(std::string_view a, std::string_view b) { return CompareStr(a, b); }

int AnsiCompareText(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) return CompareText(a, b);
    return CompareFolded(a, b, ToUpper);
}

bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

bool SameStr(std::string_view a, std::string_view b) { return a == b; }

namespace {

// Matches oldPattern at s[i] ignoring letter case; on a match i moves past it.
bool MatchNoCase(std::string_view s, std::size_t& i, std::string_view pattern) {
    std::size_t a = i, b = 0;
    while (b < pattern.size()) {
        if (a >= s.size() || ToUpper(Decode(s, a)) != ToUpper(Decode(pattern, b))) return false;
    }
    i = a;
    return true;
}

}  // namespace

std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags) {
    // An empty pattern would match without moving forward, and replacing all would not end.
    if (oldPattern.empty()) return std::string(s);
    const bool all = flags & rfReplaceAll;
    std::string out;
    std::size_t from = 0;
    if (!(flags & rfIgnoreCase)) {
        while (true) {
            std::size_t at = s.find(oldPattern, from);
            if (at == std::string_view::npos) break;
            out.append(s.substr(from, at - from));
            out.append(newPattern);
            // The search resumes after the matched text and never looks into newPattern: replacing
            // all "aa" by "b" in "aaa" gives "ba".
            from = at + oldPattern.size();
            if (!all) break;
        }
        out.append(s.substr(from));
        return out;
    }
    bool replaced = false;
    for (std::size_t i = 0; i < s.size();) {
        if ((all || !replaced) && MatchNoCase(s, i, oldPattern)) {
            out.append(newPattern);
            replaced = true;
            continue;
        }
        // Decode is called only to step over one character, whose original bytes are then copied
        // unchanged.
        std::size_t start = i;
        Decode(s, i);
        out.append(s.substr(start, i - start));
    }
    return out;
}

std::string AnsiQuotedStr(std::string_view s, char quote) {
    std::string out;
    out.reserve(s.size() + 2);
    out += quote;
    for (char c : s) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

std::string QuotedStr(std::string_view s) { return AnsiQuotedStr(s, '\''); }

std::string AnsiDequotedStr(std::string_view s, char quote) {
    if (s.empty() || s.front() != quote) return std::string(s);
    std::string out;
    std::size_t i = 1;
    // Doubled quotes yield one, and a single quote ends the loop with i on it. The check below
    // wants that quote to be the last byte, so 'O''Brien' gives O'Brien, while 'a'b and an
    // unclosed 'a fail it.
    for (; i < s.size(); ++i) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                out += quote;
                ++i;
            } else {
                break;
            }
        } else {
            out += s[i];
        }
    }
    // A text that is not properly quoted comes back unchanged.
    if (i + 1 != s.size()) return std::string(s);
    return out;
}
