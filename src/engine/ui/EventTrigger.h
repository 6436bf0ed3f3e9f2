// EventTrigger: authored calls for the pointer events of any element (UI or a collider's
// node). On the UI it takes the press like a button does; it takes drags only when onDrag
// has something to call, so a trigger inside a scroll view does not stop the scrolling.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/ui/UIPointerHandler.h"

template <class T>
class Fields;

class EventTrigger : public Behaviour, public UIPointerHandler {
public:
    static void Describe(Fields<EventTrigger>& f);

    EventList onPointerDown;
    EventList onPointerUp;
    EventList onPointerClick;
    EventList onDrag;

    bool HandlesDrag() const override;
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;
    void OnDrag(const PointerEventData&) override;
};
