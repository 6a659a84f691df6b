#include <gtest/gtest.h>

#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

TDateTime D(Word y, Word m, Word d) { return EncodeDate(y, m, d); }

TEST(RtlDateTime, DayNumbersFromTheEpoch) {
    EXPECT_DOUBLE_EQ(D(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(D(1899, 12, 31), 1);
    EXPECT_DOUBLE_EQ(D(1900, 1, 1), 2);
    EXPECT_DOUBLE_EQ(D(1970, 1, 1), 25569);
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
    EXPECT_THROW(D(1900, 2, 29), EConvertError);
    try {
        EncodeTime(24, 0, 0, 0);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid argument to time encode");
    }
}

TEST(RtlDateTime, DecodeRoundTripsAndRoundsToTheMillisecond) {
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
    EXPECT_EQ(y, 2025);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(h, 0);
    // Before the epoch the fraction is still the time of day.
    DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
    EXPECT_EQ(d, 29);
    EXPECT_EQ(h, 6);
}

TEST(RtlDateTime, MomentsOutsideTheCalendarHaveNoParts) {
    Word y, m, d;
    DecodeDate(1e12, y, m, d);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(FormatDateTime("dddd mmmm", -1e9), " ");
}

TEST(RtlDateTime, WeekDays) {
    EXPECT_EQ(DayOfWeek(D(1899, 12, 30)), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(D(2024, 3, 3)), 1);    // Sunday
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
    const MonthCase cases[] = {{D(2024, 1, 31), 1, D(2024, 2, 29)},  {D(2023, 1, 31), 1, D(2023, 2, 28)},
                               {D(2024, 12, 15), 1, D(2025, 1, 15)}, {D(2025, 1, 15), -1, D(2024, 12, 15)},
                               {D(2024, 3, 31), -1, D(2024, 2, 29)}, {D(2024, 2, 29), 12, D(2025, 2, 28)},
                               {D(2024, 5, 31), 13, D(2025, 6, 30)}, {D(2024, 1, 1), -25, D(2021, 12, 1)}};
    for (const MonthCase& c : cases) EXPECT_DOUBLE_EQ(IncMonth(c.from, c.months), c.expected);
    EXPECT_DOUBLE_EQ(IncMonth(D(2024, 1, 31) + 0.5, 1), D(2024, 2, 29) + 0.5);
    EXPECT_DOUBLE_EQ(IncYear(D(2024, 2, 29)), D(2025, 2, 28));
}

TEST(RtlDateTime, DayArithmeticAcrossMonthAndYearEnds) {
    EXPECT_DOUBLE_EQ(IncDay(D(2024, 2, 28)), D(2024, 2, 29));
    EXPECT_DOUBLE_EQ(IncDay(D(2024, 2, 29)), D(2024, 3, 1));
    EXPECT_DOUBLE_EQ(IncDay(D(2023, 2, 28)), D(2023, 3, 1));
    EXPECT_DOUBLE_EQ(IncDay(D(2024, 12, 31)), D(2025, 1, 1));
    EXPECT_DOUBLE_EQ(IncDay(D(2025, 1, 1), -1), D(2024, 12, 31));
    EXPECT_DOUBLE_EQ(D(2025, 1, 1) - D(2024, 1, 1), 366);
    EXPECT_EQ(DaysBetween(D(2024, 3, 1), D(2024, 2, 1)), 29);
    EXPECT_EQ(DaysBetween(D(2024, 1, 1) + 0.75, D(2024, 1, 3) + 0.25), 1);
    // Approximate, by the mean month length: 60 days are not yet two months.
    EXPECT_EQ(MonthsBetween(D(2024, 1, 31), D(2024, 2, 29)), 0);
    EXPECT_EQ(MonthsBetween(D(2024, 1, 15), D(2024, 3, 15)), 1);
    EXPECT_EQ(MonthsBetween(D(2024, 3, 15), D(2024, 1, 14)), 2);
    EXPECT_EQ(YearsBetween(D(2020, 2, 29), D(2024, 2, 28)), 3);
    EXPECT_DOUBLE_EQ(IncHour(D(2024, 12, 31) + 23.0 / 24), D(2025, 1, 1));
    EXPECT_DOUBLE_EQ(IncMinute(D(2024, 1, 1), -1), D(2023, 12, 31) + EncodeTime(23, 59, 0, 0));
    EXPECT_EQ(MinutesBetween(D(2024, 1, 1), D(2024, 1, 1) + EncodeTime(3, 0, 0, 0)), 180);
    EXPECT_DOUBLE_EQ(EndOfTheMonth(D(2024, 2, 10)), D(2024, 2, 29) + EncodeTime(23, 59, 59, 999));
    EXPECT_DOUBLE_EQ(StartOfTheMonth(D(2024, 2, 10) + 0.3), D(2024, 2, 1));
    EXPECT_EQ(DaysInMonth(D(2100, 2, 1)), 28);
    EXPECT_EQ(CompareDate(D(2024, 1, 1) + 0.9, D(2024, 1, 1)), 0);
    EXPECT_EQ(CompareDateTime(D(2024, 1, 1) + 0.9, D(2024, 1, 1)), 1);
}

struct FormatCase {
    std::string format;
    std::string expected;
};

TEST(RtlDateTime, FormatDateTimeTable) {
    TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    const FormatCase cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},     {"d/m/yy", "5/3/24"},         {"hh:nn:ss", "14:07:09"},
        {"hh:mm", "14:07"},               {"h:n:s.zzz", "14:7:9.045"},  {"yyyy-mm-dd hh:nn", "2024-03-05 14:07"},
        {"ddd dddd", "ter terça-feira"},   {"mmm mmmm", "mar março"},    {"c", "05/03/2024 14:07:09"},
        {"ddddd", "05/03/2024"},          {"t", "14:07"},               {"tt", "14:07:09"},
        {"hh:nn am/pm", "02:07 pm"},      {"h AMPM", "2 PM"},           {"'dia' dd", "dia 05"},
        {"\"hh\" hh", "hh 14"},           {"yyyymmdd", "20240305"},     {"DD/MM/YYYY", "05/03/2024"},
        {"dddddd", "terça-feira, 5 de março de 2024"}};
    for (const FormatCase& c : cases) EXPECT_EQ(FormatDateTime(c.format, dt), c.expected) << c.format;
    EXPECT_EQ(FormatDateTime("c", D(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(DateToStr(dt), "05/03/2024");
    EXPECT_EQ(TimeToStr(dt), "14:07:09");
    EXPECT_EQ(DateTimeToStr(dt), "05/03/2024 14:07:09");
    EXPECT_EQ(FormatDateTime("hh:nn am/pm", EncodeTime(0, 30, 0, 0)), "12:30 am");
}

TEST(RtlDateTime, ParsingFollowsTheShortDateFormat) {
    EXPECT_DOUBLE_EQ(StrToDate("05/03/2024"), D(2024, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDate(" 5/3/2024 "), D(2024, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2024 14:07:09"), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2024 14:07"), EncodeDateTime(2024, 3, 5, 14, 7, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2024"), D(2024, 3, 5));
    EXPECT_DOUBLE_EQ(StrToTime("14:07:09.5"), EncodeTime(14, 7, 9, 500));
    EXPECT_DOUBLE_EQ(StrToTime("2:07 PM"), EncodeTime(14, 7, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime("14:07"), EncodeTime(14, 7, 0, 0));
    TFormatSettings iso = TFormatSettings::Brazil();
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.DateSeparator = '-';
    EXPECT_DOUBLE_EQ(StrToDate("2024-03-05", iso), D(2024, 3, 5));
}

TEST(RtlDateTime, TwoDigitYearsUseTheCenturyWindow) {
    rtl::SetLocalClock(D(2024, 6, 1));
    EXPECT_DOUBLE_EQ(StrToDate("05/03/24"), D(2024, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDate("05/03/80"), D(1980, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDate("05/03/74"), D(1974, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDate("05/03/73"), D(2073, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDate("05/03/1973"), D(1973, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDate("05/03"), D(2024, 3, 5));
    rtl::ResetLocalClock();
}

TEST(RtlDateTime, BadDatesRaiseWithTheMessage) {
    struct Case {
        std::string text;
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
    EXPECT_NEAR(Time(), EncodeTime(22, 30, 0, 0), 1e-9);
    rtl::SetLocalClockOffset(-0.5);
    EXPECT_NEAR(Now(), rtl::SystemNow() - 0.5, 1.0 / SecsPerDay);
    rtl::ResetLocalClock();
    EXPECT_NEAR(Now(), rtl::SystemNow(), 1.0 / SecsPerDay);
}

}  // namespace
