// One shipped level on the game scene "Main", played by the bot through pointer events from a
// save the test has set up; a watcher sees the game between every two frames. The tutorial
// tests start each level afresh in one of these.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/progression/TutorialManager.h"
#include "platform/fake/FakeServices.h"
#include "support/GameWorld.h"

struct TutorialLevel {
    FakeServices services;
    GameWorld g;
    std::unique_ptr<Autoplay> bot;

    // The shared tutorial flags outlive a scene; a level starts them afresh but the running
    // flag is only cleared by the tutorial that set it.
    TutorialLevel() { TutorialManager::isTutRunning = false; }
    ~TutorialLevel() {
        TutorialManager::isTutRunning = false;
        InteractionHandler::AllowInteraction = false;
    }
    TutorialLevel(const TutorialLevel&) = delete;
    TutorialLevel& operator=(const TutorialLevel&) = delete;

    MemoryPrefs& prefs() { return dynamic_cast<MemoryPrefs&>(g.prefs()); }

    // Plays `level` to its win (the main menu back), the game's draws and the bot's choices
    // seeded from the level. Fails the test when the bot fails or the level does not end.
    void Play(int level, const std::function<void()>& watch = {}) {
        prefs().SetInt(SharedPref::HighestLevel, level);
        Random::SetShared(std::make_unique<SeededRandom>(static_cast<std::uint64_t>(level)));
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        bot = std::make_unique<Autoplay>(1, static_cast<std::uint64_t>(level * 7 + 3));
        const bool ended = g.w().StepUntil(
            [&] {
                if (watch) watch();
                bot->Tick();
                return bot->Done();
            },
            60 * 180);
        ASSERT_TRUE(ended) << "level " << level << " did not end\n" << bot->Summary();
        ASSERT_FALSE(bot->Failed()) << bot->Summary();
    }
};
