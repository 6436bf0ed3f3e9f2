// TestScrip: a development spawner. While the pointer is held over the collider named
// "Plane", it drops a copy of `cube` there (plus `offset`) at most once every `delay`
// seconds, under a "Pool" object of its own.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class TestScrip final : public Behaviour {
public:
    Handle<Node> cube;
    Handle<Node> pool;
    glm::vec3 offset{0.0f};
    float time = 0.0f;
    float delay = 0.1f;

    static void Describe(Fields<TestScrip>& f);
    void Awake() override;
    void Update() override;
};
