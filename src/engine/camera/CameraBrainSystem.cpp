/*
 * Holds the lists that brains consult while Animate steps them: each Step calls back into
 * TimelineDriving and Best, so live cameras and timeline drivers must be registered by then.
 */
#include "engine/camera/CameraBrainSystem.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"

CARHOP_REGISTER_SYSTEM(CameraBrainSystem, 50);

void CameraBrainSystem::AddLive(VirtualCamera* v) {
    // The number grows on each add, so a camera that is removed and added again counts as the
    // newest.
    v->activation = ++nextActivation;
    live.Add(v);
}

void CameraBrainSystem::RemoveLive(VirtualCamera* v) {
    live.Remove(v);
}

VirtualCamera* CameraBrainSystem::Best() const {
    VirtualCamera* best = nullptr;
    live.ForEach([&best](VirtualCamera* v) {
        // With priorities 10, 10 and 5 added in that order, the second wins.
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->activation > best->activation))
            best = v;
    });
    return best;
}

void CameraBrainSystem::AddBrain(CameraBrain* b) {
    brains.Add(b);
}
void CameraBrainSystem::RemoveBrain(CameraBrain* b) {
    brains.Remove(b);
}

void CameraBrainSystem::AddTimelineDriver(const void* owner) {
    drivers.Add(owner);
}
void CameraBrainSystem::RemoveTimelineDriver(const void* owner) {
    drivers.Remove(owner);
}

void CameraBrainSystem::Animate(float dt) {
    brains.ForEach([dt](CameraBrain* b) { b->Step(dt); });
}
