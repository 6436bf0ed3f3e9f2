// The counters' tutorials: starting, stepping, storing and breaking off, on two hand-made
// counters; then a fresh save's first levels played by the bot on the shipped game scene.
#include <gtest/gtest.h>

#include <map>
#include <variant>

#include "TutorialLevel.h"
#include "app/Autoplay.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/progression/TutorialManager.h"
#include "support/GameWorld.h"

namespace {
// Donut: tutorial 1 (a tap on the overlay, then an action) and 4, whose step points at an
// object the counter lacks. Coffee: tutorial 2 (one action) and the serve tutorial 10.
constexpr const char* kScene = R"({ "name": "T", "nodes": [
  { "name": "Overlay", "active": false, "components": [ { "type": "BoxCollider", "size": [1, 0.01, 1] } ] },
  { "name": "Don", "components": [
    { "type": "DishMachineConfig", "myName": "DonutCounter", "previewCanvas": "Preview",
      "spawnPoint": "Spawn", "ingPreBars": [] },
    { "type": "TutorialManager", "dmc": "/Don", "blackLayer": "/Overlay",
      "myTutObjects": [
        { "name": "worktop", "ing_id": 0, "handImg": "Hand0", "bL_Position": [1, 2, 3],
          "bL_LocalScale": [1.5, 1, 1], "bL_Rotaion": [0, 90, 0] },
        { "name": "tray", "ing_id": 1, "handImg": "Hand1", "bL_Position": [4, 2, 3],
          "bL_LocalScale": [0.3, 1, 0.3] } ],
      "machineTutList": [
        { "tutName": "first", "myTutId": 1, "allTutDetails": [
          { "tutObjId": 0, "clickOnBL": true, "MyTxt": "Tap to start", "myTxtPos": "TopText" },
          { "tutObjId": 1, "MyTxt": "Tap the tray", "myTxtPos": "BottomText" } ] },
        { "tutName": "broken", "myTutId": 4, "allTutDetails": [ { "tutObjId": 9 } ] } ] } ],
    "children": [ { "name": "Preview" }, { "name": "Spawn" },
                  { "name": "Hand0", "active": false }, { "name": "Hand1", "active": false } ] },
  { "name": "Cof", "components": [
    { "type": "DishMachineConfig", "myName": "CoffeeCounter", "previewCanvas": "Preview",
      "spawnPoint": "Spawn", "ingPreBars": [] },
    { "type": "TutorialManager", "blackLayer": "/Overlay",
      "myTutObjects": [ { "ing_id": 1, "handImg": "Hand1" } ],
      "machineTutList": [
        { "myTutId": 2, "allTutDetails": [ { "tutObjId": 1 } ] },
        { "myTutId": 10, "allTutDetails": [ { "tutObjId": 1 } ] } ] } ],
    "children": [ { "name": "Preview" }, { "name": "Spawn" }, { "name": "Hand1", "active": false } ] }
]})";

struct Tutorials : ::testing::Test {
    GameWorld g;
    Scene* s = nullptr;
    TutorialManager *don = nullptr, *cof = nullptr;
    Node* overlay = nullptr;

    void SetUp() override {
        TutorialManager::tutId = 0;
        TutorialManager::canShowTut = false;
        TutorialManager::showNext = false;
        TutorialManager::isTutRunning = false;
        TutorialManager::tutPhaseIndex = 0;
        s = g.w().LoadSceneText(kScene);
        ASSERT_NE(s, nullptr) << g.w().lastError;
        don = s->Find("Don")->GetComponent<TutorialManager>();
        cof = s->Find("Cof")->GetComponent<TutorialManager>();
        overlay = s->Find("Overlay");
    }
    void TearDown() override { TutorialManager::isTutRunning = false; }
    void Level(int id) {
        TutorialManager::tutId = id;
        TutorialManager::canShowTut = id != 0;
    }
    bool OverlayTakesTaps() const {
        return overlay->activeInHierarchy() && overlay->GetComponent<Collider>()->enabled();
    }
    // The step routine waits a tenth of a second before each step.
    void Settle() { g.w().StepSeconds(0.2f); }
    void Report() {
        TutorialManager::showNext = true;
        Settle();
    }
};
}  // namespace

TEST_F(Tutorials, EachStepPlacesTheOverlayShowsItsHandAndWaitsForItsWayOfFinishing) {
    Level(1);
    don->ShowTutorial();
    EXPECT_TRUE(TutorialManager::isTutRunning);
    Settle();
    EXPECT_EQ(TutorialManager::CurPhase(), 1);
    EXPECT_TRUE(OverlayTakesTaps()) << "step 1 is finished by a tap on the overlay";
    EXPECT_EQ(overlay->position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(overlay->localScale(), glm::vec3(1.5f, 1, 1));
    EXPECT_NEAR(overlay->eulerAngles().y, 90.0f, 0.01f);
    EXPECT_TRUE(s->Find("Don/Hand0")->activeSelf());
    g.w().StepSeconds(1.0f);
    EXPECT_EQ(TutorialManager::CurPhase(), 1) << "nothing but the step's finish moves it on";

    Report();
    EXPECT_EQ(TutorialManager::CurPhase(), 2);
    EXPECT_FALSE(s->Find("Don/Hand0")->activeSelf());
    EXPECT_TRUE(s->Find("Don/Hand1")->activeSelf());
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_FALSE(OverlayTakesTaps()) << "step 2 waits for the game action, not for a tap";
    EXPECT_EQ(overlay->position(), glm::vec3(4, 2, 3));

    Report();
    EXPECT_FALSE(TutorialManager::isTutRunning);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_FALSE(s->Find("Don/Hand1")->activeSelf());
    EXPECT_EQ(g.prefs().GetString("TutorialDonutCounter1", "false"), "true");
    EXPECT_EQ(don->finished, 1);
}

TEST_F(Tutorials, WhichCounterShowsWhatAndWhen) {
    struct Case {
        const char* what;
        int levelTut;
        bool showAtDonut, showAtCoffee;
    };
    const Case cases[] = {
        {"a level without a tutorial shows none", 0, false, false},
        {"an id only the coffee counter lists shows there", 2, false, true},
        {"an id only the donut counter lists shows there", 1, true, false},
        {"an id no counter lists shows nowhere", 6, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level(c.levelTut);
        don->ShowTutorial();
        EXPECT_EQ(don->Showing(), c.showAtDonut);
        don->DisableTut();
        cof->ShowTutorial();
        EXPECT_EQ(cof->Showing(), c.showAtCoffee);
        cof->DisableTut();
        EXPECT_FALSE(TutorialManager::isTutRunning);
    }
}

TEST_F(Tutorials, ALevelWithoutOneShowsTheServeTutorialOnceWhenTheDishAsksForIt) {
    Level(0);
    cof->ShowTutorial();
    EXPECT_FALSE(cof->Showing());
    // What a finished wrap does before it asks its counter.
    TutorialManager::tutId = 10;
    TutorialManager::canShowTut = true;
    cof->ShowTutorial();
    ASSERT_TRUE(cof->Showing());
    Settle();
    Report();
    EXPECT_FALSE(cof->Showing());
    EXPECT_EQ(g.prefs().GetString("TutorialCoffeeCounter10", "false"), "true");
    cof->ShowTutorial();
    EXPECT_FALSE(cof->Showing()) << "a finished tutorial is skipped";
}

TEST_F(Tutorials, AFinishedTutorialStaysSkippedInALaterLevel) {
    g.prefs().SetString("TutorialDonutCounter1", "true");
    Level(1);
    don->ShowTutorial();
    EXPECT_FALSE(don->Showing());
    EXPECT_FALSE(TutorialManager::isTutRunning);
    EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(Tutorials, LeavingMidTutorialHidesItStoresNothingAndTheNextVisitStartsOver) {
    Level(1);
    don->ShowTutorial();
    Settle();
    Report();
    ASSERT_EQ(TutorialManager::CurPhase(), 2);
    don->DisableTut();
    EXPECT_FALSE(TutorialManager::isTutRunning);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_FALSE(s->Find("Don/Hand1")->activeSelf());
    g.w().StepSeconds(0.5f);
    EXPECT_EQ(TutorialManager::CurPhase(), 2) << "no step routine is left running";
    EXPECT_EQ(g.prefs().GetString("TutorialDonutCounter1", "false"), "false");

    don->ShowTutorial();
    Settle();
    EXPECT_EQ(TutorialManager::CurPhase(), 1);
    EXPECT_TRUE(s->Find("Don/Hand0")->activeSelf());
    EXPECT_TRUE(OverlayTakesTaps());
}

TEST_F(Tutorials, AStepPointingAtAnUnlistedObjectStaysRunningWithoutAStep) {
    Level(4);
    don->ShowTutorial();
    Settle();
    EXPECT_TRUE(TutorialManager::isTutRunning);
    EXPECT_EQ(TutorialManager::CurPhase(), 0);
    EXPECT_FALSE(overlay->activeSelf());
    don->DisableTut();  // leaving the level still clears it
    EXPECT_FALSE(TutorialManager::isTutRunning);
}

// A fresh save's first levels on the shipped scene, one level a world with the save's
// tutorial keys carried over: the bot meets each level's tutorial at the counter the level
// names, follows it to the end through pointer events (taps on the overlay included), and the
// tutorial is stored, so no later level shows it again; the messages show in their slots.
TEST(TutorialCampaign, AFreshSaveShowsEachEarlyTutorialOnceAtItsLevelAndStoresIt) {
    const char* keys[] = {"TutorialDonutCounter1", "TutorialCoffeeCounter2",
                          "TutorialDonutCounter3", "TutorialBakeryCounter4",
                          "TutorialWrapCounter5",  "TutorialWrapCounter10",
                          "TutorialDonutCounter9"};
    // Level by level: 1 donut, 2 coffee, 3 glaze, 6 bakery, 9 wrap and its serving, 11
    // sprinkles.
    const std::vector<int> expected[] = {{1}, {2}, {3}, {}, {}, {4}, {}, {}, {5, 10}, {}, {9}};
    std::vector<std::string> stored;
    std::map<std::string, MemoryPrefs::Value, std::less<>> save;  // the whole save, carried on
    int taps = 0;
    std::map<int, std::vector<int>> shown;
    for (int round = 0, level = 1; level <= 11; ++round) {
        ASSERT_LT(round, 20) << "the campaign does not move on";
        SCOPED_TRACE("level " + std::to_string(level));
        TutorialLevel play;
        auto& prefs = play.prefs();
        // What was bought and learnt carries on; the rest of the save starts afresh, as the
        // payment tests have it.
        for (const auto& [k, v] : save) {
            if (k.rfind(SharedPref::PurchaseDish, 0) != 0 && k.rfind(SharedPref::Tutorial, 0) != 0)
                continue;
            if (const int* i = std::get_if<int>(&v)) prefs.SetInt(k, *i);
            if (const std::string* t = std::get_if<std::string>(&v)) prefs.SetString(k, *t);
        }
        bool messageSeen = false;
        ASSERT_NO_FATAL_FAILURE(play.Play(level, [&] {
            if (TutorialManager::isTutRunning && GameManager::instance)
                if (Node* holder = GameManager::instance->general.tutTextHolder.Get())
                    if (Node* top = holder->Find("TopText"); top && top->activeInHierarchy())
                        messageSeen |= !top->GetComponent<Text>()->text.empty();
        }));
        const Autoplay& bot = *play.bot;
        const bool first = !shown.count(level);
        auto& seen = shown[level];
        seen.insert(seen.end(), bot.tutorialsShown.begin(), bot.tutorialsShown.end());
        EXPECT_EQ(seen, expected[level - 1]) << "a replay shows nothing again\n" << bot.Summary();
        EXPECT_EQ(messageSeen, first && !expected[level - 1].empty());
        EXPECT_FALSE(TutorialManager::isTutRunning);
        taps += bot.tutorialTaps;
        save = prefs.Entries();
        level = GameManager::GetHighestLevel();
        stored.clear();
        for (const char* k : keys)
            if (prefs.GetString(k, "false") == "true") stored.emplace_back(k);
    }
    EXPECT_EQ(stored.size(), std::size(keys)) << "every tutorial met was stored";
    EXPECT_GE(taps, 3) << "tutorials 1, 3 and 9 open with a tap on the overlay";
}
