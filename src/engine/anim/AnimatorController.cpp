/*
 * Builds an AnimatorController from its JSON document, checking it and turning names into indexes
 * on the way. Parse reads the parameters first, then the states, the default state and the
 * transitions, because the later sections name things declared in the earlier ones. The helpers
 * append to the one controller being built and report problems through the LoadContext; the code
 * after a Fail or FailMessage relies on that call not returning. At the end Parse works out the
 * order in which each state tries its transitions and hands the result out as const. Load puts a
 * process-wide cache in front of Parse.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/content/AssetCache.h"

#include <map>
#include <mutex>

#include "engine/anim/AnimJson.h"
#include "engine/content/Limits.h"
#include "engine/content/SceneLoader.h"

using nlohmann::json;
using namespace animjson;

namespace {
// The function-local static is built on first use, so loading does not depend on the order in
// which globals are initialized. Load and ClearCache must both come here to act on the same cache.
AssetCache<AnimatorController>& Cache() {
    static AssetCache<AnimatorController> cache;
    return cache;
}

// Lists the states read so far for error messages: Idle and Spin give "Idle, Spin".
std::string StateNames(const AnimatorController& c) {
    std::string out;
    for (const auto& s : c.states) out += (out.empty() ? "" : ", ") + s.name;
    return out;
}

// Parameters are appended in file order, so a parameter's index is its place in the array.
// Conditions store that index, so the list must not be reordered once transitions have been read.
void ReadParameters(const json& arr, LoadContext& ctx, AnimatorController& c) {
    if (!arr.is_array()) ctx.Fail("an array of parameters", arr);
    for (std::size_t i = 0; i < arr.size(); ++i) {
        LoadContext::Scope s(ctx, std::to_string(i));
        const json& p = arr[i];
        ExpectObject(p, ctx, "a parameter {\"name\", \"type\"}");
        CheckKeys(p, ctx, {"name", "type", "default"}, "a parameter");
        AnimParam param;
        param.name = NeedString(p, "name", ctx, "a parameter");
        if (param.name.empty()) ctx.FailMessage("a parameter needs a name");
        // The new parameter is not in the list yet, so a match can only be an earlier one; the
        // error is therefore placed at the second of two equal names.
        if (c.FindParameter(param.name) >= 0)
            ctx.FailMessage("a second parameter named '" + param.name + "'");
        const std::string type = NeedString(p, "type", ctx, "a parameter");
        if (type == "bool")
            param.type = AnimParamType::Bool;
        else if (type == "trigger")
            param.type = AnimParamType::Trigger;
        else if (type == "float")
            param.type = AnimParamType::Float;
        else {
            LoadContext::Scope ts(ctx, "type");
            ctx.Fail("\"bool\", \"trigger\" or \"float\"", p["type"]);
        }
        // Without a default the value stays 0, which is false for a bool.
        if (const json* d = Find(p, "default")) {
            LoadContext::Scope ds(ctx, "default");
            if (param.type == AnimParamType::Float)
                param.defaultValue = ReadFloat(*d, ctx);
            else if (param.type == AnimParamType::Bool)
                param.defaultValue = ReadBool(*d, ctx) ? 1.0f : 0.0f;
            else
                ctx.FailMessage("a trigger has no default");
        }
        c.parameters.push_back(std::move(param));
    }
}

// At least one state is required, because an omitted "defaultState" means index 0 and that index
// has to exist.
void ReadStates(const json& arr, LoadContext& ctx, AnimatorController& c) {
    if (!arr.is_array() || arr.empty()) ctx.Fail("a non-empty array of states", arr);
    for (std::size_t i = 0; i < arr.size(); ++i) {
        LoadContext::Scope s(ctx, std::to_string(i));
        const json& st = arr[i];
        ExpectObject(st, ctx, "a state {\"name\", \"clip\"}");
        CheckKeys(st, ctx, {"name", "clip", "speed", "loop"}, "a state");
        AnimState state;
        state.name = NeedString(st, "name", ctx, "a state");
        if (state.name.empty()) ctx.FailMessage("a state needs a name");
        // StateRef turns a "from" of "Any" into -1 before it looks at state names, so a state with
        // this name could not be the source of a transition.
        if (state.name == "Any") ctx.FailMessage("'Any' stands for every state; pick another name");
        if (c.FindState(state.name) >= 0)
            ctx.FailMessage("a second state named '" + state.name + "'");
        // An explicit null is treated like a missing key: both give an empty state without a clip.
        if (const json* clip = Find(st, "clip"); clip && !clip->is_null()) {
            LoadContext::Scope cs(ctx, "clip");
            if (clip->is_string()) {
                const std::string path = clip->get<std::string>();
                std::string err;
                state.clip = AnimationClip::Load(path, &err);
                // A clip file is read with its own error text, which is wrapped here with the
                // path. An inline clip is read with this context instead, so its problems are
                // placed inside this state.
                if (!state.clip) ctx.FailMessage("clip '" + path + "' cannot be used: " + err);
            } else if (clip->is_object()) {
                state.clip = AnimationClip::Read(*clip, ctx);
            } else {
                ctx.Fail("a clip file path or a clip object", *clip);
            }
        }
        // The clip's own flag has to be set first, as it is the value that "loop" on the state
        // then overrides. A looping clip in a state with "loop": false therefore plays once; a
        // state without a clip starts from false.
        state.loop = state.clip && state.clip->loop;
        OptBool(st, "loop", state.loop, ctx);
        OptFloat(st, "speed", state.speed, ctx);
        // Both bounds are allowed, and 0 is a valid speed that holds the state's clip still.
        if (state.speed < 0.0f || state.speed > ContentLimits::kMaxSpeed) {
            LoadContext::Scope ss(ctx, "speed");
            ctx.FailMessage("a state's speed is 0 to " +
                            std::to_string(static_cast<int>(ContentLimits::kMaxSpeed)));
        }
        c.states.push_back(std::move(state));
    }
}

// Gives the index of the state named under key, or -1 for "Any" where allowAny is set. For "to" it
// is not set, so "Any" ends as an unknown state there, since ReadStates lets no state have that
// name.
int StateRef(const json& obj, const char* key, LoadContext& ctx, const AnimatorController& c,
             bool allowAny) {
    const std::string name = NeedString(obj, key, ctx, "a transition");
    if (allowAny && name == "Any") return -1;
    const int index = c.FindState(name);
    if (index < 0) {
        LoadContext::Scope s(ctx, key);
        ctx.FailMessage("no state named '" + name + "' (states: " + StateNames(c) + ")");
    }
    return index;
}

// Accepts {"trigger"} or {"param"} with a comparison, and checks that the comparison fits the
// parameter's type. Parameters must be complete by now, since the condition keeps only an index.
AnimCondition ReadCondition(const json& j, LoadContext& ctx, const AnimatorController& c) {
    ExpectObject(j, ctx, "a condition {\"param\", \"equals\"} or {\"trigger\"}");
    CheckKeys(j, ctx, {"param", "equals", "trigger", "greater", "less"}, "a condition");
    AnimCondition cond;
    // The key says which field the name came from, so that the error points to that field.
    auto param = [&](const char* key, const std::string& name) {
        const int index = c.FindParameter(name);
        if (index < 0) {
            LoadContext::Scope s(ctx, key);
            ctx.FailMessage("no parameter named '" + name + "'");
        }
        return index;
    };
    if (const json* t = Find(j, "trigger")) {
        // For an object, size counts its keys, so this refuses a trigger mixed with "param" or a
        // comparison.
        if (j.size() != 1) ctx.FailMessage("a trigger condition has only \"trigger\"");
        std::string name;
        {
            // The inner block closes this scope before param opens its own for the same key;
            // otherwise a wrong name would be reported under "trigger" twice.
            LoadContext::Scope s(ctx, "trigger");
            name = ReadString(*t, ctx);
        }
        cond.param = param("trigger", name);
        cond.kind = AnimConditionKind::Trigger;
        if (c.parameters[static_cast<std::size_t>(cond.param)].type != AnimParamType::Trigger)
            ctx.FailMessage("parameter '" + name + "' is not a trigger");
        return cond;
    }
    const std::string name = NeedString(j, "param", ctx, "a condition");
    cond.param = param("param", name);
    const AnimParamType type = c.parameters[static_cast<std::size_t>(cond.param)].type;
    const json* eq = Find(j, "equals");
    const json* gt = Find(j, "greater");
    const json* lt = Find(j, "less");
    // Only more than one comparison is refused here. Having none is judged by type below: right
    // for a trigger, an error for a bool or a float.
    if ((eq ? 1 : 0) + (gt ? 1 : 0) + (lt ? 1 : 0) > 1)
        ctx.FailMessage("a condition tests one of \"equals\", \"greater\", \"less\"");
    // A trigger named through "param" alone gives the same condition as the {"trigger"} form.
    if (type == AnimParamType::Trigger) {
        if (eq || gt || lt)
            ctx.FailMessage("parameter '" + name + "' is a trigger: use {\"trigger\"}");
        cond.kind = AnimConditionKind::Trigger;
    } else if (type == AnimParamType::Bool) {
        if (gt || lt) ctx.FailMessage("parameter '" + name + "' is a bool: use \"equals\"");
        if (!eq) ctx.FailMessage("a bool condition needs \"equals\": true or false");
        LoadContext::Scope s(ctx, "equals");
        cond.kind = AnimConditionKind::Equals;
        cond.value = ReadBool(*eq, ctx) ? 1.0f : 0.0f;
    } else {
        if (eq) ctx.FailMessage("parameter '" + name + "' is a float: use \"greater\" or \"less\"");
        if (!gt && !lt) ctx.FailMessage("a float condition needs \"greater\" or \"less\"");
        LoadContext::Scope s(ctx, gt ? "greater" : "less");
        // The checks above leave exactly one of gt and lt set. A range takes two conditions on the
        // same transition, such as greater 0.5 and less 2.
        cond.kind = gt ? AnimConditionKind::Greater : AnimConditionKind::Less;
        cond.value = ReadFloat(gt ? *gt : *lt, ctx);
    }
    return cond;
}

// Reads the transitions in file order, which matters because the order decides which one is tried
// first.
void ReadTransitions(const json& arr, LoadContext& ctx, AnimatorController& c) {
    if (!arr.is_array()) ctx.Fail("an array of transitions", arr);
    for (std::size_t i = 0; i < arr.size(); ++i) {
        LoadContext::Scope s(ctx, std::to_string(i));
        const json& tj = arr[i];
        ExpectObject(tj, ctx, "a transition {\"from\", \"to\"}");
        CheckKeys(tj, ctx,
                  {"from", "to", "conditions", "hasExitTime", "exitTime", "duration",
                   "canTransitionToSelf"},
                  "a transition");
        AnimTransition t;
        t.from = StateRef(tj, "from", ctx, c, true);
        t.to = StateRef(tj, "to", ctx, c, false);
        if (const json* conds = Find(tj, "conditions")) {
            LoadContext::Scope cs(ctx, "conditions");
            if (!conds->is_array()) ctx.Fail("an array of conditions", *conds);
            for (std::size_t k = 0; k < conds->size(); ++k) {
                LoadContext::Scope ks(ctx, std::to_string(k));
                t.conditions.push_back(ReadCondition((*conds)[k], ctx, c));
            }
        }
        OptBool(tj, "hasExitTime", t.hasExitTime, ctx);
        // Giving "exitTime" does not switch hasExitTime on, so a transition with an exit time but
        // neither conditions nor the flag still fails the check below.
        if (const json* e = Find(tj, "exitTime")) {
            LoadContext::Scope es(ctx, "exitTime");
            t.exitTime = ReadSeconds(*e, ctx, "an exit time");
        }
        if (const json* d = Find(tj, "duration")) {
            LoadContext::Scope ds(ctx, "duration");
            t.duration = ReadSeconds(*d, ctx, "a duration");
        }
        OptBool(tj, "canTransitionToSelf", t.canTransitionToSelf, ctx);
        if (t.conditions.empty() && !t.hasExitTime)
            ctx.FailMessage("a transition needs conditions or \"hasExitTime\": true");
        c.transitions.push_back(std::move(t));
    }
}
}  // namespace

// A linear search for the exact, case-sensitive name. While states are being read it sees only the
// earlier ones, which the duplicate check uses.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const json& doc,
                                                                    const std::string& file,
                                                                    std::string* error) {
    return Guard<const AnimatorController>(file, error, [&](LoadContext& ctx) {
        ExpectObject(doc, ctx, "an animator controller");
        CheckKeys(doc, ctx, {"parameters", "states", "defaultState", "transitions"},
                  "an animator controller");
        auto c = std::make_shared<AnimatorController>();
        c->file = file;
        // Parameters are optional, but must be read before the transitions whose conditions look
        // them up.
        if (const json* p = Find(doc, "parameters")) {
            LoadContext::Scope s(ctx, "parameters");
            ReadParameters(*p, ctx, *c);
        }
        const json* states = Find(doc, "states");
        if (!states) ctx.FailMessage("missing field 'states' of an animator controller");
        {
            LoadContext::Scope s(ctx, "states");
            ReadStates(*states, ctx, *c);
        }
        // When left out, defaultState keeps its initial 0, the first state.
        if (const json* d = Find(doc, "defaultState")) {
            LoadContext::Scope s(ctx, "defaultState");
            const std::string name = ReadString(*d, ctx);
            c->defaultState = c->FindState(name);
            if (c->defaultState < 0)
                ctx.FailMessage("no state named '" + name + "' (states: " + StateNames(*c) + ")");
        }
        if (const json* t = Find(doc, "transitions")) {
            LoadContext::Scope s(ctx, "transitions");
            ReadTransitions(*t, ctx, *c);
        }
        // Two passes per state put the Any-state transitions first and keep file order within each
        // group. With 0: Idle to A, 1: Any to B and 2: Idle to C, Idle gets 1, 0, 2 and the other
        // states get 1.
        c->candidates.resize(c->states.size());
        for (std::size_t s = 0; s < c->states.size(); ++s) {
            for (std::size_t i = 0; i < c->transitions.size(); ++i)
                if (c->transitions[i].from < 0) c->candidates[s].push_back(static_cast<int>(i));
            for (std::size_t i = 0; i < c->transitions.size(); ++i)
                if (c->transitions[i].from == static_cast<int>(s))
                    c->candidates[s].push_back(static_cast<int>(i));
        }
        return std::shared_ptr<const AnimatorController>(std::move(c));
    });
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& relative,
                                                                   std::string* error) {
    return Cache().Load(relative, error, &AnimatorController::Parse);
}

// Controllers still held by a shared_ptr elsewhere stay alive; only the cache's own references go.
void AnimatorController::ClearCache() {
    Cache().Clear();
}
