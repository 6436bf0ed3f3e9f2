// AsyncSceneLoad: the handle of one background scene load (SceneManager::LoadSceneAsync).
//
// Read it once a frame. progress climbs to 0.9 while the file is parsed and the scene built,
// and stays there while allowSceneActivation is false: the new scene is complete but asleep
// (no Awake, nothing drawn). Setting allowSceneActivation lets the scene replace the active
// one at the end of that frame; then progress is 1 and isDone true. A failed load is done
// too, with failed set and the reason in error.
//
// The handle is owned by the SceneManager and stays valid as long as the engine lives.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json_fwd.hpp>

class Scene;

class AsyncSceneLoad {
public:
    std::string path;                  // content path asked for, "scenes/Main.json"
    float progress = 0.0f;             // 0..0.9 loading and building, 1 once activated
    bool allowSceneActivation = true;  // false holds the built scene back
    bool isDone = false;               // activated, or failed
    bool failed = false;
    std::string error;  // why it failed

private:
    friend class SceneManager;
    enum class Stage { Parsing, Building, Held, Finished };
    Stage stage = Stage::Parsing;
    // Written by the worker before parsed is set, read by the main loop after.
    std::thread worker;
    std::atomic<bool> parsed{false};
    std::shared_ptr<const nlohmann::json> doc;
    std::string parseError;
    Scene* scene = nullptr;  // built and asleep while Held
    bool sync = false;       // from LoadScene: nobody holds the handle
};
