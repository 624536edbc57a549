/*
 * Checks how find_night splits records into runs of equal keys, and how compute_night_range turns
 * one run into extremes and integer axis bounds. The helpers write short record lists into one
 * shared table from index 0, so each fill replaces the start of the previous one and its results
 * have to be taken before the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <initializer_list>
#include <vector>

#include "plot/night_range.h"

namespace {

ObservationTable table;

int fill_keys(std::initializer_list<float> keys)
{
    int count = 0;
    for (float key : keys) {
        table.night_key[count] = key;
        table.hour[count] = 21.0f;
        table.value[count] = 12.0f;
        ++count;
    }
    // Replaces a key that a longer, earlier fill may have left here. With keys {0, 0} this entry
    // matches the night too, so only the count passed to find_night can end the scan.
    table.night_key[count] = 0.0f;
    return count;
}

// Each night's last index is inclusive, so the next search starts one past it: 825, 825, 825, 826,
// 826 gives 0-2, then 3-4, and first = 5 ends the loop. A count of 0 gives an empty list.
std::vector<std::pair<int, int>> nights_of(int count)
{
    std::vector<std::pair<int, int>> nights;
    for (int first = 0; first < count;) {
        int last = find_night(table, first, count);
        nights.emplace_back(first, last);
        first = last + 1;
    }
    return nights;
}

using Nights = std::vector<std::pair<int, int>>;

TEST(FindNight, ANightIsARunOfEqualKeys)
{
    EXPECT_EQ(nights_of(fill_keys({825, 825, 825, 826, 826})), (Nights{{0, 2}, {3, 4}}));
    EXPECT_EQ(nights_of(fill_keys({825, 826, 825})), (Nights{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(nights_of(fill_keys({825})), (Nights{{0, 0}}));
}

TEST(FindNight, KeyZeroIsANightAndTheScanStopsAtTheLastRecord)
{
    EXPECT_EQ(nights_of(fill_keys({825, 0, 826})), (Nights{{0, 0}, {1, 1}, {2, 2}}));
    // The entry after the last record, of key 0 too, is no record of the night.
    EXPECT_EQ(nights_of(fill_keys({0, 0})), (Nights{{0, 1}}));
}

// Gives all records the same key and passes the inclusive range 0 to count - 1 directly, so no
// closing key is needed.
NightRange range_of(std::initializer_list<std::pair<float, float>> records)
{
    int count = 0;
    for (auto [hour, value] : records) {
        table.night_key[count] = 825.0f;
        table.hour[count] = hour;
        table.value[count] = value;
        ++count;
    }
    return compute_night_range(table, 0, count - 1);
}

struct Bounds {
    std::int32_t value_top, value_bottom, hour_top, hour_bottom;
    bool operator==(const Bounds&) const = default;
};

Bounds bounds_of(const NightRange& night)
{
    return Bounds{night.value_top, night.value_bottom, night.hour_top, night.hour_bottom};
}

TEST(NightRange, BoundsAreTheTruncatedExtremesWithOneAddedToTheMaxima)
{
    // The unit is added before truncation: 12.9 + 1 = 13.9 gives 13, and 25.75 + 1 = 26.75 gives
    // 26.
    EXPECT_EQ(bounds_of(range_of({{20.5f, 12.9f}, {21.0f, 11.2f}, {25.75f, 12.5f}})),
              (Bounds{13, 11, 26, 20}));
    EXPECT_EQ(bounds_of(range_of({{21.0f, 12.0f}})), (Bounds{13, 12, 22, 21}));
    // Truncation toward zero: -0.5 + 1 gives 0, and so does -0.5 itself.
    EXPECT_EQ(bounds_of(range_of({{21.0f, -0.5f}})), (Bounds{0, 0, 22, 21}));
    EXPECT_EQ(bounds_of(range_of({{21.0f, -2.5f}, {22.0f, -7.25f}})), (Bounds{-1, -7, 23, 21}));
}

TEST(NightRange, ExtremesStartAtMinusAndPlusNinetyNine)
{
    // Neither value is below 99, so the minimum keeps its starting value.
    NightRange high = range_of({{21.0f, 150.0f}, {22.0f, 120.0f}});
    EXPECT_EQ(high.value_min, 99.0f);
    EXPECT_EQ(high.value_max, 150.0f);
    // -150 never exceeds the starting maximum of -99, so the top bound is -99 + 1 = -98.
    NightRange low = range_of({{21.0f, -150.0f}});
    EXPECT_EQ(low.value_max, -99.0f);
    EXPECT_EQ(bounds_of(low), (Bounds{-98, -150, 22, 21}));
}

TEST(NightRange, HugeExtremesSaturate)
{
    NightRange night = range_of({{1.0e20f, 1.0e21f}, {-3.0e10f, -1.0e21f}});
    EXPECT_EQ(bounds_of(night), (Bounds{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}));
    // 16777216 + 1 is not a float; in double the unit is not lost.
    EXPECT_EQ(range_of({{21.0f, 16777216.0f}}).value_top, 16777217);
}

TEST(NightRange, TruncationIsSaturatedAndTowardZero)
{
    // clang-format off
    struct { double x; std::int32_t expected; } cases[] = {
        {2.9, 2}, {-2.9, -2}, {-0.5, 0}, {2147483647.9, INT32_MAX}, {2147483648.0, INT32_MAX},
        {-2147483648.9, INT32_MIN}, {-2147483649.0, INT32_MIN}, {1e300, INT32_MAX},
        {-1e300, INT32_MIN}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(truncate_saturated(c.x), c.expected) << c.x;
}

}  // namespace
