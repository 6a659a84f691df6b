/*
 * Converts between the program's UTF-8 and the bytes of a code page by driving iconv over one
 * convertible run at a time. A run stops at the first sequence iconv refuses; the caller then
 * writes a substitute, drops the offending bytes and resumes with the same converter, so one bad
 * byte does not cost the rest of the text. UTF-8 to UTF-8 takes the same loop, which serves as
 * validation. For the single-byte pages, pure ASCII text skips iconv.
 */
#include "Encoding.h"

#include <cerrno>
#include <iconv.h>

#include "Exception.h"
#include "Utf8.h"

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // iconv_open reports failure as -1, not null. Throwing here also means the destructor does
        // not run, so iconv_close is not given the invalid descriptor.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw EEncodingError("Text conversion from %s to %s is not available", {from, to});
    }
    ~Converter() { iconv_close(cd_); }
    // The descriptor has one owner; a copy would close it a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns false at an input sequence it
    // cannot convert (in_ then points at it).
    bool Run(std::string_view& in, std::string& out) {
        char buf[4096];
        while (!in.empty()) {
            char* src = const_cast<char*>(in.data());
            std::size_t srcLeft = in.size();
            char* dst = buf;
            std::size_t dstLeft = sizeof buf;
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<std::size_t>(dst - buf));
            in.remove_prefix(in.size() - srcLeft);
            // E2BIG only means buf is full: the loop goes round again with an empty buffer. Other
            // errors, an invalid sequence or one cut off at the end, stop the run.
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // Puts the descriptor back in its initial state, so that the caller can call Run
                // again after skipping the bad input.
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

// Windows-1252 leaves five bytes undefined; Windows maps them to the C1
// controls of the same value, and so do we.
bool IsUndefined1252(unsigned char c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

std::string Utf8Clean(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    Converter conv("UTF-8", "UTF-8");
    while (!bytes.empty()) {
        if (conv.Run(bytes, out)) break;
        out += "\xEF\xBF\xBD";
        // Skips a single byte, so a broken sequence can give several marks: a text ending in E2 82
        // ends in two U+FFFD.
        bytes.remove_prefix(1);
    }
    return out;
}

}  // namespace

const TEncoding& TEncoding::UTF8() {
    static const TEncoding e(65001, "UTF-8");
    return e;
}

const TEncoding& TEncoding::ANSI() {
    static const TEncoding e(1252, "Windows-1252");
    return e;
}

const TEncoding& TEncoding::Default() { return ANSI(); }

const TEncoding& TEncoding::Latin1() {
    static const TEncoding e(28591, "ISO-8859-1");
    return e;
}

const TEncoding& TEncoding::GetEncoding(int codePage) {
    switch (codePage) {
        case 65001: return UTF8();
        case 1252: return ANSI();
        case 28591: return Latin1();
        default: throw EEncodingError("Code page %d is not supported", {codePage});
    }
}

std::string TEncoding::GetBytes(std::string_view utf8) const {
    if (codePage_ == 65001) return Utf8Clean(utf8);
    if (rtl::detail::IsAscii(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    Converter conv(codePage_ == 1252 ? "CP1252" : "ISO-8859-1", "UTF-8");
    while (!utf8.empty()) {
        if (conv.Run(utf8, out)) break;
        std::size_t i = 0;
        // Decode has to move i past at least one byte, or this loop would not advance.
        char32_t c = rtl::detail::Decode(utf8, i);
        // A real U+0081 takes two bytes in UTF-8 (C2 81) and becomes the byte 81; the i > 1 test
        // keeps a stray single byte from passing as one.
        out += codePage_ == 1252 && c < 0x100 && IsUndefined1252(static_cast<unsigned char>(c)) && i > 1
                   ? static_cast<char>(c)
                   : '?';
        utf8.remove_prefix(i);
    }
    return out;
}

std::string TEncoding::GetString(std::string_view bytes) const {
    if (codePage_ == 65001) return Utf8Clean(bytes);
    if (rtl::detail::IsAscii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    Converter conv("UTF-8", codePage_ == 1252 ? "CP1252" : "ISO-8859-1");
    while (!bytes.empty()) {
        if (conv.Run(bytes, out)) break;
        unsigned char c = static_cast<unsigned char>(bytes.front());
        // In Windows-1252 the refused byte 81 becomes U+0081, the reverse of what GetBytes does.
        rtl::detail::Append(out, IsUndefined1252(c) ? c : 0xFFFD);
        bytes.remove_prefix(1);
    }
    return out;
}

std::string TEncoding::GetPreamble() const { return codePage_ == 65001 ? "\xEF\xBB\xBF" : ""; }
