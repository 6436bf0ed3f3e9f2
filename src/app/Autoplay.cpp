#include "app/Autoplay.h"

void Autoplay::Tick() {
    if (done) return;
    log.push_back("the game scene has no main menu to play yet");
    done = true;
}

std::string Autoplay::Summary() const {
    std::string s = "autoplay:\n";
    for (const auto& l : log) s += "  " + l + "\n";
    return s;
}
