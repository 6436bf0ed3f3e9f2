// The autoplay bot at the payment station of the shipped game scene, through pointer events
// alone, after the kitchen has walked the order. The counters' cooking steps are not in yet:
// the test finishes each started portion, standing in for them.
#include <gtest/gtest.h>

#include "app/Autoplay.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/orders/OrderHandler.h"
#include "game/serving/CashHandler.h"
#include "platform/fake/FakeServices.h"
#include "support/GameWorld.h"

TEST(ServingBot, PaysEveryLevelByCardOrInCashAndTheWinMovesToTheNextLevel) {
    int cards = 0, cashes = 0, takenBack = 0;
    for (int level = 1; level <= 14; ++level) {
        FakeServices services;
        GameWorld g;
        g.prefs().SetInt(SharedPref::HighestLevel, level);
        Random::SetShared(std::make_unique<SeededRandom>(static_cast<std::uint64_t>(level)));
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        const Level* l = g.content.gameData.FindLevel(level);
        ASSERT_NE(l, nullptr);
        const int bill = g.content.OrderBill(l->myOrderMenu);
        Autoplay bot(1, static_cast<std::uint64_t>(level * 13 + 1));
        bot.finishPortion = [](DishMachineConfig& d) { d.SetCookedVar(); };
        const bool finished = g.w().StepUntil(
            [&] {
                bot.Tick();
                return bot.Done();
            },
            60 * 180);
        ASSERT_TRUE(finished) << "level " << level << "\n" << bot.Summary();
        ASSERT_FALSE(bot.Failed()) << bot.Summary();
        EXPECT_EQ(bot.levelsWon, 1);
        // The level-complete popup: the bot unlocks with coins what the next level needs (and
        // one recipe ahead when it can), or replays when the coins fall short.
        EXPECT_EQ(GameManager::GetCoinsCount(),
                  GameManager::initialCoinsCount + bill - bot.CoinsSpent());
        EXPECT_EQ(GameManager::GetHighestLevel(), bot.Replays() ? level : level + 1);
        ASSERT_EQ(bot.levelLines.size(), 1u);
        EXPECT_NE(bot.levelLines[0].find("level " + std::to_string(level) + ": "),
                  std::string::npos);
        EXPECT_NE(bot.levelLines[0].find("bill " + std::to_string(bill) + ", "), std::string::npos)
            << bot.levelLines[0];
        cards += bot.cardPayments;
        cashes += bot.cashPayments;
        takenBack += bot.notesTakenBack;
        const char* expected[] = {
            "Plus Btn Pressed", "Required items are mached",
            "Reaching here means the order menu is completed", "called", "Ok preseed",
            "Called this corrutine", "Paisa is clicked", "not free", "Here take it back you ...!!!",
            "In the loop to go to the fly position", "PAssing the point to enable gamewin popup",
            "sending ads event",
            // the kitchen's own
            "unlockdish varints count:- ",
            "Add the prepared dish to the cooking dishe variants list.",
            "Add the amount into the existing cooked dish variant.",
            "we have completed those dishes alreaady", "We are finished with the dishes menu",
            // the level-complete popup's and its unlock bars'
            "Now Calculating with false", "Opening the panel to which ever",
            "And the dish video unlock value", "The selected dish Puchasing history", "Dish ",
            "Since its already purchased", "My price is", "Can unlock the price is right",
            "Add store popup opening here", "Here when the day"};
        for (const LogLine& line : g.w().log.Lines()) {
            if (line.level == LogLevel::Info) continue;
            bool known = false;
            for (const char* e : expected) known = known || line.text.rfind(e, 0) == 0;
            EXPECT_TRUE(known) << "level " << level << ": " << line.text;
        }
    }
    EXPECT_GT(cards, 0);
    EXPECT_GT(cashes, 0);
    EXPECT_GT(takenBack, 0) << "one cash payment in five gives a note too many first";
}
