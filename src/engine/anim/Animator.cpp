// Animator.cpp: plays an AnimatorController on a node: states, parameters, transitions
// and clip events, stepped by the AnimationSystem.
//
// Sections, in file order:
//   fields                 what a scene file may set
//   controller and state   enabling, the controller, Play and the current state
//   parameters             bools, floats and triggers by name
//   stepping               one Update: transitions taken, tracks applied, events fired

#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/TrackApply.h"
#include "engine/content/FieldsImpl.h"
#include "engine/content/Limits.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

// --- fields ------------------------------------------------------------------------------

namespace {
std::string LoadControllerFile(const std::string& path) {
    std::string error;
    return AnimatorController::Load(path, &error) ? std::string() : error;
}
}  // namespace

void Animator::Describe(Fields<Animator>& f) {
    f.Asset("controller", &Animator::controller, &LoadControllerFile)
        .Bounded("speed", &Animator::speed, 0.0f, ContentLimits::kMaxSpeed)
        .Field("keepStateOnDisable", &Animator::keepStateOnDisable)
        .Method("Play", &Animator::PlayNamed)
        .Method("SetTrigger", &Animator::SetTriggerNamed)
        .Method("ResetTrigger", &Animator::ResetTriggerNamed);
}
CARHOP_REGISTER_COMPONENT(Animator);

namespace {
AnimationSystem* System() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<AnimationSystem>() : nullptr;
}

std::string Where(const Node* n) {
    return n ? n->Path() : std::string("(no node)");
}

// The smallest whole number of loops k >= 0 at which exit time e + k lies in (a, b] of
// normalized time (or [a, b] on the first evaluation of a state).
bool LoopExitPassed(double exitTime, double a, double b, bool includeFrom) {
    // With an exit time of 0.75, a step from 1.7 to 1.8 gives lo 0.95 and hi 1.05, so k = 1 fits
    // and the exit at 1.75 was passed. From 1.8 to 1.9, k is 2 against a hi of 1.15, so it was
    // not.
    const double lo = a - exitTime, hi = b - exitTime;
    if (hi < 0.0) return false;
    double k = std::ceil(lo);
    if (k == lo && !includeFrom) k += 1.0;
    k = std::max(k, 0.0);
    return k <= hi;
}
}  // namespace

// --- controller and state ----------------------------------------------------------------

void Animator::Awake() {
    EnsureController();
}

void Animator::OnEnable() {
    EnsureController();
    if (AnimationSystem* s = System()) s->Register(this);
}

// Unless keepStateOnDisable is set, state and parameters return to their defaults now, but no pose
// is applied: the node keeps its last look until the animator's next Update.
void Animator::OnDisable() {
    if (AnimationSystem* s = System()) s->Unregister(this);
    if (!keepStateOnDisable && ctrl) ResetToDefault();
}

// A file that fails to load is reported once and not retried by Play or the setters. An empty path
// does not count as an attempt, so one set later still loads.
void Animator::EnsureController() {
    if (ctrl || loadTried || controller.empty()) return;
    loadTried = true;
    std::string error;
    auto c = AnimatorController::Load(controller, &error);
    if (!c) {
        Log::Error(fmt::format("Animator on '{}': {}", Where(node()), error));
        return;
    }
    SetController(std::move(c));
}

// Drops everything tied to the old controller and starts the new one in its default state. Setting
// loadTried keeps EnsureController from loading the file over it, even when c is null. The serial
// moves before the null return, so an Evaluate under way notices the change.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    loadTried = true;
    ctrl = std::move(c);
    stateData.clear();
    params.clear();
    state = -1;
    ++serial;
    if (!ctrl) return;
    stateData.resize(ctrl->states.size());
    for (std::size_t i = 0; i < ctrl->states.size(); ++i) {
        const auto& clip = ctrl->states[i].clip;
        stateData[i].bindings.resize(clip ? clip->tracks.size() : 0);
        stateData[i].eventWarned.assign(clip ? clip->events.size() : 0, 0);
    }
    ResetToDefault();
}

void Animator::ResetToDefault() {
    params.resize(ctrl->parameters.size());
    for (std::size_t i = 0; i < params.size(); ++i) params[i] = ctrl->parameters[i].defaultValue;
    EnterState(ctrl->defaultState, 0.0);
}

// Sets the clock and flags only; the pose waits for the next Apply. Clearing bound makes the track
// paths resolve again, as nodes may have come or gone since the last visit. The new serial tells a
// running Evaluate or Apply that it has been overtaken, even when the same state restarts.
void Animator::EnterState(int index, double time) {
    state = index;
    stateTime = time;
    fresh = true;
    finalApplied = false;
    stateData[static_cast<std::size_t>(index)].bound = false;
    ++serial;
}

// The fallback of 1 second keeps divisions by the length away from zero and makes normalized time
// equal seconds for a state without a clip.
float Animator::StateLength(const AnimState& s) const {
    return s.clip && s.clip->length > 0.0f ? s.clip->length : 1.0f;
}

void Animator::Play(std::string_view stateName) {
    Play(stateName, 0.0f);
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
    EnsureController();
    const int index = ctrl ? ctrl->FindState(stateName) : -1;
    if (index < 0) {
        if (!ctrl)
            Log::Error(fmt::format("Animator on '{}': cannot play '{}': it has no controller",
                                   Where(node()), stateName));
        else
            Log::Error(fmt::format("Animator on '{}': no state named '{}' in {}", Where(node()),
                                   stateName, ctrl->file));
        return;
    }
    const AnimState& s = ctrl->states[static_cast<std::size_t>(index)];
    // On a 2 s clip, 0.5 becomes 1.0 s; a negative start counts as 0. Playing the current state
    // restarts it.
    EnterState(index, std::max(0.0f, normalizedTime) * static_cast<double>(StateLength(s)));
}

bool Animator::HasState(std::string_view stateName) const {
    return ctrl && ctrl->FindState(stateName) >= 0;
}

std::string_view Animator::GetCurrentStateName() const {
    if (!ctrl || state < 0) return {};
    return ctrl->states[static_cast<std::size_t>(state)].name;
}

bool Animator::IsInState(std::string_view stateName) const {
    return ctrl && state >= 0 && GetCurrentStateName() == stateName;
}

// Not wrapped: 5 s into a 2 s loop gives 2.5, the middle of the third pass, and a state that does
// not loop goes on past 1.
float Animator::GetCurrentStateNormalizedTime() const {
    if (!ctrl || state < 0) return 0.0f;
    return static_cast<float>(stateTime /
                              StateLength(ctrl->states[static_cast<std::size_t>(state)]));
}

// --- parameters ---------------------------------------------------------------------------

int Animator::ParamIndex(std::string_view name, int type, const char* what) const {
    if (!ctrl) {
        Log::Warning(fmt::format("Animator on '{}': no controller, so no parameter '{}'",
                                 Where(node()), name));
        return -1;
    }
    const int index = ctrl->FindParameter(name);
    if (index < 0) {
        Log::Warning(fmt::format("Animator on '{}': no parameter named '{}' in {}", Where(node()),
                                 name, ctrl->file));
        return -1;
    }
    if (static_cast<int>(ctrl->parameters[static_cast<std::size_t>(index)].type) != type) {
        Log::Warning(
            fmt::format("Animator on '{}': parameter '{}' is not a {}", Where(node()), name, what));
        return -1;
    }
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    EnsureController();
    const int i = ParamIndex(name, static_cast<int>(AnimParamType::Bool), "bool");
    if (i >= 0) params[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}

// Reads without loading the controller or logging, and an unknown name is false. The type is not
// checked, so a raised trigger also reads as true.
bool Animator::GetBool(std::string_view name) const {
    const int i = ctrl ? ctrl->FindParameter(name) : -1;
    return i >= 0 && params[static_cast<std::size_t>(i)] >= 0.5f;
}

void Animator::SetFloat(std::string_view name, float value) {
    EnsureController();
    const int i = ParamIndex(name, static_cast<int>(AnimParamType::Float), "float");
    if (i >= 0) params[static_cast<std::size_t>(i)] = value;
}

float Animator::GetFloat(std::string_view name) const {
    const int i = ctrl ? ctrl->FindParameter(name) : -1;
    return i >= 0 ? params[static_cast<std::size_t>(i)] : 0.0f;
}

// The trigger stays up until a transition that tests it is taken, ResetTrigger is called or the
// parameters are reset, so it can be raised frames before it is used.
void Animator::SetTrigger(std::string_view name) {
    EnsureController();
    const int i = ParamIndex(name, static_cast<int>(AnimParamType::Trigger), "trigger");
    if (i >= 0) params[static_cast<std::size_t>(i)] = 1.0f;
}

void Animator::ResetTrigger(std::string_view name) {
    EnsureController();
    const int i = ParamIndex(name, static_cast<int>(AnimParamType::Trigger), "trigger");
    if (i >= 0) params[static_cast<std::size_t>(i)] = 0.0f;
}

// --- stepping -----------------------------------------------------------------------------

void Animator::Update(float dt) {
    if (!ctrl || state < 0) return;
    const AnimState& s = ctrl->states[static_cast<std::size_t>(state)];
    // Clamped so that time cannot run backwards. With dt 0.02 and both speeds at 2, the state
    // advances 0.08 s.
    const double step = std::max(0.0, static_cast<double>(dt) * speed * s.speed);
    const double from = stateTime;
    const double to = from + step;
    const bool includeFrom = fresh;
    // Both fields are stored before Evaluate, because an event in there may call Play, whose own
    // values must not be overwritten afterwards.
    fresh = false;
    stateTime = to;
    Evaluate(from, to, includeFrom);
}

// Runs one step in a fixed order: pose, events, then at most one transition. Pose and events can
// run other behaviours, so the serial is compared afterwards; a difference means Play,
// SetController or a reset has entered another state, and going on would act on an outdated index.
bool Animator::Evaluate(double from, double to, bool includeFrom) {
    // The controller may be replaced by an event; keep this one alive until we are done.
    const std::shared_ptr<const AnimatorController> keep = ctrl;
    const int index = state;
    const std::uint32_t mine = serial;
    const AnimState& s = keep->states[static_cast<std::size_t>(index)];
    // Pose first, so an event sees the node where the clip has it at that moment.
    Apply(index, to);
    if (serial != mine) return false;
    if (s.clip && !s.clip->events.empty()) {
        const bool undisturbed = ForEachPassedEvent(
            s.clip->events, from, to, includeFrom, s.loop, s.clip->length, [&](std::size_t e) {
                FireEvent(index, e);
                // The serial does not change when the animator is disabled with keepStateOnDisable
                // set, so the enabled check is what stops the remaining events then.
                return serial == mine && isActiveAndEnabled();
            });
        if (!undisturbed) return false;  // an event moved the animator on; it owns the frame
    }
    const double length = StateLength(s);
    // In a 2 s clip, a step from 1.7 s to 1.9 s becomes 0.85 to 0.95, which passes an exit time of
    // 0.9.
    const int t = PickTransition(from / length, to / length, includeFrom);
    if (t < 0) return true;
    const AnimTransition& tr = keep->transitions[static_cast<std::size_t>(t)];
    // Uses up only the triggers this transition tests; others stay raised for later steps.
    for (const AnimCondition& c : tr.conditions)
        if (c.kind == AnimConditionKind::Trigger) params[static_cast<std::size_t>(c.param)] = 0.0f;
    EnterState(tr.to, 0.0);
    // The new state's first moment shows this frame; its own transitions wait for the next
    // one, so two states that point at each other cannot spin.
    fresh = false;
    const int next = state;
    const std::uint32_t entered = serial;
    Apply(next, 0.0);
    if (serial != entered) return false;
    const AnimState& ns = keep->states[static_cast<std::size_t>(next)];
    // The range is the single moment 0 with its start included, so events at 0 fire on entry. As
    // fresh is already false, the next Update does not fire them again.
    if (ns.clip && !ns.clip->events.empty())
        ForEachPassedEvent(ns.clip->events, 0.0, 0.0, true, ns.loop, ns.clip->length,
                           [&](std::size_t e) {
                               FireEvent(next, e);
                               return serial == entered && isActiveAndEnabled();
                           });
    return true;
}

// An empty list holds, so a transition can depend on its exit time alone. Greater and Less are
// strict, and their negated tests make a NaN parameter fail.
bool Animator::ConditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        const float v = params[static_cast<std::size_t>(c.param)];
        switch (c.kind) {
            case AnimConditionKind::Equals:
                if ((v >= 0.5f) != (c.value >= 0.5f)) return false;
                break;
            case AnimConditionKind::Trigger:
                if (v < 0.5f) return false;
                break;
            case AnimConditionKind::Greater:
                if (!(v > c.value)) return false;
                break;
            case AnimConditionKind::Less:
                if (!(v < c.value)) return false;
                break;
        }
    }
    return true;
}

// The first candidate that passes wins, so the order of the list is the priority.
int Animator::PickTransition(double fromNorm, double toNorm, bool includeFrom) const {
    const bool loop = ctrl->states[static_cast<std::size_t>(state)].loop;
    for (int i : ctrl->candidates[static_cast<std::size_t>(state)]) {
        const AnimTransition& t = ctrl->transitions[static_cast<std::size_t>(i)];
        // Without this skip, a transition with a negative from whose conditions stay true would
        // restart its own target on every Update.
        if (t.from < 0 && t.to == state && !t.canTransitionToSelf) continue;
        if (t.hasExitTime) {
            // A looping state must cross the exit time in this very step, so a condition that
            // turns true later waits for another loop. Without looping the exit stays open once
            // reached, and because stateTime keeps growing after the clip's end, an exit time of
            // 1.5 works there too.
            const bool reached = loop ? LoopExitPassed(t.exitTime, fromNorm, toNorm, includeFrom)
                                      : toNorm >= t.exitTime;
            if (!reached) continue;
        }
        if (ConditionsHold(t)) return i;
    }
    return -1;
}

// Runs on the first Apply after an entry that has tracks to play. A node missing now stays unbound
// until the state is entered again; the warned flag outlives the entry, so a state replayed often
// logs the track once.
void Animator::BindState(int index) {
    StateData& d = stateData[static_cast<std::size_t>(index)];
    d.bound = true;
    const auto& clip = ctrl->states[static_cast<std::size_t>(index)].clip;
    if (!clip) return;
    Node* self = node();
    for (std::size_t k = 0; k < clip->tracks.size(); ++k) {
        const std::string& path = clip->tracks[k].path;
        Node* n = ResolveAnimPath(*self, path);
        d.bindings[k].node = n;
        if (!n && !d.bindings[k].warned) {
            d.bindings[k].warned = true;
            Log::Warning(
                fmt::format("Animator on '{}': state '{}' animates '{}', which is not there",
                            Where(self), ctrl->states[static_cast<std::size_t>(index)].name, path));
        }
    }
}

// Does nothing once finalApplied is set: after a state that does not loop has shown its end pose,
// other code can move those nodes without being overwritten.
void Animator::Apply(int index, double time) {
    const AnimState& s = ctrl->states[static_cast<std::size_t>(index)];
    if (!s.clip || s.clip->tracks.empty() || finalApplied) return;
    StateData& d = stateData[static_cast<std::size_t>(index)];
    if (!d.bound) BindState(index);
    const double length = s.clip->length;
    double local = time;
    if (s.loop && length > 0.0) {
        // At 2.5 s a 2 s loop samples 0.5 s, and at exactly 2 s it samples the start again.
        local = std::fmod(time, length);
    } else if (time >= length) {
        // A clip of length 0 lands here even when it loops, so it is applied once per entry.
        local = length;
        finalApplied = true;
    }
    const float t = static_cast<float>(local);
    const std::uint32_t mine = serial;
    for (std::size_t k = 0; k < s.clip->tracks.size(); ++k) {
        Node* n = d.bindings[k].node.Get();
        if (!n || n->IsDestroying()) continue;
        const AnimTrack& track = s.clip->tracks[k];
        float v[4] = {0, 0, 0, 1};
        track.curve.Sample(t, v);
        if (!ApplyTrackValue(*n, track, v) && !d.bindings[k].warned) {
            d.bindings[k].warned = true;
            Log::Warning(fmt::format("Animator on '{}': nothing on '{}' takes the property '{}'",
                                     Where(node()), n->Path(), track.name));
        }
        // Switching a node on or off runs other behaviours, which may have moved us on.
        if (serial != mine) return;
    }
}

// Calls the method on each behaviour of the animator's own node that has it; children are not
// searched. The count is read again every round because a handler may add or remove behaviours.
bool Animator::FireEvent(int stateIndex, std::size_t eventIndex) {
    const AnimState& s = ctrl->states[static_cast<std::size_t>(stateIndex)];
    const AnimEvent& ev = s.clip->events[eventIndex];
    Node* n = node();
    int called = 0;
    for (std::size_t i = 0; i < n->behaviourCount(); ++i) {
        Behaviour* b = n->GetBehaviour(i);
        if (!b || b->IsDestroying() || !b->Type()) continue;
        if (const MethodInfo* m = b->Type()->FindMethod(ev.method)) {
            m->call(*b, ev.arg);
            ++called;
        }
    }
    // One flag per event of a state, so a missing receiver is logged once rather than on every
    // loop.
    char& warned = stateData[static_cast<std::size_t>(stateIndex)].eventWarned[eventIndex];
    if (called == 0 && !warned) {
        warned = 1;
        Log::Error(fmt::format("Animator on '{}': event '{}' at {}s of state '{}' has no receiver",
                               Where(n), ev.method, ev.time, s.name));
    }
    return called > 0;
}
