/*
 * Readers that turn the JSON of animation clips and timelines into curves, events and plain
 * values. Small helpers check types and key names, and ReadKeys and ReadEvents build on them to
 * fill a Curve or a sorted event list. Failures throw through the LoadContext, whose Scope objects
 * supply the path shown in the message, so an output may be partly filled when one is thrown.
 */
#include "engine/anim/AnimJson.h"

#include <algorithm>

#include "engine/content/FieldsImpl.h"
#include "engine/content/Limits.h"

using nlohmann::json;

namespace animjson {

void ExpectObject(const json& j, LoadContext& ctx, const char* what) {
    if (!j.is_object()) ctx.Fail(std::string("an object (") + what + ")", j);
}

// Rejects misspelt keys that the optional readers would otherwise ignore. Callers check that j is
// an object first.
void CheckKeys(const json& j, LoadContext& ctx, std::initializer_list<const char*> keys,
               const char* what) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) ctx.FailMessage("unknown field '" + it.key() + "' of " + what);
    }
}

// Returns a pointer into j, valid only while j lives unchanged. A key holding JSON null counts as
// found, so it reaches the type check instead of being treated as absent.
const json* Find(const json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

float ReadFloat(const json& j, LoadContext& ctx) {
    return fieldio::ReadFiniteFloat(j, ctx);
}

// Allows 0 up to and including kMaxSeconds; what names the value in the message.
float ReadSeconds(const json& j, LoadContext& ctx, const char* what) {
    const float v = ReadFloat(j, ctx);
    if (v < 0.0f) ctx.FailMessage(std::string(what) + " cannot be negative");
    if (v > ContentLimits::kMaxSeconds)
        ctx.FailMessage(std::string(what) + " cannot be longer than " +
                        std::to_string(static_cast<int>(ContentLimits::kMaxSeconds)) + " s");
    return v;
}

bool ReadBool(const json& j, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("true or false", j);
    return j.get<bool>();
}

std::string ReadString(const json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("a string", j);
    return j.get<std::string>();
}

Interpolation ReadInterpolation(const json& j, LoadContext& ctx) {
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        if (s == "linear") return Interpolation::Linear;
        if (s == "ease") return Interpolation::Ease;
        if (s == "step") return Interpolation::Step;
    }
    ctx.Fail("\"linear\", \"ease\" or \"step\"", j);
}

// Leaves out untouched when the key is absent, so the caller's initial value is the default.
// OptBool and OptString work the same way.
void OptFloat(const json& obj, const char* key, float& out, LoadContext& ctx) {
    if (const json* v = Find(obj, key)) {
        LoadContext::Scope s(ctx, key);
        out = ReadFloat(*v, ctx);
    }
}

void OptBool(const json& obj, const char* key, bool& out, LoadContext& ctx) {
    if (const json* v = Find(obj, key)) {
        LoadContext::Scope s(ctx, key);
        out = ReadBool(*v, ctx);
    }
}

void OptString(const json& obj, const char* key, std::string& out, LoadContext& ctx) {
    if (const json* v = Find(obj, key)) {
        LoadContext::Scope s(ctx, key);
        out = ReadString(*v, ctx);
    }
}

std::string NeedString(const json& obj, const char* key, LoadContext& ctx, const char* what) {
    const json* v = Find(obj, key);
    // Reported before the key is added to the path, so the message points at the object that lacks
    // the field.
    if (!v) ctx.FailMessage(std::string("missing field '") + key + "' of " + what);
    LoadContext::Scope s(ctx, key);
    return ReadString(*v, ctx);
}

float NeedTime(const json& obj, LoadContext& ctx, const char* what, const float* previous) {
    const json* t = Find(obj, "t");
    if (!t) ctx.FailMessage(std::string("missing field 't' of ") + what);
    LoadContext::Scope s(ctx, "t");
    const float time = ReadSeconds(*t, ctx, "a time");
    // Equal times are allowed, only going backwards is an error. A null previous skips the check,
    // as for the first key of a track.
    if (previous && time < *previous)
        ctx.FailMessage("keys must be in time order (this one is before the previous)");
    return time;
}

// Writes the value as floats into out and returns how many there are. out needs room for 4, the
// most any kind writes.
int ReadValue(const json& v, ValueKind kind, LoadContext& ctx, float* out) {
    auto numbers = [&](std::size_t lo, std::size_t hi, const char* expected) -> int {
        if (!v.is_array() || v.size() < lo || v.size() > hi) ctx.Fail(expected, v);
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) ctx.Fail(expected, v);
            LoadContext::Scope s(ctx, std::to_string(i));
            out[i] = ReadFloat(v[i], ctx);
        }
        return static_cast<int>(v.size());
    };
    switch (kind) {
        case ValueKind::Vec3:
            return numbers(3, 3, "an array of 3 numbers");
        case ValueKind::Scale:
            if (v.is_number()) {
                // One number stands for all axes, so 2 is stored as 2, 2, 2 and has the same width
                // as the array form.
                out[0] = out[1] = out[2] = ReadFloat(v, ctx);
                return 3;
            }
            return numbers(3, 3, "a number or an array of 3 numbers");
        case ValueKind::Color: {
            if (v.is_string()) {
                glm::vec4 c;
                if (!fieldio::ParseHexColor(v.get<std::string>(), c))
                    ctx.Fail("a colour \"#rrggbb\" or \"#rrggbbaa\"", v);
                for (int i = 0; i < 4; ++i) out[i] = c[i];
                return 4;
            }
            // Alpha is filled in first and overwritten only by a fourth number: [1, 0, 0] gives 1,
            // 0, 0, 1. The width is 4 for each colour form, so they can be mixed within one track.
            out[3] = 1.0f;
            numbers(3, 4, "a colour: [r, g, b], [r, g, b, a] or \"#rrggbb\"");
            return 4;
        }
        case ValueKind::Flag:
            if (v.is_boolean()) {
                out[0] = v.get<bool>() ? 1.0f : 0.0f;
                return 1;
            }
            if (!v.is_number()) ctx.Fail("true, false or a number", v);
            out[0] = ReadFloat(v, ctx);
            return 1;
        case ValueKind::Number:
            out[0] = ReadFloat(v, ctx);
            return 1;
        case ValueKind::Any:
            if (v.is_number()) {
                out[0] = ReadFloat(v, ctx);
                return 1;
            }
            // Here the form of the value decides the width: "#ff0000" gives 4 numbers, while [1,
            // 0, 0] stays at 3.
            if (v.is_string()) return ReadValue(v, ValueKind::Color, ctx, out);
            return numbers(1, 4, "a number, an array of 1 to 4 numbers or a colour");
    }
    return 0;
}

// Stores the keys flat: the values of key i start at values[i * width], so three Vec3 keys give 3
// times and 9 values. Times never decrease.
void ReadKeys(const json& keys, ValueKind kind, LoadContext& ctx, Curve& out) {
    if (!keys.is_array() || keys.empty())
        ctx.Fail("a non-empty array of keys {\"t\", \"v\"}", keys);
    out.times.clear();
    out.values.clear();
    out.width = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        LoadContext::Scope s(ctx, std::to_string(i));
        const json& k = keys[i];
        ExpectObject(k, ctx, "a key {\"t\", \"v\"}");
        CheckKeys(k, ctx, {"t", "v"}, "a key");
        const json* v = Find(k, "v");
        if (!Find(k, "t") || !v) ctx.FailMessage("a key needs \"t\" and \"v\"");
        const float time =
            NeedTime(k, ctx, "a key", out.times.empty() ? nullptr : &out.times.back());
        LoadContext::Scope vs(ctx, "v");
        float value[4] = {0, 0, 0, 0};
        const int n = ReadValue(*v, kind, ctx, value);
        // 0 means not known yet; the first key sets the width for the track. In an Any track, [1,
        // 0, 0] followed by "#ff0000" fails, as 3 is not 4.
        if (out.width == 0) out.width = n;
        if (n != out.width)
            ctx.FailMessage("every key of a track needs the same number of values (" +
                            std::to_string(out.width) + ")");
        out.times.push_back(time);
        out.values.insert(out.values.end(), value, value + n);
    }
}

void ReadEvents(const json& events, LoadContext& ctx, std::vector<AnimEvent>& out, bool withPath) {
    if (!events.is_array()) ctx.Fail("an array of events {\"t\", \"method\", \"arg\"}", events);
    out.clear();
    for (std::size_t i = 0; i < events.size(); ++i) {
        LoadContext::Scope s(ctx, std::to_string(i));
        const json& e = events[i];
        ExpectObject(e, ctx, "an event {\"t\", \"method\", \"arg\"}");
        // "path" is accepted only where the caller asks for it; elsewhere it is reported as an
        // unknown field.
        if (withPath)
            CheckKeys(e, ctx, {"t", "method", "arg", "path"}, "an event");
        else
            CheckKeys(e, ctx, {"t", "method", "arg"}, "an event");
        AnimEvent ev;
        // No previous time is passed, because events may be written in any order and are sorted
        // below.
        ev.time = NeedTime(e, ctx, "an event");
        ev.method = NeedString(e, "method", ctx, "an event");
        if (ev.method.empty()) ctx.FailMessage("an event needs a method name");
        if (const json* a = Find(e, "arg")) {
            LoadContext::Scope as(ctx, "arg");
            ev.arg = fieldio::ReadArg(*a, ctx);
        }
        if (withPath) OptString(e, "path", ev.path, ctx);
        out.push_back(std::move(ev));
    }
    // ForEachPassedEvent stops at the first event beyond its range, so the list must be in time
    // order. The stable sort keeps events with the same time in file order, which is the order
    // they fire in.
    std::stable_sort(out.begin(), out.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
}

}  // namespace animjson
