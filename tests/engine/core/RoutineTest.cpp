/*
 * Checks on which frame a suspended routine resumes, and that it never resumes once its owner
 * stops it, is switched off or is destroyed. Each test starts a routine on a component, advances a
 * TestWorld by a known number of frames and compares the strings or counters the routine left
 * behind. Starting a routine runs its body up to the first co_await at once, so expected frames
 * are counted from the step after the start. Time is global: the scaled-wait test changes
 * timeScale and sets it back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/testing/TestWorld.h"

namespace {
struct Runner : Behaviour {
    std::vector<std::string> events;
    int resumes = 0;
    bool flag = false;

    Routine WaitScaled(float s) {
        events.push_back("begin@" + std::to_string(Time::frameCount));
        co_await Wait(s);
        events.push_back("end@" + std::to_string(Time::frameCount));
    }
    Routine WaitReal(float s) {
        co_await WaitRealtime(s);
        events.push_back("real@" + std::to_string(Time::frameCount));
    }
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            events.push_back("next@" + std::to_string(Time::frameCount));
        }
    }
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        events.push_back("until@" + std::to_string(Time::frameCount));
    }
    Routine EndFrame(std::vector<std::string>* order) {
        co_await EndOfFrame();
        order->push_back("eof");
    }
    // Counts before each suspension, so resumes is 1 as soon as the routine starts and grows by
    // one a frame after that.
    Routine Forever() {
        while (true) {
            ++resumes;
            co_await NextFrame();
        }
    }
    Routine Child() {
        co_await Wait(0.1f);
        events.push_back("child");
    }
    // StartRoutine hands back the reference that WaitFor waits on, so the child runs as a routine
    // of its own on the same owner and "child" is logged before "parent".
    Routine Parent() {
        co_await WaitFor(StartRoutine(Child()));
        events.push_back("parent");
    }
};

struct LateProbe : Behaviour {
    std::vector<std::string>* order = nullptr;
    void LateUpdate() override { order->push_back("late"); }
};
}  // namespace

TEST(Routine, WaitUsesScaledTimeAndFreezesAtTimeScaleZero) {
    TestWorld w;
    auto* r = w.CreateNode("R")->AddComponent<Runner>();
    w.Step();
    r->StartRoutine(r->WaitScaled(0.5f));
    ASSERT_EQ(r->events.size(), 1u) << "a routine runs at once to its first wait";
    w.Step(29);
    EXPECT_EQ(r->events.size(), 1u);
    w.Step(1);
    ASSERT_EQ(r->events.size(), 2u) << "0.5 s at 60 fps is 30 frames";

    r->StartRoutine(r->WaitScaled(0.1f));
    r->StartRoutine(r->WaitReal(0.1f));
    Time::timeScale = 0.0f;
    w.Step(60);
    // The events are now begin, end, begin and real. The 60 steps last a second of real time, well
    // past 0.1 s, while a scaled wait that kept running would add a fifth entry.
    EXPECT_EQ(r->events.size(), 4u)
        << "scaled wait frozen, real-time wait done: " << r->events.back();
    EXPECT_EQ(r->events.back().rfind("real@", 0), 0u);
    Time::timeScale = 1.0f;
    // None of the 0.1 s was used up while time stood still, so 6 frames at 60 fps finish it.
    w.Step(6);
    EXPECT_EQ(r->events.back().rfind("end@", 0), 0u);
}

TEST(Routine, NextFrameUntilAndEndOfFrame) {
    TestWorld w;
    Node* n = w.CreateNode("R");
    auto* r = n->AddComponent<Runner>();
    std::vector<std::string> order;
    n->AddComponent<LateProbe>()->order = &order;
    w.Step();
    const int f = Time::frameCount;
    r->StartRoutine(r->Frames());
    r->StartRoutine(r->Until());
    w.Step(3);
    EXPECT_EQ(r->events, (std::vector<std::string>{"next@" + std::to_string(f + 1),
                                                   "next@" + std::to_string(f + 2),
                                                   "next@" + std::to_string(f + 3)}));
    r->flag = true;
    w.Step();
    EXPECT_EQ(r->events.back(), "until@" + std::to_string(f + 4));

    // LateProbe wrote "late" on the earlier steps too; clearing leaves only the frame under test.
    order.clear();
    r->StartRoutine(r->EndFrame(&order));
    w.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"late", "eof"}))
        << "end of frame comes after LateUpdate";
}

TEST(Routine, WaitForAnotherRoutine) {
    TestWorld w;
    auto* r = w.CreateNode("R")->AddComponent<Runner>();
    w.Step();
    r->StartRoutine(r->Parent());
    w.StepSeconds(0.5f);
    EXPECT_EQ(r->events, (std::vector<std::string>{"child", "parent"}));
}

TEST(Routine, CancelledByStopDisableDeactivateAndDestroy) {
    struct Case {
        const char* name;
        void (*cancel)(Runner*);
    };
    const Case cases[] = {
        {"StopAllRoutines", [](Runner* r) { r->StopAllRoutines(); }},
        {"disable", [](Runner* r) { r->SetEnabled(false); }},
        {"deactivate", [](Runner* r) { r->node()->SetActive(false); }},
        {"destroy", [](Runner* r) { Destroy(r->node()); }},
        {"destroy component", [](Runner* r) { Destroy(r); }},
    };
    for (const Case& c : cases) {
        TestWorld w;
        auto* r = w.CreateNode("R")->AddComponent<Runner>();
        // Tests false once the component is gone, which lets the loop tell a destroyed owner from
        // a disabled one without touching r.
        Handle<Runner> alive = r;
        w.Step();
        RoutineRef ref = r->StartRoutine(r->Forever());
        w.Step(2);
        // One run at the start and one for each of the two steps.
        ASSERT_EQ(r->resumes, 3) << c.name;
        c.cancel(r);
        const int before = alive ? alive->resumes : -1;
        w.Step(5);
        EXPECT_FALSE(ref.IsRunning())
            << c.name;  // under ASan a resumed routine of a freed owner would be caught here
        EXPECT_EQ(w.engine.RoutineCount(), 0u) << c.name;
        if (alive) {
            EXPECT_EQ(alive->resumes, before) << c.name << ": resumed after cancelling";
        }
    }
}

TEST(Routine, CancellingItselfFromInsideIsSafe) {
    TestWorld w;
    struct SelfStop : Behaviour {
        int* after = nullptr;
        Routine Run() {
            co_await NextFrame();
            Destroy(node());
            StopAllRoutines();  // cancels this very routine while it runs
            ++*after;           // still runs: cancellation lands at the next suspension
            co_await NextFrame();
            ++*after;  // never reached
        }
    };
    // Lives outside the component, which is destroyed before the count is read.
    int after = 0;
    auto* s = w.CreateNode("S")->AddComponent<SelfStop>();
    s->after = &after;
    w.Step();
    s->StartRoutine(s->Run());
    w.Step(4);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(w.engine.RoutineCount(), 0u);
}

TEST(Routine, RefusedOnInactiveOwner) {
    TestWorld w;
    Node* n = w.CreateNode("R");
    auto* r = n->AddComponent<Runner>();
    n->SetActive(false);
    RoutineRef ref = r->StartRoutine(r->Forever());
    EXPECT_FALSE(ref.IsRunning());
    // Zero shows that the body was not entered at all, not even up to its first wait.
    EXPECT_EQ(r->resumes, 0);
    EXPECT_TRUE(w.log.Contains("StartRoutine refused"));
}
