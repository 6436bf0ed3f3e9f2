// GameWorld: a TestWorld with the game's fakes installed: an empty in-memory preference
// store, the shipped content (or none), a scripted random source and the recording audio
// backend. Restores the shared services when it goes.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/content/SceneLoader.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/TestWorld.h"
#include "game/core/ContentLoader.h"
#include "game/core/GameProgress.h"
#include "platform/Random.h"

class GameWorld {
public:
    GameWorld() : random(std::make_unique<SeededRandom>(7)) {
        Content::SetRoot(CARHOP_CONTENT_DIR);
        previousPrefs = Prefs::SetShared(std::make_unique<MemoryPrefs>());
        LoadResult r = ContentLoader::Load(CARHOP_CONTENT_DIR);
        if (r.Ok()) content = std::move(*r.content);
        loadError = r.error;
        GameProgress::content = &content;
        GameProgress::coinsChanged = false;
        world = std::make_unique<TestWorld>();
    }
    ~GameWorld() {
        world.reset();
        GameProgress::content = nullptr;
        Prefs::SetShared(std::move(previousPrefs));
    }
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    TestWorld& w() { return *world; }
    Prefs& prefs() { return Prefs::Shared(); }
    RecordingAudioBackend* audio() {
        auto* sys = world->engine.GetSystem<AudioSystem>();
        return sys ? sys->recording() : nullptr;
    }
    // Installs a scripted random source for the rest of the test; returns it to fill.
    ScriptedRandom& Script() {
        auto s = std::make_unique<ScriptedRandom>();
        ScriptedRandom* raw = s.get();
        Random::SetShared(std::move(s));
        return *raw;
    }

    GameContent content;
    std::string loadError;

private:
    ScopedRandom random;
    std::unique_ptr<Prefs> previousPrefs;
    std::unique_ptr<TestWorld> world;
};
