#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"

CARHOP_REGISTER_SYSTEM(AnimationSystem, 40);

void AnimationSystem::Register(Animator* a) {
    animators.Add(a);
}

void AnimationSystem::Unregister(Animator* a) {
    animators.Remove(a);
}

std::size_t AnimationSystem::Count() const {
    return animators.Count();
}

void AnimationSystem::Animate(float dt) {
    // Animators enabled by an event during this pass start next frame.
    animators.ForEach([dt](Animator* a) { a->Update(dt); });
}
