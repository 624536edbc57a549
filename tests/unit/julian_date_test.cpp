#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "input/julian_date.h"
#include "input/time_stamp.h"

namespace {

// A stamp in a field buffer, as the readers hold it: NUL-ended, zeros after.
struct Field {
    char bytes[32];
};

Field field_of(const char* stamp)
{
    Field field{};
    std::strncpy(field.bytes, stamp, sizeof field.bytes - 1);
    return field;
}

struct JulianCase {
    const char* stamp;
    double julian;
};

TEST(JulianDate, OfKnownMoments)
{
    const JulianCase cases[] = {
        {"200001012100", 2451545.0},  // J2000.0: 2000-01-01 12:00 UT
        {"200001012101", 2451545.0 + 1.0 / 1440.0},
        {"197001010900", 2440587.5},  // 1970-01-01 00:00 UT
        {"200001010900", 2451544.5},
        {"199912313300", 2451544.5},  // the same moment on the 33-hour clock
        {"201708252010", 353950699.0 / 144.0},
        {"201708312359", 3539515859.0 / 1440.0},
        {"201708312400", 2457997.125},  // month end: 2017-09-01 00:00 JST, 08-31 15:00 UT
        {"201709010000", 2457997.125},
        {"201712310000", 2458118.125},
        {"201712313300", 2458119.5},  // year end: 2018-01-01 09:00 JST
        {"201801010000", 2458119.125},
        {"201602292100", 2457448.0},  // leap day
        {"201602283300", 2457447.5},  // 2016-02-29 09:00 JST
        {"201603010000", 2457448.125},
        {"200002292100", 2451604.0},                // 2000 divides by 400: a leap year
        {"2017082520105555", 353950699.0 / 144.0},  // bytes after the twelfth
    };
    for (const JulianCase& c : cases) {
        Field field = field_of(c.stamp);
        StampDate date{};
        ASSERT_TRUE(read_stamp_date(field.bytes, date)) << c.stamp;
        EXPECT_NEAR(julian_date(date), c.julian, 1e-7) << c.stamp;
    }
}

TEST(JulianDate, DayNumbersCountEveryDayOnce)
{
    // Consecutive days differ by one across month, year and leap-day ends.
    long long before = julian_day_number(1899, 12, 31);
    int days = 0;
    for (int year = 1900; year <= 2100; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= 31; ++day) {
                if (!is_calendar_day(year, month, day))
                    continue;
                long long number = julian_day_number(year, month, day);
                ASSERT_EQ(number, before + 1) << year << "-" << month << "-" << day;
                before = number;
                ++days;
            }
    // 51 years divide by 4, of which 1900 and 2100 are no leap years; 2000 is.
    EXPECT_EQ(days, 201 * 365 + 49);
    EXPECT_EQ(julian_day_number(2000, 1, 1), 2451545);
}

TEST(JulianDate, StampsThatAreNotRealDates)
{
    const char* stamps[] = {
        "201702290000",  // 2017 is not a leap year
        "190002291200",  // nor is 1900
        "201713010000", "201700010000", "201708320000",
        "201704310000",
        "201708253400",  // hour 34
        "201708252060",  // minute 60
        "2017082520",    // short
        "20170825x000", "2017 8252000", "",
    };
    for (const char* stamp : stamps) {
        Field field = field_of(stamp);
        StampDate date{};
        EXPECT_FALSE(read_stamp_date(field.bytes, date)) << stamp;
    }
}

struct NightCase {
    const char* stamp;
    int night;
};

TEST(JulianDate, TheNightIsDatedByItsEvening)
{
    const NightCase cases[] = {
        {"201708252130", 20170825}, {"201708260230", 20170825}, {"201708252630", 20170825},
        {"201708251800", 20170824}, {"201708251801", 20170825}, {"201708250000", 20170824},
        {"201709010100", 20170831}, {"201801010300", 20171231}, {"201712313300", 20171231},
        {"201603010100", 20160229}, {"201703010000", 20170228}, {"200003011800", 20000229},
    };
    for (const NightCase& c : cases) {
        Field field = field_of(c.stamp);
        StampDate date{};
        ASSERT_TRUE(read_stamp_date(field.bytes, date)) << c.stamp;
        EXPECT_EQ(night_date(date), c.night) << c.stamp;
    }
}

TEST(JulianDate, TheYearsAreThoseOfFourDigits)
{
    // Both ends of the calendar are real dates; a day past either is none.
    const char* real[] = {"000001010000", "000001012100", "999912313359", "999912312359"};
    for (const char* stamp : real) {
        StampDate date{};
        EXPECT_TRUE(read_stamp_date(field_of(stamp).bytes, date)) << stamp;
    }
    EXPECT_TRUE(is_calendar_day(9999, 12, 31));
    EXPECT_FALSE(is_calendar_day(10000, 1, 1));
    EXPECT_TRUE(is_calendar_day(0, 2, 29));  // year 0 divides by 400
    EXPECT_FALSE(is_calendar_day(-1, 12, 31));
    int date = 0;
    EXPECT_TRUE(read_calendar_date("99991231", 8, date));
    EXPECT_EQ(date, 99991231);
    EXPECT_TRUE(read_calendar_date("00000101", 8, date));
    EXPECT_EQ(date, 101);
}

// The night key of decode_time_stamp() is the MMDD of night_date() for
// every minute of the 33-hour clock, over the ends of months, of years and
// of leap days, in leap, common and century years: the two readings of the
// night rule never disagree.
TEST(JulianDate, TheNightKeyIsTheMonthAndDayOfTheNightsDate)
{
    struct Day {
        int year, month, day;
    };
    const Day days[] = {
        {2016, 2, 28}, {2016, 2, 29}, {2016, 3, 1},  {2017, 2, 28}, {2017, 3, 1},
        {2017, 4, 30}, {2017, 5, 1},  {2017, 8, 31}, {2017, 9, 1},  {2017, 12, 31},
        {2018, 1, 1},  {1900, 2, 28}, {1900, 3, 1},  {2000, 2, 29}, {2000, 3, 1},
        {2100, 2, 28}, {2100, 3, 1},  {0, 1, 1},     {0, 2, 29},    {9999, 12, 31},
    };
    int minutes_seen = 0;
    for (const Day& day : days)
        for (int hour = 0; hour <= 33; ++hour)
            for (int minute = 0; minute <= 59; ++minute) {
                char stamp[32] = {};
                std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d", day.year, day.month,
                              day.day, hour, minute);
                StampDate date{};
                ASSERT_TRUE(read_stamp_date(stamp, date)) << stamp;
                int month_and_day = (night_date(date) % 10000 + 10000) % 10000;
                ASSERT_EQ(decode_time_stamp(stamp).night_key, static_cast<float>(month_and_day))
                    << stamp;
                ++minutes_seen;
            }
    EXPECT_EQ(minutes_seen, static_cast<int>(std::size(days)) * 34 * 60);
}

TEST(JulianDate, CalendarDatesOfTheCommandLine)
{
    struct DateCase {
        const char* text;
        bool taken;
        int date;
    };
    const DateCase cases[] = {
        {"20170825", true, 20170825}, {"20160229", true, 20160229}, {"20170229", false, 0},
        {"2017082", false, 0},        {"201708250", false, 0},      {"2017-8-25", false, 0},
        {"20171301", false, 0},       {"+2017082", false, 0},       {"", false, 0},
    };
    for (const DateCase& c : cases) {
        int date = 0;
        EXPECT_EQ(read_calendar_date(c.text, std::strlen(c.text), date), c.taken) << c.text;
        EXPECT_EQ(date, c.date) << c.text;
    }
}

}  // namespace
