// SceneManager: replaces the active scene by one loaded from content, at once or in the
// background with activation held back (a loading screen fills its bar meanwhile).
//
//   AsyncSceneLoad* ao = SceneManager::Get().LoadSceneAsync("scenes/Main.json");
//   ao->allowSceneActivation = false;
//   ...  co_await WaitUntil([&] { return ao->progress >= 0.9f; });
//   ao->allowSceneActivation = true;   // replaced at the end of this frame
//
// Replacing: the old active scene is unloaded (its nodes get OnDisable and OnDestroy), then
// the new one becomes active and wakes (Awake, OnEnable; Start next frame). The persistent
// scene (Engine::DontDestroyOnLoad) is never unloaded. A file that is missing or bad fails
// the load with the loader's message, logged, and changes nothing.
//
// Threads: only reading and parsing the file runs on a worker thread; building, waking and
// unloading happen on the main loop in EndFrame. Workers are joined when their parse is done
// or, at the latest, when the engine shuts down.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/AsyncSceneLoad.h"

class SceneManager final : public EngineSystem {
public:
    SceneManager();
    ~SceneManager() override;

    // The current engine's scene manager (aborts when no engine runs, like Engine::Get).
    static SceneManager& Get();

    // Starts loading in the background; the handle is never null.
    AsyncSceneLoad* LoadSceneAsync(const std::string& relPath);

    // Parses and builds now and returns the new scene (null, logged and with *error set, on
    // failure). Called between frames the replacement happens at once; called from inside
    // a frame (a behaviour, a routine) it happens at the end of that frame, so the caller is
    // not destroyed under its own feet. Either way the returned scene is the active one by
    // the time the next frame starts.
    Scene* LoadScene(const std::string& relPath, std::string* error = nullptr);

    // Loads not yet done (parsing, building or held).
    std::size_t PendingCount() const;

    // When set, the end of the frame waits for a parse in flight instead of looking again
    // next frame, so a load takes the same number of frames on every run (headless runs,
    // tests that count frames). The parse still runs on its worker.
    void SetDeterministic(bool value) { deterministic = value; }
    bool isDeterministic() const { return deterministic; }

    void EndFrame() override;

private:
    void Advance(AsyncSceneLoad& op);
    void Build(AsyncSceneLoad& op);
    void Activate(AsyncSceneLoad& op);
    void Fail(AsyncSceneLoad& op, std::string message);
    bool InsideFrame() const;

    std::vector<std::unique_ptr<AsyncSceneLoad>> loads;
    int lastFinishedFrame = 0;
    bool deterministic = false;
};
