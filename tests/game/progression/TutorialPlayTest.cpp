// Every tutorial played to its end by the bot through pointer events, each at the level that
// names it, from a save that has just reached that level: the tutorial shows at its counter,
// its steps come one by one with their messages in their slots, a step asking for a tap on the
// overlay is finished by that tap and every other step by the game reporting the action, and
// once it is over it is stored and nothing of it is left on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "TutorialLevel.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"

namespace {
struct TutorialCase {
    int id;
    int level;  // the level whose play meets it
    MachineName counter;
    const char* counterName;  // as the saved key spells it
    // One letter a step: T finished by a tap on the overlay, A by the game action.
    const char* steps;
    const char* name;
};

// The serve tutorials come with the first wrap and the first pizza, in the levels of the wrap
// and pizza tutorials.
const TutorialCase kTutorials[] = {
    {1, 1, MachineName::DonutCounter, "DonutCounter", "TA", "DonutBase"},
    {2, 2, MachineName::CoffeeCounter, "CoffeeCounter", "AA", "Coffee"},
    {3, 3, MachineName::DonutCounter, "DonutCounter", "TAA", "DonutGlaze"},
    {4, 6, MachineName::BakeryCounter, "BakeryCounter", "A", "Bakery"},
    {5, 9, MachineName::WrapCounter, "WrapCounter", "AAA", "Wrap"},
    {6, 14, MachineName::Chiller, "Chiller", "A", "Chiller"},
    {7, 17, MachineName::CoffeeCounter, "CoffeeCounter", "AAAA", "CoffeeCreamAndSyrup"},
    {8, 18, MachineName::PizzaCounter, "PizzaCounter", "AA", "Pizza"},
    {9, 11, MachineName::DonutCounter, "DonutCounter", "TAAA", "DonutSprinkles"},
    {10, 9, MachineName::WrapCounter, "WrapCounter", "A", "ServeAWrap"},
    {11, 18, MachineName::PizzaCounter, "PizzaCounter", "A", "ServeAPizza"},
};

void PrintTo(const TutorialCase& c, std::ostream* os) {
    *os << "tutorial " << c.id << " at level " << c.level;
}

constexpr const char* kSlotNames[] = {"TopText", "CenterText", "BottomText", "None"};

bool Shown(const Node* n) {
    return n && n->activeInHierarchy();
}

// What one step looked like when it came up, and how it was finished.
struct StepSeen {
    bool clickOnBL = false;
    bool messageInItsSlot = false;  // its slot shows its text, the other slots are hidden
    bool handShown = false;
    bool overlayShown = false;
    bool overlayTakesTaps = false;
    int tapsAtStart = 0;
    int tapsAtDone = -1;  // overlay taps when the step was reported done; -1: never done
};

// Watches the case's counter frame by frame.
struct TutorialWatch {
    explicit TutorialWatch(const TutorialCase& tc) : c(tc) {}
    const TutorialCase& c;
    std::vector<int> phases;  // tutPhaseIndex while the tutorial is on screen, without repeats
    std::vector<StepSeen> steps;
    std::set<std::pair<MachineName, int>> ran;  // every tutorial seen on screen, by counter
    bool wasShowing = false;
    int finishedBefore = -1;  // the counter's tutorials played to the end before this one
    bool endSeen = false;
    // The frame after it left the screen.
    bool overlayHiddenAfter = false, handsHiddenAfter = false, slotsHiddenAfter = false,
         storedWhenItEnded = false;

    void operator()() {
        const DishMachinesHandler* h = DishMachinesHandler::instance;
        const GameManager* gm = GameManager::instance;
        if (!h || !gm) return;
        TutorialManager* mine = nullptr;
        for (const auto& handle : h->dishMachines) {
            DishMachineConfig* d = handle.Get();
            TutorialManager* t = d ? d->Tutorial() : nullptr;
            if (!t) continue;
            if (t->Showing()) ran.insert({d->myName, t->RunningId()});
            if (d->myName == c.counter) mine = t;
        }
        if (!mine) return;
        Node* holder = gm->general.tutTextHolder.Get();
        const bool showing = mine->Showing() && mine->RunningId() == c.id;
        if (wasShowing && !showing && !endSeen) {
            endSeen = true;
            overlayHiddenAfter = !Shown(mine->blackLayer.Get());
            handsHiddenAfter = true;
            for (const auto& o : mine->myTutObjects) handsHiddenAfter &= !Shown(o.handImg.Get());
            slotsHiddenAfter = holder != nullptr;
            for (std::size_t i = 0; holder && i < holder->childCount(); ++i)
                slotsHiddenAfter &= !Shown(holder->GetChild(i));
            storedWhenItEnded = mine->finished == finishedBefore + 1;
        }
        wasShowing = showing;
        if (!showing) return;
        if (finishedBefore < 0) finishedBefore = mine->finished;
        const int phase = TutorialManager::tutPhaseIndex;
        if (phase >= 1 && phase <= static_cast<int>(mine->curTutDetail.size()) &&
            (phases.empty() || phases.back() != phase)) {
            phases.push_back(phase);
            const auto& step = mine->curTutDetail[static_cast<std::size_t>(phase - 1)];
            StepSeen s;
            s.clickOnBL = step.clickOnBL;
            s.tapsAtStart = gm->blackLayerClicks;
            s.messageInItsSlot = holder && holder->childCount() > 0 && !step.MyTxt.empty();
            for (std::size_t i = 0; holder && i < holder->childCount(); ++i) {
                const Node* slot = holder->GetChild(i);
                const bool its = slot->name == kSlotNames[static_cast<int>(step.myTxtPos)];
                const Text* text = slot->GetComponent<Text>();
                s.messageInItsSlot &=
                    its ? Shown(slot) && text && text->text == step.MyTxt : !Shown(slot);
            }
            s.handShown = mine->tod && Shown(mine->tod->handImg.Get());
            const Node* overlay = mine->blackLayer.Get();
            s.overlayShown = Shown(overlay);
            const Collider* col = overlay ? overlay->GetComponent<Collider>() : nullptr;
            s.overlayTakesTaps = col && col->enabled();
            steps.push_back(s);
        }
        if (TutorialManager::showNext && !steps.empty() && steps.back().tapsAtDone < 0)
            steps.back().tapsAtDone = gm->blackLayerClicks;
    }
};

class TutorialPlay : public ::testing::TestWithParam<TutorialCase> {};
}  // namespace

TEST_P(TutorialPlay, TheBotPlaysItToTheEndAtItsCounterThroughPointerEvents) {
    const TutorialCase& c = GetParam();
    TutorialLevel play;
    GameWorld::BuyVariantsDueBy(c.level);
    TutorialWatch watch(c);
    ASSERT_NO_FATAL_FAILURE(play.Play(c.level, std::ref(watch)));
    const Autoplay& bot = *play.bot;
    const std::string summary = bot.Summary();

    EXPECT_EQ(bot.levelsWon, 1) << summary;
    EXPECT_NE(std::find(bot.tutorialsShown.begin(), bot.tutorialsShown.end(), c.id),
              bot.tutorialsShown.end())
        << "the campaign line names it\n"
        << summary;
    for (const auto& [counter, id] : watch.ran) {
        if (id != c.id) continue;
        EXPECT_EQ(counter, c.counter) << "shown at " << ToString(counter);
    }
    ASSERT_TRUE(watch.ran.count({c.counter, c.id})) << "never shown at " << c.counterName << "\n"
                                                    << summary;

    const int n = static_cast<int>(std::strlen(c.steps));
    std::vector<int> oneByOne(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) oneByOne[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(watch.phases, oneByOne) << "every step once, in order\n" << summary;
    for (std::size_t i = 0; i < watch.steps.size(); ++i) {
        const StepSeen& s = watch.steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const bool tap = i < static_cast<std::size_t>(n) && c.steps[i] == 'T';
        EXPECT_EQ(s.clickOnBL, tap) << "the content's way of finishing the step";
        EXPECT_TRUE(s.messageInItsSlot);
        EXPECT_TRUE(s.handShown);
        EXPECT_TRUE(s.overlayShown);
        EXPECT_EQ(s.overlayTakesTaps, tap);
        ASSERT_GE(s.tapsAtDone, 0) << "the step was never finished\n" << summary;
        EXPECT_EQ(s.tapsAtDone - s.tapsAtStart, tap ? 1 : 0)
            << (tap ? "finished by one tap on the overlay" : "finished by the game's report");
    }

    EXPECT_TRUE(watch.endSeen);
    EXPECT_TRUE(watch.storedWhenItEnded) << "it ended by its last step, not by being broken off";
    EXPECT_TRUE(watch.overlayHiddenAfter);
    EXPECT_TRUE(watch.handsHiddenAfter);
    EXPECT_TRUE(watch.slotsHiddenAfter);
    EXPECT_FALSE(TutorialManager::isTutRunning);
    EXPECT_EQ(play.prefs().GetString(std::string("Tutorial") + c.counterName + std::to_string(c.id),
                                     "false"),
              "true");
}

INSTANTIATE_TEST_SUITE_P(Tutorials, TutorialPlay, ::testing::ValuesIn(kTutorials),
                         [](const ::testing::TestParamInfo<TutorialCase>& info) {
                             return "T" + std::to_string(info.param.id) + "_" + info.param.name;
                         });
