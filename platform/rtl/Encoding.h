#pragma once
// Text encodings at the edges of the program (files, peers): the program
// keeps UTF-8 inside, and converts with iconv where a file or a peer wants
// Windows-1252 or ISO-8859-1.
#include <string>
#include <string_view>

class TEncoding {
public:
    static const TEncoding& UTF8();
    static const TEncoding& ANSI();     // Windows-1252, the workstations' code page
    static const TEncoding& Default();  // same as ANSI
    static const TEncoding& Latin1();   // ISO-8859-1
    // 65001, 1252 or 28591; EEncodingError for any other code page.
    static const TEncoding& GetEncoding(int codePage);

    int CodePage() const { return codePage_; }
    const std::string& EncodingName() const { return name_; }
    // UTF-8 text to bytes of this encoding; characters it cannot hold (and
    // malformed UTF-8) become '?'.
    std::string GetBytes(std::string_view utf8) const;
    // Bytes of this encoding to UTF-8 text; malformed UTF-8 becomes U+FFFD.
    std::string GetString(std::string_view bytes) const;
    // The byte-order mark written before text (UTF-8 only).
    std::string GetPreamble() const;

private:
    TEncoding(int codePage, std::string name) : codePage_(codePage), name_(std::move(name)) {}
    int codePage_;
    std::string name_;
};
