/*
 * Carries each scene load through parsing, building, held and finished, with one record per load.
 * LoadSceneAsync parses on a worker thread and leaves the rest to EndFrame, which advances the
 * records on the main loop; LoadScene parses and builds on the spot and queues only what still has
 * to be activated. Both ways share Build, Activate and Fail, and the record's stage decides what
 * comes next. The worker hands over its result through the parsed flag and does not touch the
 * record afterwards.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

CARHOP_REGISTER_SYSTEM(SceneManager, 70);

namespace {
constexpr float kParsing = 0.1f;
constexpr float kParsed = 0.5f;
constexpr float kBuilt = 0.9f;

// The worker gets a full path made on the main loop, so a content root changed meanwhile
// cannot race with it; its messages name the content path again.
std::string AbsoluteContentPath(const std::string& relPath) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(Content::PathOf(relPath), ec);
    return ec ? Content::PathOf(relPath) : abs.string();
}
}  // namespace

// Starting at the current count makes InsideFrame false until the count moves.
SceneManager::SceneManager() : lastFinishedFrame(Time::frameCount) {}

SceneManager::~SceneManager() {
    // The workers write into these records through raw pointers, and destroying a joinable
    // std::thread ends the process, so they must finish first.
    for (auto& op : loads)
        if (op->worker.joinable()) op->worker.join();
}

SceneManager& SceneManager::Get() {
    return *Engine::Get().GetSystem<SceneManager>();
}

AsyncSceneLoad* SceneManager::LoadSceneAsync(const std::string& relPath) {
    auto op = std::make_unique<AsyncSceneLoad>();
    AsyncSceneLoad* raw = op.get();
    raw->path = relPath;
    raw->progress = kParsing;
    const std::string full = AbsoluteContentPath(relPath);
    // Only the op's own parse fields are touched by the worker; no engine object is.
    raw->worker = std::thread([raw, full, relPath] {
        // An exception leaving a thread function would end the process, so it becomes a parse
        // error with doc null.
        try {
            std::string error;
            raw->doc = Content::ParseFile(full, &error);
            if (!raw->doc) {
                if (error.compare(0, full.size(), full) == 0)
                    error = relPath + error.substr(full.size());
                raw->parseError = error;
            }
        } catch (const std::exception& e) {
            raw->doc.reset();
            raw->parseError = relPath + ": " + e.what();
        } catch (...) {
            raw->doc.reset();
            raw->parseError = relPath + ": reading failed";
        }
        // Must stay the last write: it pairs with the acquire load in Advance, so a main loop that
        // sees true also sees doc and parseError.
        raw->parsed.store(true, std::memory_order_release);
    });
    loads.push_back(std::move(op));
    return raw;
}

Scene* SceneManager::LoadScene(const std::string& relPath, std::string* error) {
    auto op = std::make_unique<AsyncSceneLoad>();
    AsyncSceneLoad& o = *op;
    o.path = relPath;
    o.sync = true;
    std::string parseError;
    o.doc = Content::ParseFile(relPath, &parseError);
    o.parseError = parseError;
    o.parsed.store(true, std::memory_order_relaxed);
    o.stage = AsyncSceneLoad::Stage::Building;
    if (!o.doc) {
        Fail(o, parseError);
    } else {
        Build(o);
    }
    if (o.failed) {
        if (error) *error = o.error;
        return nullptr;
    }
    // Read before Activate, which clears o.scene. A record finished here dies on return; one
    // queued inside a frame is activated by EndFrame, as allowSceneActivation starts out true.
    Scene* scene = o.scene;
    if (!InsideFrame()) Activate(o);
    if (o.stage != AsyncSceneLoad::Stage::Finished) loads.push_back(std::move(op));
    return scene;
}

std::size_t SceneManager::PendingCount() const {
    return static_cast<std::size_t>(std::count_if(loads.begin(), loads.end(), [](const auto& op) {
        return op->stage != AsyncSceneLoad::Stage::Finished;
    }));
}

void SceneManager::EndFrame() {
    // By index: waking a new scene may start further loads.
    for (std::size_t i = 0; i < loads.size(); ++i) Advance(*loads[i]);
    // Sync loads are only kept until their activation; async handles stay for their holders.
    std::erase_if(loads, [](const auto& op) {
        return op->sync && op->stage == AsyncSceneLoad::Stage::Finished;
    });
    // Set last, so a LoadScene called by a waking scene still counts as inside the frame and is
    // queued.
    lastFinishedFrame = Time::frameCount;
}

// The stages fall through, so a finished parse can be built and activated in one call.
void SceneManager::Advance(AsyncSceneLoad& op) {
    using Stage = AsyncSceneLoad::Stage;
    if (op.stage == Stage::Parsing) {
        if (deterministic && op.worker.joinable()) op.worker.join();
        if (!op.parsed.load(std::memory_order_acquire)) return;
        if (op.worker.joinable()) op.worker.join();
        if (!op.doc) {
            Fail(op, op.parseError);
            return;
        }
        op.progress = kParsed;
        op.stage = Stage::Building;
    }
    if (op.stage == Stage::Building) Build(op);
    if (op.stage == Stage::Held && op.allowSceneActivation) Activate(op);
}

void SceneManager::Build(AsyncSceneLoad& op) {
    Engine& engine = Engine::Get();
    // The loader makes what it builds the active scene; while held the old one stays active.
    Scene* previous = engine.ActiveScene();
    std::string error;
    Scene* scene = SceneLoader::BuildScene(engine, std::move(op.doc), op.path, &error, false);
    // Restored before the result is checked, so a failed build leaves the old scene active too.
    engine.SetActiveScene(previous);
    if (!scene) {
        Fail(op, error);
        return;
    }
    op.scene = scene;
    op.progress = kBuilt;
    op.stage = AsyncSceneLoad::Stage::Held;
}

void SceneManager::Activate(AsyncSceneLoad& op) {
    Engine& engine = Engine::Get();
    Scene* scene = op.scene;
    const auto& all = engine.Scenes();
    // Other code may have unloaded the scene while it was held, so the pointer is only compared,
    // not dereferenced, until it is found in the engine's list.
    const bool alive =
        std::any_of(all.begin(), all.end(), [&](const auto& s) { return s.get() == scene; });
    if (!alive) {
        op.scene = nullptr;
        Fail(op, op.path + ": the loaded scene was unloaded before it was activated");
        return;
    }
    Scene* old = engine.ActiveScene();
    if (old && old != scene && old != &engine.PersistentScene()) engine.UnloadScene(old);
    engine.SetActiveScene(scene);
    scene->Activate();
    op.scene = nullptr;
    op.progress = 1.0f;
    op.isDone = true;
    op.stage = AsyncSceneLoad::Stage::Finished;
    Log::Info(fmt::format("Scene '{}' loaded from {}", scene->name(), op.path));
}

void SceneManager::Fail(AsyncSceneLoad& op, std::string message) {
    op.failed = true;
    // Failure counts as done, so code waiting for isDone does not wait forever.
    op.isDone = true;
    op.error = std::move(message);
    op.doc.reset();
    op.stage = AsyncSceneLoad::Stage::Finished;
    Log::Error("Scene load failed: " + op.error);
}

bool SceneManager::InsideFrame() const {
    // With 41 recorded and a count of 42 a frame is running; once EndFrame stores 42 it is over.
    return Time::frameCount != lastFinishedFrame;
}
