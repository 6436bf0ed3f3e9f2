// VirtualCamera: a viewpoint the main camera can be carried to by the CameraBrain. Its pose
// is its node's world position and rotation (looking down local +Z, like Camera).
//
// It is live while its node is active and the component enabled. Among live ones the brain
// follows the highest priority; on a tie, the one that became live last.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class VirtualCamera : public Behaviour {
public:
    static void Describe(Fields<VirtualCamera>& f);

    int priority = 10;
    float fieldOfView = 60.0f;  // vertical degrees, given to the main camera

    bool IsLive() const { return isActiveAndEnabled(); }
    // Order in which virtual cameras became live (later is larger).
    std::uint64_t activationOrder() const { return activation; }
    glm::vec3 position() const;
    glm::quat rotation() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CameraBrainSystem;
    std::uint64_t activation = 0;
};
