// The shipped game scene: it loads, every station a caller can name has a camera, and the
// autoplay bot takes the orders of the first levels through pointer events alone.
#include <gtest/gtest.h>

#include "app/Autoplay.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/orders/OrderHandler.h"
#include "game/presentation/CameraController.h"
#include "game/progression/SettingPopup.h"
#include "platform/fake/FakeServices.h"
#include "support/GameWorld.h"

TEST(MainScene, LoadsWithEveryNameableStation) {
    FakeServices services;  // a run always has its services; absent ones would say so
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
    // Broken references inside assets (a clip, a controller, a timeline track) only show up
    // as errors once things run: a few seconds of the main menu must log none.
    g.w().StepSeconds(5.0f);
    for (const LogLine& l : g.w().log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    for (const LogLine& l : g.w().log.Lines()) EXPECT_NE(l.level, LogLevel::Warning) << l.text;
}

TEST(MainScene, BotTakesTheOrdersOfTheFirstTenLevelsWithoutAWrongPress) {
    for (int level = 1; level <= 10; ++level) {
        FakeServices services;
        GameWorld g;
        g.prefs().SetInt(SharedPref::HighestLevel, level);
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        Autoplay bot(1);
        // The order is the subject here, and a saved level alone unlocks no recipes to cook
        // with: the counters serve each portion at once.
        bot.finishPortion = [](DishMachineConfig& d) { d.SetCookedVar(); };
        const bool finished = g.w().StepUntil(
            [&] {
                bot.Tick();
                return bot.Done();
            },
            60 * 300);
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
        EXPECT_EQ(GameManager::GetHighestLevel(), level + 1) << "cooked and paid, the level is won";
        // The order screen's own diagnostics are logged at error level on purpose; anything
        // else logged at error or warning level is a fault of the scene or the code.
        EXPECT_EQ(bot.countersReached, static_cast<int>(l->myOrderMenu.size()))
            << "the kitchen walks every dish line\n"
            << bot.Summary();
        const char* expected[] = {"Plus Btn Pressed", "Required items are mached",
                                  "Reaching here means the order menu is completed",
                                  "unlockdish varints count:- "};
        // Up to the order's hand-over: the kitchen and the payment keep their own logs.
        for (const LogLine& l : g.w().log.Lines()) {
            if (l.text.find("Reaching here means the order menu is completed") != std::string::npos)
                break;
            if (l.level == LogLevel::Info) continue;
            bool known = false;
            for (const char* e : expected) known = known || l.text.find(e) != std::string::npos;
            EXPECT_TRUE(known) << "level " << level << ": " << l.text;
        }
    }
}

TEST(MainScene, SettingsPopupSwitchesSoundAndMusicAndClosesAnimated) {
    FakeServices services;  // a run always has its services; absent ones would say so
    GameWorld g;
    g.prefs().SetInt(SharedPref::MusicLevel, 0);
    ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
    g.w().Step(2);
    GameManager* gm = GameManager::instance;
    Node* popup = gm->general.settingPopup.Get();
    ASSERT_NE(popup, nullptr);
    Node* settingsBtn = gm->general.mainMenu->Find("BottomBtns/SettingsBack/SettingsBtn");
    ASSERT_TRUE(Input::ClickNode(settingsBtn));
    g.w().Step(30);
    ASSERT_TRUE(popup->activeSelf());
    auto* sp = popup->GetComponent<SettingPopup>();
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->musicLevel, 0) << "shows the saved music level";
    EXPECT_EQ(sp->soundLevel, 100);
    // Off shows a slash and the word, not only another colour.
    auto offShown = [](const Handle<Node>& view) {
        return view.Get() && view->activeSelf() && view->Find("Slash") &&
               view->Find("Label")->GetComponent<Text>()->text == "Off";
    };
    EXPECT_TRUE(offShown(sp->musicOffView));
    EXPECT_FALSE(sp->soundOffView->activeSelf());
    ASSERT_TRUE(Input::ClickNode(sp->soundBtn->node()));
    g.w().Step(2);
    EXPECT_EQ(g.prefs().GetInt(SharedPref::SoundLevel, -1), 0);
    EXPECT_TRUE(offShown(sp->soundOffView));
    ASSERT_TRUE(Input::ClickNode(sp->musicBtn->node()));
    g.w().Step(2);
    EXPECT_EQ(g.prefs().GetInt(SharedPref::MusicLevel, -1), 100);
    EXPECT_FALSE(sp->musicOffView->activeSelf());
    ASSERT_TRUE(Input::ClickNode(sp->closeBtn->node()));
    g.w().StepSeconds(0.4f);
    EXPECT_TRUE(popup->activeSelf()) << "the close animation plays first";
    g.w().StepSeconds(0.4f);
    EXPECT_FALSE(popup->activeSelf());
}

TEST(MainScene, RandomTapsAndPointerStormsNeverBreakTheGame) {
    // Each seed plays ninety seconds of taps and drags; every tenth second also brings a
    // storm: a burst of 3,000 events, past the input queue's bound, nonsense included.
    for (const std::uint64_t seed : {12345u, 7u, 2024u, 31337u}) {
        SCOPED_TRACE(seed);
        FakeServices services;  // a run always has its services; absent ones would say so
        GameWorld g;
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        SeededRandom taps(seed);
        const glm::vec2 screen(540, 960);
        bool sawLevel = false, sawOrderCard = false;
        int storms = 0;
        for (int frame = 0; frame < 60 * 90; ++frame) {
            const glm::vec2 p(taps.Value() * screen.x, taps.Value() * screen.y);
            const int gesture = taps.Int(10);
            if (frame % 600 == 300) {  // a storm
                ++storms;
                for (int k = 0; k < 3000; ++k)
                    Input::InjectPointer(
                        static_cast<PointerPhase>(taps.Int(3)),
                        glm::vec2(taps.Value() * 4000.0f - 2000.0f, k % 7 == 0 ? NAN : 480.0f));
            } else if (gesture < 6) {  // a tap
                Input::InjectPointer(PointerPhase::Down, p);
                Input::InjectPointer(PointerPhase::Up, p);
            } else if (gesture < 8) {  // a drag
                Input::InjectPointer(PointerPhase::Down, p);
                for (int k = 1; k <= 5; ++k)
                    Input::InjectPointer(PointerPhase::Move, p + glm::vec2(0.0f, -40.0f * k));
                Input::InjectPointer(PointerPhase::Up, p + glm::vec2(0.0f, -200.0f));
            }
            g.w().Step();
            if (CameraController* cc = CameraController::instance)
                sawLevel = sawLevel || cc->curCamPos != CamPos::Play;
            if (OrderHandler* oh = OrderHandler::instance)
                sawOrderCard = sawOrderCard || oh->linesPresented > 0;
        }
        EXPECT_TRUE(sawLevel) << "the taps never started a level: the test would prove little";
        EXPECT_TRUE(sawOrderCard);
        EXPECT_EQ(storms, 9);
        EXPECT_TRUE(g.w().log.Contains("dropped")) << "the storms reached the input queue's bound";
        ASSERT_NE(GameManager::instance, nullptr);
        ASSERT_NE(CameraController::instance, nullptr);
        const char* expected[] = {
            "Plus Btn Pressed", "Minus Btn Pressed", "Required items are mached",
            "Reaching here means the order menu is completed", "pointer event(s)",
            // The recipe book's and the unlock bars' own diagnostics.
            "Now Calculating with false", "Opening the panel to which ever",
            "And the dish video unlock value", "Puchasing history", "is already purchased",
            "Since its already purchased", "My price is", "Can unlock the price is right",
            "Setting the date for recieve", "Add store popup opening here", "Here when the day",
            "Opening web addresses not available", "No privacy-policy address is set",
            "unlockdish varints count:- "};
        for (const LogLine& l : g.w().log.Lines()) {
            if (l.level == LogLevel::Info) continue;
            bool known = false;
            for (const char* e : expected) known = known || l.text.find(e) != std::string::npos;
            EXPECT_TRUE(known) << l.text;
        }
        // However the taps fell, one of the two bars is up and the order screen only in a
        // level.
        GameManager* gm = GameManager::instance;
        EXPECT_NE(gm->general.backPanel->activeSelf(), gm->general.coinBar->activeSelf());
    }
}
