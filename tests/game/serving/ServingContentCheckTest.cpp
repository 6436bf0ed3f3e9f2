// The load-time check of what serving and payment need of the content.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/core/GameManager.h"
#include "game/serving/CashHandler.h"
#include "game/serving/CollectionHandler.h"
#include "game/serving/ServingContentCheck.h"
#include "support/GameWorld.h"

// A worth may be used more than once. The result is the smallest number of notes that adds up to
// the change exactly, -1 when no combination does, and 0 for a change of 0.
TEST(ServingContentCheck, FewestNotesIsTheCoinChangeOptimum) {
    struct Case {
        std::vector<int> worths;
        int change, notes;
    };
    // By hand: 149 = 100 + 20 + 20 + 5 + 2 + 2 is six notes, 6 = 3 + 3 is two, and 13 cannot be
    // made from multiples of five.
    const Case cases[] = {
        {{1, 2, 5, 10, 20, 50, 100}, 149, 6},
        {{1, 2, 5, 10, 20, 50, 100}, 10, 1},
        {{1, 3, 4}, 6, 2},  // greedy would take 4 + 1 + 1
        {{5, 10, 20}, 13, -1},
        {{5, 10, 20}, 15, 2},
        {{}, 10, -1},
        {{7}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServingContentCheck::FewestNotes(c.worths, c.change), c.notes)
            << "change " << c.change;
}

namespace {
// Tests damage the loaded components or a copy of the levels, then run the check again; an empty
// string means the content passed.
struct Check : ::testing::Test {
    GameWorld g;
    CollectionHandler* area = nullptr;
    CashHandler* cash = nullptr;
    void SetUp() override {
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        area = CollectionHandler::Instance();
        cash = CashHandler::Instance();
        ASSERT_TRUE(area && cash);
    }
    std::string Run() {
        return ServingContentCheck::Check(area, cash, g.content.gameData.allLevels,
                                          g.content.allDishesData, "scenes/Main.json");
    }
};
}  // namespace

TEST_F(Check, TheShippedContentPasses) {
    EXPECT_EQ(ServingContentCheck::CheckLoadedScene("scenes/Main.json"), "");
    EXPECT_EQ(Run(), "");
}

// Three separate faults, each put into a newly loaded scene so that the one before cannot cause
// the message.
TEST_F(Check, ANoteTooFewASlotTooFewOrAPlaceTooFewIsRefusedNamingTheFile) {
    // Without the 1 and 2 no change of 13 can be given.
    cash->myNotes.erase(cash->myNotes.begin(), cash->myNotes.begin() + 2);
    std::string e = Run();
    // Finding the text at position 0 makes this a prefix test: the message has to open with the
    // file and the path of the field.
    EXPECT_EQ(e.rfind("scenes/Main.json: at /CashHandler/CashHandler/myNotes: ", 0), 0u) << e;
    EXPECT_NE(e.find("cannot give a change of 11"), std::string::npos) << e;

    // Loading again undoes the damage but also replaces the components, so area and cash must be
    // fetched anew before use.
    ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json"));
    area = CollectionHandler::Instance();
    cash = CashHandler::Instance();
    cash->noteFlypos.resize(5);  // 99 = 50 + 20 + 20 + 5 + 2 + 2 takes six
    e = Run();
    EXPECT_NE(e.find("with 5 change slot(s); it takes 6 notes"), std::string::npos) << e;

    ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json"));
    area = CollectionHandler::Instance();
    cash = CashHandler::Instance();
    auto& places = area->collectionPointsInfo;
    // Removes just the first place of the WrapCounter, leaving two. The loop must stop there, as
    // erasing shifts the later elements and a second removal would change the expected count.
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i].DishMachine == MachineName::WrapCounter) {
            places.erase(places.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    e = Run();
    EXPECT_NE(e.find("2 place(s) for the WrapCounter"), std::string::npos) << e;
}

TEST_F(Check, ABillOfFiveDigitsIsRefusedInTheLevelList) {
    // A copy, so the session's own levels stay as shipped. The message must name levels.json,
    // although the scene file is the name passed in.
    std::vector<Level> levels = g.content.gameData.allLevels;
    levels[0].myOrderMenu[0].orderedVariants[0].amount = 500;  // 500 sugar rings
    const std::string e =
        ServingContentCheck::Check(area, cash, levels, g.content.allDishesData, "scenes/Main.json");
    EXPECT_NE(e.find("levels.json: at /levels/0: level 1: the bill of 12000 coins"),
              std::string::npos)
        << e;
}
