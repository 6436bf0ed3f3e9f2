#include "engine/anim/TimelineSystem.h"

#include "engine/anim/Timeline.h"

CARHOP_REGISTER_SYSTEM(TimelineSystem, 45);

void TimelineSystem::Register(Timeline* t) {
    timelines.Add(t);
}

void TimelineSystem::Unregister(Timeline* t) {
    timelines.Remove(t);
}

void TimelineSystem::Animate(float dt) {
    // An event may start or stop timelines; those started wait for the next frame.
    timelines.ForEach([dt](Timeline* t) { t->Advance(dt); });
}
