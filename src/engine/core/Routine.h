// Routines: timed coroutines owned by a behaviour.
//
//   Routine Blink() {
//       while (true) { Toggle(); co_await Wait(0.5f); }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first co_await, then is resumed by the frame loop after
// Update (or at the end of the frame for EndOfFrame). Stopping, disabling or destroying the
// owner cancels it: the coroutine frame is destroyed and never resumed again. A routine that
// cancels itself is torn down as soon as it next suspends.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

class Behaviour;
struct RoutineState;

enum class WaitKind : std::uint8_t {
    None,
    Scaled,
    Realtime,
    NextFrame,
    EndOfFrame,
    Until,
    Routine
};

// The coroutine type. Hold it only long enough to pass it to StartRoutine.
class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        WaitKind waitKind = WaitKind::None;
        double resumeAt = 0.0;
        bool (*predicate)(void*) = nullptr;
        void* predicateContext = nullptr;
        std::uint32_t waitRoutine = 0;  // routine id for WaitKind::Routine
        std::uint32_t waitGeneration = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Frames come from a size-classed pool so starting routines in steady state does not
        // hit the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle) handle.destroy();
    }
    Handle Release() { return std::exchange(handle, {}); }

private:
    Handle handle;
};

// Identifies a started routine; stays safe to use after the routine ended.
struct RoutineRef {
    std::uint32_t id = 0;
    std::uint32_t generation = 0;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

template <class F>
struct UntilAwaiter {
    F predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        auto& p = h.promise();
        p.waitKind = WaitKind::Until;
        p.predicateContext = this;
        p.predicate = [](void* ctx) -> bool {
            return static_cast<UntilAwaiter*>(ctx)->predicate();
        };
    }
    void await_resume() const noexcept {}
};

struct RoutineAwaiter {
    RoutineRef ref;
    bool await_ready() const noexcept { return !ref.IsRunning(); }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().waitKind = WaitKind::Routine;
        h.promise().waitRoutine = ref.id;
        h.promise().waitGeneration = ref.generation;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of scaled time (frozen while Time::timeScale is 0).
inline detail::WaitAwaiter Wait(float seconds) {
    return {WaitKind::Scaled, seconds};
}
// Waits this many seconds of real time, whatever the time scale.
inline detail::WaitAwaiter WaitRealtime(float seconds) {
    return {WaitKind::Realtime, seconds};
}
// Resumes in the next frame, after Update.
inline detail::WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0.0};
}
// Resumes at the end of this frame, after animation and LateUpdate.
inline detail::WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame, 0.0};
}
// Resumes in the first later frame in which the predicate holds; tested once per frame.
template <class F>
detail::UntilAwaiter<F> WaitUntil(F predicate) {
    return {std::move(predicate)};
}
// `co_await WaitFor(StartRoutine(...))` waits until that routine has ended.
inline detail::RoutineAwaiter WaitFor(RoutineRef ref) {
    return {ref};
}
