// CustomerCarHandler: the customer car. Every time it is shown it sounds its arrival, seats
// one of two customers, gets a random body colour and sets its wheels turning; the arrival
// animation's events start and stop the wheels. When the player lets the customer go, the car
// drives on down the lane and is hidden at the end of it, until the next level shows it.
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

    // The customer was let go: play the car's "Leave" state (the lane out, wheels turning).
    void DriveOff();
    // Bound to the end of the "Leave" animation: the car is out of sight.
    void CarGone();
    static constexpr const char* LeaveState = "Leave";
};
