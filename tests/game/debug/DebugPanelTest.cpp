/*
 * Drives the debug panel in the shipped game scene and a spinning node in an empty world. The
 * panel tests build a scene with the static debug switch off or on, then reach buttons and the
 * level field by their paths and let a few frames pass after each input. Results are read from
 * GameManager, which holds coins and the highest level, or from fields of the component itself.
 * The switch must be set before the scene loads, and it is put back to off when each panel scene
 * ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/debug/DebugPanel.h"
#include "game/debug/Rotate.h"
#include "platform/fake/FakeServices.h"
#include "support/GameWorld.h"

namespace {
// The shipped game scene, with or without --debug.
struct DebugScene {
    FakeServices services;
    GameWorld g;
    explicit DebugScene(bool debug) {
        // Set before the load, so the panel already finds the switch in place when its scene comes
        // up.
        DebugPanel::debugSwitch = debug;
        loaded = g.w().LoadSceneFile("scenes/Main.json") != nullptr;
        g.w().Step(3);
    }
    // The switch is static and outlives the world; left on, it would show the panel in the next
    // test that loads this scene.
    ~DebugScene() { DebugPanel::debugSwitch = false; }
    Node* Find(const char* path) { return g.w().scene->Find(path); }
    void Click(const char* path) {
        ASSERT_TRUE(Input::ClickNode(Find(path))) << path;
        g.w().Step(2);
    }
    // Empties the field before the click, so the injected characters replace the old text instead
    // of adding to it. The click comes before InjectText because the field needs the focus to
    // receive it.
    void Type(const std::string& text) {
        auto* field = Find("UI/DebugPanel/BtnsPanel/LevelField")->GetComponent<InputField>();
        field->SetText("");
        Click("UI/DebugPanel/BtnsPanel/LevelField");
        Input::InjectText(text);
        g.w().Step(2);
    }
    bool loaded = false;
};
}  // namespace

TEST(DebugPanel, WithoutTheSwitchThePanelIsHiddenAndItsButtonsUnbound) {
    DebugScene s(false);
    ASSERT_TRUE(s.loaded) << s.g.w().lastError;
    Node* panel = s.Find("UI/DebugPanel");
    EXPECT_FALSE(panel->activeSelf());
    auto* addCoins = s.Find("UI/DebugPanel/BtnsPanel/AddCoinBtn")->GetComponent<Button>();
    const int coins = GameManager::GetCoinsCount();
    // The hidden button cannot be clicked, so its event is invoked directly; coins that stay put
    // show that no listener is bound.
    addCoins->onClick.Invoke();
    EXPECT_EQ(GameManager::GetCoinsCount(), coins);
    EXPECT_FALSE(s.Find("UI/DebugPanel")->GetComponent<DebugPanel>()->testingAllowed);
}

TEST(DebugPanel, WithTheSwitchItGrantsCoinsAndSetsTheTypedLevel) {
    DebugScene s(true);
    ASSERT_TRUE(s.loaded) << s.g.w().lastError;
    Node* buttons = s.Find("UI/DebugPanel/BtnsPanel");
    EXPECT_TRUE(s.Find("UI/DebugPanel")->activeInHierarchy());
    EXPECT_FALSE(buttons->activeSelf());
    s.Click("UI/DebugPanel/DebugBtn");
    ASSERT_TRUE(buttons->activeInHierarchy());

    const int coins = GameManager::GetCoinsCount();
    s.Click("UI/DebugPanel/BtnsPanel/AddCoinBtn");
    EXPECT_EQ(GameManager::GetCoinsCount(), coins + 1000);

    s.Type("7");
    s.Click("UI/DebugPanel/BtnsPanel/SetLevelBtn");
    EXPECT_EQ(GameManager::GetHighestLevel(), 7);

    s.Click("UI/DebugPanel/DebugBtn");
    EXPECT_FALSE(buttons->activeInHierarchy());
}

TEST(DebugPanel, TextThatIsNoLevelLeavesTheLevelAsItWas) {
    DebugScene s(true);
    ASSERT_TRUE(s.loaded) << s.g.w().lastError;
    s.Click("UI/DebugPanel/DebugBtn");
    auto* panel = s.Find("UI/DebugPanel")->GetComponent<DebugPanel>();
    s.Type("4");
    // Proves that typing reaches the level at all; without it the loop below could pass on a field
    // that ignores input.
    ASSERT_EQ(panel->level, 4);
    for (const char* bad : {"abc", "-3", "0", "1e3", " 5", "12a"}) {
        s.Type(bad);
        EXPECT_EQ(panel->level, 4) << bad;
    }
    // The field holds six characters; longer text past an int never reaches the level.
    int level = 4;
    EXPECT_FALSE(DebugPanel::ParseLevel("99999999999", level));
    EXPECT_FALSE(DebugPanel::ParseLevel("", level));
    EXPECT_EQ(level, 4);
    s.Click("UI/DebugPanel/BtnsPanel/SetLevelBtn");
    EXPECT_EQ(GameManager::GetHighestLevel(), 4);
}

TEST(DebugPanel, CoinsStopAtTheTopInsteadOfWrapping) {
    DebugScene s(true);
    ASSERT_TRUE(s.loaded) << s.g.w().lastError;
    // A grant of 1000 from here would give 2147484000, which is 353 above the largest 32-bit int,
    // 2147483647.
    GameManager::SetCoinsCount(2147483000);
    s.Find("UI/DebugPanel")->GetComponent<DebugPanel>()->AddTestCoins();
    EXPECT_EQ(GameManager::GetCoinsCount(), GameProgress::maxCoins) << "the saved bound";
}

TEST(Spinner, TurnsAHundredDegreesASecondAboutTheVerticalFromItsAuthoredAngles) {
    GameWorld g;
    Node* n = g.w().CreateNode("Coin");
    n->SetEulerAngles({90, 10, 0});
    n->AddComponent<Rotate>();
    g.w().Step(1);  // the first frame copies the angles, then turns
    const float start = n->GetComponent<Rotate>()->angle.y;
    // Sixty frames make one second, so y gains 100 degrees. The start value already holds one
    // frame's turn: 10 + 100/60, about 11.67.
    g.w().Step(60);
    const Rotate* r = n->GetComponent<Rotate>();
    EXPECT_NEAR(r->angle.y - start, 100.0f, 0.01f);
    EXPECT_NEAR(r->angle.x, 90.0f, 0.01f);
    EXPECT_NEAR(start, 10.0f + 100.0f / 60.0f, 0.01f);
}
