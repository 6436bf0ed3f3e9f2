// The bot cooks shipped levels by pointer events only, each level started from a saved highest
// level, with every dish line finished and no step stuck.
#include <gtest/gtest.h>

#include "app/Autoplay.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/InteractionHandler.h"
#include "support/KitchenScene.h"

namespace {
// Plays one level from the menu to the bill; the bot makes its seeded mistakes on the way.
void CookLevel(int levelId, unsigned seed) {
    GameWorld g;
    const Level* level = nullptr;
    for (const Level& l : g.content.gameData.allLevels)
        if (l.levelID == levelId) level = &l;
    ASSERT_NE(level, nullptr) << "no level " << levelId;
    g.prefs().SetInt(SharedPref::HighestLevel, levelId);
    GameWorld::BuyVariantsDueBy(levelId);
    ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
    Autoplay bot(1, seed);
    const bool done = g.w().StepUntil(
        [&] {
            bot.Tick();
            return bot.Done();
        },
        60 * 900);
    const std::string s = bot.Summary();
    ASSERT_TRUE(done) << "level " << levelId << "\n" << s;
    ASSERT_FALSE(bot.Failed()) << "level " << levelId << "\n" << s;
    const int lines = static_cast<int>(level->myOrderMenu.size());
    int portions = 0;
    for (const OrderMenu& m : level->myOrderMenu)
        for (const VarInfo& v : m.orderedVariants) portions += v.amount;
    EXPECT_EQ(bot.kitchenLines, lines) << s;
    EXPECT_EQ(bot.portionsSeen, portions) << s;
    EXPECT_EQ(bot.billsLogged, 1) << s;
    ASSERT_NE(DishMachinesHandler::instance, nullptr);
    EXPECT_EQ(DishMachinesHandler::instance->lastBill, g.content.OrderBill(level->myOrderMenu))
        << s;
    EXPECT_NE(s.find("cooked"), std::string::npos) << s;
    InteractionHandler::AllowInteraction = false;
}

class ShippedLevel : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevel, TheBotCooksItsOrderByPointerEvents) {
    CookLevel(GetParam(), static_cast<unsigned>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(OneToFifty, ShippedLevel, ::testing::Range(1, 51));
}  // namespace
