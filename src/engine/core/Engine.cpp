/*
 * Moves behaviours through the frame by way of two lists and destroys objects at its end. Enlist
 * puts a behaviour in pending, JoinPending moves it to updateList at the next Step, and Unlist
 * takes it out of whichever list updateSlot points to. Destroy only queues an id; RunDestroys
 * resolves it later, while UnloadScene destroys its nodes at once. BuildRenderFrame is separate
 * from Step and reads the node trees and systems as they stand.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace {
struct SystemRegistration {
    int order;
    std::type_index type;
    SystemFactory factory;
};
// A function-local static is built on first use, so registrations made during static
// initialisation in other source files find it ready whatever the order.
std::vector<SystemRegistration>& systemRegistry() {
    static std::vector<SystemRegistration> r;
    return r;
}
// Marks a behaviour waiting in pending; it must differ from -1 (not listed) and from real indices,
// which start at 0.
constexpr int kPendingSlot = -2;
}  // namespace

bool RegisterEngineSystem(int order, std::type_index type, SystemFactory factory) {
    systemRegistry().push_back({order, type, factory});
    return true;
}

Engine::Engine() {
    if (current) Log::Warning("A second Engine was created; it replaces the current one");
    current = this;
    Time::Reset();
    // The persistent scene must be created first, because PersistentScene and Find take
    // scenes.front() for it.
    scenes.push_back(std::make_unique<Scene>("DontDestroyOnLoad"));
    scenes.front()->Activate();
    auto regs = systemRegistry();
    // The stable sort keeps systems with equal order in the sequence they were registered.
    std::stable_sort(regs.begin(), regs.end(),
                     [](const auto& a, const auto& b) { return a.order < b.order; });
    for (auto& r : regs) systems.push_back({r.type, r.factory()});
    updateList.Reserve(1024);
    pending.reserve(256);
    starting.reserve(256);
    destroyQueue.reserve(64);
    destroyScratch.reserve(64);
}

// Scenes go from the back, so the persistent one is last, and systems are still there while
// OnDisable and OnDestroy run.
Engine::~Engine() {
    while (!scenes.empty()) UnloadScene(scenes.back().get());
    systems.clear();
    if (current == this) current = nullptr;
}

Engine& Engine::Get() {
    if (!current) {
        Log::Error("No Engine is running");
        std::abort();
    }
    return *current;
}

Scene& Engine::CreateScene(std::string name) {
    scenes.push_back(std::make_unique<Scene>(std::move(name)));
    if (!activeScene) activeScene = scenes.back().get();
    return *scenes.back();
}

void Engine::UnloadScene(Scene* scene) {
    if (!scene) return;
    Node* root = scene->Root();
    while (root->childCount() > 0) DestroyNodeNow(root->GetChild(root->childCount() - 1));
    if (activeScene == scene) activeScene = nullptr;
    std::erase_if(scenes, [&](auto& s) { return s.get() == scene; });
    // Falls back to the newest scene, but not to the persistent one. With persistent, A and B
    // loaded, unloading the active A makes B active; unloading B then leaves no active scene.
    if (!activeScene && scenes.size() > 1) activeScene = scenes.back().get();
}

Node* Engine::Find(std::string_view path) const {
    if (activeScene)
        if (Node* n = activeScene->Find(path)) return n;
    return scenes.empty() ? nullptr : scenes.front()->Find(path);
}

void Engine::DontDestroyOnLoad(Node* node) {
    // A node without a parent is a scene root and is not moved. The loop below climbs until the
    // parent is a root, so the whole tree moves with the node.
    if (!node || !node->parent()) return;
    while (node->parent() && node->parent()->parent()) node = node->parent();
    if (node->scene() == &PersistentScene()) return;
    node->SetParent(PersistentScene().Root(), true);
}

// --- behaviour lists -----------------------------------------------------------------------

void Engine::Enlist(Behaviour* b) {
    // Both fields are set before OnEnable, so that callback can already start routines, and if it
    // disables the behaviour again Delist finds it in pending.
    b->live = true;
    b->updateSlot = kPendingSlot;
    pending.push_back(b);
    b->OnEnable();
}

void Engine::Delist(Behaviour* b) {
    if (!b->live) return;
    // Cleared before OnDisable runs, so a nested Delist returns early and a routine started from
    // OnDisable is refused.
    b->live = false;
    Unlist(b);
    b->StopAllRoutines();
    b->OnDisable();
}

void Engine::Unlist(Behaviour* b) {
    if (b->updateSlot == kPendingSlot) {
        std::erase(pending, b);
    } else {
        updateList.Remove(b);
    }
    // Blanked, not erased: JoinPending may be walking this list (a Start disabling another).
    std::replace(starting.begin(), starting.end(), b, static_cast<Behaviour*>(nullptr));
    b->updateSlot = -1;
}

void Engine::JoinPending() {
    starting.clear();
    for (Behaviour* b : pending) {
        updateList.Add(b);
        if (!b->started) starting.push_back(b);
    }
    // Emptied before the first Start runs, so whatever a Start enables lands in a fresh list for
    // the next frame.
    pending.clear();
    // Start may enable others; those join next frame. Start may also disable a later one.
    for (std::size_t i = 0; i < starting.size(); ++i) {
        Behaviour* b = starting[i];
        if (!b || !b->live || b->started) continue;
        b->started = true;
        b->Start();
    }
    starting.clear();
}

std::size_t Engine::LiveBehaviourCount() const {
    return pending.size() + updateList.Count();
}

std::size_t Engine::RoutineCount() const {
    return RoutineScheduler::Count();
}

// --- the frame -----------------------------------------------------------------------------

void Engine::Step(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    Time::unscaledDeltaTime = dt;
    // Only deltaTime is scaled. A timeScale of 0 stops time and the fixed steps, while
    // unscaledTime moves on.
    Time::deltaTime = dt * Time::timeScale;
    Time::unscaledTime += dt;
    Time::time += Time::deltaTime;
    ++Time::frameCount;

    JoinPending();

    for (auto& s : systems) s.system->BeginFrame();

    fixedAccumulator += Time::deltaTime;
    int steps = 0;
    // The small tolerance keeps rounding from delaying a step that is due. With a fixed step of
    // 0.02 and 0.05 accumulated, two steps run and 0.01 carries over to the next frame.
    while (fixedAccumulator + 1e-9 >= Time::fixedDeltaTime && Time::fixedDeltaTime > 0.0f) {
        // Once the limit is reached, the remaining backlog is dropped, so one slow frame does not
        // load the next ones with catch-up steps. With a limit of 5, five steps run and a sixth
        // that is due clears the accumulator.
        if (steps++ >= Time::maxFixedStepsPerFrame) {
            fixedAccumulator = 0.0;
            break;
        }
        Time::inFixedTimeStep = true;
        updateList.ForEach([](Behaviour* b) { b->FixedUpdate(); });
        for (auto& s : systems) s.system->FixedStep(Time::fixedDeltaTime);
        Time::inFixedTimeStep = false;
        Time::fixedTime += Time::fixedDeltaTime;
        fixedAccumulator -= Time::fixedDeltaTime;
    }

    updateList.ForEach([](Behaviour* b) { b->Update(); });

    RoutineScheduler::RunPhase(false);

    updateList.ForEach([](Behaviour* b) { b->LateUpdate(); });

    for (auto& s : systems) s.system->Animate(Time::deltaTime);

    RoutineScheduler::RunPhase(true);

    for (auto& s : systems) s.system->EndFrame();

    RunDestroys();
}

void Engine::SetPaused(bool value) {
    paused = value;
    for (auto& s : systems) s.system->OnPause(value);
    updateList.ForEach([value](Behaviour* b) { b->OnApplicationPause(value); });
    // Walked by index because a callback that enables a behaviour appends to pending, which could
    // invalidate iterators.
    for (std::size_t i = 0; i < pending.size(); ++i) pending[i]->OnApplicationPause(value);
}

// --- destroying ----------------------------------------------------------------------------

void Engine::Destroy(Object* object, float delaySeconds) {
    if (!object || object->IsDestroying()) return;
    // The id is stored instead of the pointer, since the object may be gone before it is due. The
    // due time uses scaled time, so a delay stands still while timeScale is 0.
    destroyQueue.push_back({object->Id(), Time::time + std::max(0.0f, delaySeconds)});
}

void Engine::RunDestroys() {
    // OnDestroy may destroy more; those go in the same pass, a few rounds at most.
    for (int round = 0; round < 16 && !destroyQueue.empty(); ++round) {
        // The round works from the scratch list, leaving destroyQueue free to take postponed
        // entries and new requests from OnDestroy.
        destroyScratch.swap(destroyQueue);
        destroyQueue.clear();
        bool any = false;
        for (const PendingDestroy& d : destroyScratch) {
            if (d.due > Time::time + 1e-6) {
                destroyQueue.push_back(d);
                continue;
            }
            if (Object* o = Object::Resolve(d.id)) {
                DestroyNow(o);
                any = true;
            }
        }
        destroyScratch.clear();
        // Nothing was destroyed, so no callback added work and what remains is not due yet. A
        // single entry due in 2 seconds is requeued once and the loop ends.
        if (!any) break;
    }
}

void Engine::DestroyNow(Object* object) {
    if (auto* node = dynamic_cast<Node*>(object)) {
        DestroyNodeNow(node);
        return;
    }
    auto* b = dynamic_cast<Behaviour*>(object);
    if (!b || b->IsDestroying()) return;
    // Set before the callbacks, so a Destroy or SetEnabled call on this behaviour from inside them
    // has no further effect.
    b->destroying = true;
    if (b->live) Delist(b);
    if (b->awoken && !b->destroyed) {
        b->destroyed = true;
        b->OnDestroy();
    }
    // The node owns the behaviour, so erasing the entry frees it; b must not be used afterwards.
    if (Node* owner = b->owner)
        std::erase_if(owner->behaviours, [&](auto& p) { return p.get() == b; });
}

namespace {
// Gathers a flat list of the subtree's behaviours, awoken or not, a node's own before those of its
// children.
void MarkDestroying(Node* n, std::vector<Behaviour*>& awake) {
    for (std::size_t i = 0; i < n->behaviourCount(); ++i) awake.push_back(n->GetBehaviour(i));
    for (std::size_t i = 0; i < n->childCount(); ++i) MarkDestroying(n->GetChild(i), awake);
}
}  // namespace

void Engine::DestroyNodeNow(Node* node) {
    if (!node || node->IsDestroying() || !node->parent()) return;  // scene roots stay
    std::vector<Behaviour*> all;
    MarkDestroying(node, all);
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        // The whole subtree is flagged before any callback runs, so Destroy calls on these nodes
        // return early.
        n->destroying = true;
        for (std::size_t i = 0; i < n->childCount(); ++i) stack.push_back(n->GetChild(i));
    }
    // Inactive now: OnDisable for everything live below, parents first.
    node->UpdateActiveInHierarchy();
    for (Behaviour* b : all) {
        if (b->live) Delist(b);  // a callback may have re-enabled one
        b->destroying = true;
        if (b->awoken && !b->destroyed) {
            b->destroyed = true;
            b->OnDestroy();
        }
    }
    // Read after the callbacks, as one of them may have moved the node.
    Node* parent = node->parent();
    if (!parent) return;
    auto& v = parent->kids;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& k) { return k.get() == node; });
    if (it != v.end()) {
        // Taken out of the parent's list before it is freed, so destructors run with that list
        // already consistent.
        std::unique_ptr<Node> doomed = std::move(*it);
        v.erase(it);
        doomed.reset();
    }
}

// --- drawing -------------------------------------------------------------------------------

namespace {
void CollectMeshes(const Node* n, RenderFrame& frame) {
    // An inactive node ends the walk here, leaving out its whole subtree.
    if (!n->activeInHierarchy()) return;
    if (n->mesh.shape != MeshShape::None && n->mesh.enabled) {
        const MeshInfo& m = n->mesh;
        const glm::mat4& world = n->WorldMatrix();
        // Counts consecutive builds with an exactly equal world matrix, stopping at kStillFrames.
        // If that were 3, a mesh that moved would be passed on as still from the third unchanged
        // build.
        if (world == m.drawnWorld) {
            if (m.stillFrames < MeshDraw::kStillFrames) ++m.stillFrames;
        } else {
            m.drawnWorld = world;
            m.stillFrames = 0;
        }
        frame.meshes.push_back(
            {m.shape, world, m.color, n->layer, m.stillFrames >= MeshDraw::kStillFrames});
    }
    for (std::size_t i = 0; i < n->childCount(); ++i) CollectMeshes(n->GetChild(i), frame);
}
}  // namespace

void Engine::BuildRenderFrame(RenderFrame& frame, int width, int height) {
    frame.Clear();
    frame.width = width;
    frame.height = height;
    // Set before Contribute, so systems asking for the screen size get that of this frame.
    SetScreenSize(width, height);
    for (auto& s : scenes) CollectMeshes(s->Root(), frame);
    for (auto& s : systems) s.system->Contribute(frame);
}
