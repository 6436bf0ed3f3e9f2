// TestWorld: an engine with an empty, awake scene for tests. Steps fixed frames and captures
// the log. Game tests layer their fakes (prefs, random, clock) on top.
#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

class TestWorld {
public:
    TestWorld();
    ~TestWorld();

    Engine engine;
    LogCapture log;
    Scene* scene = nullptr;  // the active scene

    Node* CreateNode(const std::string& name, Node* parent = nullptr) {
        return scene->CreateNode(name, parent);
    }
    // Replaces the active scene with one built from JSON text (a scene object) and returns
    // it, or null with the loader's message in lastError.
    Scene* LoadSceneText(const std::string& json, const std::string& file = "test-scene.json");
    // Loads a scene file from the content root.
    Scene* LoadSceneFile(const std::string& relative);
    void Step(int frames = 1, float dt = kFrame);
    void StepSeconds(float seconds, float dt = kFrame);
    // Steps until the predicate holds or maxFrames pass; true if it held.
    template <class F>
    bool StepUntil(F predicate, int maxFrames = 6000, float dt = kFrame) {
        for (int i = 0; i < maxFrames; ++i) {
            if (predicate()) return true;
            Step(1, dt);
        }
        return predicate();
    }

    std::string lastError;
    static constexpr float kFrame = 1.0f / 60.0f;
};
