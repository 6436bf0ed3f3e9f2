// TimelineSystem: advances every live Timeline in the animation phase (order 45: after
// animators, before the camera brain).
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/RegistrationList.h"

class Timeline;

class TimelineSystem : public EngineSystem {
public:
    void Register(Timeline* t);
    void Unregister(Timeline* t);
    void Animate(float dt) override;

private:
    RegistrationList<Timeline> timelines;
};
