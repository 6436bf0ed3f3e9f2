// The counters' tutorials: starting, stepping, storing and breaking off, on two hand-made
// counters; then a fresh save's first levels played by the bot on the shipped game scene; the
// presses a step lets through, on a small fixture; and the shipped cut-outs seen from the
// counters' station cameras.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <variant>

#include "TutorialLevel.h"
#include "app/Autoplay.h"
#include "engine/camera/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/presentation/CameraController.h"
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

// While a step is up, play keeps to it: on the shipped look, a camera looks down +z through an
// overlay standing across its view with a 2 by 2 cut-out; behind the cut-out stands the box the
// step is about, beside it (seen through the dark) another box that takes touches, and between
// the camera and the overlay a third. Every press is an injected pointer event.
namespace {
constexpr const char* kGateScene = R"({ "name": "Gate", "nodes": [
  { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
  { "name": "Overlay", "active": false, "components": [
    { "type": "BoxCollider", "size": [80, 0.01, 80] }, { "type": "InteractionHandler" } ] },
  { "name": "Inside", "position": [0, 0, 10],
    "components": [ { "type": "BoxCollider" }, { "type": "InteractionHandler" } ] },
  { "name": "Outside", "position": [2.5, 0, 10],
    "components": [ { "type": "BoxCollider" }, { "type": "InteractionHandler" } ] },
  { "name": "Before", "position": [-0.8, 0, 3], "scale": 0.3,
    "components": [ { "type": "BoxCollider" }, { "type": "InteractionHandler" } ] },
  { "name": "Don", "components": [
    { "type": "DishMachineConfig", "myName": "DonutCounter", "previewCanvas": "Preview",
      "spawnPoint": "Spawn", "ingPreBars": [] },
    { "type": "TutorialManager", "dmc": "/Don", "blackLayer": "/Overlay",
      "myTutObjects": [
        { "ing_id": 1, "handImg": "Hand", "bL_Position": [0, 0, 5],
          "bL_LocalScale": [2, 1, 2], "bL_Rotaion": [-90, 0, 0] } ],
      "machineTutList": [ { "myTutId": 1, "allTutDetails": [
        { "tutObjId": 1, "clickOnBL": true }, { "tutObjId": 1 } ] } ] } ],
    "children": [ { "name": "Preview" }, { "name": "Spawn" }, { "name": "Hand", "active": false } ] }
]})";

struct Counts {
    int down = 0, push = 0, up = 0, drag = 0;
    int total() const { return down + push + up + drag; }
};

struct TutorialGate : ::testing::Test {
    GameWorld g;
    Scene* s = nullptr;
    TutorialManager* tm = nullptr;
    std::map<std::string, Counts> counts;

    void SetUp() override {
        TutorialManager::isTutRunning = false;
        TutorialManager::showNext = false;
        TutorialManager::tutId = 1;
        TutorialManager::canShowTut = true;
        s = g.w().LoadSceneText(kGateScene);
        ASSERT_NE(s, nullptr) << g.w().lastError;
        g.w().engine.SetScreenSize(540, 960);
        tm = s->Find("Don")->GetComponent<TutorialManager>();
        for (const char* n : {"Overlay", "Inside", "Outside", "Before"}) {
            auto* ih = s->Find(n)->GetComponent<InteractionHandler>();
            Counts& c = counts[n];
            ih->actionOnMouseDown.AddListener([&c] { ++c.down; });
            ih->actionOnPush.AddListener([&c] { ++c.push; });
            ih->actionOnMouseUp.AddListener([&c] { ++c.up; });
            ih->actionOnDrag.AddListener([&c] { ++c.drag; });
        }
        InteractionHandler::AllowInteraction = true;
        g.w().Step();
    }
    void TearDown() override {
        InteractionHandler::AllowInteraction = false;
        TutorialManager::isTutRunning = false;
    }
    glm::vec2 At(const char* n) {
        glm::vec2 p{0.0f};
        EXPECT_TRUE(Input::ScreenPositionOf(s->Find(n), p)) << n;
        return p;
    }
    // Holds the finger down at p for a few frames and lets go; returns what each list saw.
    void Clear() {
        for (auto& [name, c] : counts) c = {};
    }
    std::map<std::string, Counts> Press(glm::vec2 p) {
        Clear();
        Input::InjectPointer(PointerPhase::Down, p);
        g.w().Step(4);
        Input::InjectPointer(PointerPhase::Up, p);
        g.w().Step();
        return counts;
    }
    void Step(int phase) {  // shows the tutorial up to step `phase` (0: not shown)
        tm->DisableTut();
        if (phase == 0) return;
        tm->ShowTutorial();
        g.w().StepSeconds(0.2f);
        for (int i = 1; i < phase; ++i) {
            TutorialManager::showNext = true;
            g.w().StepSeconds(0.2f);
        }
        ASSERT_EQ(TutorialManager::CurPhase(), phase);
    }
};
}  // namespace

TEST_F(TutorialGate, AStepLetsThroughOnlyThePressItAsksFor) {
    struct Case {
        const char* what;
        int phase;  // 0: no tutorial, 1: a tap on the overlay, 2: an action
        const char* at;
        const char* takenBy;  // null: nobody
    };
    const Case cases[] = {
        {"no tutorial: the object behind the cut-out", 0, "Inside", "Inside"},
        {"no tutorial: the one beside it", 0, "Outside", "Outside"},
        {"no tutorial: the one before it", 0, "Before", "Before"},
        {"tap step: over the object, the overlay takes it", 1, "Inside", "Overlay"},
        {"tap step: over the dark, the overlay takes it", 1, "Outside", "Overlay"},
        {"tap step: a thing before the overlay gets nothing", 1, "Before", nullptr},
        {"action step: the object seen through the cut-out", 2, "Inside", "Inside"},
        {"action step: an object seen through the dark", 2, "Outside", nullptr},
        {"action step: a thing before the dark", 2, "Before", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Step(c.phase);
        const glm::vec2 p = At(c.at);
        const auto seen = Press(p);
        for (const auto& [name, n] : seen) {
            SCOPED_TRACE(name);
            if (c.takenBy && name == c.takenBy) {
                EXPECT_EQ(n.down, 1);
                EXPECT_GE(n.push, 3);
                EXPECT_EQ(n.up, 1);
            } else {
                EXPECT_EQ(n.total(), 0);
            }
        }
        for (const char* n : {"Inside", "Outside", "Before"})
            EXPECT_FALSE(s->Find(n)->GetComponent<InteractionHandler>()->isBeignPressed) << n;
    }
}

TEST_F(TutorialGate, BeforeTheFirstStepShowsNothingTakesAPressAndAfterTheLastEverythingDoes) {
    tm->ShowTutorial();  // its first step comes a tenth of a second later
    EXPECT_EQ(Press(At("Inside"))["Inside"].total(), 0);
    ASSERT_EQ(TutorialManager::CurPhase(), 0) << "the press came before the first step";
    g.w().StepSeconds(0.2f);
    TutorialManager::showNext = true;
    g.w().StepSeconds(0.2f);
    TutorialManager::showNext = true;
    g.w().StepSeconds(0.2f);
    ASSERT_FALSE(TutorialManager::isTutRunning);
    EXPECT_EQ(Press(At("Outside"))["Outside"].down, 1);
}

TEST_F(TutorialGate, ADragBegunInTheCutOutGoesOnOverTheDark) {
    Step(2);
    InteractionHandler* inside = s->Find("Inside")->GetComponent<InteractionHandler>();
    const glm::vec2 from = At("Inside"), to = At("Outside");
    Clear();
    Input::InjectPointer(PointerPhase::Down, from);
    g.w().Step();
    for (int i = 1; i <= 8; ++i) {
        Input::InjectPointer(PointerPhase::Move, from + (to - from) * (float(i) / 8.0f));
        g.w().Step();
    }
    EXPECT_TRUE(inside->isBeignPressed) << "the finger is over the dark now, still holding";
    Input::InjectPointer(PointerPhase::Up, to);
    g.w().Step();
    EXPECT_EQ(counts["Inside"].down, 1);
    EXPECT_GE(counts["Inside"].push, 8);
    EXPECT_GE(counts["Inside"].drag, 7);
    EXPECT_EQ(counts["Inside"].up, 1);
    EXPECT_EQ(counts["Outside"].total(), 0);
}

TEST_F(TutorialGate, AStepThatTakesTheDimmingAwayLeavesEverythingInReach) {
    Step(2);
    s->Find("Overlay")->SetActive(false);  // what picking a bottle in tutorial 7 does
    EXPECT_EQ(Press(At("Outside"))["Outside"].down, 1);
}

// The shipped cut-outs, seen from each counter's station camera once it has settled there: the
// hand's fingertip and the touch point of every ingredient and part a step frames show through
// the hole, so the player can reach what the step asks for and the bot's taps are let through.
TEST(TutorialContent, EveryCutOutShowsWhatItsStepFramesFromTheStationCamera) {
    GameWorld g;
    ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
    g.w().engine.SetScreenSize(540, 960);
    g.w().Step();
    ASSERT_NE(DishMachinesHandler::instance, nullptr);
    int framed = 0;
    for (const auto& h : DishMachinesHandler::instance->dishMachines) {
        DishMachineConfig* d = h.Get();
        ASSERT_NE(d, nullptr);
        SCOPED_TRACE(ToString(d->myName));
        TutorialManager* t = d->Tutorial();
        ASSERT_NE(t, nullptr);
        CameraController::instance->ShiftCameTo(DishMachinesHandler::GetDestPos(d->myName));
        ASSERT_TRUE(
            g.w().StepUntil([] { return CameraController::instance->IsCamShifted(); }, 600));
        g.w().Step();
        const Camera* cam = Camera::main();
        Node* overlay = t->blackLayer.Get();
        ASSERT_TRUE(cam && overlay);
        const auto through = [&](glm::vec3 world) {
            const glm::vec3 sp = cam->WorldToScreenPoint(world);
            glm::vec2 local;
            return sp.z > 0.0f && sp.x >= 0 && sp.x <= 540 && sp.y >= 0 && sp.y <= 960 &&
                   TutorialManager::OverlayPoint(overlay, {sp.x, sp.y}, local) &&
                   std::abs(local.x) <= 0.5f && std::abs(local.y) <= 0.5f;
        };
        for (const TutorialManager::TutObjData& o : t->myTutObjects) {
            SCOPED_TRACE(o.name);
            overlay->SetPosition(o.bL_Position);
            overlay->SetRotation(o.bL_Rotaion);
            overlay->SetLocalScale(o.bL_LocalScale);
            ASSERT_NE(o.handImg.Get(), nullptr);
            EXPECT_TRUE(through(o.handImg.Get()->position())) << "the fingertip";
            // The label names what is framed: ingredient ids and counter parts, joined by '+'.
            std::size_t from = 0;
            while (from <= o.name.size()) {
                std::size_t to = o.name.find('+', from);
                if (to == std::string::npos) to = o.name.size();
                const std::string key = o.name.substr(from, to - from);
                from = to + 1;
                Node* n = nullptr;
                if (!key.empty() && std::isdigit(static_cast<unsigned char>(key[0]))) {
                    for (const auto& i : d->myIngredients)
                        if (std::to_string(i.id) == key) n = i.myIngObj.Get();
                    ASSERT_NE(n, nullptr) << "no ingredient " << key;
                } else {
                    n = d->node()->Find(key);
                    if (!n) continue;  // "dish", "slots", "stove", "counter": areas, not parts
                }
                glm::vec3 p = n->position();
                if (const Collider* c = n->GetComponent<Collider>()) p += n->rotation() * c->center;
                EXPECT_TRUE(through(p)) << key;
                ++framed;
            }
        }
    }
    EXPECT_GE(framed, 30);
}
