/*
 * Builds, splits, shifts and compares TDateTime values on top of Split and Compose. A negative
 * value stores its time as a magnitude, so plain arithmetic on the doubles goes wrong before day
 * 0. Shifts, spans and full comparisons therefore go through LinearMs, a steady millisecond count,
 * and ShiftMs turns such a count back into a TDateTime. Month and year steps go through IncMonth
 * instead, because their length varies. The code keeps no state, and results rest on values
 * rounded to the millisecond, except that IncMonth carries the raw time fraction.
 */
#include "DateUtils.h"

#include <cmath>

#include "DateTimeParts.h"

using namespace rtl::detail;

namespace {

// A moment as a linear millisecond count (negative dates carry their time forward).
std::int64_t LinearMs(TDateTime dt) {
    // For -1.25 this is day -1 plus 6 hours: -86400000 + 21600000 = -64800000. A value outside the
    // range of Split counts as 0.
    Parts p = Split(dt);
    return p.dayNumber * 86400000LL + p.hour * 3600000LL + p.minute * 60000LL + p.second * 1000LL + p.msec;
}

// Moves a moment by a number of milliseconds, across day 0 as well.
TDateTime ShiftMs(TDateTime dt, std::int64_t ms) {
    std::int64_t t = LinearMs(dt) + ms;
    // Floors for negative counts, so that rest lies in 0..86399999: -64800000 gives day -1 and
    // rest 21600000.
    std::int64_t day = t >= 0 ? t / 86400000LL : -((-t + 86399999LL) / 86400000LL);
    std::int64_t rest = t - day * 86400000LL;
    return Compose(static_cast<double>(day), rest / MSecsPerDay);
}
}  // namespace

// Bad parts raise EConvertError from either encoder; Compose is needed because a plain sum is
// wrong before day 0.
TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec) {
    return Compose(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

void DecodeDateTime(TDateTime dt, Word& year, Word& month, Word& day, Word& hour, Word& min,
                    Word& sec, Word& msec) {
    Parts p = Split(dt);
    year = p.year;
    month = p.month;
    day = p.day;
    hour = p.hour;
    min = p.minute;
    sec = p.second;
    msec = p.msec;
}

bool IsValidDate(Word year, Word month, Word day) {
    TDateTime d;
    return TryEncodeDate(year, month, day, d);
}

// Only the month is checked, as it indexes the table; the year merely decides on February.
Word DaysInAMonth(Word year, Word month) {
    static const Word days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) throw EConvertError("Invalid argument to date encode");
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// A date outside the range of Split has month 0 and so ends in EConvertError.
Word DaysInMonth(TDateTime date) {
    Parts p = Split(date);
    return DaysInAMonth(p.year, p.month);
}

// Works on the rounded value, so from day 0 on the last half millisecond before midnight already
// gives the next day.
TDateTime DateOf(TDateTime dt) { return static_cast<double>(Split(dt).dayNumber); }

// Encoding the parts again gives a non-negative time in whole milliseconds, even for a negative
// dt.
TDateTime TimeOf(TDateTime dt) {
    Parts p = Split(dt);
    return EncodeTime(p.hour, p.minute, p.second, p.msec);
}

// Inherits the clamping of IncMonth: 29 February 2024 plus one year is 28 February 2025.
TDateTime IncYear(TDateTime dt, int years) { return IncMonth(dt, years * 12); }
TDateTime IncWeek(TDateTime dt, int weeks) { return IncDay(dt, weeks * 7); }
// The LL constant makes the product 64-bit; in int, 25 days of milliseconds would overflow.
TDateTime IncDay(TDateTime dt, int days) { return ShiftMs(dt, days * 86400000LL); }
TDateTime IncHour(TDateTime dt, std::int64_t hours) { return ShiftMs(dt, hours * 3600000LL); }
TDateTime IncMinute(TDateTime dt, std::int64_t minutes) { return ShiftMs(dt, minutes * 60000LL); }
TDateTime IncSecond(TDateTime dt, std::int64_t seconds) { return ShiftMs(dt, seconds * 1000LL); }
TDateTime IncMilliSecond(TDateTime dt, std::int64_t msecs) { return ShiftMs(dt, msecs); }

namespace {
// The absolute value makes the order of the arguments irrelevant for all spans below.
std::int64_t MsBetween(TDateTime a, TDateTime b) {
    std::int64_t d = LinearMs(a) - LinearMs(b);
    return d < 0 ? -d : d;
}
}  // namespace

double DaySpan(TDateTime a, TDateTime b) { return MsBetween(a, b) / MSecsPerDay; }
// Counts full 24-hour periods, not changes of date: 23:00 to 01:00 the next day is 0.
int DaysBetween(TDateTime a, TDateTime b) { return static_cast<int>(MsBetween(a, b) / 86400000LL); }
std::int64_t HoursBetween(TDateTime a, TDateTime b) { return MsBetween(a, b) / 3600000LL; }
std::int64_t MinutesBetween(TDateTime a, TDateTime b) { return MsBetween(a, b) / 60000LL; }
std::int64_t SecondsBetween(TDateTime a, TDateTime b) { return MsBetween(a, b) / 1000LL; }

// Months and years between are approximate, as in the original: the span in
// days over the mean month (30.4375 days) or year (365.25 days).
int MonthsBetween(TDateTime a, TDateTime b) { return static_cast<int>(MsBetween(a, b) / 86400000.0 / 30.4375); }

// The mean year makes 365 days count as 0 years and 366 days as 1.
int YearsBetween(TDateTime a, TDateTime b) { return static_cast<int>(MsBetween(a, b) / 86400000.0 / 365.25); }

// These accessors return 0 for a value outside the range of Split.
Word YearOf(TDateTime dt) { return Split(dt).year; }
Word MonthOf(TDateTime dt) { return Split(dt).month; }
Word DayOf(TDateTime dt) { return Split(dt).day; }
Word HourOf(TDateTime dt) { return Split(dt).hour; }
Word MinuteOf(TDateTime dt) { return Split(dt).minute; }
Word SecondOf(TDateTime dt) { return Split(dt).second; }
Word MilliSecondOf(TDateTime dt) { return Split(dt).msec; }

Word DayOfTheWeek(TDateTime dt) {
    int d = DayOfWeek(dt);  // 1 Sunday
    // Turns the week around to start on Monday: Sunday 1 becomes 7, Monday 2 becomes 1.
    return static_cast<Word>(d == 1 ? 7 : d - 1);
}

Word DayOfTheYear(TDateTime dt) {
    Parts p = Split(dt);
    // The added 1 makes 1 January day 1, so 1 February is 32.
    return static_cast<Word>(p.dayNumber - DayNumber(p.year, 1, 1) + 1);
}

TDateTime StartOfTheDay(TDateTime dt) { return DateOf(dt); }
// The last millisecond that still belongs to the day. On day -1 Compose subtracts the time, giving
// a value just above -2.
TDateTime EndOfTheDay(TDateTime dt) { return Compose(DateOf(dt), EncodeTime(23, 59, 59, 999)); }

// Throws EConvertError when dt is out of range, because EncodeDate refuses the zero parts.
TDateTime StartOfTheMonth(TDateTime dt) {
    Parts p = Split(dt);
    return EncodeDate(p.year, p.month, 1);
}

TDateTime EndOfTheMonth(TDateTime dt) {
    Parts p = Split(dt);
    return Compose(EncodeDate(p.year, p.month, DaysInAMonth(p.year, p.month)), EncodeTime(23, 59, 59, 999));
}

TDateTime StartOfTheYear(TDateTime dt) { return EncodeDate(Split(dt).year, 1, 1); }
TDateTime EndOfTheYear(TDateTime dt) { return Compose(EncodeDate(Split(dt).year, 12, 31), EncodeTime(23, 59, 59, 999)); }

namespace {
// Compares instead of subtracting, since a 64-bit difference might not fit the int result.
int Cmp(std::int64_t a, std::int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }
}  // namespace

int CompareDate(TDateTime a, TDateTime b) { return Cmp(Split(a).dayNumber, Split(b).dayNumber); }

int CompareTime(TDateTime a, TDateTime b) {
    // Taking the whole days off the linear count leaves the milliseconds since midnight.
    return Cmp(LinearMs(a) - Split(a).dayNumber * 86400000LL, LinearMs(b) - Split(b).dayNumber * 86400000LL);
}

// The linear count orders negative values properly: -1.75 is 18:00 and later than -1.25 at 06:00,
// though the smaller double.
int CompareDateTime(TDateTime a, TDateTime b) { return Cmp(LinearMs(a), LinearMs(b)); }
bool SameDate(TDateTime a, TDateTime b) { return CompareDate(a, b) == 0; }
// Values that round to the same millisecond count as equal.
bool SameDateTime(TDateTime a, TDateTime b) { return CompareDateTime(a, b) == 0; }
