// Animator: plays the states of an AnimatorController on its node and the node's children.
//
// Each frame of the animation phase (AnimationSystem) the current state's clip time moves
// on by Time::deltaTime * speed * the state's speed (scaled time: a time scale of 0 freezes
// animators), the events passed on the way are called, the first transition whose conditions
// hold (and whose exit time has come) is taken, and the clip is applied. A state that does
// not loop stops writing once its last frame has been applied, so code may move what it
// animated afterwards.
//
// Events call the operation of that name (declared by Describe) on every behaviour of the
// animator's node, with the event's argument.
//
// When the animator stops being active and enabled it goes back to the default state with
// default parameters (unless keepStateOnDisable), so that showing a popup again plays its
// default state from the start. Play and Set* also work while inactive and are kept for the
// next enable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

template <class T>
class Fields;
class AnimatorController;
struct AnimState;
struct AnimTransition;

class Animator : public Behaviour {
public:
    static void Describe(Fields<Animator>& f);

    std::string controller;  // content path of the controller file
    float speed = 1.0f;      // multiplies every state's speed; 0 freezes
    bool keepStateOnDisable = false;

    // Replaces the controller (null: none) and enters its default state.
    void SetController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* GetController() const { return ctrl.get(); }

    // Enters the state from its start; an unknown state is an error and changes nothing.
    void Play(std::string_view stateName);
    // Enters the state at a normalized time (0 start, 1 end of the clip).
    void Play(std::string_view stateName, float normalizedTime);
    bool HasState(std::string_view stateName) const;

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    // Stays set until a transition that tests it is taken (or ResetTrigger).
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    std::string_view GetCurrentStateName() const;
    bool IsInState(std::string_view stateName) const;
    // Clip time over clip length (an empty state counts as 1 second); past 1 when a state
    // has run out or looped (the whole part counts the loops).
    float GetCurrentStateNormalizedTime() const;
    float GetCurrentStateTime() const { return static_cast<float>(stateTime); }

    // One step of dt scaled seconds (the animation phase calls this with Time::deltaTime).
    using Behaviour::Update;
    void Update(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Binding {
        Handle<Node> node;
        bool warned = false;
    };
    struct StateData {
        std::vector<Binding> bindings;  // one per track of the state's clip
        std::vector<char> eventWarned;  // one per event: "no receiver" logged once
        bool bound = false;             // bindings resolved since the state was entered
    };

    void EnsureController();
    void ResetToDefault();
    void EnterState(int index, double time);
    void BindState(int index);
    bool Evaluate(double from, double to, bool includeFrom);
    int PickTransition(double fromNorm, double toNorm, bool includeFrom) const;
    bool ConditionsHold(const AnimTransition& t) const;
    void Apply(int index, double time);
    bool FireEvent(int stateIndex, std::size_t eventIndex);
    int ParamIndex(std::string_view name, int type, const char* what) const;
    float StateLength(const AnimState& s) const;

    // Content-callable forms (buttons, events, bindings pass a string).
    void PlayNamed(std::string state) { Play(state); }
    void SetTriggerNamed(std::string name) { SetTrigger(name); }
    void ResetTriggerNamed(std::string name) { ResetTrigger(name); }

    std::shared_ptr<const AnimatorController> ctrl;
    bool loadTried = false;
    std::vector<float> params;
    std::vector<StateData> stateData;
    int state = -1;
    double stateTime = 0.0;
    bool fresh = true;          // the state was just entered: events at its start are due
    bool finalApplied = false;  // a finished non-looping state was written for the last time
    std::uint32_t serial = 0;   // bumps on every state change, to notice one made by an event
};
