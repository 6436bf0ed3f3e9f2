// The shipped game scene: it loads, every station a caller can name has a camera, and the
// autoplay bot takes the orders of the first levels through pointer events alone.
#include <gtest/gtest.h>

#include "app/Autoplay.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "game/core/SharedPref.h"
#include "support/GameWorld.h"
#include "game/core/GameManager.h"
#include "game/orders/OrderHandler.h"
#include "game/presentation/CameraController.h"

TEST(MainScene, LoadsWithEveryNameableStation) {
    GameWorld g;
    ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
    CameraController* cc = CameraController::instance;
    ASSERT_NE(cc, nullptr);
    for (int p = 0; p <= static_cast<int>(CamPos::CashMachine); ++p) {
        const auto* e = cc->Entry(static_cast<CamPos>(p));
        ASSERT_NE(e, nullptr) << "station " << p;
        EXPECT_TRUE(e->myCam) << "station " << p;
    }
    EXPECT_NE(GameManager::instance, nullptr);
    EXPECT_NE(Camera::main(), nullptr);
}

TEST(MainScene, BotTakesTheOrdersOfTheFirstTenLevelsWithoutAWrongPress) {
    for (int level = 1; level <= 10; ++level) {
        GameWorld g;
        g.prefs().SetInt(SharedPref::HighestLevel, level);
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        Autoplay bot(1);
        const bool finished = g.w().StepUntil(
            [&] {
                bot.Tick();
                return bot.Done();
            },
            60 * 90);
        ASSERT_TRUE(finished) << "level " << level << "\n" << bot.Summary();
        EXPECT_FALSE(bot.Failed()) << bot.Summary();
        EXPECT_EQ(bot.wrongPresses, 0) << bot.Summary();
        EXPECT_EQ(bot.ordersTaken, 1);
        const Level* l = g.content.gameData.FindLevel(level);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(bot.linesTaken, static_cast<int>(l->myOrderMenu.size())) << "level " << level;
        int portions = 0;
        for (const OrderMenu& m : l->myOrderMenu)
            for (const VarInfo& v : m.orderedVariants) portions += v.amount;
        EXPECT_EQ(bot.plusPresses, portions) << "level " << level;
        EXPECT_EQ(GameManager::GetHighestLevel(), level) << "leaving is no win";
    }
}
