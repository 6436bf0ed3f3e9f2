// CameraBrainSystem: the live virtual cameras, the brains that follow them and the timelines
// that take the camera over. Steps every brain in the animation phase (order 50, after
// animators and timelines have moved things for this frame).
#pragma once

#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/RegistrationList.h"

class CameraBrain;
class VirtualCamera;

class CameraBrainSystem : public EngineSystem {
public:
    void AddLive(VirtualCamera* v);
    void RemoveLive(VirtualCamera* v);
    // Highest priority live virtual camera; ties go to the one that became live last.
    VirtualCamera* Best() const;

    void AddBrain(CameraBrain* b);
    void RemoveBrain(CameraBrain* b);

    // A playing timeline with a camera track: while any is registered, brains leave the
    // camera's pose to it. `owner` identifies the timeline.
    void AddTimelineDriver(const void* owner);
    void RemoveTimelineDriver(const void* owner);
    bool TimelineDriving() const { return !drivers.Empty(); }

    void Animate(float dt) override;

private:
    RegistrationList<VirtualCamera> live;
    RegistrationList<CameraBrain> brains;
    RegistrationList<const void> drivers;
    std::uint64_t nextActivation = 0;
};
