// GameWorld: a TestWorld inside the game session the app opens, over the shipped content,
// with the game's fakes: an empty in-memory preference store, a seeded random source that a
// test may script, and the recording audio backend. Restores the shared services when it goes.
#pragma once

#include <limits>

#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/content/Content.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/TestWorld.h"
#include "game/core/GameProgress.h"
#include "game/core/GameSession.h"
#include "platform/Random.h"

class GameWorld {
public:
    GameWorld() : session(OpenSession(loadError)), content(session->content) {
        GameProgress::coinsChanged = false;
        world = std::make_unique<TestWorld>();
    }
    ~GameWorld() { world.reset(); }
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    TestWorld& w() { return *world; }
    Prefs& prefs() { return Prefs::Shared(); }
    RecordingAudioBackend* audio() {
        auto* sys = world->engine.GetSystem<AudioSystem>();
        return sys ? sys->recording() : nullptr;
    }
    // The purchases of a player who reached `level`: every variant due by then is bought (the
    // level-complete popup insists on it), the later ones are not.
    static void BuyVariantsDueBy(int level) {
        for (DishCode code : {DishCode::Don, DishCode::Wap, DishCode::Cof, DishCode::Bak,
                              DishCode::Chl, DishCode::Piz}) {
            std::string bought;
            if (const auto* vars = GameProgress::GetDishVariants(code))
                for (std::size_t v = 0; v < vars->size(); ++v)
                    bought +=
                        std::string(v ? "," : "") + ((*vars)[v].unlockLevel <= level ? "1" : "0");
            GameProgress::SetDishPurchaseData(bought, code);
        }
    }
    // Every recipe bought, as for a player who has reached the last level.
    static void BuyEveryVariant() { BuyVariantsDueBy(std::numeric_limits<int>::max()); }
    // Installs a scripted random source for the rest of the test; returns it to fill.
    ScriptedRandom& Script() {
        auto s = std::make_unique<ScriptedRandom>();
        ScriptedRandom* raw = s.get();
        Random::SetShared(std::move(s));
        return *raw;
    }

    std::string loadError;  // set before session: the session is opened from it

private:
    static std::unique_ptr<GameSession> OpenSession(std::string& error) {
        Content::SetRoot(CARHOP_CONTENT_DIR);
        auto session = GameSession::Open(std::make_unique<MemoryPrefs>(),
                                         std::make_unique<SeededRandom>(7), &error);
        if (session) return session;
        // Broken shipped content still gives a session, so the test reports the message.
        return std::make_unique<GameSession>(GameContent{}, SoundsData{},
                                             std::make_unique<MemoryPrefs>(),
                                             std::make_unique<SeededRandom>(7));
    }

public:
    std::unique_ptr<GameSession> session;
    GameContent& content;  // the session's: a test may shape it before the scene reads it

private:
    std::unique_ptr<TestWorld> world;
};
