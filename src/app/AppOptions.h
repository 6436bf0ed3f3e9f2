// What the command line asks of one run of carhop.
#pragma once

#include <cstdint>
#include <string>

struct AppOptions {
    bool headless = false;
    bool autoplay = false;
    int frames = 0;  // 0: until quit (headless: until the bot is done, or a default)
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string contentDir;
    std::string screenshot;
    std::string scene = "scenes/Main.json";  // first scene, relative to the content directory
    int windowWidth = 540;
    int windowHeight = 960;
    bool stats = false;
    bool offline = false;
    int autoplayLevels = 3;
};
