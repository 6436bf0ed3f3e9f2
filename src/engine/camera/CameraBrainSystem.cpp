#include "engine/camera/CameraBrainSystem.h"

#include <algorithm>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"

CARHOP_REGISTER_SYSTEM(CameraBrainSystem, 50);

namespace {
template <class T>
void AddOnce(std::vector<T>& v, T x) {
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
template <class T>
void RemoveAll(std::vector<T>& v, T x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}  // namespace

void CameraBrainSystem::AddLive(VirtualCamera* v) {
    v->activation = ++nextActivation;
    AddOnce(live, v);
}

void CameraBrainSystem::RemoveLive(VirtualCamera* v) {
    RemoveAll(live, v);
}

VirtualCamera* CameraBrainSystem::Best() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : live) {
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->activation > best->activation))
            best = v;
    }
    return best;
}

void CameraBrainSystem::AddBrain(CameraBrain* b) {
    AddOnce(brains, b);
}
void CameraBrainSystem::RemoveBrain(CameraBrain* b) {
    RemoveAll(brains, b);
}

void CameraBrainSystem::AddTimelineDriver(const void* owner) {
    AddOnce(drivers, owner);
}
void CameraBrainSystem::RemoveTimelineDriver(const void* owner) {
    RemoveAll(drivers, owner);
}

void CameraBrainSystem::Animate(float dt) {
    // A brain does not switch anything on or off, so the list is stable during the pass.
    for (CameraBrain* b : brains) b->Step(dt);
}
