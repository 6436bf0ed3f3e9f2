// AnimationClip: keyed tracks on a node and its descendants, plus events, over `length`
// seconds. Shared, immutable once loaded.
//
// Clip file (or an object inline in a controller state):
//   { "length": 0.667,                        seconds; default: the last key or event
//     "loop": false,                           the default for states that do not say
//     "tracks": [
//       { "path": "Panel",                     child path from the animated node; "" = itself,
//                                              "/A/B" = from the scene top
//         "property": "scale",                 "position" | "rotation" (local Euler degrees) |
//                                              "scale" | "color" | "active" | "fillAmount" |
//                                              any other name (offered to AnimateProperty)
//         "interpolation": "ease",             "linear" (default) | "ease" | "step"
//                                              ("active" defaults to "step")
//         "keys": [ { "t": 0, "v": [0, 0, 0] }, { "t": 0.667, "v": 1 } ] } ],
//     "events": [ { "t": 0.5, "method": "StopTyreSpin", "arg": 3 } ] }
// Positions, rotations and scales are local. "color" takes [r,g,b], [r,g,b,a] or "#rrggbb";
// "scale" takes a number for a uniform scale; "active" takes true/false or a number
// (>= 0.5 is active); other properties take 1 to 4 numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/AnimEvent.h"
#include "engine/anim/Curve.h"

class LoadContext;

enum class AnimProperty : std::uint8_t {
    Position,
    Rotation,
    Scale,
    Color,
    Active,
    FillAmount,
    Other
};

struct AnimTrack {
    std::string path;
    AnimProperty property = AnimProperty::Position;
    std::string name;  // the authored property name (what AnimateProperty receives)
    Curve curve;
};

class AnimationClip {
public:
    float length = 0.0f;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;  // by time

    // A clip file of the content, parsed once and kept (by path).
    static std::shared_ptr<const AnimationClip> Load(const std::string& relative,
                                                     std::string* error);
    static std::shared_ptr<const AnimationClip> Parse(const nlohmann::json& doc,
                                                      const std::string& file, std::string* error);
    static void ClearCache();

    // For the other anim readers: reads at the context's path, throws ContentError.
    static std::shared_ptr<AnimationClip> Read(const nlohmann::json& doc, LoadContext& ctx);
    // Reads one track object (also used by timelines).
    static void ReadTrack(const nlohmann::json& j, LoadContext& ctx, AnimTrack& out);
};
