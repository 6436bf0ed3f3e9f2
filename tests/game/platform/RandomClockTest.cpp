/*
 * Checks the replaceable sources of randomness and time. The seeded source must give repeatable,
 * bounded and even draws, and the scripted one must hand out its queue in order. The shared random
 * source and the shared clock outlive a test, so a test that swaps one also puts the former one
 * back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/Clock.h"
#include "platform/Random.h"

TEST(Random, SameSeedSameDrawsAndValuesStayInRange) {
    SeededRandom a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const float va = a.Value();
        EXPECT_EQ(va, b.Value());
        EXPECT_GE(va, 0.0f);
        EXPECT_LE(va, 1.0f);
        const int ia = a.Int(7);
        EXPECT_EQ(ia, b.Int(7));
        EXPECT_GE(ia, 0);
        EXPECT_LT(ia, 7);
        // Once differs is true the short circuit stops drawing from c, so a single unequal value
        // settles it.
        differs = differs || c.Value() != va;
    }
    EXPECT_TRUE(differs) << "another seed gives another run";
}

TEST(Random, IntegersCoverTheirRangeEvenly) {
    SeededRandom r(7);
    std::array<int, 5> counts{};
    const int draws = 50'000;
    for (int i = 0; i < draws; ++i) ++counts[static_cast<std::size_t>(r.Int(5))];
    // 50'000 draws over 5 values make 10'000 each, so counts from 9'000 to 11'000 pass.
    for (int c : counts) EXPECT_NEAR(c, draws / 5, draws / 50) << "within 10% of even";
    EXPECT_EQ(r.Int(1), 0);
    EXPECT_EQ(r.Int(0), 0) << "an empty range gives 0 instead of failing";
    EXPECT_EQ(r.Int(-3), 0);
    EXPECT_EQ(r.Range(5, 5), 5);
}

TEST(Random, ScriptedSourceHandsOutItsQueueThenFixedValues) {
    ScopedRandom scope(std::make_unique<ScriptedRandom>());
    // This cast is valid only while scope keeps the scripted source installed.
    auto& s = static_cast<ScriptedRandom&>(Random::Shared());
    s.PushValue(0.25f);
    s.PushValue(7.0f);  // clamped into [0, 1]
    s.PushInt(9);       // clamped below n
    EXPECT_FLOAT_EQ(Random::Shared().Value(), 0.25f);
    EXPECT_FLOAT_EQ(Random::Shared().Value(), 1.0f);
    EXPECT_FLOAT_EQ(Random::Shared().Value(), 0.0f) << "an empty queue gives 0";
    EXPECT_EQ(Random::Shared().Int(3), 2);
    EXPECT_EQ(s.valueDraws, 3);
    EXPECT_EQ(s.intDraws, 1);
}

TEST(Clock, ShortDateIsMonthDayYearAndTheFakeAdvances) {
    EXPECT_EQ(Clock::ShortDate(0), "1/1/1970");
    // This is 20'445 whole days after the epoch, so adding 86'400 seconds moves to the next date.
    EXPECT_EQ(Clock::ShortDate(1'766'448'000), "12/23/2025");
    FakeClock f(1'766'448'000);
    f.Advance(86'400);
    EXPECT_EQ(Clock::ShortDate(f.Now()), "12/24/2025");
    // SetShared returns the clock it replaces, which is kept here and put back below.
    auto old = Clock::SetShared(std::make_unique<FakeClock>(5));
    EXPECT_EQ(Clock::Shared().Now(), 5);
    Clock::SetShared(std::move(old));
}
