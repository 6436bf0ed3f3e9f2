// CustomerCarHandler: the customer car. Every time it is shown it sounds its arrival, seats
// one of two customers, gets a random body colour and sets its wheels turning; the arrival
// animation's events start and stop the wheels.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class CustomerCarHandler final : public Behaviour {
public:
    std::vector<Handle<Node>> customerBodys;
    // The car-body material: every node painted with it takes the colour.
    std::vector<Handle<Node>> carBodyMat;
    glm::vec4 randColor{1.0f};

    static void Describe(Fields<CustomerCarHandler>& f);
    void OnEnable() override;

    void EnableRandCustomer();
    void SetCarColor();
    void SetTyreSpin();
    void StopTyreSpin();
};
