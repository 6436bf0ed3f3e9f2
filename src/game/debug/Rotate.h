// Rotate: turns a decorative object about the vertical axis at a constant 100 degrees a
// second, from the angles it was authored with.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class Rotate final : public Behaviour {
public:
    static constexpr float kDegreesPerSecond = 100.0f;
    glm::vec3 angle{0.0f};

    static void Describe(Fields<Rotate>& f);
    void Start() override;
    void Update() override;
};
