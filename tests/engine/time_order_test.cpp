/*
 * Checks sortByTime against std::stable_sort on lists of several shapes. The helper numbers the
 * entries by list position, sorts one copy each way and compares the positions, so two entries
 * with equal times that change places make the test fail. The shapes run from empty and single
 * lists to ascending, newest-first and shuffled ones with many ties.
 */
#include "engine/time_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

// Entries in list order from their times; the expected order is a stable sort by time.
void expectTimeOrder(const std::vector<std::int64_t>& times, const std::string& name)
{
    std::vector<TimedIndex> entries;
    for (std::uint32_t i = 0; i < times.size(); ++i) {
        entries.push_back({times[i], i});
    }
    auto expected = entries;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const TimedIndex& a, const TimedIndex& b) { return a.millis < b.millis; });
    sortByTime(entries);
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The positions are unique, so comparing them alone settles the order, ties included. A
        // failed ASSERT leaves only this helper, so the later shapes still run.
        ASSERT_EQ(entries[i].index, expected[i].index) << name << " at " << i;
    }
}

TEST(TimeOrder, StableWhateverTheInputShape)
{
    // The fixed seed gives the same times in each run.
    std::mt19937 rng(7);
    const auto sized = [](int n, auto time) {
        std::vector<std::int64_t> v;
        for (int i = 0; i < n; ++i) {
            v.push_back(time(i));
        }
        return v;
    };
    expectTimeOrder({}, "empty");
    expectTimeOrder({5}, "one");
    expectTimeOrder(sized(500, [](int i) { return i / 3; }), "ascending with ties");
    expectTimeOrder(sized(500, [](int i) { return 1000 - i / 4; }), "newest first with ties");
    // Newest first by opening, closed a little later: reversed with local disorder.
    expectTimeOrder(sized(2000, [&](int i) { return 100 * (2000 - i) + static_cast<int>(rng() % 700); }),
                    "nearly newest first");
    expectTimeOrder(sized(2000, [&](int) { return static_cast<std::int64_t>(rng() % 50); }),
                    "shuffled with ties");
    expectTimeOrder({kUnreadableMillis, 3, kUnreadableMillis, 1}, "unreadable first");
}

} // namespace
} // namespace qm
