#pragma once
// Small text helpers of the document server: ASCII case folding, trimming, digits, dates.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace manager_edoc::text {

std::string upper(std::string_view s);
std::string lower(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
bool istarts_with(std::string_view s, std::string_view prefix);
// Position of needle in haystack ignoring ASCII case, npos when absent.
size_t ifind(std::string_view haystack, std::string_view needle, size_t from = 0);
std::string trim(std::string_view s);
bool all_digits(std::string_view s);
// A CNPJ or CPF without its punctuation: digits and the upper-case letters of an alphanumeric CNPJ.
std::string cnpj_chars(std::string_view s);
std::string digits_only(std::string_view s);
std::vector<std::string> split(std::string_view s, std::string_view separator);
std::string replace_all(std::string s, std::string_view from, std::string_view to);
// "dd/mm/yyyy hh:mm:ss" in local time.
std::string format_br(std::chrono::system_clock::time_point t);
// "yyyy-mm-ddThh:mm:ss-03:00"-style local time with its UTC offset.
std::string format_iso(std::chrono::system_clock::time_point t);
// Parses "dd/mm/yyyy hh:mm:ss" as local time; false when the text is no such date.
bool parse_br(std::string_view s, std::chrono::system_clock::time_point& out);
std::string xml_escape(std::string_view s);
// The text when it is valid UTF-8; otherwise its bytes read as ISO-8859-1, in UTF-8.
std::string valid_utf8(std::string_view s);
// Random lower-case hex text of the given length.
std::string random_token(size_t length);

}  // namespace manager_edoc::text
