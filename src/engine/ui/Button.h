// Button: runs onClick when pressed and released on it while interactable. A release over
// something else, or after the press turned into scrolling the list the button sits in,
// is no click.
#pragma once

#include "engine/core/EventList.h"
#include "engine/ui/Selectable.h"

class Button : public Selectable {
public:
    static void Describe(Fields<Button>& f);

    EventList onClick;

    void OnPointerClick(const PointerEventData&) override;
};
