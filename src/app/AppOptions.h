// What the command line asks of one run of carhop.
#pragma once

#include <cstdint>
#include <string>

struct AppOptions {
    bool headless = false;
    bool autoplay = false;
    int frames = 0;  // 0 (not given): until quit; headless, until the bot is done or 600 frames
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string contentDir;
    std::string screenshot;
    std::string scene = "scenes/Loading.json";  // first scene, relative to the content directory
    int windowWidth = 540;
    int windowHeight = 960;
    bool stats = false;
    bool offline = false;
    bool verbose = false;  // every log line on the console
    int autoplayLevels = 3;
    std::string quality;  // auto, low or high; empty: the saved preference (auto at first)
    bool debug = false;   // the debug panel (coins, level) in the game scene
    bool postDueReminders = false;  // post the reminders that fell due, then exit
    std::string record;             // write this run's input here (windowed runs: the state folder)
    std::string replay;             // play this recording back instead of taking input
    bool dataDirGiven = false;
    // Not an option: scene loads take a fixed number of frames (recorded and replayed runs).
    bool steadySceneLoads = false;
};
