// NoteTag: a UI label that sits over a 3D note on screen and shows its worth, so the drawer
// and the change slots read like real money. It follows either a fixed node (a drawer note)
// or whatever copy rests in, or flies to, one change slot of the payment station, and hides
// when there is nothing to follow or it is behind the camera. Looks only: it catches no taps.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

class Text;
template <class T>
class Fields;

class NoteTag final : public Behaviour {
public:
    Handle<Node> target;     // a fixed node to follow, or
    int slot = -1;           // the change slot whose note to follow (0 from the first)
    glm::vec3 offset{0.0f};  // world offset from the followed node
    // The note's width in the world; when set, the label shrinks to fit a note seen small
    // (a wide window, a far camera) and never grows past its authored size.
    float worldWidth = 0.0f;

    static void Describe(Fields<NoteTag>& f);
    void LateUpdate() override;

private:
    int shownWorth = -1;
    float authoredSize = -1.0f;
};
