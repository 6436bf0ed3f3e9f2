// AnimationSystem: steps every live Animator in the animation phase (order 40).
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/RegistrationList.h"

class Animator;

class AnimationSystem : public EngineSystem {
public:
    void Register(Animator* a);
    void Unregister(Animator* a);
    std::size_t Count() const;

    void Animate(float dt) override;

private:
    RegistrationList<Animator> animators;
};
