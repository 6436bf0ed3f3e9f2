#include "engine/anim/TimelineSystem.h"

#include <algorithm>

#include "engine/anim/Timeline.h"

CARHOP_REGISTER_SYSTEM(TimelineSystem, 45);

void TimelineSystem::Register(Timeline* t) {
    if (std::find(timelines.begin(), timelines.end(), t) == timelines.end()) timelines.push_back(t);
}

void TimelineSystem::Unregister(Timeline* t) {
    auto it = std::find(timelines.begin(), timelines.end(), t);
    if (it == timelines.end()) return;
    if (iterating) {
        *it = nullptr;
        holes = true;
    } else {
        timelines.erase(it);
    }
}

void TimelineSystem::Animate(float dt) {
    iterating = true;
    const std::size_t n = timelines.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Timeline* t = timelines[i]) t->Advance(dt);
    iterating = false;
    if (holes) {
        timelines.erase(std::remove(timelines.begin(), timelines.end(), nullptr), timelines.end());
        holes = false;
    }
}
