// FormatDateTime and the date and time parsers.
#include <cctype>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "DateTimeParts.h"
#include "SysUtils.h"

using namespace rtl::detail;

namespace {

// A name from a table by its 1-based number; nothing for a date out of range.
template <std::size_t N>
const std::string& NameOf(const std::array<std::string, N>& names, int number) {
    static const std::string none;
    return number >= 1 && number <= static_cast<int>(N) ? names[static_cast<std::size_t>(number - 1)] : none;
}

std::string Pad2(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string Pad(int v, std::size_t width) {
    std::string s = std::to_string(v);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

bool StartsNoCase(const std::string& s, std::size_t i, const char* word) {
    for (std::size_t k = 0; word[k]; ++k)
        if (i + k >= s.size() || std::tolower(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
    return true;
}

bool HasAmPm(const std::string& f) {
    char quote = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (StartsNoCase(f, i, "am/pm") || StartsNoCase(f, i, "a/p") || StartsNoCase(f, i, "ampm")) {
            return true;
        }
    }
    return false;
}

void FormatInto(std::string& out, const std::string& f, const Parts& p, TDateTime dt,
                const TFormatSettings& fs, int depth) {
    const bool twelve = HasAmPm(f);
    bool afterHour = false;
    std::size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '"' || c == '\'') {
            std::size_t end = f.find(c, i + 1);
            if (end == std::string::npos) end = f.size();
            out.append(f, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        std::size_t n = 1;
        while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == lc) ++n;
        bool wasHour = false;
        switch (lc) {
            case 'c':
                if (depth < 2) {
                    FormatInto(out, fs.ShortDateFormat, p, dt, fs, depth + 1);
                    if (TimeFraction(dt) != 0) {
                        out += ' ';
                        FormatInto(out, fs.LongTimeFormat, p, dt, fs, depth + 1);
                    }
                }
                n = 1;
                break;
            case 'd':
                if (n >= 6 && depth < 2) {
                    FormatInto(out, fs.LongDateFormat, p, dt, fs, depth + 1);
                    n = 6;
                } else if (n == 5 && depth < 2) {
                    FormatInto(out, fs.ShortDateFormat, p, dt, fs, depth + 1);
                } else if (n == 4) {
                    out += NameOf(fs.LongDayNames, p.month ? DayOfWeek(dt) : 0);
                } else if (n == 3) {
                    out += NameOf(fs.ShortDayNames, p.month ? DayOfWeek(dt) : 0);
                } else {
                    n = std::min<std::size_t>(n, 2);
                    out += n == 2 ? Pad2(p.day) : std::to_string(p.day);
                }
                break;
            case 'm':
                if (afterHour) {
                    n = std::min<std::size_t>(n, 2);
                    out += n == 2 ? Pad2(p.minute) : std::to_string(p.minute);
                } else if (n >= 4) {
                    out += NameOf(fs.LongMonthNames, p.month);
                    n = 4;
                } else if (n == 3) {
                    out += NameOf(fs.ShortMonthNames, p.month);
                } else {
                    out += n == 2 ? Pad2(p.month) : std::to_string(p.month);
                }
                break;
            case 'y':
                if (n <= 2)
                    out += Pad2(p.year % 100);
                else
                    out += Pad(p.year, 4);
                n = n <= 2 ? n : std::min<std::size_t>(n, 4);
                break;
            case 'h': {
                n = std::min<std::size_t>(n, 2);
                int h = p.hour;
                if (twelve) {
                    h %= 12;
                    if (h == 0) h = 12;
                }
                out += n == 2 ? Pad2(h) : std::to_string(h);
                wasHour = true;
                break;
            }
            case 'n':
                n = std::min<std::size_t>(n, 2);
                out += n == 2 ? Pad2(p.minute) : std::to_string(p.minute);
                break;
            case 's':
                n = std::min<std::size_t>(n, 2);
                out += n == 2 ? Pad2(p.second) : std::to_string(p.second);
                break;
            case 'z':
                n = n >= 3 ? 3 : 1;
                out += n == 3 ? Pad(p.msec, 3) : std::to_string(p.msec);
                break;
            case 't':
                n = std::min<std::size_t>(n, 2);
                if (depth < 2) FormatInto(out, n == 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, p, dt, fs, depth + 1);
                break;
            case 'a':
                if (StartsNoCase(f, i, "am/pm")) {
                    bool upper = std::isupper(static_cast<unsigned char>(f[i])) != 0;
                    out += p.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
                    n = 5;
                } else if (StartsNoCase(f, i, "a/p")) {
                    bool upper = std::isupper(static_cast<unsigned char>(f[i])) != 0;
                    out += p.hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
                    n = 3;
                } else if (StartsNoCase(f, i, "ampm")) {
                    out += p.hour < 12 ? fs.TimeAMString : fs.TimePMString;
                    n = 4;
                } else {
                    out += c;
                    n = 1;
                }
                break;
            case '/':
                out += fs.DateSeparator;
                n = 1;
                break;
            case ':':
                out += fs.TimeSeparator;
                n = 1;
                break;
            default:
                out += c;
                n = 1;
        }
        if (std::string_view("cdmyhnszta").find(lc) != std::string_view::npos) afterHour = wasHour;
        i += n;
    }
}

// A run of digits; false when there is none.
bool ReadNumber(const std::string& s, std::size_t& i, int& value, int& digits) {
    value = 0;
    digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits < 9) {
        value = value * 10 + (s[i++] - '0');
        ++digits;
    }
    return digits > 0;
}

void SkipBlanks(const std::string& s, std::size_t& i) {
    while (i < s.size() && s[i] == ' ') ++i;
}

// Day, month and year in the order of the short date format.
bool ScanDate(const std::string& s, std::size_t& i, TDateTime& date, const TFormatSettings& fs) {
    SkipBlanks(s, i);
    int v[3], d[3], count = 0;
    while (count < 3) {
        if (!ReadNumber(s, i, v[count], d[count])) return false;
        ++count;
        if (count < 3 && i < s.size() && s[i] == fs.DateSeparator)
            ++i;
        else
            break;
    }
    if (count < 2) return false;
    // Order of the fields as the format names them.
    std::string order;
    for (char c : fs.ShortDateFormat) {
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((lc == 'd' || lc == 'm' || lc == 'y') && order.find(lc) == std::string::npos) order += lc;
    }
    if (order.size() != 3) order = "dmy";
    Word curYear, curMonth, curDay;
    DecodeDate(Now(), curYear, curMonth, curDay);
    int year = curYear, month = 0, day = 0, yearDigits = 4;
    int k = 0;
    for (char f : order) {
        if (f == 'y' && count == 2) continue;
        if (k >= count) return false;
        if (f == 'd') day = v[k];
        if (f == 'm') month = v[k];
        if (f == 'y') {
            year = v[k];
            yearDigits = d[k];
        }
        ++k;
    }
    if (count == 3 && yearDigits <= 2) {
        // Two digits name the year within the window of years before today.
        int base = curYear - fs.TwoDigitYearCenturyWindow;
        year += base / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && year < base) year += 100;
    }
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    return TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), date);
}

bool ScanTime(const std::string& s, std::size_t& i, TDateTime& time, const TFormatSettings& fs) {
    SkipBlanks(s, i);
    int h, m = 0, sec = 0, ms = 0, digits;
    if (!ReadNumber(s, i, h, digits)) return false;
    if (i >= s.size() || s[i] != fs.TimeSeparator) return false;
    ++i;
    if (!ReadNumber(s, i, m, digits)) return false;
    if (i < s.size() && s[i] == fs.TimeSeparator) {
        ++i;
        if (!ReadNumber(s, i, sec, digits)) return false;
        if (i < s.size() && (s[i] == '.' || s[i] == fs.DecimalSeparator)) {
            ++i;
            if (!ReadNumber(s, i, ms, digits)) return false;
            if (digits > 3) return false;
            while (digits++ < 3) ms *= 10;
        }
    }
    std::size_t save = i;
    SkipBlanks(s, i);
    auto word = [&](const std::string& w) {
        return !w.empty() && s.size() - i >= w.size() && SameText(s.substr(i, w.size()), w);
    };
    if (word(fs.TimeAMString) || word("AM")) {
        if (h < 1 || h > 12) return false;
        if (h == 12) h = 0;
        i += word(fs.TimeAMString) ? fs.TimeAMString.size() : 2;
    } else if (word(fs.TimePMString) || word("PM")) {
        if (h < 1 || h > 12) return false;
        if (h < 12) h += 12;
        i += word(fs.TimePMString) ? fs.TimePMString.size() : 2;
    } else {
        i = save;
    }
    return TryEncodeTime(static_cast<Word>(h), static_cast<Word>(m), static_cast<Word>(sec),
                         static_cast<Word>(ms), time);
}

bool AtEnd(const std::string& s, std::size_t i) {
    SkipBlanks(s, i);
    return i == s.size();
}

bool ParseDate(const std::string& s, TDateTime& v, const TFormatSettings& fs) {
    std::size_t i = 0;
    return ScanDate(s, i, v, fs) && AtEnd(s, i);
}

bool ParseTime(const std::string& s, TDateTime& v, const TFormatSettings& fs) {
    std::size_t i = 0;
    return ScanTime(s, i, v, fs) && AtEnd(s, i);
}

bool ParseDateTime(const std::string& s, TDateTime& v, const TFormatSettings& fs) {
    std::size_t i = 0;
    TDateTime date, time = 0;
    if (ScanDate(s, i, date, fs)) {
        if (!AtEnd(s, i) && !ScanTime(s, i, time, fs)) return false;
        if (!AtEnd(s, i)) return false;
        v = Compose(date, time);
        return true;
    }
    return ParseTime(s, v, fs);
}

}  // namespace

std::string FormatDateTime(const std::string& format, TDateTime dt) {
    return FormatDateTime(format, dt, FormatSettings);
}

std::string FormatDateTime(const std::string& format, TDateTime dt, const TFormatSettings& settings) {
    std::string out;
    FormatInto(out, format.empty() ? std::string("c") : format, Split(dt), dt, settings, 0);
    return out;
}

std::string DateToStr(TDateTime date) { return FormatDateTime("ddddd", date); }
std::string TimeToStr(TDateTime time) { return FormatDateTime("tt", time); }
std::string DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

TDateTime StrToDate(const std::string& s) { return StrToDate(s, FormatSettings); }
TDateTime StrToTime(const std::string& s) { return StrToTime(s, FormatSettings); }
TDateTime StrToDateTime(const std::string& s) { return StrToDateTime(s, FormatSettings); }

TDateTime StrToDate(const std::string& s, const TFormatSettings& settings) {
    TDateTime v;
    if (!ParseDate(s, v, settings)) throw EConvertError("'%s' is not a valid date", {s});
    return v;
}

TDateTime StrToTime(const std::string& s, const TFormatSettings& settings) {
    TDateTime v;
    if (!ParseTime(s, v, settings)) throw EConvertError("'%s' is not a valid time", {s});
    return v;
}

TDateTime StrToDateTime(const std::string& s, const TFormatSettings& settings) {
    TDateTime v;
    if (!ParseDateTime(s, v, settings)) throw EConvertError("'%s' is not a valid date and time", {s});
    return v;
}

TDateTime StrToDateDef(const std::string& s, TDateTime def) {
    TDateTime v;
    return ParseDate(s, v, FormatSettings) ? v : def;
}

TDateTime StrToDateTimeDef(const std::string& s, TDateTime def) {
    TDateTime v;
    return ParseDateTime(s, v, FormatSettings) ? v : def;
}

bool TryStrToDate(const std::string& s, TDateTime& v) { return ParseDate(s, v, FormatSettings); }
bool TryStrToTime(const std::string& s, TDateTime& v) { return ParseTime(s, v, FormatSettings); }
bool TryStrToDateTime(const std::string& s, TDateTime& v) { return ParseDateTime(s, v, FormatSettings); }
