// The calendar the free unlock keeps its days in, and the daily clock over it.
#include <gtest/gtest.h>

#include <locale>

#include "ProgressionScene.h"

// Checks how days are written, read and counted, and how stored days decide the free unlock. The
// calendar tests turn day numbers into dates and month/day/year text and back, under an odd locale
// and in several time zones. The daily clock tests store a count and two such texts in the prefs,
// move the fake clock and let CalculateDayForReward rewrite the flag and the count. Locale and
// time zone are process-wide state, so the tests that change them set them back at the end.
TEST(ShortDate, ReadsOnlyRealDaysInTheGamesOneShape) {
    struct Case {
        const char* text;
        bool reads;
        CalendarDate date;
    };
    // Leading zeros are accepted, but the day must exist: 1900 divides by 100 and not by 400, so
    // it has no 29 February, while 2024 has one. The empty date in a failing row is not compared.
    const Case cases[] = {
        {"12/24/2025", true, {2025, 12, 24}},
        {"1/2/2026", true, {2026, 1, 2}},
        {"01/02/2026", true, {2026, 1, 2}},
        {"2/29/2024", true, {2024, 2, 29}},
        {"2/29/2025", false, {}},  // no leap day that year
        {"2/29/1900", false, {}},
        {"24.12.2025", false, {}},  // another culture's text
        {"2025-12-24", false, {}},
        {"24/12/2025", false, {}},  // day first: month 24
        {"12/24/25", false, {}},
        {"12/24/2025 10:00", false, {}},
        {" 12/24/2025", false, {}},
        {"12/32/2025", false, {}},
        {"0/1/2025", false, {}},
        {"123/1/2025", false, {}},
        {"", false, {}},
        {"//", false, {}},
    };
    for (const Case& c : cases) {
        const auto d = Clock::ParseShortDate(c.text);
        EXPECT_EQ(d.has_value(), c.reads) << c.text;
        // A wrong verdict is already reported above; this guard keeps an empty optional from being
        // dereferenced.
        if (d && c.reads) {
            EXPECT_EQ(*d, c.date) << c.text;
        }
    }
}

namespace {
// A locale whose numbers group every digit with a dot, so anything formatted through it shows.
struct DottedDigits : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    // The character value 1 means groups of one digit, so a year streamed through this locale
    // would come out as 2.0.2.5.
    std::string do_grouping() const override { return "\1"; }
    char do_decimal_point() const override { return ','; }
};
}  // namespace

TEST(ShortDate, RoundTripsUnderAnyLocaleAndAcrossMonthAndYearEnds) {
    UtcZone zone;
    // Setting the global locale returns the one it replaces, kept here for putting back. The new
    // locale owns the facet and deletes it.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new DottedDigits));
    // The end is exclusive: 25 December 2023 to 4 March 2024, which crosses a year end and a leap
    // day.
    for (std::int64_t day = Clock::DayNumber({2023, 12, 25}); day < Clock::DayNumber({2024, 3, 5});
         ++day) {
        const CalendarDate d = Clock::FromDayNumber(day);
        EXPECT_EQ(Clock::DayNumber(d), day);
        const auto back = Clock::ParseShortDate(Clock::ShortDate(d));
        ASSERT_TRUE(back) << Clock::ShortDate(d);
        EXPECT_EQ(*back, d);
    }
    EXPECT_EQ(Clock::ShortDate(CalendarDate{2026, 1, 1}), "1/1/2026");
    std::locale::global(previous);
    EXPECT_EQ(Clock::FromDayNumber(Clock::DayNumber({2024, 2, 28}) + 1),
              (CalendarDate{2024, 2, 29}));
    EXPECT_EQ(Clock::FromDayNumber(Clock::DayNumber({2025, 12, 31}) + 1),
              (CalendarDate{2026, 1, 1}));
    EXPECT_EQ(Clock::DayNumber({1970, 1, 1}), 0);
}

TEST(ShortDate, TheDayIsTheLocalOne) {
    // 23:30 UTC on 24 December is already the 25th two hours east and still the 24th west.
    const std::int64_t lateEvening = kDayD + 11 * 3600 + 1800;
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(Clock::ShortDate(lateEvening), "12/24/2025");
    // POSIX zone strings count hours west of UTC, so EET-2 lies two hours east and the local time
    // is 01:30 on the 25th. EST5 below gives 18:30 on the 24th.
    setenv("TZ", "EET-2", 1);
    tzset();
    EXPECT_EQ(Clock::ShortDate(lateEvening), "12/25/2025");
    EXPECT_EQ(GameTimeManager::NextDateText(lateEvening), "12/26/2025");
    setenv("TZ", "EST5", 1);
    tzset();
    EXPECT_EQ(Clock::ShortDate(lateEvening), "12/24/2025");
    setenv("TZ", "UTC", 1);
    tzset();
}

// What CalculateDayForReward makes of the days a free unlock stored.
TEST(DailyClock, FlagAndCountOnTheDaysAfterFreeUnlocks) {
    struct Case {
        const char* what;
        int unlocksOnD;    // free unlocks made on day D (-1: none ever, no dates stored)
        int dayOffset;     // today, in days after D
        const char* flag;  // "CanUnlockForFree" afterwards
        int count;         // "SameDayUnlockCount" afterwards
    };
    // The stored next date is D+1. Up to and including that day the count stays, and after it the
    // count drops to 0. Two unlocks block the flag until D+1 arrives, so a clock set back leaves
    // it "false".
    const Case cases[] = {
        {"first unlock, same day", 1, 0, "true", 1},
        {"first unlock, next day", 1, 1, "true", 1},
        {"first unlock, two days on", 1, 2, "true", 0},
        {"second unlock, same day", 2, 0, "false", 2},
        {"second unlock, next day", 2, 1, "true", 2},
        {"second unlock, two days on", 2, 2, "true", 0},
        {"second unlock, a week on", 2, 7, "true", 0},
        {"second unlock, clock set back a day", 2, -1, "false", 2},
        {"first unlock, clock set back a day", 1, -1, "true", 1},
        {"never a free unlock", -1, 0, "true", 0},
    };
    for (const Case& c : cases) {
        ProgressionScene s;
        ASSERT_TRUE(s.Load());
        Prefs& p = s.g.prefs();
        if (c.unlocksOnD >= 0) {
            p.SetInt(SharedPref::SameDayUnlockCount, c.unlocksOnD);
            p.SetString(SharedPref::DateForClaimReward, GameTimeManager::ClaimDateText(kDayD));
            p.SetString(SharedPref::DateForNextReward, GameTimeManager::NextDateText(kDayD));
        }
        // The clock moves only after the dates for day D are stored; an offset of 2 makes today 26
        // December, noon.
        s.clock->now = kDayD + c.dayOffset * kOneDay;
        GameTimeManager::instance->CalculateDayForReward();
        // The fallbacks "?" and -1 match no expected value, so a missing key fails the case.
        EXPECT_EQ(p.GetString(SharedPref::CanUnlockForFree, "?"), c.flag) << c.what;
        EXPECT_EQ(p.GetInt(SharedPref::SameDayUnlockCount, -1), c.count) << c.what;
    }
}

TEST(DailyClock, DatesTheLocaleCannotReadCountAsNoDates) {
    for (const char* claim : {"24.12.2025", "2025-12-24", "garbage"}) {
        ProgressionScene s;
        ASSERT_TRUE(s.Load());
        Prefs& p = s.g.prefs();
        // Starts from a used-up day, so the change to "true" and 0 shows that unreadable dates
        // reset it.
        p.SetInt(SharedPref::SameDayUnlockCount, 2);
        p.SetString(SharedPref::CanUnlockForFree, "false");
        p.SetString(SharedPref::DateForClaimReward, claim);
        p.SetString(SharedPref::DateForNextReward, "25.12.2025");
        GameTimeManager::instance->CalculateDayForReward();
        EXPECT_EQ(p.GetString(SharedPref::CanUnlockForFree, "?"), "true") << claim;
        EXPECT_EQ(p.GetInt(SharedPref::SameDayUnlockCount, -1), 0) << claim;
        EXPECT_TRUE(s.g.w().log.Contains("do not read as days")) << claim;
    }
}
