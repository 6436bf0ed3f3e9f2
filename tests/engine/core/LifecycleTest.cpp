/*
 * Checks when behaviours get their callbacks as they are added, enabled, disabled, destroyed,
 * paused and moved between scenes. In many tests a Probe writes "label.Callback" lines into a
 * Journal, the test steps a TestWorld, and the joined lines are compared with an expected text;
 * the others use small local behaviours that count or record calls. Probes hold a plain pointer to
 * the Journal, so it has to be declared before the world and be destroyed after it. Tests often
 * clear the Journal between actions, so an expected text covers only what came after the last
 * clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/testing/Journal.h"
#include "engine/testing/TestWorld.h"

namespace {

// Turns each callback it receives into one line, such as "a.Awake", so an order of calls can be
// compared as text. The constructor arguments are passed on by AddComponent.
class Probe : public Behaviour {
public:
    Probe(Journal* j, std::string n) : journal(j), label(std::move(n)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        if (logUpdates) Note("Update");
    }
    void FixedUpdate() override {
        if (logUpdates) Note("FixedUpdate");
    }
    void LateUpdate() override {
        if (logUpdates) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& what) { journal->lines.push_back(label + "." + what); }
    Journal* journal;
    std::string label;
    // Off by default, so the callbacks that repeat every frame do not fill the expected texts of
    // tests about waking, starting and destroying.
    bool logUpdates = false;
};
}  // namespace

TEST(Lifecycle, OrderOfCallsForTableOfSituations) {
    // Each row runs in its own world. act is a plain function pointer, so its lambdas capture
    // nothing and get the world and journal as arguments. A "--" line is pushed by the row itself
    // to separate what happened before a point from what came after.
    struct Case {
        const char* name;
        void (*act)(TestWorld&, Journal&);
        const char* expected;
    };
    const Case cases[] = {
        {"added to an active node",
         [](TestWorld& w, Journal& j) {
             Node* n = w.CreateNode("A");
             // On an active node Awake and OnEnable run inside AddComponent; only Start waits for
             // the Step.
             n->AddComponent<Probe>(&j, "a");
             w.Step();
         },
         "a.Awake a.OnEnable a.Start"},
        {"added to an inactive node: nothing until activated",
         [](TestWorld& w, Journal& j) {
             Node* n = w.CreateNode("A");
             n->SetActive(false);
             n->AddComponent<Probe>(&j, "a");
             w.Step();
             j.lines.push_back("--");
             n->SetActive(true);
             w.Step();
         },
         "-- a.Awake a.OnEnable a.Start"},
        {"disabled before first frame: Start waits for enabling",
         [](TestWorld& w, Journal& j) {
             Node* n = w.CreateNode("A");
             auto* p = n->AddComponent<Probe>(&j, "a");
             // Awake and OnEnable have already run by now, so this logs OnDisable. The Step that
             // follows must not call Start, which comes only after the second OnEnable.
             p->SetEnabled(false);
             w.Step();
             j.lines.push_back("--");
             p->SetEnabled(true);
             w.Step();
         },
         "a.Awake a.OnEnable a.OnDisable -- a.OnEnable a.Start"},
        {"toggled twice: Awake and Start once",
         [](TestWorld& w, Journal& j) {
             Node* n = w.CreateNode("A");
             n->AddComponent<Probe>(&j, "a");
             w.Step();
             // Both switches happen between two frames, and each sends its callback at once. The
             // Step after them must add nothing, since the probe has already started.
             n->SetActive(false);
             n->SetActive(true);
             w.Step();
         },
         "a.Awake a.OnEnable a.Start a.OnDisable a.OnEnable"},
        {"destroyed: OnDisable then OnDestroy at frame end",
         [](TestWorld& w, Journal& j) {
             Node* n = w.CreateNode("A");
             n->AddComponent<Probe>(&j, "a");
             w.Step();
             // Destroy only schedules the work. The marker is pushed right after it and still
             // comes before OnDisable, which shows that the callbacks wait for the Step.
             Destroy(n);
             j.lines.push_back("--");
             w.Step();
         },
         "a.Awake a.OnEnable a.Start -- a.OnDisable a.OnDestroy"},
        {"destroyed while never awoken: no calls",
         [](TestWorld& w, Journal& j) {
             Node* n = w.CreateNode("A");
             n->SetActive(false);
             n->AddComponent<Probe>(&j, "a");
             // The probe never had Awake, so it gets no OnDestroy either: the two come as a pair
             // or not at all.
             Destroy(n);
             w.Step();
         },
         ""},
        {"frame phases in order",
         [](TestWorld& w, Journal& j) {
             Node* n = w.CreateNode("A");
             n->AddComponent<Probe>(&j, "a")->logUpdates = true;
             // The fixed step length is static state shared by all tests, so this row sets it
             // itself; its text expects exactly one FixedUpdate in the Step.
             Time::fixedDeltaTime = 1.0f / 60.0f;
             w.Step();
         },
         "a.Awake a.OnEnable a.Start a.FixedUpdate a.Update a.LateUpdate"},
    };
    for (const Case& c : cases) {
        Journal j;
        TestWorld w;
        c.act(w, j);
        // Compared while the world still exists, so the OnDisable and OnDestroy lines of its
        // teardown are not part of the text.
        EXPECT_EQ(j.Joined(), c.expected) << c.name;
    }
}

TEST(Lifecycle, ActivationTravelsDownTheHierarchy) {
    Journal j;  // outlives the world: teardown still writes to it
    TestWorld w;
    Node* parent = w.CreateNode("Parent");
    Node* child = w.CreateNode("Child", parent);
    Node* hidden = w.CreateNode("Hidden", parent);
    hidden->SetActive(false);
    parent->AddComponent<Probe>(&j, "p");
    child->AddComponent<Probe>(&j, "c");
    hidden->AddComponent<Probe>(&j, "h");
    w.Step();
    j.lines.clear();

    // The parent is told before its child. The hidden node's probe logs nothing, because it was
    // never awake and has nothing to disable.
    parent->SetActive(false);
    EXPECT_EQ(j.Joined(), "p.OnDisable c.OnDisable");
    EXPECT_FALSE(child->activeInHierarchy());
    // Switching off the parent changes only the effective state; the child's own flag stays set,
    // which is why it comes back with the parent.
    EXPECT_TRUE(child->activeSelf());
    j.lines.clear();

    parent->SetActive(true);
    EXPECT_EQ(j.Joined(), "p.OnEnable c.OnEnable") << "an inactive child stays asleep";
    EXPECT_FALSE(hidden->activeInHierarchy());
    j.lines.clear();

    hidden->SetActive(true);
    // This is the first time the node is effectively active, so Awake runs only now. There is no
    // Start, as no frame follows.
    EXPECT_EQ(j.Joined(), "h.Awake h.OnEnable");
}

TEST(Lifecycle, BehaviourEnabledDuringAFrameStartsOnTheNextOne) {
    Journal j;  // outlives the world: teardown still writes to it
    TestWorld w;
    Node* n = w.CreateNode("A");

    struct Spawner : Behaviour {
        Journal* j = nullptr;
        bool done = false;
        void Update() override {
            // Without this guard every later Update would add one more probe.
            if (done) return;
            done = true;
            auto* p = node()->AddComponent<Probe>(j, "late");
            p->logUpdates = true;
        }
    };
    n->AddComponent<Spawner>()->j = &j;
    w.Step();  // Spawner starts; adds the probe during Update
    // logUpdates was already on when Spawner's Update returned, so the missing lines prove that a
    // probe added in mid-frame gets neither Update nor LateUpdate in that frame.
    EXPECT_EQ(j.Joined(), "late.Awake late.OnEnable");
    j.lines.clear();
    w.Step();
    // Only the first line is checked, because the probe's update lines follow Start in the same
    // frame.
    EXPECT_EQ(j.lines.front(), "late.Start");
}

TEST(Lifecycle, DestroyingDuringIterationIsSafe) {
    TestWorld w;
    // Each killer destroys the next node's node during Update; all are freed at frame end.
    struct Killer : Behaviour {
        Handle<Node> victim;
        // Points to a counter in the test, which can still be read once the killers are gone.
        int* updates = nullptr;
        void Update() override {
            ++*updates;
            if (Node* v = victim.Get()) {
                Destroy(v);
                // With the victims in a ring, every node is destroyed twice in the same frame,
                // once by its neighbour and once by itself. The second request must do no harm.
                Destroy(node());
            }
        }
    };
    int updates = 0;
    std::vector<Node*> nodes;
    for (int i = 0; i < 10; ++i) nodes.push_back(w.CreateNode("N" + std::to_string(i)));
    std::vector<Handle<Node>> handles(nodes.begin(), nodes.end());
    for (int i = 0; i < 10; ++i) {
        auto* k = nodes[i]->AddComponent<Killer>();
        // The modulo closes the ring: node 9 targets node 0, which has already updated, so victims
        // lie both ahead of and behind the walk.
        k->victim = nodes[(i + 1) % 10];
        k->updates = &updates;
    }
    w.Step();
    EXPECT_EQ(updates, 10) << "destroy is deferred: every behaviour still updates this frame";
    for (auto& h : handles) EXPECT_FALSE(h) << "destroyed nodes read as null";
    w.Step();
    // Nobody is left to update, so the count stays where the first frame put it.
    EXPECT_EQ(updates, 10);
}

TEST(Lifecycle, DelayedDestroyWaitsScaledTimeAndHandlesGoNull) {
    TestWorld w;
    Node* n = w.CreateNode("Temp");
    Node* child = w.CreateNode("Child", n);
    Handle<Node> h = n, hc = child;
    Destroy(n, 0.5f);
    w.StepSeconds(0.4f);
    EXPECT_TRUE(h);
    // timeScale is static, so it has to be set back to 1 below, both for the rest of this test and
    // for the tests after it.
    Time::timeScale = 0.0f;
    w.StepSeconds(1.0f);
    EXPECT_TRUE(h) << "a paused game does not run down destroy delays";
    Time::timeScale = 1.0f;
    // Scaled time is now 0.4 + 0 + 0.2 = 0.6 s, past the delay of 0.5 s.
    w.StepSeconds(0.2f);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc) << "children go with their parent";
}

TEST(Lifecycle, DestroyingAComponentAloneKeepsTheNode) {
    Journal j;  // outlives the world: teardown still writes to it
    TestWorld w;
    Node* n = w.CreateNode("A");
    auto* p = n->AddComponent<Probe>(&j, "a");
    Handle<Probe> hp = p;
    w.Step();
    Destroy(p);
    w.Step();
    EXPECT_FALSE(hp);
    EXPECT_EQ(n->GetComponent<Probe>(), nullptr);
    // OnDestroy is the last line, so nothing reaches the component after it, although its node
    // lives on.
    EXPECT_EQ(j.lines.back(), "a.OnDestroy");
}

TEST(Lifecycle, PauseReachesLiveBehaviours) {
    TestWorld w;
    struct Pausable : Behaviour {
        std::vector<bool> calls;
        void OnApplicationPause(bool p) override { calls.push_back(p); }
    };
    auto* a = w.CreateNode("A")->AddComponent<Pausable>();
    Node* off = w.CreateNode("Off");
    auto* b = off->AddComponent<Pausable>();
    // Switched off after the component was added, so b has been awake. Having been awake is not
    // enough to hear about a pause; the node must be active as well.
    off->SetActive(false);
    w.Step();
    w.engine.SetPaused(true);
    w.engine.SetPaused(false);
    EXPECT_EQ(a->calls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(b->calls.empty());
}

TEST(Lifecycle, SiblingsStillWakeWhenOneMovesToThePersistentSceneInAwake) {
    TestWorld w;
    struct Keeper : Behaviour {
        // Moves the node out of the scene whose nodes are being woken at that moment.
        void Awake() override { Engine::Get().DontDestroyOnLoad(node()); }
    };
    struct Woken : Behaviour {
        bool awake = false;
        void Awake() override { awake = true; }
    };
    // Built asleep by hand so the three wake together, as a loaded scene does.
    Scene& s = w.engine.CreateScene("Late");
    Node* a = s.CreateNode("A");
    Node* b = s.CreateNode("B");
    Node* c = s.CreateNode("C");
    a->AddComponent<Keeper>();
    auto* wb = b->AddComponent<Woken>();
    auto* wc = c->AddComponent<Woken>();
    // a leaves the scene while Activate is still waking its nodes. If the walk lost its place when
    // the list shrank, b would take a's position and be skipped.
    s.Activate();
    EXPECT_EQ(a->scene(), &w.engine.PersistentScene());
    EXPECT_TRUE(wb->awake);
    EXPECT_TRUE(wc->awake);
}

TEST(Lifecycle, AStartThatDisablesAnotherNeverSkipsAThird) {
    Journal j;
    TestWorld w;
    // b's Start disables a, which started just before it; c, after b, must still start.
    struct Disabler : Probe {
        using Probe::Probe;
        Behaviour* victim = nullptr;
        void Start() override {
            Probe::Start();
            // The victim has already started, so it gets OnDisable at once, inside this Start, and
            // the list of behaviours changes while it is being walked.
            victim->SetEnabled(false);
        }
    };
    Node* n = w.CreateNode("N");
    auto* a = n->AddComponent<Probe>(&j, "a");
    auto* b = n->AddComponent<Disabler>(&j, "b");
    n->AddComponent<Probe>(&j, "c");
    // Has to be set before the Step, because Start uses the pointer without a check.
    b->victim = a;
    // Drops the Awake and OnEnable lines that AddComponent wrote, leaving only what the frame
    // does.
    j.lines.clear();
    w.Step();
    EXPECT_EQ(j.Joined(), "a.Start b.Start a.OnDisable c.Start");
}

TEST(Lifecycle, UpdateThatTogglesOthersKeepsEveryPhaseConsistent) {
    Journal j;
    TestWorld w;
    // b disables the later c and re-enables the earlier a it disabled the frame before: c
    // gets no Update or LateUpdate this frame; a, disabled and enabled again, waits a frame
    // and never starts twice; the order of the rest survives the list closing its gaps.
    struct Toggler : Probe {
        using Probe::Probe;
        Behaviour* disableNow = nullptr;
        Behaviour* enableNow = nullptr;
        void Update() override {
            Probe::Update();
            if (disableNow) disableNow->SetEnabled(false);
            if (enableNow) enableNow->SetEnabled(true);
            // Each request is used once, so the following frames run without any toggling.
            disableNow = enableNow = nullptr;
        }
    };
    Node* n = w.CreateNode("N");
    auto* a = n->AddComponent<Probe>(&j, "a");
    auto* b = n->AddComponent<Toggler>(&j, "b");
    auto* c = n->AddComponent<Probe>(&j, "c");
    auto* d = n->AddComponent<Probe>(&j, "d");
    for (Probe* p : {static_cast<Probe*>(a), static_cast<Probe*>(b), c, d}) p->logUpdates = true;
    w.Step();
    // Done between frames and before the clear, so a's OnDisable does not appear in the text
    // below.
    a->SetEnabled(false);
    b->disableNow = c;
    j.lines.clear();
    w.engine.Step(0.0f);  // no fixed step: only Update and LateUpdate
    // c is disabled from inside b's Update, before its own turn, so its OnDisable stands where its
    // Update would have been. d comes after c and must still get its turn.
    EXPECT_EQ(j.Joined(), "b.Update c.OnDisable d.Update b.LateUpdate d.LateUpdate");

    b->enableNow = a;
    j.lines.clear();
    w.engine.Step(0.0f);
    EXPECT_EQ(j.Joined(), "b.Update a.OnEnable d.Update b.LateUpdate d.LateUpdate");
    j.lines.clear();
    w.engine.Step(0.0f);
    EXPECT_EQ(j.Joined(), "b.Update d.Update a.Update b.LateUpdate d.LateUpdate a.LateUpdate")
        << "a joins at the back, without a second Start";
    // a, b and d are live; c was disabled in the second frame and never enabled again.
    EXPECT_EQ(w.engine.LiveBehaviourCount(), 3u);
}
