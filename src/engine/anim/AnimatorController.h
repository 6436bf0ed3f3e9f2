// AnimatorController: the states an Animator moves between, the parameters that move it and
// the transitions between states. Shared, immutable once loaded, cached by path.
//
// Controller file (e.g. content/anim/Popup.controller.json):
//   { "parameters": [ { "name": "flowon", "type": "bool", "default": false },
//                     { "name": "resetFunal", "type": "trigger" },
//                     { "name": "level", "type": "float", "default": 0 } ],
//     "defaultState": "Idle",                    default: the first state
//     "states": [ { "name": "Idle" },            no clip: an empty state (1 second long for
//                                                exit times)
//                 { "name": "PopupOpen", "clip": "anim/PopupOpen.clip.json",
//                   "speed": 1, "loop": false },
//                 { "name": "Spin", "clip": { <clip object, see AnimationClip.h> },
//                   "loop": true } ],
//     "transitions": [
//       { "from": "Idle" or "Any", "to": "PopupOpen",
//         "conditions": [ { "param": "flowon", "equals": true },   bool parameter
//                         { "trigger": "resetFunal" },             trigger (consumed when taken)
//                         { "param": "level", "greater": 0.5 },    float parameter
//                         { "param": "level", "less": 2 } ],
//         "hasExitTime": false, "exitTime": 1.0,  normalized time of the "from" state
//         "duration": 0,                          accepted; every transition is a cut
//         "canTransitionToSelf": false } ] }      "Any" transitions only
// Clip paths are relative to the content root. A transition needs conditions, an exit time
// or both. Any-state transitions are tried before a state's own, each in file order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/AnimationClip.h"

enum class AnimParamType : std::uint8_t { Bool, Trigger, Float };

struct AnimParam {
    std::string name;
    AnimParamType type = AnimParamType::Bool;
    float defaultValue = 0.0f;
};

struct AnimState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // null: an empty state
    float speed = 1.0f;
    bool loop = false;
};

enum class AnimConditionKind : std::uint8_t { Equals, Trigger, Greater, Less };

struct AnimCondition {
    int param = -1;
    AnimConditionKind kind = AnimConditionKind::Equals;
    float value = 0.0f;  // the bool (0/1) or the threshold
};

struct AnimTransition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.0f;
    bool canTransitionToSelf = false;
};

class AnimatorController {
public:
    std::string file;
    std::vector<AnimParam> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    int defaultState = 0;
    // Per state: the transitions to try from it (Any-state ones first), indexes into
    // `transitions`.
    std::vector<std::vector<int>> candidates;

    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;

    static std::shared_ptr<const AnimatorController> Load(const std::string& relative,
                                                          std::string* error);
    static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& doc,
                                                           const std::string& file,
                                                           std::string* error);
    static void ClearCache();
};
