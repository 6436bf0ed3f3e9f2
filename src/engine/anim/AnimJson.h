// Readers shared by the controller, clip and timeline files. Only for the .cpp files of
// engine/anim: they pull in nlohmann/json through LoadContext.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimEvent.h"
#include "engine/anim/Curve.h"
#include "engine/content/LoadContext.h"

namespace animjson {

// What the values of a keyed track look like.
enum class ValueKind {
    Vec3,    // exactly 3 numbers
    Scale,   // a number (uniform) or 3 numbers
    Color,   // [r, g, b], [r, g, b, a] or "#rrggbb[aa]"
    Flag,    // true/false or a number
    Number,  // one number
    Any,     // 1 to 4 numbers (or a colour string), the same count on every key
};

void ExpectObject(const nlohmann::json& j, LoadContext& ctx, const char* what);
// Fails on any key not in the list.
void CheckKeys(const nlohmann::json& j, LoadContext& ctx, std::initializer_list<const char*> keys,
               const char* what);
const nlohmann::json* Find(const nlohmann::json& j, const char* key);

// Numbers are finite floats; seconds are also 0 to ContentLimits::kMaxSeconds. `what` names
// the value in the message ("a duration").
float ReadFloat(const nlohmann::json& j, LoadContext& ctx);
float ReadSeconds(const nlohmann::json& j, LoadContext& ctx, const char* what);
bool ReadBool(const nlohmann::json& j, LoadContext& ctx);
std::string ReadString(const nlohmann::json& j, LoadContext& ctx);
Interpolation ReadInterpolation(const nlohmann::json& j, LoadContext& ctx);

// Optional keys: leave `out` alone when absent.
void OptFloat(const nlohmann::json& obj, const char* key, float& out, LoadContext& ctx);
void OptBool(const nlohmann::json& obj, const char* key, bool& out, LoadContext& ctx);
void OptString(const nlohmann::json& obj, const char* key, std::string& out, LoadContext& ctx);
std::string NeedString(const nlohmann::json& obj, const char* key, LoadContext& ctx,
                       const char* what);
// The "t" of a key or event: required, not negative and, given the previous one, not before it.
float NeedTime(const nlohmann::json& obj, LoadContext& ctx, const char* what,
               const float* previous = nullptr);

// keys: [{ "t": seconds, "v": value }, ...] in time order.
void ReadKeys(const nlohmann::json& keys, ValueKind kind, LoadContext& ctx, Curve& out);
// One value of the kind; returns the count of floats written to out (up to 4).
int ReadValue(const nlohmann::json& v, ValueKind kind, LoadContext& ctx, float* out);
// events: [{ "t": seconds, "method": name, "arg": value, "path": node (timelines) }, ...];
// sorted by time on return.
void ReadEvents(const nlohmann::json& events, LoadContext& ctx, std::vector<AnimEvent>& out,
                bool withPath);

// Runs a parse that throws ContentError; null and the message on failure.
template <class T, class F>
std::shared_ptr<T> Guard(const std::string& file, std::string* error, F&& parse) {
    LoadContext ctx;
    ctx.file = file;
    try {
        return parse(ctx);
    } catch (const ContentError& e) {
        if (error) *error = e.what();
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = file + ": at " + ctx.JsonPath() + ": " + e.what();
    }
    return nullptr;
}

}  // namespace animjson
