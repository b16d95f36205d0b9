// The bounded map behind the text texture cache: it keeps what is used and hands back what
// it forgets.
#include <gtest/gtest.h>

#include <string>

#include "gl/LruMap.h"

namespace tessival
{
// Finding "a" makes it the most recent. Inserting "d" then evicts "b" and returns its value 2.
TEST (LruMap, ForgetsTheLeastRecentlyUsedEntryWhenFull)
{
    LruMap<std::string, int> map (3);
    EXPECT_FALSE (map.insert ("a", 1).has_value());
    EXPECT_FALSE (map.insert ("b", 2).has_value());
    EXPECT_FALSE (map.insert ("c", 3).has_value());
    ASSERT_NE (map.find ("a"), nullptr); // now b is the oldest

    EXPECT_EQ (map.insert ("d", 4), 2);
    EXPECT_EQ (map.size(), 3u);
    EXPECT_EQ (map.find ("b"), nullptr);
    ASSERT_NE (map.find ("a"), nullptr);
    EXPECT_EQ (*map.find ("a"), 1);
    EXPECT_EQ (*map.find ("d"), 4);
}

// The two keys looked up every round are never evicted. The first six stream inserts fill the
// remaining 8 - 2 slots, and each of the other 494 evicts a stream entry, whose value is always at
// least 0.
TEST (LruMap, EntriesUsedAllTheTimeOutliveAStreamOfNewOnes)
{
    LruMap<std::string, int> map (8);
    map.insert ("0 dB", -1);
    map.insert ("-12 dB", -2);
    int forgotten = 0;
    for (int i = 0; i < 500; ++i)
    {
        ASSERT_NE (map.find ("0 dB"), nullptr) << i;
        ASSERT_NE (map.find ("-12 dB"), nullptr) << i;
        if (const auto old = map.insert ("In: " + std::to_string (i), i))
        {
            EXPECT_GE (*old, 0);
            ++forgotten;
        }
        EXPECT_LE (map.size(), 8u);
    }
    EXPECT_EQ (forgotten, 500 - 6);
}

// Reinserting "a" returns 1 and leaves the size at 1. After "b" is added the values sum to 5 + 2 =
// 7.
TEST (LruMap, ReplacingAKeyHandsBackItsOldValue)
{
    LruMap<std::string, int> map (2);
    map.insert ("a", 1);
    EXPECT_EQ (map.insert ("a", 5), 1);
    EXPECT_EQ (map.size(), 1u);
    EXPECT_EQ (*map.find ("a"), 5);

    map.insert ("b", 2);
    int sum = 0;
    map.forEachValue ([&sum] (int value) { sum += value; });
    EXPECT_EQ (sum, 7);
    map.clear();
    EXPECT_EQ (map.size(), 0u);
    EXPECT_EQ (map.find ("a"), nullptr);
}
} // namespace tessival
