// Autoplay: a bot that plays the game as a player would, through pointer events only. It
// may read game state to decide where to tap, never to change it.
#pragma once

#include <string>
#include <vector>

class Autoplay {
public:
    explicit Autoplay(int levels) : levelsWanted(levels) {}
    // Called once per frame before the engine steps.
    void Tick();
    bool Done() const { return done; }
    bool Failed() const { return failed; }
    std::string Summary() const;

private:
    int levelsWanted;
    bool done = false;
    bool failed = false;
    std::vector<std::string> log;
};
