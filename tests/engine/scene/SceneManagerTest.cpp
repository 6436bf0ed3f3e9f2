/*
 * Runs scene loads from JSON files against a live TestWorld and checks when the new scene wakes,
 * when the old one goes and what a failed load leaves behind. Scene files are written to a
 * temporary content root, and probe components in them and in the starting world push
 * "label:Callback" strings into one shared event list. Tests start a load, step frames by hand,
 * then compare positions in that list with the engine's scenes and the load's progress.
 * Asynchronous loads also depend on a worker thread, so waiting for them takes real time as well
 * as frames.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/FieldsImpl.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/RenderFrame.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/TestWorld.h"

namespace {

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

}  // namespace

// Writes down its lifecycle, so tests see when a scene wakes and when it goes.
class SceneLoadProbe final : public Behaviour {
public:
    std::string label;
    // Binds the "label" key of a component entry in a scene file to the member. The tests expect
    // "next:Awake", so the value has to be in place before Awake runs.
    static void Describe(Fields<SceneLoadProbe>& f) { f.Field("label", &SceneLoadProbe::label); }
    void Awake() override { Events().push_back(label + ":Awake"); }
    void OnEnable() override { Events().push_back(label + ":OnEnable"); }
    void Start() override { Events().push_back(label + ":Start"); }
    void OnDisable() override { Events().push_back(label + ":OnDisable"); }
    void OnDestroy() override { Events().push_back(label + ":OnDestroy"); }
};
// Makes the class name usable as a "type" in scene files; a name without a registration fails the
// load, as "NoSuchThing" does below.
CARHOP_REGISTER_COMPONENT(SceneLoadProbe);

namespace {

// Gives the position of the first match, or -1 when the event never happened. As -1 is less than
// every real position, an order check with EXPECT_LT proves something only once the earlier event
// is known to be present.
int IndexOf(const std::string& event) {
    auto& e = Events();
    auto it = std::find(e.begin(), e.end(), event);
    return it == e.end() ? -1 : static_cast<int>(it - e.begin());
}

// The colon is part of the prefix, so "next" matches "next:Awake" but not "next-child:Awake".
bool AnyEventOf(const std::string& label) {
    return std::any_of(Events().begin(), Events().end(),
                       [&](const std::string& e) { return e.rfind(label + ":", 0) == 0; });
}

// Points the global content root at a fresh directory for its own lifetime. Copying is deleted
// because each copy's destructor would remove the same directory.
class TempContentRoot {
public:
    TempContentRoot() : previous(Content::Root()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "carhop-scenes-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, hence the writable buffer. A throw here skips the
        // destructor, which is harmless because the content root has not been changed yet.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        Content::SetRoot(root.string());
        // One mesh in the whole file, so an activated Next draws exactly one; a probe on both
        // parent and child shows the order in which they wake.
        Write("scenes/Next.json", R"({"name": "Next", "nodes": [
            {"name": "NextRoot", "mesh": {"shape": "box"},
             "components": [{"type": "SceneLoadProbe", "label": "next"}],
             "children": [{"name": "Child",
                           "components": [{"type": "SceneLoadProbe", "label": "next-child"}]}]}
        ]})");
        Write("scenes/Other.json", R"({"name": "Other", "nodes": [
            {"name": "OtherRoot", "components": [{"type": "SceneLoadProbe", "label": "other"}]}]})");
        // The three broken files fail at different stages: this one is cut off and does not parse,
        // the next parses but names an unregistered component, and the last is valid JSON with an
        // array where an object is expected.
        Write("scenes/Bad.json", "{ \"name\": \"Bad\", \"nodes\": [ ");
        Write(
            "scenes/BadComponent.json",
            R"({"name": "BadComponent", "nodes": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})");
        Write("scenes/NotAScene.json", "[1, 2, 3]");
    }
    ~TempContentRoot() {
        Content::SetRoot(previous);
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing, since an exception
        // leaving a destructor would end the process.
        std::filesystem::remove_all(root, ec);
    }
    TempContentRoot(const TempContentRoot&) = delete;
    TempContentRoot& operator=(const TempContentRoot&) = delete;

    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((root / rel).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file before a loader can open it.
        std::ofstream(root / rel) << text;
    }

    std::filesystem::path root;

private:
    std::string previous;
};

// Each test starts with two scenes: "Test", active and holding OldRoot, and the persistent one
// holding Keeper. A completed replacement therefore leaves the count at 2.
class SceneManagerTest : public ::testing::Test {
protected:
    SceneManagerTest() {
        Events().clear();
        Node* old = world.CreateNode("OldRoot");
        old->AddComponent<SceneLoadProbe>()->label = "old";
        Node* keep = world.CreateNode("Keeper");
        keep->AddComponent<SceneLoadProbe>()->label = "keeper";
        world.engine.DontDestroyOnLoad(keep);
        keeper = keep;
        // Lets the starting probes get through their first frame; the clear after it drops those
        // events, so what tests find later was caused by the load.
        world.Step();
        Events().clear();
    }
    // The members are destroyed after this body, so probes that log while the world goes down do
    // so after this clear. The clear at the top of the constructor covers those leftovers.
    ~SceneManagerTest() override { Events().clear(); }

    // Steps frames until pred holds, giving the loader's worker real time between frames.
    template <class F>
    bool StepUntilLoaded(F pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (pred()) return true;
            world.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Looks once more after the deadline, so a condition met by the very last step still
        // counts.
        return pred();
    }

    // The engine keeps ownership; the pointer is good only until that scene is unloaded. Returns
    // null if no scene has the name.
    Scene* SceneNamed(const std::string& name) {
        for (auto& s : world.engine.Scenes())
            if (s->name() == name) return s.get();
        return nullptr;
    }
    std::size_t MeshesDrawn() {
        RenderFrame frame;
        world.engine.BuildRenderFrame(frame, 64, 64);
        return frame.meshes.size();
    }

    // Declared before world so that it is destroyed after it: the files and the content root must
    // outlast an engine that may still be loading.
    TempContentRoot content;
    TestWorld world;
    Handle<Node> keeper;
};

TEST_F(SceneManagerTest, HeldActivationWaitsAtNinetyPercent) {
    AsyncSceneLoad* ao = SceneManager::Get().LoadSceneAsync("scenes/Next.json");
    // Set before the first step, so the load has no frame in which it could activate.
    ao->allowSceneActivation = false;
    ASSERT_TRUE(StepUntilLoaded([&] { return ao->progress >= 0.9f; })) << ao->error;
    for (int i = 0; i < 30; ++i) {
        world.Step();
        ASSERT_FLOAT_EQ(ao->progress, 0.9f) << "frame " << i;
        ASSERT_FALSE(ao->isDone);
    }
    // Built but asleep: nothing woke, nothing is found or drawn, the old scene still runs.
    EXPECT_FALSE(AnyEventOf("next"));
    EXPECT_FALSE(AnyEventOf("next-child"));
    ASSERT_NE(SceneNamed("Next"), nullptr);
    EXPECT_FALSE(SceneNamed("Next")->isActivated());
    EXPECT_EQ(world.engine.ActiveScene()->name(), "Test");
    EXPECT_NE(world.engine.Find("OldRoot"), nullptr);
    EXPECT_EQ(world.engine.Find("NextRoot"), nullptr);
    EXPECT_EQ(MeshesDrawn(), 0u);

    ao->allowSceneActivation = true;
    world.Step();
    EXPECT_TRUE(ao->isDone);
    EXPECT_FALSE(ao->failed);
    EXPECT_FLOAT_EQ(ao->progress, 1.0f);
    ASSERT_NE(world.engine.ActiveScene(), nullptr);
    EXPECT_EQ(world.engine.ActiveScene()->name(), "Next");
    EXPECT_EQ(SceneNamed("Test"), nullptr) << "the replaced scene is unloaded";
    EXPECT_EQ(world.engine.Scenes().size(), 2u);
    EXPECT_EQ(world.engine.Find("OldRoot"), nullptr);
    EXPECT_NE(world.engine.Find("NextRoot/Child"), nullptr);
    EXPECT_EQ(MeshesDrawn(), 1u);

    // The kept node lives on untouched.
    ASSERT_TRUE(keeper);
    EXPECT_EQ(keeper->scene(), &world.engine.PersistentScene());
    EXPECT_TRUE(keeper->activeInHierarchy());
    EXPECT_FALSE(AnyEventOf("keeper"));

    // The old scene goes before the new one wakes; Start waits for the next frame.
    ASSERT_GE(IndexOf("old:OnDestroy"), 0);
    ASSERT_GE(IndexOf("next:Awake"), 0);
    EXPECT_LT(IndexOf("old:OnDestroy"), IndexOf("next:Awake"));
    EXPECT_LT(IndexOf("next:Awake"), IndexOf("next-child:Awake"));
    EXPECT_EQ(IndexOf("next:Start"), -1);
    world.Step();
    EXPECT_GE(IndexOf("next:Start"), 0);
    EXPECT_GE(IndexOf("next-child:Start"), 0);
}

TEST_F(SceneManagerTest, ProgressOnlyRisesAndEndsAtOne) {
    AsyncSceneLoad* ao = SceneManager::Get().LoadSceneAsync("scenes/Next.json");
    std::vector<float> seen{ao->progress};
    ASSERT_TRUE(StepUntilLoaded([&] {
        // Recorded before isDone is tested, so the last entry is the progress of the finished
        // load. Equal neighbours pass is_sorted, as progress may stand still between frames.
        seen.push_back(ao->progress);
        return ao->isDone;
    }));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(seen.front(), 0.9f);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    EXPECT_FALSE(ao->failed);
    EXPECT_EQ(world.engine.ActiveScene()->name(), "Next");
    EXPECT_EQ(SceneManager::Get().PendingCount(), 0u);
}

TEST_F(SceneManagerTest, BadFilesFailAndChangeNothing) {
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"scenes/Nope.json", "scenes/Nope.json: cannot be read"},
        {"scenes/Bad.json", "scenes/Bad.json: not valid JSON"},
        {"scenes/BadComponent.json", "unknown component type 'NoSuchThing'"},
        {"scenes/NotAScene.json", "expected a scene object"},
    };
    // All cases run in the same world, so each failure must also leave it fit for the next load.
    for (const Case& c : cases) {
        world.log.Clear();
        AsyncSceneLoad* ao = SceneManager::Get().LoadSceneAsync(c.path);
        ao->allowSceneActivation = false;  // a failure does not wait for activation
        ASSERT_TRUE(StepUntilLoaded([&] { return ao->isDone; }))
            << c.path << " progress " << ao->progress << " " << ao->error;
        EXPECT_TRUE(ao->failed) << c.path;
        EXPECT_NE(ao->error.find(c.message), std::string::npos) << c.path << ": " << ao->error;
        EXPECT_LT(ao->progress, 1.0f);
        EXPECT_TRUE(world.log.Contains("Scene load failed: ")) << c.path;
        EXPECT_GE(world.log.ErrorCount(), 1);
        EXPECT_EQ(world.engine.ActiveScene()->name(), "Test") << c.path;
        EXPECT_EQ(world.engine.Scenes().size(), 2u) << c.path << ": nothing of it is left";
        EXPECT_NE(world.engine.Find("OldRoot"), nullptr);

        std::string error;
        // The same file through the blocking call: null is returned and the reason goes into the
        // caller's string.
        EXPECT_EQ(SceneManager::Get().LoadScene(c.path, &error), nullptr) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
        EXPECT_EQ(world.engine.ActiveScene()->name(), "Test");
    }
    EXPECT_FALSE(AnyEventOf("old"));
    EXPECT_EQ(SceneManager::Get().PendingCount(), 0u);
}

TEST_F(SceneManagerTest, DeterministicLoadsTakeOneFrame) {
    SceneManager::Get().SetDeterministic(true);
    AsyncSceneLoad* ao = SceneManager::Get().LoadSceneAsync("scenes/Next.json");
    AsyncSceneLoad* bad = SceneManager::Get().LoadSceneAsync("scenes/Nope.json");
    ao->allowSceneActivation = false;
    EXPECT_LT(ao->progress, 0.9f);
    // One step, with no real-time wait, brings the good load to its hold point and fails the bad
    // one; the held load does not keep the later one from finishing.
    world.Step();
    EXPECT_FLOAT_EQ(ao->progress, 0.9f);
    EXPECT_FALSE(ao->isDone);
    EXPECT_TRUE(bad->isDone);
    EXPECT_TRUE(bad->failed);
    ao->allowSceneActivation = true;
    world.Step();
    EXPECT_TRUE(ao->isDone);
    EXPECT_EQ(world.engine.ActiveScene()->name(), "Next");
}

TEST_F(SceneManagerTest, LoadSceneBetweenFramesReplacesAtOnce) {
    // No step follows: the old scene is destroyed and the new one awake by the time the call
    // returns.
    Scene* next = SceneManager::Get().LoadScene("scenes/Next.json");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(world.engine.ActiveScene(), next);
    EXPECT_TRUE(next->isActivated());
    EXPECT_EQ(SceneNamed("Test"), nullptr);
    EXPECT_GE(IndexOf("next:Awake"), 0);
    EXPECT_LT(IndexOf("old:OnDestroy"), IndexOf("next:Awake"));
    EXPECT_TRUE(keeper);

    Scene* other = SceneManager::Get().LoadScene("scenes/Other.json");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(world.engine.ActiveScene(), other);
    EXPECT_EQ(SceneNamed("Next"), nullptr);
    EXPECT_GE(IndexOf("next-child:OnDestroy"), 0);
    EXPECT_TRUE(keeper) << "the persistent scene is never the one replaced";
    EXPECT_EQ(SceneManager::Get().PendingCount(), 0u);
}

// Loads a scene from inside the frame, from Update or from a routine, then keeps using itself.
class InFrameLoader final : public Behaviour {
public:
    bool fromRoutine = false;
    Scene* loaded = nullptr;
    int touched = 0;
    void Start() override {
        if (fromRoutine) StartRoutine(LoadLater());
    }
    void Update() override {
        // Without the fired check, each further Update would load the scene again.
        if (fromRoutine || fired) return;
        fired = true;
        loaded = SceneManager::Get().LoadScene("scenes/Next.json");
        ++touched;
        Events().push_back("loader:after-call");
    }
    void LateUpdate() override {
        if (fired) Events().push_back("loader:late");
    }

private:
    Routine LoadLater() {
        // Moves the load out of Start and into a resumed routine. The second wait below must never
        // resume, because the scene that owns the routine is replaced at the end of this frame.
        co_await NextFrame();
        fired = true;
        loaded = SceneManager::Get().LoadScene("scenes/Next.json");
        ++touched;
        Events().push_back("loader:routine-after-call");
        co_await NextFrame();
        Events().push_back("loader:routine-next-frame");
    }
    bool fired = false;
};

TEST_F(SceneManagerTest, LoadSceneInsideAFrameReplacesAtItsEnd) {
    for (bool fromRoutine : {false, true}) {
        SCOPED_TRACE(fromRoutine ? "from a routine" : "from Update");
        Events().clear();
        if (fromRoutine) {
            // The first pass left Next active, so Other is loaded to give the second pass a
            // different scene to replace.
            ASSERT_NE(SceneManager::Get().LoadScene("scenes/Other.json"), nullptr);
        }
        Scene* before = world.engine.ActiveScene();
        auto* loader = before->CreateNode("Loader")->AddComponent<InFrameLoader>();
        loader->fromRoutine = fromRoutine;
        Handle<InFrameLoader> handle = loader;
        // The handle goes empty when the loader is destroyed, so it is tested before it is
        // dereferenced.
        ASSERT_TRUE(world.StepUntil([&] { return !handle || handle->loaded; }, 10));
        // The caller lived to the end of its frame: it went on after the call and got LateUpdate.
        ASSERT_GE(IndexOf(fromRoutine ? "loader:routine-after-call" : "loader:after-call"), 0);
        if (!fromRoutine) {
            EXPECT_GE(IndexOf("loader:late"), 0);
        }
        EXPECT_FALSE(handle) << "replaced at the end of the frame";
        EXPECT_EQ(world.engine.ActiveScene()->name(), "Next");
        EXPECT_TRUE(world.engine.ActiveScene()->isActivated());
        world.Step(3);
        EXPECT_EQ(IndexOf("loader:routine-next-frame"), -1) << "a routine of the old scene ran on";
        EXPECT_GE(IndexOf("next:Start"), 0);
        EXPECT_EQ(SceneManager::Get().PendingCount(), 0u);
    }
}

TEST_F(SceneManagerTest, AHeldSceneUnloadedMeanwhileFails) {
    AsyncSceneLoad* ao = SceneManager::Get().LoadSceneAsync("scenes/Next.json");
    ao->allowSceneActivation = false;
    ASSERT_TRUE(StepUntilLoaded([&] { return ao->progress >= 0.9f; }));
    // Removes the scene while it is built but not activated; the load notices only at the next
    // step, once activation is allowed.
    world.engine.UnloadScene(SceneNamed("Next"));
    ao->allowSceneActivation = true;
    world.Step();
    EXPECT_TRUE(ao->isDone);
    EXPECT_TRUE(ao->failed);
    EXPECT_NE(ao->error.find("unloaded before it was activated"), std::string::npos) << ao->error;
    EXPECT_EQ(world.engine.ActiveScene()->name(), "Test");
}

TEST_F(SceneManagerTest, TwoLoadsReplaceInTurn) {
    AsyncSceneLoad* first = SceneManager::Get().LoadSceneAsync("scenes/Next.json");
    AsyncSceneLoad* second = SceneManager::Get().LoadSceneAsync("scenes/Other.json");
    first->allowSceneActivation = false;
    ASSERT_TRUE(StepUntilLoaded([&] { return second->isDone; }));
    EXPECT_EQ(world.engine.ActiveScene()->name(), "Other");
    EXPECT_FALSE(first->isDone);
    // The held load's file is read on a worker, which a busy machine may not have finished.
    ASSERT_TRUE(StepUntilLoaded([&] { return first->progress >= 0.9f; })) << first->error;
    EXPECT_FALSE(first->isDone);
    // The load requested first now activates last and replaces Other: the order of activation
    // decides, not the order of the calls.
    first->allowSceneActivation = true;
    world.Step();
    EXPECT_TRUE(first->isDone);
    EXPECT_EQ(world.engine.ActiveScene()->name(), "Next");
    EXPECT_EQ(SceneNamed("Other"), nullptr);
    EXPECT_EQ(world.engine.Scenes().size(), 2u);
}

TEST(SceneManagerShutdown, AnEngineEndingMidLoadJoinsItsWorkers) {
    TempContentRoot content;
    const std::size_t objectsBefore = Object::LiveCount();
    for (int i = 0; i < 20; ++i) {
        TestWorld world;
        AsyncSceneLoad* ao = SceneManager::Get().LoadSceneAsync("scenes/Next.json");
        // The two conditions cover every mix of held or free and stepped or not: i = 0 is held and
        // stepped, 1 free and unstepped, 2 held and unstepped, 3 free and stepped. Each world ends
        // with its round.
        ao->allowSceneActivation = (i % 2) == 0;
        if (i % 3 == 0) world.Step();
    }
    // A worker left running would have ended the process (a joinable thread destroyed); a
    // held scene left behind would still hold its nodes.
    EXPECT_EQ(Object::LiveCount(), objectsBefore);
}

}  // namespace
