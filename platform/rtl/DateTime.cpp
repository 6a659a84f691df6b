// TDateTime core: encoding, decoding, the local clock.
#include <cmath>
#include <ctime>
#include <mutex>

#include "DateTimeParts.h"
#include "SysUtils.h"

namespace rtl::detail {

namespace {
// An integer constant, so that splitting a millisecond total into day and rest is exact.
constexpr std::int64_t MSecsPerDayInt = 86400000;
constexpr int UnixDateDelta = 25569;  // 1970-01-01

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Floors the division for negative years as well, so that yoe stays within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March. May has month index 2, and (153 * 2 + 2) / 5 = 61, the days of March and
    // April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days; 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: it undoes the same steps from the era down to the day.
void CivilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days gathered so far, so that the last day of a leap year does not spill
    // into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the year before, so they get that one back.
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}
}  // namespace

// Moves the 1970 count to the TDateTime origin: 1899-12-30 gives 0 and 1970-01-01 gives 25569.
std::int64_t DayNumber(Word year, Word month, Word day) {
    return DaysFromCivil(year, month, day) + UnixDateDelta;
}

// The range test is written as a negation so that NaN, which fails both comparisons, also yields
// zero parts.
Parts Split(TDateTime dt) {
    Parts p;
    // Outside 0001-01-01 .. 9999-12-31 there is no date: all parts are zero.
    if (!(dt > -693594 && dt < 2958466)) return p;
    std::int64_t day, ms;
    if (dt >= 0) {
        // Rounding the total before dividing lets a carry reach the day: 1.999999999 becomes
        // 172800000 ms, which is day 2 at 00:00.
        std::int64_t total = std::llround(dt * MSecsPerDayInt);
        day = total / MSecsPerDayInt;
        ms = total % MSecsPerDayInt;
    } else {
        // Truncation separates the day from its time: -1.25 is day -1 at 06:00.
        day = static_cast<std::int64_t>(std::trunc(dt));
        ms = std::llround(std::fabs(dt - std::trunc(dt)) * MSecsPerDayInt);
        if (ms >= MSecsPerDayInt) {
            ms = 0;
            --day;
        }
    }
    int y;
    unsigned m, d;
    CivilFromDays(day - UnixDateDelta, y, m, d);
    // Rounding within the last half millisecond of 9999 can reach year 10000.
    if (y < 1 || y > 9999) return Parts{};
    p.year = static_cast<Word>(y);
    p.month = static_cast<Word>(m);
    p.day = static_cast<Word>(d);
    p.hour = static_cast<Word>(ms / 3600000);
    p.minute = static_cast<Word>(ms / 60000 % 60);
    p.second = static_cast<Word>(ms / 1000 % 60);
    p.msec = static_cast<Word>(ms % 1000);
    p.dayNumber = day;
    return p;
}

// The time moves the value away from zero on both sides, so day -1 with 0.25 gives -1.25, as Split
// expects.
TDateTime Compose(TDateTime date, TDateTime time) {
    return date >= 0 ? date + std::fabs(time) : date - std::fabs(time);
}

double TimeFraction(TDateTime dt) { return std::fabs(dt - std::trunc(dt)); }

}  // namespace rtl::detail

using namespace rtl::detail;

bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// On failure the result is false and date keeps its old value.
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
    static const Word days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be checked before it indexes the table below.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    Word max = month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
    if (day > max) return false;
    date = static_cast<double>(DayNumber(year, month, day));
    return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
    return d;
}

// Leaves time untouched on failure; hour 24 and second 60 are refused.
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
    if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) return false;
    time = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
    TDateTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Invalid argument to time encode");
    return t;
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
    Parts p = Split(date);
    year = p.year;
    month = p.month;
    day = p.day;
}

// Split rounds first, so 0.9999999999 decodes as 00:00:00.000.
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec) {
    Parts p = Split(time);
    hour = p.hour;
    min = p.minute;
    sec = p.second;
    msec = p.msec;
}

int DayOfWeek(TDateTime date) {
    // 1899-12-30 was a Saturday.
    std::int64_t day = Split(date).dayNumber;
    // Adding 7 keeps the remainder non-negative before day 0. Day 0 itself gives 6 and is returned
    // as 7, Saturday.
    int r = static_cast<int>(((day - 1) % 7 + 7) % 7);  // 0 = Sunday
    return r + 1;
}

TDateTime IncMonth(TDateTime date, int months) {
    Parts p = Split(date);
    // Months are counted from year 0 with January as 0, so one division carries across year ends:
    // December 2023 plus 1 is 24288, or January 2024.
    int total = p.year * 12 + (p.month - 1) + months;
    Word year = static_cast<Word>(total / 12);
    Word month = static_cast<Word>(total % 12 + 1);
    static const Word days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    Word max = month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
    // Clamps to the length of the target month: 31 January 2024 plus one month is 29 February.
    Word day = p.day > max ? max : p.day;
    // Compose takes the sign from the new date, so the time of day survives a move across day 0.
    return Compose(EncodeDate(year, month, day), TimeFraction(date));
}

namespace {

// Either a frozen value or an offset in days on the system time; lock guards all the other fields.
struct LocalClock {
    std::mutex lock;
    bool fixed = false;
    TDateTime fixedValue = 0;
    double offset = 0;
};

// A function-local static is built on first use, so even static initialisers can ask for the time.
LocalClock& Clock() {
    static LocalClock clock;
    return clock;
}

}  // namespace

namespace rtl {

TDateTime SystemNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    double date = static_cast<double>(DayNumber(static_cast<Word>(tm.tm_year + 1900),
                                                static_cast<Word>(tm.tm_mon + 1),
                                                static_cast<Word>(tm.tm_mday)));
    // The integer division drops anything below a millisecond.
    double ms = tm.tm_hour * 3600000.0 + tm.tm_min * 60000.0 + tm.tm_sec * 1000.0 +
                static_cast<double>(ts.tv_nsec / 1000000);
    return date + ms / MSecsPerDay;
}

// Freezes Now() at the given value; a stored offset has no effect while fixed is set.
void SetLocalClock(TDateTime fixed) {
    std::lock_guard<std::mutex> g(Clock().lock);
    Clock().fixed = true;
    Clock().fixedValue = fixed;
}

// Also ends a frozen clock. The unit is days, so 0.5 runs twelve hours ahead.
void SetLocalClockOffset(double days) {
    std::lock_guard<std::mutex> g(Clock().lock);
    Clock().fixed = false;
    Clock().offset = days;
}

void ResetLocalClock() {
    std::lock_guard<std::mutex> g(Clock().lock);
    Clock().fixed = false;
    Clock().offset = 0;
}

}  // namespace rtl

// Holding the lock throughout keeps the mode and its value from the same setting. SystemNow must
// not take this lock, since std::mutex is not recursive.
TDateTime Now() {
    LocalClock& c = Clock();
    std::lock_guard<std::mutex> g(c.lock);
    return c.fixed ? c.fixedValue : rtl::SystemNow() + c.offset;
}

// Date and Time each read the clock anew, so two calls can fall on either side of midnight; take
// both from one Now() if they must match.
TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() { return TimeFraction(Now()); }
