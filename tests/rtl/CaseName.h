#pragma once
// Readable, list-safe names for table cases in test listings.
#include <ostream>
#include <string>

inline std::string CaseText(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == ',' || c == '-' || c == '+' || c == '#';
        out += plain ? static_cast<char>(c) : '_';
    }
    return out.empty() ? "empty" : out;
}
