#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Classes.h"
#include "SysUtils.h"

void TStrings::SetStrings(int index, const std::string& s) {
    TObject* object = Objects(index);
    Delete(index);
    InsertObject(index, s, object);
}

TObject* TStrings::Objects(int) const { return nullptr; }

void TStrings::SetObjects(int, TObject*) {}

void TStrings::InsertObject(int index, const std::string& s, TObject* object) {
    Insert(index, s);
    SetObjects(index, object);
}

void TStrings::Exchange(int index1, int index2) {
    BeginUpdate();
    std::string s1 = Strings(index1), s2 = Strings(index2);
    TObject* o1 = Objects(index1);
    TObject* o2 = Objects(index2);
    SetStrings(index1, s2);
    SetObjects(index1, o2);
    SetStrings(index2, s1);
    SetObjects(index2, o1);
    EndUpdate();
}

int TStrings::Add(const std::string& s) {
    int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const std::string& s, TObject* object) {
    int index = Add(s);
    SetObjects(index, object);
    return index;
}

void TStrings::AddStrings(const TStrings& strings) {
    BeginUpdate();
    for (int i = 0; i < strings.Count(); ++i) AddObject(strings.Strings(i), strings.Objects(i));
    EndUpdate();
}

void TStrings::Assign(const TStrings& source) {
    if (&source == this) return;
    BeginUpdate();
    Clear();
    nameValueSeparator_ = source.nameValueSeparator_;
    delimiter_ = source.delimiter_;
    quoteChar_ = source.quoteChar_;
    strictDelimiter_ = source.strictDelimiter_;
    AddStrings(source);
    EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    BeginUpdate();
    std::string s = Strings(curIndex);
    TObject* object = Objects(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, object);
    EndUpdate();
}

bool TStrings::Equals(const TStrings& other) const {
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Strings(i) != other.Strings(i)) return false;
    return true;
}

int TStrings::IndexOf(const std::string& s) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Strings(i), s) == 0) return i;
    return -1;
}

int TStrings::IndexOfName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& line = Strings(i);
        std::size_t p = line.find(nameValueSeparator_);
        if (p != std::string::npos && CompareStrings(std::string_view(line).substr(0, p), name) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (Objects(i) == object) return i;
    return -1;
}

std::string TStrings::Names(int index) const {
    const std::string& line = Strings(index);
    std::size_t p = line.find(nameValueSeparator_);
    return p == std::string::npos ? std::string() : line.substr(0, p);
}

std::string TStrings::Values(const std::string& name) const {
    int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : std::string();
}

void TStrings::SetValue(const std::string& name, const std::string& value) {
    int i = IndexOfName(name);
    if (!value.empty()) {
        std::string line = name + nameValueSeparator_ + value;
        if (i < 0)
            Add(line);
        else
            SetStrings(i, line);
    } else if (i >= 0) {
        Delete(i);
    }
}

std::string TStrings::ValueFromIndex(int index) const {
    const std::string& line = Strings(index);
    std::size_t p = line.find(nameValueSeparator_);
    return p == std::string::npos ? std::string() : line.substr(p + 1);
}

void TStrings::SetValueFromIndex(int index, const std::string& value) {
    if (!value.empty()) {
        if (index < 0) index = Add("");
        SetStrings(index, Names(index) + nameValueSeparator_ + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

std::string TStrings::Text() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        out += Strings(i);
        out += sLineBreak;
    }
    return out;
}

void TStrings::SetText(const std::string& text) {
    BeginUpdate();
    Clear();
    // One pass: a line ends at CR LF, LF or CR; a break at the very end opens no further line.
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = p[i];
        if (c != '\n' && c != '\r') continue;
        Add(text.substr(start, i - start));
        if (c == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) Add(text.substr(start));
    EndUpdate();
}

std::string TStrings::Delimited(char delimiter, char quote, bool strict) const {
    if (Count() == 1 && Strings(0).empty()) return std::string(2, quote);
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = Strings(i);
        bool needsQuotes = false;
        for (char c : s) {
            unsigned char u = static_cast<unsigned char>(c);
            if (c == quote || c == delimiter || u == 0 || (!strict && u <= ' ')) {
                needsQuotes = true;
                break;
            }
        }
        if (i > 0) out += delimiter;
        out += needsQuotes ? AnsiQuotedStr(s, quote) : s;
    }
    return out;
}

void TStrings::SetDelimited(const std::string& text, char delimiter, char quote, bool strict) {
    auto blank = [&](std::size_t i) {
        return !strict && i < text.size() && static_cast<unsigned char>(text[i]) >= 1 &&
               static_cast<unsigned char>(text[i]) <= ' ';
    };
    BeginUpdate();
    Clear();
    std::size_t i = 0;
    while (blank(i)) ++i;
    while (i < text.size()) {
        std::string item;
        if (text[i] == quote) {
            // A quoted item: doubled quotes stand for one; it ends at the closing quote.
            ++i;
            while (i < text.size()) {
                if (text[i] == quote) {
                    if (i + 1 < text.size() && text[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            std::size_t start = i;
            while (i < text.size() && text[i] != delimiter &&
                   (strict || static_cast<unsigned char>(text[i]) > ' '))
                ++i;
            item = text.substr(start, i - start);
        }
        Add(item);
        while (blank(i)) ++i;
        if (i < text.size() && text[i] == delimiter) {
            if (i + 1 == text.size()) Add("");
            ++i;
            while (blank(i)) ++i;
        }
    }
    EndUpdate();
}

std::string TStrings::DelimitedText() const { return Delimited(delimiter_, quoteChar_, strictDelimiter_); }

void TStrings::SetDelimitedText(const std::string& text) {
    SetDelimited(text, delimiter_, quoteChar_, strictDelimiter_);
}

std::string TStrings::CommaText() const { return Delimited(',', '"', false); }

void TStrings::SetCommaText(const std::string& text) { SetDelimited(text, ',', '"', false); }

namespace {

std::string ReadFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EFOpenError("Cannot open file \"%s\". %s", {fileName, std::strerror(errno)});
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

const std::string kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

void TStrings::LoadFromFile(const std::string& fileName) {
    std::string bytes = ReadFile(fileName);
    if (bytes.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0)
        SetText(TEncoding::UTF8().GetString(std::string_view(bytes).substr(kUtf8Bom.size())));
    else
        SetText(TEncoding::Default().GetString(bytes));
}

void TStrings::LoadFromFile(const std::string& fileName, const TEncoding& encoding) {
    std::string bytes = ReadFile(fileName);
    std::string preamble = encoding.GetPreamble();
    std::string_view body(bytes);
    if (!preamble.empty() && bytes.compare(0, preamble.size(), preamble) == 0) body.remove_prefix(preamble.size());
    SetText(encoding.GetString(body));
}

void TStrings::SaveToFile(const std::string& fileName) const { SaveToFile(fileName, TEncoding::Default()); }

void TStrings::SaveToFile(const std::string& fileName, const TEncoding& encoding) const {
    std::string bytes = encoding.GetBytes(Text());
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) throw EFCreateError("Cannot create file \"%s\". %s", {fileName, std::strerror(errno)});
    if (writeBOM_) out << encoding.GetPreamble();
    out << bytes;
    out.close();
    if (!out) throw EFCreateError("Cannot create file \"%s\". %s", {fileName, std::strerror(errno)});
}

void TStrings::BeginUpdate() {
    if (updateCount_ == 0) SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const { return AnsiCompareText(a, b); }
