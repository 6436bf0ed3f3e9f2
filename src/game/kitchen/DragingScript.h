// DragingScript: a plain drag-and-drop source. Its first child is the ingredient it hands out:
// a press copies it, the hold lifts the copy, the drag makes it follow the finger over the
// work surface (at the height it has), and the release lets it go and clears it away half a
// second later wherever it lies. Its operations are bound to a touch handler's event lists.
#pragma once

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class DragingScript final : public Behaviour {
public:
    Handle<Node> ingHolder;  // the copy being dragged; empty when nothing is held

    static void Describe(Fields<DragingScript>& f);

    void CopyChild();
    void LiftItUp();
    void PutItDown();
    void ItsDragging();
};
