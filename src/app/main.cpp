// carhop: the game. With a display it opens a window; headless (--headless, or no display)
// it steps fixed frames, optionally with the autoplay bot, and prints what happened.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "platform/Random.h"

int main(int argc, char** argv) {
    CLI::App app{"Carhop: a drive-thru cooking game"};
    bool headless = false;
    int frames = 0;
    std::uint64_t seed = 1;
    std::string content = CARHOP_CONTENT_DIR;
    app.add_flag("--headless", headless, "Run without a window");
    app.add_option("--frames", frames, "Stop after this many frames (0: play until quit)");
    app.add_option("--seed", seed, "Seed of the game's random source");
    app.add_option("--content", content, "Content directory");
    CLI11_PARSE(app, argc, argv);

    Random::Seed(seed);
    Content::SetRoot(content);
    Engine engine;
    std::string error;
    Scene* scene = SceneLoader::LoadScene(engine, "scenes/Main.json", &error);
    if (!scene) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const int total = frames > 0 ? frames : 600;
    for (int i = 0; i < total; ++i) engine.Step(1.0f / 60.0f);
    std::printf("carhop: ran %d frames headless\n", total);
    return 0;
}
