// AnimationSystem: steps every live Animator in the animation phase (order 40).
#pragma once

#include <vector>

#include "engine/core/Engine.h"

class Animator;

class AnimationSystem : public EngineSystem {
public:
    void Register(Animator* a);
    void Unregister(Animator* a);
    std::size_t Count() const;

    void Animate(float dt) override;

private:
    std::vector<Animator*> animators;
    bool iterating = false;
    bool holes = false;
};
