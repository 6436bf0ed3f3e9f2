// CameraBrain: sits on the main camera's node and carries it to the live virtual camera of
// highest priority (see VirtualCamera.h).
//
// When that virtual camera changes, the brain blends from wherever the camera is at that
// moment (also mid-blend) to the new one over `defaultBlend` seconds, or the time of the
// first matching `customBlends` entry. Position eases with smoothstep and lerp, rotation with
// slerp, field of view with lerp; the blend tracks the target if it moves. The blend clock
// is scaled time (Time::deltaTime): a time scale of 0 holds a blend where it is. The blend
// ends exactly on the target pose, after which the camera follows the target every frame.
// A blend time of 0 is a cut, and so is the very first placement.
//
// While a timeline with a camera track plays, the brain does not write the pose; when the
// last such timeline ends it blends from where the timeline left the camera. With no live
// virtual camera the camera stays where it is.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

template <class T>
class Fields;
class Camera;
class VirtualCamera;

// A blend time for one pair of virtual cameras, named by their nodes' names ("*" or "Any"
// matches any, also no previous virtual camera). An exact pair beats an exact `from`, which
// beats an exact `to`.
struct CameraBlendOverride {
    std::string from = "*";
    std::string to = "*";
    float time = 1.0f;
    static void Describe(Fields<CameraBlendOverride>& f);
};

class CameraBrain : public Behaviour {
public:
    static void Describe(Fields<CameraBrain>& f);

    float defaultBlend = 1.0f;  // seconds
    std::vector<CameraBlendOverride> customBlends;

    bool IsBlending() const { return blending; }
    // The virtual camera being followed or blended to (null when none is live).
    VirtualCamera* activeVirtualCamera() const { return active.Get(); }
    // 0..1 through the current blend (1 when not blending).
    float BlendProgress() const;
    bool IsDrivenByTimeline() const { return overridden; }

    // Seconds of a blend from one virtual camera (null: none) to another.
    float BlendTime(const VirtualCamera* from, const VirtualCamera* to) const;

    // One frame of dt scaled seconds (the brain system calls this in the animation phase).
    void Step(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfView = 60.0f;
    };
    Pose CurrentPose() const;
    void Write(const Pose& p);

    Handle<VirtualCamera> active;
    Handle<Camera> camera;
    Pose from;
    float elapsed = 0.0f;
    float duration = 0.0f;
    bool blending = false;
    bool placed = false;      // has put the camera somewhere at least once
    bool overridden = false;  // a timeline had the camera last frame
};
