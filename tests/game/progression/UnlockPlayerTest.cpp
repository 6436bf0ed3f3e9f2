// The bot's visit to the level-complete popup, through pointer events only: what it buys,
// when it replays, and that the save matches.
#include <gtest/gtest.h>

#include "ProgressionScene.h"
#include "app/Autoplay.h"
#include "app/UnlockPlayer.h"

namespace {
// Don 1 3 6, Wap 8, Cof 2 12, Bak 4, Chl 10, Piz 15.
std::vector<DishData> Tables() {
    // Each pair is unlock level, then price. The list position decides the flag in the purchase
    // string, so Wap at level 34 is the sixth flag in "0,0,0,0,0,1". It is also priced below every
    // other Wap recipe, so being cheapest and being first in the list cannot be confused.
    return {MakeDish(DishCode::Don, {{1, 0}, {3, 40}, {6, 90}}),
            MakeDish(DishCode::Wap, {{8, 100}, {30, 60}, {31, 70}, {32, 80}, {33, 90}, {34, 45}}),
            MakeDish(DishCode::Cof, {{2, 30}, {12, 120}}),
            MakeDish(DishCode::Bak, {{4, 50}}),
            MakeDish(DishCode::Chl, {{10, 150}}),
            MakeDish(DishCode::Piz, {{15, 200}})};
}
}  // namespace

TEST(UnlockPlayer, UnlocksWhatIsDueReplaysWhenShortAndBuysAheadWhenItCan) {
    struct Case {
        const char* what;
        int wonLevel, coins;
        bool videoReady;
        UnlockPlayer::Outcome outcome;
        int coinsAfter, highestAfter;
        const char* donAfter;
        const char* wapAfter;
    };
    const Case cases[] = {
        {"due Don 3 bought, nothing ahead affordable", 2, 60, false,
         UnlockPlayer::Outcome::Continued, 20, 3, "1,1,0", "0,0,0,0,0,0"},
        {"short and no video: replay, nothing changes", 2, 30, false,
         UnlockPlayer::Outcome::Replayed, 30, 2, "1,0,0", "0,0,0,0,0,0"},
        {"short with videos: unlocked without coins", 2, 30, true, UnlockPlayer::Outcome::Continued,
         30, 3, "1,1,0", "0,0,0,0,0,0"},
        // After Don 3 (40) there are 260; the next milestone (Bak 4) keeps 50 aside, and the
        // cheapest recipe ahead is Wap 34 for 45, last in its list: scrolled to.
        {"rich: the due one and one ahead", 2, 300, false, UnlockPlayer::Outcome::Continued, 215, 3,
         "1,1,0", "0,0,0,0,0,1"},
        {"ahead only when the next milestone stays paid", 2, 130, false,
         UnlockPlayer::Outcome::Continued, 90, 3, "1,1,0", "0,0,0,0,0,0"},
    };
    // In the last case 130 - 40 leaves 90. With 50 kept aside for Bak 4, 40 is free to spend,
    // which is less than the 45 for Wap 34, so nothing ahead is bought and 90 remains.
    for (const Case& c : cases) {
        ProgressionScene s;
        s.Dishes(Tables());
        ASSERT_TRUE(s.Load());
        s.fakes.ads->rewardedReady = c.videoReady;
        s.Win(c.wonLevel, 10, c.coins);
        UnlockPlayer bot;
        bot.Begin();
        // Starts as Busy, an outcome that no case expects, so a bot that never finishes fails the
        // outcome check below.
        UnlockPlayer::Outcome out = UnlockPlayer::Outcome::Busy;
        s.g.w().StepUntil(
            [&] {
                // Pays out a video the bot may have started on an earlier tick. The result is
                // ignored because on many ticks no video is waiting.
                s.fakes.ads->EarnReward();
                out = bot.Tick();
                return out != UnlockPlayer::Outcome::Busy;
            },
            60 * 60);
        EXPECT_EQ(out, c.outcome) << c.what;
        s.g.w().StepSeconds(1.0f);
        EXPECT_FALSE(s.wp->node()->activeSelf()) << c.what;
        EXPECT_EQ(GameManager::GetCoinsCount(), c.coinsAfter) << c.what;
        EXPECT_EQ(s.Highest(), c.highestAfter) << c.what;
        EXPECT_EQ(GameManager::GetPurhcaseString(DishCode::Don), c.donAfter) << c.what;
        EXPECT_EQ(GameManager::GetPurhcaseString(DishCode::Wap), c.wapAfter) << c.what;
        // The bot's own count must match the balance: 300 - 215 = 85, which is 40 + 45. In the
        // video case it must be 0.
        EXPECT_EQ(bot.coinsSpent, c.coins - c.coinsAfter) << c.what;
    }
}

TEST(UnlockPlayer, TheBotTakesOverTheWinPopupAndWritesTheCampaignLine) {
    ProgressionScene s;
    s.Dishes(Tables());
    ASSERT_TRUE(s.Load());
    Autoplay bot(1);
    s.Win(2, 40, 200);
    ASSERT_TRUE(s.g.w().StepUntil(
        [&] {
            bot.Tick();
            return bot.Done();
        },
        60 * 60));
    EXPECT_FALSE(bot.Failed()) << bot.Summary();
    EXPECT_EQ(bot.levelsWon, 1);
    // The balance of 200 already holds the bill. After Don 3, 160 is left; minus the 50 kept for
    // Bak 4 that is 110, enough for Wap 34 at 45.
    EXPECT_EQ(bot.Purchases(), 2) << bot.Summary();  // Don 3, and the cheapest ahead
    ASSERT_EQ(bot.levelLines.size(), 1u);
    // The numbers after # count from 1 in the dish's table, so they are not levels: Don#2 unlocks
    // at 3 and Wap#6 at 34. The coins are those left at the end, 200 - 40 - 45 = 115.
    EXPECT_EQ(bot.levelLines[0],
              "level 2: bill 40, coins 115, Don#2 coins 40, Wap#6 coins 45 (ahead)");
    EXPECT_EQ(s.Highest(), 3);
}
