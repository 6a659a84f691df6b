/*
 * Checks dates held as a floating-point count of days, where day 0 is 30/12/1899 and the fraction
 * is the time of day. The tests go from encoding and decoding through calendar arithmetic to
 * formatting, parsing and the local clock. Results depend on two pieces of shared state: the
 * global FormatSettings give the default texts, and the local clock decides the century of short
 * years. Tests that change either one put it back at their end, since later tests expect the
 * defaults.
 */
#include <gtest/gtest.h>

#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

// Gives midnight of the day as a whole number, so tests can add a fraction for the time. Errors
// from EncodeDate pass through, which the tests of bad dates rely on.
TDateTime D(Word y, Word m, Word d) { return EncodeDate(y, m, d); }

TEST(RtlDateTime, DayNumbersFromTheEpoch) {
    EXPECT_DOUBLE_EQ(D(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(D(1899, 12, 31), 1);
    EXPECT_DOUBLE_EQ(D(1900, 1, 1), 2);
    EXPECT_DOUBLE_EQ(D(1970, 1, 1), 25569);
    // The 10957 days since 1970 are 30 * 365 plus the seven leap days from 1972 to 1996.
    EXPECT_DOUBLE_EQ(D(2000, 1, 1), 36526);
    EXPECT_DOUBLE_EQ(D(2024, 2, 29), 45351);
    EXPECT_DOUBLE_EQ(D(1899, 12, 29), -1);
    EXPECT_DOUBLE_EQ(D(1, 1, 1), -693593);
}

TEST(RtlDateTime, EncodeRejectsBadDates) {
    EXPECT_THROW(D(2023, 2, 29), EConvertError);
    EXPECT_THROW(D(2023, 13, 1), EConvertError);
    EXPECT_THROW(D(2023, 4, 31), EConvertError);
    EXPECT_THROW(D(0, 1, 1), EConvertError);
    EXPECT_NO_THROW(D(2000, 2, 29));
    // A century year is a leap year only when 400 divides it, so 1900 has no 29 February while
    // 2000 above has one.
    EXPECT_THROW(D(1900, 2, 29), EConvertError);
    try {
        EncodeTime(24, 0, 0, 0);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid argument to time encode");
    }
}

TEST(RtlDateTime, DecodeRoundTripsAndRoundsToTheMillisecond) {
    // The last millisecond of a year is the hard case: the fraction is not exact in binary, so
    // cutting it off instead of rounding could yield 998.
    TDateTime dt = EncodeDateTime(2024, 12, 31, 23, 59, 59, 999);
    Word y, m, d, h, n, s, ms;
    DecodeDateTime(dt, y, m, d, h, n, s, ms);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(d, 31);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(n, 59);
    EXPECT_EQ(s, 59);
    EXPECT_EQ(ms, 999);
    // A hair before midnight is midnight of the next day.
    DecodeDateTime(D(2024, 12, 31) + 0.9999999999, y, m, d, h, n, s, ms);
    // The fraction is about 9 microseconds short of a full day. Rounded to the millisecond it
    // becomes 24 hours, and the carry has to run through day, month and year.
    EXPECT_EQ(y, 2025);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(h, 0);
    // Before the epoch the fraction is still the time of day.
    DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
    // The whole part -1 is 29/12/1899 and the magnitude 0.25 is six hours. Rounding down to -2
    // would give the 28th at 18:00 instead.
    EXPECT_EQ(d, 29);
    EXPECT_EQ(h, 6);
}

TEST(RtlDateTime, MomentsOutsideTheCalendarHaveNoParts) {
    Word y, m, d;
    // A day number beyond the calendar yields zeros instead of an exception, so callers can test
    // the year for 0.
    DecodeDate(1e12, y, m, d);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(m, 0);
    // With no day or month to name, both names come out empty and only the space between them
    // remains.
    EXPECT_EQ(FormatDateTime("dddd mmmm", -1e9), " ");
}

TEST(RtlDateTime, WeekDays) {
    EXPECT_EQ(DayOfWeek(D(1899, 12, 30)), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(D(2024, 3, 3)), 1);    // Sunday
    // This function counts from Monday as 1, so the same Sunday is 7 here and 1 in the line above.
    EXPECT_EQ(DayOfTheWeek(D(2024, 3, 3)), 7);
    EXPECT_EQ(DayOfTheWeek(D(2024, 3, 4)), 1);  // Monday
    EXPECT_EQ(DayOfTheYear(D(2024, 12, 31)), 366);
}

struct MonthCase {
    TDateTime from;
    int months;
    TDateTime expected;
};

TEST(RtlDateTime, IncMonthClampsTheDayAndKeepsTheTime) {
    // Months are counted across years, then the day is cut to the length of the target month. From
    // January 2024, 25 months back is December 2021; from 31 May 2024, 13 months on is June 2025,
    // which has only 30 days.
    const MonthCase cases[] = {{D(2024, 1, 31), 1, D(2024, 2, 29)},  {D(2023, 1, 31), 1, D(2023, 2, 28)},
                               {D(2024, 12, 15), 1, D(2025, 1, 15)}, {D(2025, 1, 15), -1, D(2024, 12, 15)},
                               {D(2024, 3, 31), -1, D(2024, 2, 29)}, {D(2024, 2, 29), 12, D(2025, 2, 28)},
                               {D(2024, 5, 31), 13, D(2025, 6, 30)}, {D(2024, 1, 1), -25, D(2021, 12, 1)}};
    for (const MonthCase& c : cases) EXPECT_DOUBLE_EQ(IncMonth(c.from, c.months), c.expected);
    EXPECT_DOUBLE_EQ(IncMonth(D(2024, 1, 31) + 0.5, 1), D(2024, 2, 29) + 0.5);
    // A year's step clamps as twelve months do: 29 February becomes the 28th.
    EXPECT_DOUBLE_EQ(IncYear(D(2024, 2, 29)), D(2025, 2, 28));
}

TEST(RtlDateTime, DayArithmeticAcrossMonthAndYearEnds) {
    EXPECT_DOUBLE_EQ(IncDay(D(2024, 2, 28)), D(2024, 2, 29));
    EXPECT_DOUBLE_EQ(IncDay(D(2024, 2, 29)), D(2024, 3, 1));
    EXPECT_DOUBLE_EQ(IncDay(D(2023, 2, 28)), D(2023, 3, 1));
    EXPECT_DOUBLE_EQ(IncDay(D(2024, 12, 31)), D(2025, 1, 1));
    EXPECT_DOUBLE_EQ(IncDay(D(2025, 1, 1), -1), D(2024, 12, 31));
    EXPECT_DOUBLE_EQ(D(2025, 1, 1) - D(2024, 1, 1), 366);
    // The order of the arguments does not matter; the result is a positive distance.
    EXPECT_EQ(DaysBetween(D(2024, 3, 1), D(2024, 2, 1)), 29);
    // The moments are 1.5 days apart and only full days count, although the dates differ by two.
    EXPECT_EQ(DaysBetween(D(2024, 1, 1) + 0.75, D(2024, 1, 3) + 0.25), 1);
    // Approximate, by the mean month length: 60 days are not yet two months.
    EXPECT_EQ(MonthsBetween(D(2024, 1, 31), D(2024, 2, 29)), 0);
    EXPECT_EQ(MonthsBetween(D(2024, 1, 15), D(2024, 3, 15)), 1);
    // One day more than in the line above: 61 days divided by a mean month of about 30.44 just
    // reaches two, while 60 days give 1.97.
    EXPECT_EQ(MonthsBetween(D(2024, 3, 15), D(2024, 1, 14)), 2);
    // The span is 1460 days, one short of four years of 365.25 days, so only three are complete.
    EXPECT_EQ(YearsBetween(D(2020, 2, 29), D(2024, 2, 28)), 3);
    // The divisor needs a floating-point operand, because 23 / 24 in integers is 0.
    EXPECT_DOUBLE_EQ(IncHour(D(2024, 12, 31) + 23.0 / 24), D(2025, 1, 1));
    EXPECT_DOUBLE_EQ(IncMinute(D(2024, 1, 1), -1), D(2023, 12, 31) + EncodeTime(23, 59, 0, 0));
    EXPECT_EQ(MinutesBetween(D(2024, 1, 1), D(2024, 1, 1) + EncodeTime(3, 0, 0, 0)), 180);
    // The end of a month is its last millisecond, not the following midnight, so it still belongs
    // to the month.
    EXPECT_DOUBLE_EQ(EndOfTheMonth(D(2024, 2, 10)), D(2024, 2, 29) + EncodeTime(23, 59, 59, 999));
    EXPECT_DOUBLE_EQ(StartOfTheMonth(D(2024, 2, 10) + 0.3), D(2024, 2, 1));
    EXPECT_EQ(DaysInMonth(D(2100, 2, 1)), 28);
    // CompareDate ignores the time of day, while CompareDateTime on the next lines counts it.
    EXPECT_EQ(CompareDate(D(2024, 1, 1) + 0.9, D(2024, 1, 1)), 0);
    EXPECT_EQ(CompareDateTime(D(2024, 1, 1) + 0.9, D(2024, 1, 1)), 1);
}

struct FormatCase {
    std::string format;
    std::string expected;
};

TEST(RtlDateTime, FormatDateTimeTable) {
    TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    // The letters mm mean minutes right after an hour and the month elsewhere, so "hh:mm" gives
    // 14:07 while "yyyymmdd" gives 20240305. Upper and lower case letters work alike, and quoted
    // text is copied unchanged.
    const FormatCase cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},     {"d/m/yy", "5/3/24"},         {"hh:nn:ss", "14:07:09"},
        {"hh:mm", "14:07"},               {"h:n:s.zzz", "14:7:9.045"},  {"yyyy-mm-dd hh:nn", "2024-03-05 14:07"},
        {"ddd dddd", "ter terça-feira"},   {"mmm mmmm", "mar março"},    {"c", "05/03/2024 14:07:09"},
        {"ddddd", "05/03/2024"},          {"t", "14:07"},               {"tt", "14:07:09"},
        {"hh:nn am/pm", "02:07 pm"},      {"h AMPM", "2 PM"},           {"'dia' dd", "dia 05"},
        {"\"hh\" hh", "hh 14"},           {"yyyymmdd", "20240305"},     {"DD/MM/YYYY", "05/03/2024"},
        {"dddddd", "terça-feira, 5 de março de 2024"}};
    for (const FormatCase& c : cases) EXPECT_EQ(FormatDateTime(c.format, dt), c.expected) << c.format;
    // At exact midnight "c" leaves the time out, so a plain date prints as a date alone.
    EXPECT_EQ(FormatDateTime("c", D(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(DateToStr(dt), "05/03/2024");
    EXPECT_EQ(TimeToStr(dt), "14:07:09");
    EXPECT_EQ(DateTimeToStr(dt), "05/03/2024 14:07:09");
    // In the twelve-hour form hour 0 is written as 12.
    EXPECT_EQ(FormatDateTime("hh:nn am/pm", EncodeTime(0, 30, 0, 0)), "12:30 am");
}

// Texts worked out by hand from the Brazilian settings (dd/mm/yyyy, hh:nn:ss).
TEST(RtlDateTime, DateTimeToStrEdges) {
    struct Moment {
        TDateTime dt;
        std::string expected;
    };
    const Moment cases[] = {
        {D(2024, 3, 5), "05/03/2024"},
        {EncodeDateTime(2024, 3, 5, 0, 0, 0, 1), "05/03/2024 00:00:00"},  // a time, though it shows none
        {EncodeDateTime(2024, 12, 31, 23, 59, 59, 999), "31/12/2024 23:59:59"},
        {EncodeDateTime(2024, 2, 29, 9, 5, 3, 0), "29/02/2024 09:05:03"},
        {D(1, 1, 1), "01/01/0001"},
        {EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), "31/12/9999 23:59:59"},
        {D(1899, 12, 30), "30/12/1899"},
        {-1.5, "29/12/1899 12:00:00"},  // before day 0 the fraction's magnitude is the time
        {1e9, "00/00/0000"},            // outside the calendar
    };
    for (const Moment& c : cases) {
        EXPECT_EQ(DateTimeToStr(c.dt), c.expected) << c.dt;
        // An empty format has to give the same text as DateTimeToStr, for odd moments too.
        EXPECT_EQ(FormatDateTime("", c.dt), c.expected) << c.dt;
    }
    EXPECT_EQ(DateToStr(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)), "05/03/2024");
    // Unlike "c", TimeToStr writes midnight out in full.
    EXPECT_EQ(TimeToStr(D(2024, 3, 5)), "00:00:00");
}

TEST(RtlDateTime, FormatDateTimeLettersAndLiterals) {
    const TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    // Runs of letters longer than a known code are split: "yyyyy" is read as four letters and one
    // more, giving 2024 and 24. "zz" is two single codes, each printing 45, while "zzz" is one
    // padded to three digits. A quote that is never closed runs to the end of the format, and a
    // lone "a" is plain text.
    const FormatCase cases[] = {
        {"hh mm", "14 07"},      // minutes after an hour
        {"mm hh", "03 14"},      // a month before it
        {"hh:nn mm", "14:07 03"},  // a minute letter between them ends the hour's hold
        {"y", "24"},             {"yyy", "2024"},       {"yyyyy", "202424"},
        {"zz", "4545"},          {"zzz", "045"},        {"h:nn a/p", "2:07 p"},
        {"hh AM/PM", "02 PM"},   {"a", "a"},            {"x-a-x", "x-a-x"},
        {"'abc", "abc"},         {"\"d\"d", "d5"},      {"dd'/'mm", "05/03"},
        {"dd/mm", "05/03"},      {"", "05/03/2024 14:07:09"},
        {"dddddd dddddd dd", "terça-feira, 5 de março de 2024 terça-feira, 5 de março de 2024 05"},  // a long text
        {"'a format longer than a kept one' dd", "a format longer than a kept one 05"},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(FormatDateTime(c.format, dt), c.expected) << c.format;
    EXPECT_EQ(FormatDateTime("h:nn a/p", EncodeTime(0, 5, 0, 0)), "12:05 a");
    EXPECT_EQ(FormatDateTime("h:nn a/p", EncodeTime(12, 0, 0, 0)), "12:00 p");
    EXPECT_EQ(FormatDateTime("d/m/yy", D(2005, 1, 9)), "9/1/05");
}

// The settings a format was worked out with are the ones it is written with, changed or not.
TEST(RtlDateTime, FormatsFollowChangedSettings) {
    const TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    TFormatSettings other = TFormatSettings::Brazil();
    other.ShortDateFormat = "mm/dd/yy";
    other.DateSeparator = '-';
    other.LongTimeFormat = "hh'h'nn";
    other.TimeSeparator = '.';
    EXPECT_EQ(DateTimeToStr(dt), "05/03/2024 14:07:09");
    // The slash in a format stands for the date separator, here a dash, and "c" joins the short
    // date format to the long time format.
    EXPECT_EQ(FormatDateTime("c", dt, other), "03-05-24 14h07");
    EXPECT_EQ(FormatDateTime("c'!'", dt, other), "03-05-24 14h07!");
    EXPECT_EQ(FormatDateTime("c'!'", D(2024, 3, 5), other), "03-05-24!");  // the time's text left out whole
    EXPECT_EQ(FormatDateTime("hh:nn", dt, other), "14.07");
    EXPECT_EQ(DateTimeToStr(dt), "05/03/2024 14:07:09");

    // FormatSettings is global, so a full copy is kept to restore it below. The edits in between
    // must take effect at the very next call, even for formats used before.
    const TFormatSettings saved = FormatSettings;
    FormatSettings.ShortDateFormat = "yyyy/mm/dd";
    EXPECT_EQ(DateTimeToStr(D(2024, 3, 5)), "2024/03/05");
    FormatSettings.LongTimeFormat = "hh:nn";
    EXPECT_EQ(DateTimeToStr(dt), "2024/03/05 14:07");
    FormatSettings.ShortDateFormat = "ddddd";  // two levels deep its letters are the day's and the week day's
    // The short date format now refers to itself. Expansion has to stop at the second level, where
    // the five letters print day 05 and weekday "ter", or it would never end.
    EXPECT_EQ(DateToStr(dt), "05ter");
    FormatSettings = saved;
    EXPECT_EQ(DateTimeToStr(dt), "05/03/2024 14:07:09");
    // more formats than a thread keeps: each still its own
    const char* many[] = {"d", "dd", "m", "mm", "yy", "yyyy", "h", "hh", "n", "nn", "s", "ss"};
    const char* expected[] = {"5", "05", "3", "03", "24", "2024", "14", "14", "7", "07", "9", "09"};
    // The second round asks for each of the twelve formats again after the eleven others have been
    // used, so a wrongly reused entry would show.
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < std::size(many); ++k) EXPECT_EQ(FormatDateTime(many[k], dt), expected[k]) << many[k];
}

TEST(RtlDateTime, ParsingFollowsTheShortDateFormat) {
    EXPECT_DOUBLE_EQ(StrToDate("05/03/2024"), D(2024, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDate(" 5/3/2024 "), D(2024, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2024 14:07:09"), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2024 14:07"), EncodeDateTime(2024, 3, 5, 14, 7, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2024"), D(2024, 3, 5));
    // The digits after the point are a fraction of a second, so .5 is 500 milliseconds and not 5.
    EXPECT_DOUBLE_EQ(StrToTime("14:07:09.5"), EncodeTime(14, 7, 9, 500));
    EXPECT_DOUBLE_EQ(StrToTime("2:07 PM"), EncodeTime(14, 7, 0, 0));
    // A time without a date is accepted and yields only the fraction, on day 0.
    EXPECT_DOUBLE_EQ(StrToDateTime("14:07"), EncodeTime(14, 7, 0, 0));
    TFormatSettings iso = TFormatSettings::Brazil();
    iso.ShortDateFormat = "yyyy-mm-dd";
    // The separator must change together with the format: with the default slash this text is
    // refused, as the table of bad dates shows.
    iso.DateSeparator = '-';
    EXPECT_DOUBLE_EQ(StrToDate("2024-03-05", iso), D(2024, 3, 5));
}

TEST(RtlDateTime, TwoDigitYearsUseTheCenturyWindow) {
    // Two-digit years depend on today, so the clock is pinned. With 2024 the window opens 50 years
    // back: 74 is read as 1974, but 73 would fall before it and becomes 2073.
    rtl::SetLocalClock(D(2024, 6, 1));
    EXPECT_DOUBLE_EQ(StrToDate("05/03/24"), D(2024, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDate("05/03/80"), D(1980, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDate("05/03/74"), D(1974, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDate("05/03/73"), D(2073, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDate("05/03/1973"), D(1973, 3, 5));
    // A missing year is taken from the local clock, here the pinned 2024.
    EXPECT_DOUBLE_EQ(StrToDate("05/03"), D(2024, 3, 5));
    // Without this reset the later tests would run with the clock still standing at June 2024.
    rtl::ResetLocalClock();
}

TEST(RtlDateTime, BadDatesRaiseWithTheMessage) {
    struct Case {
        std::string text;
        // The pointer type picks the overload that takes only the text, so the default settings
        // apply.
        TDateTime (*parse)(const std::string&);
        std::string message;
    };
    const Case cases[] = {{"31/02/2024", StrToDate, "'31/02/2024' is not a valid date"},
                          {"abc", StrToDate, "'abc' is not a valid date"},
                          {"2024-03-05", StrToDate, "'2024-03-05' is not a valid date"},
                          {"05/03/2024 x", StrToDateTime, "'05/03/2024 x' is not a valid date and time"},
                          {"25:00", StrToTime, "'25:00' is not a valid time"},
                          {"", StrToDateTime, "'' is not a valid date and time"}};
    for (const Case& c : cases) {
        try {
            c.parse(c.text);
            // Records the failure without leaving the test, so the remaining rows are still tried.
            ADD_FAILURE() << c.text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_DOUBLE_EQ(StrToDateDef("x", 7), 7);
}

TEST(RtlDateTime, TheLocalClockCanBePinnedOrShifted) {
    TDateTime pinned = EncodeDateTime(2024, 12, 31, 22, 30, 0, 0);
    rtl::SetLocalClock(pinned);
    EXPECT_DOUBLE_EQ(Now(), pinned);
    EXPECT_DOUBLE_EQ(Date(), D(2024, 12, 31));
    // Taking the fraction from a day number above 45000 loses a few binary digits, hence a
    // tolerance instead of equality.
    EXPECT_NEAR(Time(), EncodeTime(22, 30, 0, 0), 1e-9);
    // The offset is in days, so this is twelve hours back, and it replaces the pinned moment.
    rtl::SetLocalClockOffset(-0.5);
    // The two clocks are read one after the other, so up to one second of difference is allowed.
    EXPECT_NEAR(Now(), rtl::SystemNow() - 0.5, 1.0 / SecsPerDay);
    rtl::ResetLocalClock();
    EXPECT_NEAR(Now(), rtl::SystemNow(), 1.0 / SecsPerDay);
}

}  // namespace
