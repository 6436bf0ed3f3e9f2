/*
 * Passes each pointer event on to its own event list, without the event data.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/content/FieldsImpl.h"

void EventTrigger::Describe(Fields<EventTrigger>& f) {
    f.Field("onPointerDown", &EventTrigger::onPointerDown)
        .Field("onPointerUp", &EventTrigger::onPointerUp)
        .Field("onPointerClick", &EventTrigger::onPointerClick)
        .Field("onDrag", &EventTrigger::onDrag);
}
CARHOP_REGISTER_COMPONENT(EventTrigger);

bool EventTrigger::HandlesDrag() const {
    // Either kind of entry is enough. The lists are looked at on each call, so the trigger starts
    // or stops taking drags as they change.
    return !onDrag.calls.empty() || onDrag.ListenerCount() > 0;
}

void EventTrigger::OnPointerDown(const PointerEventData&) {
    onPointerDown.Invoke();
}
void EventTrigger::OnPointerUp(const PointerEventData&) {
    onPointerUp.Invoke();
}
void EventTrigger::OnPointerClick(const PointerEventData&) {
    onPointerClick.Invoke();
}
void EventTrigger::OnDrag(const PointerEventData&) {
    onDrag.Invoke();
}
