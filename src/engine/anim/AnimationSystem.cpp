#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"

CARHOP_REGISTER_SYSTEM(AnimationSystem, 40);

void AnimationSystem::Register(Animator* a) {
    if (std::find(animators.begin(), animators.end(), a) == animators.end()) animators.push_back(a);
}

void AnimationSystem::Unregister(Animator* a) {
    auto it = std::find(animators.begin(), animators.end(), a);
    if (it == animators.end()) return;
    if (iterating) {
        *it = nullptr;  // compacted after the pass
        holes = true;
    } else {
        animators.erase(it);
    }
}

std::size_t AnimationSystem::Count() const {
    return static_cast<std::size_t>(
        std::count_if(animators.begin(), animators.end(), [](Animator* a) { return a; }));
}

void AnimationSystem::Animate(float dt) {
    iterating = true;
    // Animators enabled by an event during this pass start next frame.
    const std::size_t n = animators.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Animator* a = animators[i]) a->Update(dt);
    iterating = false;
    if (holes) {
        animators.erase(std::remove(animators.begin(), animators.end(), nullptr), animators.end());
        holes = false;
    }
}
