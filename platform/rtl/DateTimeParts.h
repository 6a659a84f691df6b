#pragma once
// The parts of a TDateTime, shared by the date routines.
#include <cstdint>

#include "SysUtils.h"

namespace rtl::detail {

struct Parts {
    Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    std::int64_t dayNumber = 0;  // the whole day as a TDateTime
};

// Splits to the millisecond (rounded); a negative value is a day before
// 1899-12-30 with its time of day given by the magnitude of the fraction.
Parts Split(TDateTime dt);
// The TDateTime of a civil date (no validation).
std::int64_t DayNumber(Word year, Word month, Word day);
// A date with a time of day, for dates on either side of day 0.
TDateTime Compose(TDateTime date, TDateTime time);
double TimeFraction(TDateTime dt);

}  // namespace rtl::detail
