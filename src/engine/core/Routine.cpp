/*
 * Runs coroutines frame by frame for the behaviours that own them. Start takes over a coroutine,
 * lists its state in the shared scheduler and resumes it once; after that RunPhase checks the
 * listed states with Ready and passes those that are due to Resume. An awaiter's await_suspend
 * writes the wait into the promise, which is where Ready reads it. A started routine is torn down
 * by Finish, which destroys the frame and recycles the id.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

struct RoutineState {
    Routine::Handle handle;
    Behaviour* owner = nullptr;
    std::uint32_t id = 0;
    // Goes up at each teardown, so a RoutineRef to an earlier use of this id stops matching. It
    // starts at 1, while a default RoutineRef holds 0.
    std::uint32_t generation = 1;
    int suspendFrame = 0;
    // Position in Scheduler::active, or -1 when not listed. RunPhase rewrites it after compacting
    // the list.
    int activeIndex = -1;
    bool running = false;
    bool cancelled = false;
    bool inUse = false;
};

namespace {
// Size-classed free lists for coroutine frames. Frames are small (a few hundred bytes);
// anything bigger than the largest class goes straight to the heap.
constexpr std::size_t kClassBytes = 128;
constexpr std::size_t kClasses = 32;
struct FramePool {
    std::array<std::vector<void*>, kClasses> free;
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};
FramePool& framePool() {
    static FramePool pool;
    return pool;
}

struct Scheduler {
    // The index is the id. Each state sits behind a unique_ptr, so raw pointers to it stay valid
    // when this vector grows.
    std::vector<std::unique_ptr<RoutineState>> states = [] {
        std::vector<std::unique_ptr<RoutineState>> v;
        v.push_back(std::make_unique<RoutineState>());  // id 0 is never used
        return v;
    }();
    std::vector<std::uint32_t> freeIds;
    std::vector<RoutineState*> active;
    bool holes = false;
};
Scheduler& scheduler() {
    static Scheduler s;
    return s;
}

RoutineState* AllocState() {
    Scheduler& s = scheduler();
    std::uint32_t id;
    if (!s.freeIds.empty()) {
        id = s.freeIds.back();
        s.freeIds.pop_back();
    } else {
        id = static_cast<std::uint32_t>(s.states.size());
        s.states.push_back(std::make_unique<RoutineState>());
        s.states.back()->id = id;
    }
    RoutineState* st = s.states[id].get();
    st->inUse = true;
    st->running = false;
    st->cancelled = false;
    return st;
}

void Finish(RoutineState* st) {
    Scheduler& s = scheduler();
    if (st->handle) {
        Routine::Handle h = std::exchange(st->handle, {});
        h.destroy();
    }
    if (st->owner) std::erase(st->owner->routinesForScheduler(), st);
    st->owner = nullptr;
    if (st->activeIndex >= 0) {
        // Blanked, not erased: RunPhase may be walking this list by index, and shifting the
        // entries would make it skip one.
        s.active[static_cast<std::size_t>(st->activeIndex)] = nullptr;
        s.holes = true;
        st->activeIndex = -1;
    }
    st->inUse = false;
    ++st->generation;
    s.freeIds.push_back(st->id);
}

// Resumes once; tears the routine down if it ended or was cancelled while running.
void Resume(RoutineState* st) {
    auto& promise = st->handle.promise();
    promise.waitKind = WaitKind::None;
    // While this is set, cancelling only marks the state, since a coroutine must not be destroyed
    // while it is executing.
    st->running = true;
    st->handle.resume();
    st->running = false;
    if (st->cancelled || st->handle.done()) {
        Finish(st);
        return;
    }
    st->suspendFrame = Time::frameCount;
}

bool Ready(RoutineState* st, bool endOfFrame) {
    const auto& p = st->handle.promise();
    // Decided before the frame check below, so a routine that suspends on EndOfFrame can resume in
    // the same frame.
    if (endOfFrame) return p.waitKind == WaitKind::EndOfFrame;
    if (p.waitKind == WaitKind::EndOfFrame) return false;
    // A routine that suspended in frame 10 is not due before frame 11, so even Wait(0) gives up a
    // frame.
    if (Time::frameCount <= st->suspendFrame) return false;
    // Wait(0.5f) begun at 2.0 is due at 2.5. If the summed frame times reach only 2.4999995, the
    // wait still counts as over instead of costing another frame.
    constexpr double kEpsilon = 1e-6;  // frame times summed in floating point
    switch (p.waitKind) {
        case WaitKind::Scaled:
            return Time::time + kEpsilon >= p.resumeAt;
        case WaitKind::Realtime:
            return Time::unscaledTime + kEpsilon >= p.resumeAt;
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Until:
            return p.predicate(p.predicateContext);
        case WaitKind::Routine:
            return !RoutineRef{p.waitRoutine, p.waitGeneration}.IsRunning();
        case WaitKind::None:
            return true;
        case WaitKind::EndOfFrame:
            return false;
    }
    return true;
}
}  // namespace

// Swallowing the exception lets the coroutine reach its final suspend, where done() is true and
// Resume tears it down like one that ended normally.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown exception");
    }
}

void* Routine::promise_type::operator new(std::size_t size) {
    // Rounds up to whole classes: 300 bytes give 427 / 128 = 3, a block of 384. Operator delete
    // must compute the same class, or a block would return to the wrong list.
    const std::size_t cls = (size + kClassBytes - 1) / kClassBytes;
    if (cls >= kClasses) return ::operator new(size);
    auto& list = framePool().free[cls];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    return ::operator new(cls* kClassBytes);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t cls = (size + kClassBytes - 1) / kClassBytes;
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto& list = framePool().free[cls];
    // Growing the list can throw, and an exception leaving this noexcept function would end the
    // program.
    try {
        list.push_back(p);
    } catch (...) {
        ::operator delete(p);
    }
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    auto& p = h.promise();
    p.waitKind = kind;
    if (kind == WaitKind::Scaled) p.resumeAt = Time::time + seconds;
    if (kind == WaitKind::Realtime) p.resumeAt = Time::unscaledTime + seconds;
}

// Also true for a suspended routine. It turns false as soon as a cancel is requested, even if the
// body is still executing.
bool RoutineRef::IsRunning() const {
    const Scheduler& s = scheduler();
    if (id == 0 || id >= s.states.size()) return false;
    const RoutineState* st = s.states[id].get();
    return st->inUse && st->generation == generation && !st->cancelled;
}

namespace RoutineScheduler {
RoutineRef Start(Behaviour* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    RoutineState* st = AllocState();
    st->handle = h;
    st->owner = owner;
    h.promise().state = st;
    owner->routinesForScheduler().push_back(st);
    Scheduler& s = scheduler();
    st->activeIndex = static_cast<int>(s.active.size());
    s.active.push_back(st);
    // Taken before the first run: a routine that ends there has its generation raised by Finish,
    // and this ref must then read as ended.
    RoutineRef ref{st->id, st->generation};
    Resume(st);
    return ref;
}

void Cancel(RoutineState* st) {
    if (!st || !st->inUse) return;
    if (st->running) {
        st->cancelled = true;  // torn down when it suspends
        return;
    }
    Finish(st);
}

void CancelAll(std::vector<RoutineState*>& owned) {
    // Goes backwards because Finish removes the entry from its owner's list. The size check covers
    // frame destructors that cancel further routines and shrink the list by more than one.
    for (std::size_t i = owned.size(); i-- > 0;) {
        if (i >= owned.size()) continue;
        RoutineState* st = owned[i];
        if (st->running)
            st->cancelled = true;
        else
            Finish(st);
    }
}

void Stop(std::vector<RoutineState*>& owned, RoutineRef ref) {
    for (RoutineState* st : owned)
        if (st->id == ref.id && st->generation == ref.generation) {
            Cancel(st);
            return;
        }
}

void RunPhase(bool endOfFrame) {
    Scheduler& s = scheduler();
    const std::size_t count = s.active.size();  // routines started now wait for the next pass
    for (std::size_t i = 0; i < count; ++i) {
        // Indexed on purpose: a resumed routine may call Start, and the push_back there can
        // reallocate the vector.
        RoutineState* st = s.active[i];
        if (!st || st->cancelled || st->running) continue;
        if (Ready(st, endOfFrame)) Resume(st);
    }
    if (s.holes) {
        std::erase(s.active, nullptr);
        for (std::size_t i = 0; i < s.active.size(); ++i)
            s.active[i]->activeIndex = static_cast<int>(i);
        s.holes = false;
    }
}

std::size_t Count() {
    const Scheduler& s = scheduler();
    return static_cast<std::size_t>(std::count_if(s.active.begin(), s.active.end(),
                                                  [](RoutineState* st) { return st != nullptr; }));
}
}  // namespace RoutineScheduler
