/*
 * Gives a test an engine with one scene, which it can replace, and steps frames on request. Both
 * loaders unload the old scene only after the new one is built, so a failed load keeps scene as it
 * was.
 */
#include "engine/testing/TestWorld.h"

#include <nlohmann/json.hpp>

#include "engine/content/SceneLoader.h"
#include "engine/core/Time.h"

TestWorld::TestWorld() {
    Log::SetConsoleEnabled(false);
    scene = &engine.CreateScene("Test");
    scene->Activate();
}

TestWorld::~TestWorld() = default;

Scene* TestWorld::LoadSceneText(const std::string& text, const std::string& file) {
    auto doc = Content::ParseText(text, file, &lastError);
    if (!doc) return nullptr;
    Scene* old = scene;
    Scene* s = SceneLoader::BuildScene(engine, std::move(doc), file, &lastError);
    if (!s) return nullptr;
    if (old) engine.UnloadScene(old);
    engine.SetActiveScene(s);
    scene = s;
    return s;
}

Scene* TestWorld::LoadSceneFile(const std::string& relative) {
    Scene* old = scene;
    Scene* s = SceneLoader::LoadScene(engine, relative, &lastError);
    if (!s) return nullptr;
    if (old) engine.UnloadScene(old);
    engine.SetActiveScene(s);
    scene = s;
    return s;
}

void TestWorld::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine.Step(dt);
}

void TestWorld::StepSeconds(float seconds, float dt) {
    // The microsecond taken off absorbs rounding: sixty steps of 1/60 s may sum to just under 1 s
    // and would otherwise cost an extra step.
    const double end = Time::unscaledTime + seconds - 1e-6;
    while (Time::unscaledTime < end) engine.Step(dt);
}
