// WheelSpin: turns a wheel of the customer car about its local axes every physics step while
// the shared flag is up, so all wheels start and stop together.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class WheelSpin final : public Behaviour {
public:
    static inline bool spin = false;
    float speed = 20.0f;  // degrees per physics step
    glm::vec3 rotation{0.0f};

    static void Describe(Fields<WheelSpin>& f);
    void Awake() override;
    void FixedUpdate() override;
};
