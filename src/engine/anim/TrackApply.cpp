/*
 * Writes one sampled value to a node and finds the node a path names. Transform and active values
 * go straight to the node and return at once; colour, fill amount and other properties are offered
 * to its behaviours.
 */
#include "engine/anim/TrackApply.h"

#include "engine/anim/AnimationClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

bool ApplyTrackValue(Node& n, const AnimTrack& track, const float* v) {
    switch (track.property) {
        case AnimProperty::Position:
            n.SetLocalPosition({v[0], v[1], v[2]});
            return true;
        case AnimProperty::Rotation:
            n.SetLocalEulerAngles({v[0], v[1], v[2]});
            return true;
        case AnimProperty::Scale:
            n.SetLocalScale({v[0], v[1], v[2]});
            return true;
        case AnimProperty::Active:
            // A sampled number becomes a switch at one half: 0.49 is off, 0.5 is on.
            n.SetActive(v[0] >= 0.5f);
            return true;
        case AnimProperty::Color:
        case AnimProperty::FillAmount:
        case AnimProperty::Other:
            break;
    }
    bool taken = false;
    if (track.property == AnimProperty::Color) {
        n.mesh.color = {v[0], v[1], v[2], v[3]};
        taken = true;  // the mesh always takes a colour; UI behaviours may too
    }
    for (std::size_t b = 0; b < n.behaviourCount(); ++b) {
        Behaviour* beh = n.GetBehaviour(b);
        // The call stands left of the ||, so every live behaviour gets the value even after an
        // earlier one took it.
        if (beh && !beh->IsDestroying())
            taken = beh->AnimateProperty(track.name, v, track.curve.width) || taken;
    }
    return taken;
}

Node* ResolveAnimPath(Node& from, std::string_view path) {
    if (path.empty()) return &from;
    // A node outside any scene has no top to search from, so the result is null.
    if (path.front() == '/') return from.scene() ? from.scene()->Find(path) : nullptr;
    return from.Find(path);
}
