// GameSession: what one run of the game plays with, loaded once: the content tables, the
// sounds table, the saved-progress store and the random source. The app opens one from its
// options and the game tests open the same; while it lives it is the current session and its
// store and random source are the shared ones, and closing it puts the previous ones back.
//
// Behaviours reach the tables through Current() (the game manager's dish and level lookups,
// the audio controller's sounds), never through copies of their own, so a table is read from
// disk once per run and every reader sees the same one.
#pragma once

#include <memory>
#include <string>

#include "engine/prefs/Prefs.h"
#include "game/core/GameContent.h"
#include "game/presentation/SoundsData.h"
#include "platform/Random.h"

class GameSession {
public:
    // Reads the content tables and the sounds table from the content root (Content::Root())
    // and installs `prefs` and `random`. Null and the one line naming file and JSON path when
    // a file is unusable; nothing is installed then.
    static std::unique_ptr<GameSession> Open(std::unique_ptr<Prefs> prefs,
                                             std::unique_ptr<Random> random, std::string* error);

    // A session over tables already in hand (tests that shape their own content).
    GameSession(GameContent content, SoundsData sounds, std::unique_ptr<Prefs> prefs,
                std::unique_ptr<Random> random);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The open session; null when none is (a scene opened by a tool on its own).
    static GameSession* Current() { return current; }

    GameContent content;
    SoundsData sounds;

private:
    static inline GameSession* current = nullptr;
    GameSession* previous = nullptr;
    std::unique_ptr<Prefs> previousPrefs;
    std::unique_ptr<Random> previousRandom;
    bool installedPrefs = false, installedRandom = false;
};
