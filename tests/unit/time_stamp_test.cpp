#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "input/time_stamp.h"

namespace {

struct StampCase {
    const char* stamp;
    float night_key;
    float hour;
};

void expect_stamps(const StampCase* cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        char field[32] = {};
        std::strncpy(field, cases[i].stamp, sizeof field - 1);
        StampTime time = decode_time_stamp(field);
        EXPECT_EQ(time.night_key, cases[i].night_key) << cases[i].stamp;
        EXPECT_EQ(time.hour, cases[i].hour) << cases[i].stamp;
    }
}

TEST(TimeStamp, GivesTheNightAndItsHour)
{
    const StampCase cases[] = {
        {"201708252130", 825.0f, 21.5f},
        {"201708260230", 825.0f, 26.5f},  // after midnight: the same night
        {"201708251800", 824.0f, 42.0f},  // 18:00 ends the previous night
        {"201708251801", 825.0f, static_cast<float>(18.0f + 1 * (1.0L / 60.0L))},
        {"201708252359", 825.0f, static_cast<float>(23.0f + 59 * (1.0L / 60.0L))},
        {"2017082521305555", 825.0f, 21.5f},  // bytes after the twelfth are ignored
    };
    expect_stamps(cases, std::size(cases));
}

TEST(TimeStamp, TheNightBeforeTheFirstOfAMonthIsTheMonthsEve)
{
    const StampCase cases[] = {
        {"201709010200", 831.0f, 26.0f},
        {"201801010300", 1231.0f, 27.0f},
        {"201603010100", 229.0f, 25.0f},  // leap year
        {"201703010100", 228.0f, 25.0f},
        {"200003010100", 229.0f, 25.0f},  // divisible by 400: leap
        {"190003010100", 228.0f, 25.0f},  // divisible by 100: not leap
        {"201705010000", 430.0f, 24.0f},
        {"201709012000", 901.0f, 20.0f},  // an evening record is its own night
    };
    expect_stamps(cases, std::size(cases));
}

TEST(TimeStamp, StampsThatAreNoDateKeepThePlainRule)
{
    const StampCase cases[] = {
        {"201709310100", 930.0f, 25.0f},   // no 31 September
        {"201702290100", 228.0f, 25.0f},   // no 29 February in 2017
        {"201713010100", 1300.0f, 25.0f},  // no month 13
        {"201700010100", 0.0f, 25.0f},     // month 0: key 0
        {"2O1709010100", 900.0f, 25.0f},   // a letter in the year
        {"201708000100", 799.0f, 25.0f},   // day 0
    };
    expect_stamps(cases, std::size(cases));
}

TEST(TimeStamp, BytesThatAreNoDigitsCountTheirCodeMinusZero)
{
    // A four-byte stamp leaves zeros in the buffer: every position is worth -48.
    // Hour -528 - 528/60 is before 18:00, so 24 is added and the key drops by one.
    const StampCase cases[] = {
        {"2017", -53329.0f, static_cast<float>(-528.0f + -528 * (1.0L / 60.0L)) + 24.0f},
        {"2017:8252130", 10825.0f, 21.5f},
    };
    expect_stamps(cases, std::size(cases));
}

TEST(TimeStamp, EveryHourAndMinuteGivesItsExtendedSum)
{
    // Every pair of digit pairs, clock times and others: hh + mm/60 with the
    // minutes' part and the sum each rounded in extended precision, then the
    // sum to single, and 24 added at or before 18:00.
    for (int hh = 0; hh < 100; ++hh)
        for (int mm = 0; mm < 100; ++mm) {
            char stamp[13];
            std::snprintf(stamp, sizeof stamp, "20170825%02d%02d", hh, mm);
            volatile long double one_sixtieth = 1.0L / 60.0L;  // worked out when the test runs
            float hour = static_cast<float>(static_cast<float>(hh) + mm * one_sixtieth);
            if (!(hour > 18.0f))
                hour = hour + 24.0f;
            ASSERT_EQ(decode_time_stamp(stamp).hour, hour) << stamp;
        }
}

}  // namespace
