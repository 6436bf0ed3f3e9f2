/*
 * Each Step asks CameraBrainSystem for the best live virtual camera, starts a blend or a cut when
 * it has changed, and writes the resulting pose to the node and the field of view to the Camera
 * beside it. While a timeline drives, Step writes no pose and only updates its state, so the first
 * step afterwards starts from wherever the node was left. `from`, `elapsed` and `duration`
 * describe the current blend and matter only while `blending` is set.
 */
#include "engine/camera/CameraBrain.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrainSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"

void CameraBlendOverride::Describe(Fields<CameraBlendOverride>& f) {
    f.Field("from", &CameraBlendOverride::from)
        .Field("to", &CameraBlendOverride::to)
        .Field("time", &CameraBlendOverride::time, Required);
}

void CameraBrain::Describe(Fields<CameraBrain>& f) {
    f.Field("defaultBlend", &CameraBrain::defaultBlend)
        .Field("customBlends", &CameraBrain::customBlends);
}
CARHOP_REGISTER_COMPONENT(CameraBrain);

namespace {
CameraBrainSystem* System() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<CameraBrainSystem>() : nullptr;
}
// Float sums of frame times land a hair short of the blend time.
constexpr float kBlendSlack = 1e-5f;
}  // namespace

void CameraBrain::OnEnable() {
    camera = node()->GetComponent<Camera>();
    if (CameraBrainSystem* s = System()) s->AddBrain(this);
}

void CameraBrain::OnDisable() {
    if (CameraBrainSystem* s = System()) s->RemoveBrain(this);
}

float CameraBrain::BlendProgress() const {
    if (!blending || duration <= 0.0f) return 1.0f;
    return std::clamp(elapsed / duration, 0.0f, 1.0f);
}

float CameraBrain::BlendTime(const VirtualCamera* a, const VirtualCamera* b) const {
    // A null camera gets an empty name, which wildcard entries still match.
    const std::string_view fromName = a ? std::string_view(a->node()->name) : std::string_view();
    const std::string_view toName = b ? std::string_view(b->node()->name) : std::string_view();
    int bestScore = -1;
    float time = defaultBlend;
    for (const CameraBlendOverride& o : customBlends) {
        const bool fromAny = o.from == "*" || o.from == "Any";
        const bool toAny = o.to == "*" || o.to == "Any";
        if ((!fromAny && o.from != fromName) || (!toAny && o.to != toName)) continue;
        // An exact pair scores 3, an exact `from` 2, an exact `to` 1 and two wildcards 0. Going
        // from A to B, an entry "A" to "*" beats "*" to "B".
        const int score = (fromAny ? 0 : 2) + (toAny ? 0 : 1);
        // The strict comparison keeps the earlier of two equal entries; starting at -1 lets even a
        // double wildcard replace defaultBlend.
        if (score > bestScore) {
            bestScore = score;
            time = o.time;
        }
    }
    return std::max(0.0f, time);
}

CameraBrain::Pose CameraBrain::CurrentPose() const {
    Pose p;
    p.position = node()->position();
    p.rotation = node()->rotation();
    if (Camera* c = camera.Get()) p.fieldOfView = c->fieldOfView;
    return p;
}

void CameraBrain::Write(const Pose& p) {
    Node* n = node();
    // Writing an unchanged pose would still tell physics and the renderer it moved.
    if (n->position() != p.position) n->SetPosition(p.position);
    if (n->rotation() != p.rotation) n->SetRotation(p.rotation);
    if (Camera* c = camera.Get()) c->fieldOfView = p.fieldOfView;
}

void CameraBrain::Step(float dt) {
    CameraBrainSystem* sys = System();
    // Looks again in case the Camera was not there when the brain was enabled.
    if (!camera) camera = node()->GetComponent<Camera>();
    VirtualCamera* best = sys ? sys->Best() : nullptr;
    if (sys && sys->TimelineDriving()) {
        active = best;
        blending = false;
        overridden = true;
        // The timeline has put the camera somewhere: the next live camera blends from there.
        placed = true;
        return;
    }
    VirtualCamera* previous = active.Get();
    // `overridden` forces a fresh start after a timeline even when the best camera is the same as
    // before.
    if (best != previous || overridden) {
        active = best;
        if (best) {
            // Read before this step writes anything, so a change in mid-blend starts from the
            // in-between pose.
            from = CurrentPose();
            elapsed = 0.0f;
            // The first placement is a cut. After a timeline the starting point is not the
            // previous camera's pose, so null is passed in its place.
            duration = placed ? BlendTime(overridden ? nullptr : previous, best) : 0.0f;
            blending = duration > 0.0f;
        }
        overridden = false;
        dt = 0.0f;  // the blend starts from this frame's pose
    }
    // `placed` stays set, so a virtual camera that goes live later blends from where the camera
    // rests.
    if (!best) {
        blending = false;
        return;
    }
    Pose target;
    // Read every step, which is how a blend follows a moving target.
    target.position = best->position();
    target.rotation = best->rotation();
    target.fieldOfView = best->fieldOfView;
    if (blending) {
        elapsed += dt;
        if (elapsed >= duration - kBlendSlack) blending = false;
    }
    if (blending) {
        const float u = elapsed / duration;
        // Smoothstep: a quarter of the way through time (u = 0.25) is about 0.156 of the way in
        // pose, with zero speed at both ends.
        const float s = u * u * (3.0f - 2.0f * u);
        Pose p;
        p.position = glm::mix(from.position, target.position, s);
        p.rotation = glm::slerp(from.rotation, target.rotation, s);
        p.fieldOfView = from.fieldOfView + (target.fieldOfView - from.fieldOfView) * s;
        Write(p);
    } else {
        Write(target);
    }
    placed = true;
}
