// Engine: the frame loop and the world it runs: scenes, behaviour lists, routines, deferred
// destroys, and the engine systems (physics, input, animation, camera, UI, audio) that hook
// into fixed phases of a frame.
//
// Step(dt) runs one frame in this order:
//   1. time advances; behaviours enabled since the last frame join and get Start
//   2. input: systems' BeginFrame (pointer events reach behaviours here)
//   3. fixed steps: FixedUpdate of every behaviour, then systems' FixedStep (physics and
//      its trigger/collision calls), as many times as the accumulated scaled time allows
//   4. Update
//   5. routines waiting on time, a frame or a condition
//   6. LateUpdate
//   7. animation: systems' Animate (animators, timelines, camera brain)
//   8. routines waiting for the end of the frame
//   9. systems' EndFrame
//  10. deferred destroys whose time has come
//
// One Engine is current at a time (the game's, or a test's TestWorld).
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/RegistrationList.h"
#include "engine/core/RenderFrame.h"
#include "engine/core/Scene.h"

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void Animate(float /*dt*/) {}
    virtual void EndFrame() {}
    // Adds what this system draws (camera view, UI) to the frame being built.
    virtual void Contribute(RenderFrame& /*frame*/) {}
    // Called by Engine::SetPaused before behaviours hear of it.
    virtual void OnPause(bool /*paused*/) {}
};

// Systems register a factory at static-init time; every Engine builds one of each, in
// ascending order (lower first in every phase).
using SystemFactory = std::unique_ptr<EngineSystem> (*)();
bool RegisterEngineSystem(int order, std::type_index type, SystemFactory factory);
#define CARHOP_REGISTER_SYSTEM(Type, Order)                            \
    static const bool Type##_system_registered = RegisterEngineSystem( \
        Order, std::type_index(typeid(Type)),                          \
        []() -> std::unique_ptr<EngineSystem> { return std::make_unique<Type>(); })

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static Engine* Current() { return current; }

    // --- scenes ------------------------------------------------------------------------------
    Scene& CreateScene(std::string name);
    Scene* ActiveScene() const { return activeScene; }
    void SetActiveScene(Scene* s) { activeScene = s; }
    // Holds what survives scene loads.
    Scene& PersistentScene() { return *scenes.front(); }
    // Destroys every node of the scene now (OnDisable / OnDestroy run) and drops it.
    void UnloadScene(Scene* scene);
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes; }
    // Finds a node by path in the active scene, then in the persistent one.
    Node* Find(std::string_view path) const;

    // --- frame -------------------------------------------------------------------------------
    void Step(float dt);
    // Sends OnApplicationPause to every live behaviour (window focus, quitting).
    void SetPaused(bool paused);
    bool IsPaused() const { return paused; }
    // Fills the frame with every visible mesh, then lets systems add camera and UI.
    void BuildRenderFrame(RenderFrame& frame, int width, int height);
    int ScreenWidth() const { return screenW; }
    int ScreenHeight() const { return screenH; }
    void SetScreenSize(int w, int h) {
        screenW = w;
        screenH = h;
    }

    // --- objects -----------------------------------------------------------------------------
    void Destroy(Object* object, float delaySeconds = 0.0f);
    // Moves a top-level node (or the top of its tree) into the persistent scene.
    void DontDestroyOnLoad(Node* node);

    // --- systems -----------------------------------------------------------------------------
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems)
            if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.system.get());
        return nullptr;
    }

    // Counts for tests and benchmarks.
    std::size_t LiveBehaviourCount() const;
    std::size_t RoutineCount() const;

private:
    friend class Behaviour;
    friend class Node;
    friend class Scene;
    void Enlist(Behaviour* b);  // becomes live: OnEnable, joins next frame
    void Delist(Behaviour* b);  // stops being live: routines cancelled, OnDisable
    void Unlist(Behaviour* b);  // drops from the lists without any call (teardown)
    void DestroyNow(Object* object);
    void DestroyNodeNow(Node* node);
    void RunDestroys();
    void JoinPending();

    static inline Engine* current = nullptr;
    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<EngineSystem> system;
    };
    std::vector<SystemEntry> systems;
    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* activeScene = nullptr;
    // Live behaviours that have joined: every phase walks this.
    RegistrationList<Behaviour, &Behaviour::updateSlot> updateList;
    // Enabled since the last frame began; they join (and Start) at the next one.
    std::vector<Behaviour*> pending;
    std::vector<Behaviour*> starting;  // scratch for JoinPending
    struct PendingDestroy {
        ObjectId id;
        double due;
    };
    std::vector<PendingDestroy> destroyQueue;
    std::vector<PendingDestroy> destroyScratch;
    double fixedAccumulator = 0.0;
    bool paused = false;
    int screenW = 540, screenH = 960;
};

// Shorthands for the current engine.
inline void Destroy(Object* object, float delaySeconds = 0.0f) {
    Engine::Get().Destroy(object, delaySeconds);
}
