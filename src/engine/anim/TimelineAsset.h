// TimelineAsset: an authored sequence played by a Timeline component. Shared, immutable once
// loaded, cached by path.
//
// Timeline file:
//   { "duration": 3.0,                              default: the last key, interval or event
//     "wrapMode": "none",                           "none": stops at the end (default),
//                                                   "hold": stays on the last frame, playing,
//                                                   "loop": starts over
//     "tracks": [
//       { "type": "camera", "path": "/Main Camera",  the node to carry (world pose)
//         "interpolation": "ease",                   "linear" | "ease" (default) | "step"
//         "keys": [ { "t": 0 },                      no pose: where the node was at Play
//                   { "t": 1.2, "position": [0, 4, -6], "rotation": [20, 0, 0],
//                     "fieldOfView": 50 },           world position, Euler degrees
//                   { "t": 2.5, "at": "/Stations/MenuCam" } ] },  that node's pose (and
//                                                   its VirtualCamera's field of view)
//       { "type": "activation", "path": "/CustomerCar",
//         "intervals": [ [0.5, 3.0] ],               active while start <= t < end
//         "postPlayback": "leaveAsIs" },             on stop: "leaveAsIs" | "active" |
//                                                   "inactive" | "revert" (as before Play)
//       { "type": "property", "path": "Lid", "property": "position",
//         "interpolation": "linear", "keys": [ { "t": 0, "v": [0, 0, 0] } ] } ],
//     "events": [ { "t": 1.0, "path": "/GameManager", "method": "ShowCar", "arg": 1 } ] }
// Paths are relative to the Timeline's node ("" or "." itself, "../X"), or from the scene
// top with a leading "/". Property tracks are the tracks of AnimationClip.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/anim/AnimEvent.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Curve.h"

enum class TimelineWrap : std::uint8_t { None, Hold, Loop };
enum class PostPlayback : std::uint8_t { LeaveAsIs, Active, Inactive, Revert };

struct CameraKey {
    float time = 0.0f;
    bool hasPosition = false;
    bool hasRotation = false;
    bool hasFieldOfView = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    std::string at;  // a node whose pose this key takes
};

struct TimelineCameraTrack {
    std::string path;
    Interpolation interpolation = Interpolation::Ease;
    std::vector<CameraKey> keys;
};

struct TimelineActivationTrack {
    std::string path;
    std::vector<glm::vec2> intervals;  // [start, end) seconds
    PostPlayback postPlayback = PostPlayback::LeaveAsIs;
};

class TimelineAsset {
public:
    std::string file;
    float duration = 0.0f;
    TimelineWrap wrapMode = TimelineWrap::None;
    std::vector<TimelineCameraTrack> cameraTracks;
    std::vector<TimelineActivationTrack> activationTracks;
    std::vector<AnimTrack> propertyTracks;
    std::vector<AnimEvent> events;  // by time

    static std::shared_ptr<const TimelineAsset> Load(const std::string& relative,
                                                     std::string* error);
    static std::shared_ptr<const TimelineAsset> Parse(const nlohmann::json& doc,
                                                      const std::string& file, std::string* error);
    static void ClearCache();
};
