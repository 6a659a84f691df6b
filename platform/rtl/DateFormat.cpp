// FormatDateTime and the date and time parsers.
#include <cctype>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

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

// word must be lower case, since only the text's side is lowered; running past the end of s counts
// as no match.
bool StartsNoCase(const std::string& s, std::size_t i, const char* word) {
    for (std::size_t k = 0; word[k]; ++k)
        if (i + k >= s.size() || std::tolower(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
    return true;
}

// Looks through the whole format before any step is made, because an hour usually comes before the
// am/pm mark that makes it a 12-hour one. Quoted text is passed over.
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

// A format worked out into steps once: literal text, the parts of the moment, the settings'
// separators and names (read when the steps run), and the time that "c" adds only when the
// moment has one.
enum class Op : std::uint8_t {
    Text, Day, DayName, MonthNumber, MonthName, Year2, Year4, Hour, Hour12, Minute, Second, Msec,
    AmPm, AmPmLetter, AmPmSettings, DateSeparator, TimeSeparator, IfTime
};

// One flat record for every kind of step. It holds no pointers: text is found by its offset, so
// the steps stay valid when they are copied elsewhere together with the text.
struct Step {
    Op op;
    std::uint8_t width;   // digits padded to (numbers); long names (1) or upper case (1)
    std::uint16_t skip;   // IfTime: the steps of the time
    std::uint32_t from;   // Text: its place in the format's literal text
    std::uint32_t size;
};

// The settings' formats a format's letters stand for ("ddddd", "dddddd", "t", "tt", "c").
enum Nested : std::uint8_t { kShortDate = 1, kLongDate = 2, kShortTime = 4, kLongTime = 8 };

// The result of one compilation together with what it depended on: the format itself and the
// settings' formats named by the bits in consulted, bit k standing for nested[k].
struct Compiled {
    std::string format;
    std::array<std::string, 4> nested;  // the settings' formats it was worked out with
    std::uint8_t consulted = 0;         // which of them
    std::string text;                   // the literal pieces
    std::vector<Step> steps;
};

const std::string& NestedFormat(const TFormatSettings& fs, int index) {
    switch (index) {
        case 0: return fs.ShortDateFormat;
        case 1: return fs.LongDateFormat;
        case 2: return fs.ShortTimeFormat;
        default: return fs.LongTimeFormat;
    }
}

// Turns a format into steps in one pass, calling itself through Nest for the settings' formats so
// that their steps land in the same list. Values and names stay out of the steps, since they are
// read from the moment and the settings when the steps run.
class Compiler {
 public:
    Compiler(Compiled& c, const TFormatSettings& fs) : c_(c), fs_(fs) {}

    void Run(const std::string& f, int depth) {
        // Worked out anew for each nested format, so an am/pm mark counts only for the hours of
        // the format it stands in.
        const bool twelve = HasAmPm(f);
        bool afterHour = false;
        std::size_t i = 0;
        while (i < f.size()) {
            char c = f[i];
            char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (c == '"' || c == '\'') {
                std::size_t end = f.find(c, i + 1);
                // An unclosed quote takes the rest of the format as text.
                if (end == std::string::npos) end = f.size();
                Literal(f.data() + i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            // n is the length of the run of this letter in either case. The branches below cut it
            // to what they use, and the rest of the run is read as a new part.
            std::size_t n = 1;
            while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == lc) ++n;
            bool wasHour = false;
            switch (lc) {
                case 'c':
                    // The depth limit ends the recursion when a settings' format names itself or
                    // another, as a short date format containing c would.
                    if (depth < 2) {
                        Nest(0, depth);
                        // An index and not a reference, since the steps added for the time may
                        // move the vector's storage.
                        const std::size_t at = c_.steps.size();
                        Add(Op::IfTime);
                        Literal(" ", 1);
                        Nest(3, depth);
                        // Counts the blank and every step of the time: with IfTime at 5 and 12
                        // steps in all, skip is 6.
                        c_.steps[at].skip = static_cast<std::uint16_t>(c_.steps.size() - at - 1);
                        fence_ = c_.steps.size();  // a text after it is not joined into the time
                    }
                    n = 1;
                    break;
                case 'd':
                    if (n >= 6 && depth < 2) {
                        Nest(1, depth);
                        n = 6;
                    } else if (n == 5 && depth < 2) {
                        Nest(0, depth);
                    } else if (n == 4) {
                        Add(Op::DayName, 1);
                    } else if (n == 3) {
                        Add(Op::DayName, 0);
                    } else {
                        n = std::min<std::size_t>(n, 2);
                        Add(Op::Day, static_cast<std::uint8_t>(n));
                    }
                    break;
                case 'm':
                    // After an hour m means minutes, so hh:mm reads as a time while dd/mm gives
                    // the month.
                    if (afterHour) {
                        n = std::min<std::size_t>(n, 2);
                        Add(Op::Minute, static_cast<std::uint8_t>(n));
                    } else if (n >= 4) {
                        Add(Op::MonthName, 1);
                        n = 4;
                    } else if (n == 3) {
                        Add(Op::MonthName, 0);
                    } else {
                        Add(Op::MonthNumber, static_cast<std::uint8_t>(n));
                    }
                    break;
                case 'y':
                    Add(n <= 2 ? Op::Year2 : Op::Year4, n <= 2 ? 2 : 4);
                    n = n <= 2 ? n : std::min<std::size_t>(n, 4);
                    break;
                case 'h':
                    n = std::min<std::size_t>(n, 2);
                    Add(twelve ? Op::Hour12 : Op::Hour, static_cast<std::uint8_t>(n));
                    wasHour = true;
                    break;
                case 'n':
                    n = std::min<std::size_t>(n, 2);
                    Add(Op::Minute, static_cast<std::uint8_t>(n));
                    break;
                case 's':
                    n = std::min<std::size_t>(n, 2);
                    Add(Op::Second, static_cast<std::uint8_t>(n));
                    break;
                case 'z':
                    // The width is the least number of digits: 7 ms is 7 under z and 007 under
                    // zzz.
                    n = n >= 3 ? 3 : 1;
                    Add(Op::Msec, static_cast<std::uint8_t>(n));
                    break;
                case 't':
                    n = std::min<std::size_t>(n, 2);
                    if (depth < 2) Nest(n == 2 ? 3 : 2, depth);
                    break;
                case 'a': {
                    // The case of the first letter alone decides the case of the printed mark.
                    const bool upper = std::isupper(static_cast<unsigned char>(f[i])) != 0;
                    if (StartsNoCase(f, i, "am/pm")) {
                        Add(Op::AmPm, upper);
                        n = 5;
                    } else if (StartsNoCase(f, i, "a/p")) {
                        Add(Op::AmPmLetter, upper);
                        n = 3;
                    } else if (StartsNoCase(f, i, "ampm")) {
                        Add(Op::AmPmSettings);
                        n = 4;
                    } else {
                        Literal(&f[i], 1);
                        n = 1;
                    }
                    break;
                }
                case '/':
                    // Kept as a step and not as text, so a changed separator in the settings takes
                    // effect without working the format out again.
                    Add(Op::DateSeparator);
                    n = 1;
                    break;
                case ':':
                    Add(Op::TimeSeparator);
                    n = 1;
                    break;
                default:
                    Literal(&f[i], 1);
                    n = 1;
            }
            // A letter part other than an hour ends the hour's hold on m. Separators, quoted text
            // and other characters do not, which is why the colon in hh:mm leaves it in force.
            if (std::string_view("cdmyhnszta").find(lc) != std::string_view::npos) afterHour = wasHour;
            i += n;
        }
    }

 private:
    void Add(Op op, std::uint8_t width = 0) { c_.steps.push_back(Step{op, width, 0, 0, 0}); }

    // Literal text, joined to the text step before it.
    void Literal(const char* p, std::size_t size) {
        if (size == 0) return;
        // The fence keeps a joined text from growing a step that IfTime may skip. It also makes
        // back() valid, as a size above it means at least one step.
        if (c_.steps.size() > fence_ && c_.steps.back().op == Op::Text) {
            c_.steps.back().size += static_cast<std::uint32_t>(size);
        } else {
            c_.steps.push_back(Step{Op::Text, 0, 0, static_cast<std::uint32_t>(c_.text.size()),
                                    static_cast<std::uint32_t>(size)});
        }
        c_.text.append(p, size);
    }

    void Nest(int index, int depth) {
        const std::string& f = NestedFormat(fs_, index);
        const auto bit = static_cast<std::uint8_t>(1u << index);
        // Recorded once though the format may be used several times; Matches later compares these
        // copies with the settings.
        if (!(c_.consulted & bit)) {
            c_.consulted |= bit;
            c_.nested[static_cast<std::size_t>(index)] = f;
        }
        Run(f, depth + 1);
    }

    Compiled& c_;
    const TFormatSettings& fs_;
    std::size_t fence_ = 0;
};

// A worked-out format as a thread keeps it: of fixed sizes, so that the thread's copies need no
// destructor (a thread's object with one keeps a library holding this code loaded after dlclose).
struct Kept {
    static constexpr std::size_t kFormat = 32, kText = 48, kSteps = 40;
    std::uint8_t formatSize, nestedSize[4], consulted, stepCount, textSize;
    char format[kFormat];
    char nested[4][kFormat];
    char text[kText];
    Step steps[kSteps];
};

bool Same(const char* kept, std::size_t size, const std::string& s) {
    return size == s.size() && std::memcmp(kept, s.data(), size) == 0;
}

// Only the settings' formats that were read into the steps are compared; a change to the others,
// or to names and separators, leaves the copy valid.
bool Matches(const Kept& c, const std::string& format, const TFormatSettings& fs) {
    if (!Same(c.format, c.formatSize, format)) return false;
    for (int k = 0; k < 4; ++k)
        if ((c.consulted & (1u << k)) && !Same(c.nested[k], c.nestedSize[k], NestedFormat(fs, k))) return false;
    return true;
}

// Copies a worked-out format into `c` when it fits.
bool Keep(const Compiled& w, Kept& c) {
    // All limits are tested before the first write, so a refusal leaves the slot's earlier
    // contents whole and usable.
    if (w.format.size() >= Kept::kFormat || w.text.size() > Kept::kText || w.steps.size() > Kept::kSteps) return false;
    for (int k = 0; k < 4; ++k)
        if (w.nested[static_cast<std::size_t>(k)].size() >= Kept::kFormat) return false;
    c.formatSize = static_cast<std::uint8_t>(w.format.size());
    std::memcpy(c.format, w.format.data(), w.format.size());
    for (int k = 0; k < 4; ++k) {
        const std::string& f = w.nested[static_cast<std::size_t>(k)];
        c.nestedSize[k] = static_cast<std::uint8_t>(f.size());
        std::memcpy(c.nested[k], f.data(), f.size());
    }
    c.consulted = w.consulted;
    c.textSize = static_cast<std::uint8_t>(w.text.size());
    std::memcpy(c.text, w.text.data(), w.text.size());
    c.stepCount = static_cast<std::uint8_t>(w.steps.size());
    std::copy(w.steps.begin(), w.steps.end(), c.steps);
    return true;
}

// The text written on the stack, and on the heap past its size.
class Writer {
 public:
    void Put(const char* p, std::size_t size) {
        // Once spilled, everything goes to the heap string even if the buffer has room, or the
        // pieces would come out of order.
        if (!spilled_ && n_ + size <= sizeof buf_) {
            for (std::size_t k = 0; k < size; ++k) buf_[n_ + k] = p[k];  // mostly a few bytes
            n_ += size;
            return;
        }
        if (!spilled_) {
            big_.assign(buf_, n_);
            spilled_ = true;
        }
        big_.append(p, size);
    }
    void Put(const std::string& s) { Put(s.data(), s.size()); }
    void Put(char c) { Put(&c, 1); }
    // A number with zeros before it up to `width` digits.
    void Number(unsigned v, unsigned width) {
        // The short way for days, months, hours, minutes and seconds: 7 gives 07 at width 2 and 7
        // at width 1.
        if (v < 100 && width <= 2) {
            char d[2] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
            if (v >= 10 || width == 2)
                Put(d, 2);
            else
                Put(d[1]);
            return;
        }
        char d[12];
        char* e = d + sizeof d;
        char* p = e;
        do {
            *--p = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        while (static_cast<unsigned>(e - p) < width) *--p = '0';
        Put(p, static_cast<std::size_t>(e - p));
    }
    // Moves the heap string out after a spill, so it is called once, at the end.
    std::string Text() { return spilled_ ? std::move(big_) : std::string(buf_, n_); }

 private:
    char buf_[64];
    std::size_t n_ = 0;
    bool spilled_ = false;
    std::string big_;
};

// Runs the steps against one moment. Everything that depends on the date or the settings is read
// here, which is why the same steps serve any moment.
std::string Format(const Step* steps, std::size_t count, const char* text, TDateTime dt, const TFormatSettings& fs) {
    const Parts p = Split(dt);
    Writer out;
    for (std::size_t k = 0; k < count; ++k) {
        const Step& s = steps[k];
        switch (s.op) {
            case Op::Text: out.Put(text + s.from, s.size); break;
            case Op::Day: out.Number(p.day, s.width); break;
            case Op::DayName: {
                // A zero month gives number 0, for which NameOf returns the empty text, without
                // asking for the weekday.
                const int day = p.month ? DayOfWeek(dt) : 0;
                out.Put(s.width ? NameOf(fs.LongDayNames, day) : NameOf(fs.ShortDayNames, day));
                break;
            }
            case Op::MonthNumber: out.Number(p.month, s.width); break;
            case Op::MonthName:
                out.Put(s.width ? NameOf(fs.LongMonthNames, p.month) : NameOf(fs.ShortMonthNames, p.month));
                break;
            case Op::Year2: out.Number(p.year % 100u, 2); break;
            case Op::Year4: out.Number(p.year, 4); break;
            case Op::Hour: out.Number(p.hour, s.width); break;
            case Op::Hour12: {
                unsigned h = p.hour % 12u;
                out.Number(h == 0 ? 12 : h, s.width);
                break;
            }
            case Op::Minute: out.Number(p.minute, s.width); break;
            case Op::Second: out.Number(p.second, s.width); break;
            case Op::Msec: out.Number(p.msec, s.width); break;
            case Op::AmPm: out.Put(p.hour < 12 ? (s.width ? "AM" : "am") : (s.width ? "PM" : "pm"), 2); break;
            case Op::AmPmLetter: out.Put(p.hour < 12 ? (s.width ? 'A' : 'a') : (s.width ? 'P' : 'p')); break;
            case Op::AmPmSettings: out.Put(p.hour < 12 ? fs.TimeAMString : fs.TimePMString); break;
            case Op::DateSeparator: out.Put(fs.DateSeparator); break;
            case Op::TimeSeparator: out.Put(fs.TimeSeparator); break;
            case Op::IfTime:
                // The loop's own increment follows, so adding skip lands just past the time: from
                // 5 with a skip of 6 to step 12.
                if (TimeFraction(dt) == 0) k += s.skip;
                break;
        }
    }
    return out.Text();
}

// The last formats worked out by this thread, each with the settings' formats it read; one
// longer than a kept copy holds is worked out at each call.
std::string FormatKept(const std::string& format, TDateTime dt, const TFormatSettings& fs) {
    constexpr std::size_t kKept = 8;
    // Each thread has its own copies, so no lock is needed; used tells how many slots are filled.
    thread_local Kept kept[kKept];
    thread_local std::size_t used = 0, last = 0;
    if (used > 0 && Matches(kept[last], format, fs)) {
        const Kept& c = kept[last];
        return Format(c.steps, c.stepCount, c.text, dt, fs);
    }
    for (std::size_t k = 0; k < used; ++k)
        if (Matches(kept[k], format, fs)) {
            const Kept& c = kept[last = k];
            return Format(c.steps, c.stepCount, c.text, dt, fs);
        }
    Compiled w;
    w.format = format;
    Compiler(w, fs).Run(format, 0);
    // When all eight are filled, the slot after the last one used is replaced, so the most recent
    // format survives: last 7 gives slot 0.
    const std::size_t slot = used < kKept ? used : (last + 1) % kKept;
    if (Keep(w, kept[slot])) {
        // Raised only after the slot is filled, so the searches above never read an empty one.
        if (used < kKept) ++used;
        last = slot;
    }
    return Format(w.steps.data(), w.steps.size(), w.text.data(), dt, fs);
}

// A run of digits; false when there is none.
bool ReadNumber(const std::string& s, std::size_t& i, int& value, int& digits) {
    value = 0;
    digits = 0;
    // Nine digits cannot overflow an int. What is left of a longer run stays at i for the caller
    // to meet.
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
        // After a separator a number must follow, so with slashes 5/ fails, while a missing second
        // separator ends the list.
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
    // Takes each of d, m and y where it first appears, so yyyy-mm-dd gives ymd; a format lacking
    // one of them falls back to dmy.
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
        // With two numbers the year is today's and its place in the order is skipped: under mdy,
        // 5/3 is the third of May.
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
        // The window starts at base. With the current year 2030 and a window of 50, base is 1980:
        // 79 becomes 1979, falls before it and moves to 2079, while 85 stays 1985. A window of 0
        // keeps the current century.
        year += base / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && year < base) year += 100;
    }
    // Tested as int, before the narrowing to Word could turn a large number into a valid one.
    // Whether the month has that day is left to TryEncodeDate.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    return TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), date);
}

bool ScanTime(const std::string& s, std::size_t& i, TDateTime& time, const TFormatSettings& fs) {
    SkipBlanks(s, i);
    int h, m = 0, sec = 0, ms = 0, digits;
    if (!ReadNumber(s, i, h, digits)) return false;
    // Hour and minute are required, so a lone number is not a time; seconds and milliseconds may
    // be absent.
    if (i >= s.size() || s[i] != fs.TimeSeparator) return false;
    ++i;
    if (!ReadNumber(s, i, m, digits)) return false;
    if (i < s.size() && s[i] == fs.TimeSeparator) {
        ++i;
        if (!ReadNumber(s, i, sec, digits)) return false;
        if (i < s.size() && (s[i] == '.' || s[i] == fs.DecimalSeparator)) {
            ++i;
            if (!ReadNumber(s, i, ms, digits)) return false;
            // The digits are a fraction of a second, so .5 is filled up to 500 ms and .05 to 50.
            if (digits > 3) return false;
            while (digits++ < 3) ms *= 10;
        }
    }
    // Blanks before a missing am/pm mark are given back, leaving i right after the digits.
    std::size_t save = i;
    SkipBlanks(s, i);
    // An empty settings' string would match at any place, so it is ruled out first; the size test
    // keeps the comparison inside s.
    auto word = [&](const std::string& w) {
        return !w.empty() && s.size() - i >= w.size() && SameText(s.substr(i, w.size()), w);
    };
    if (word(fs.TimeAMString) || word("AM")) {
        if (h < 1 || h > 12) return false;
        // 12 AM is hour 0 and 12 PM stays 12, while 1 PM becomes 13. With a mark, hours outside 1
        // to 12 are refused.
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

// i is a copy, so the caller's position stays where it was and the scan can go on from there.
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
    // A text that does not open with a date is read again from its start as a time alone. With
    // slashes between date parts, 12:30 gives one number, which is no date, and then passes as a
    // time.
    if (ScanDate(s, i, date, fs)) {
        // A date with nothing after it keeps time at zero; anything else there must be a time.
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
    // An empty format means c, the short date with the time when there is one.
    static const std::string whole("c");
    return FormatKept(format.empty() ? whole : format, dt, settings);
}

std::string DateToStr(TDateTime date) {
    static const std::string format("ddddd");
    return FormatDateTime(format, date);
}
std::string TimeToStr(TDateTime time) {
    static const std::string format("tt");
    return FormatDateTime(format, time);
}
std::string DateTimeToStr(TDateTime dt) {
    static const std::string format("c");
    return FormatDateTime(format, dt);
}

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

// v may already be set when text after the date makes the result false, so it counts only on true.
bool TryStrToDate(const std::string& s, TDateTime& v) { return ParseDate(s, v, FormatSettings); }
bool TryStrToTime(const std::string& s, TDateTime& v) { return ParseTime(s, v, FormatSettings); }
bool TryStrToDateTime(const std::string& s, TDateTime& v) { return ParseDateTime(s, v, FormatSettings); }
