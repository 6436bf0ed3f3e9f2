// Toggle: an on/off switch. A click flips it; its graphic (a check mark) is shown while it
// is on. onValueChanged carries the new state: authored calls without an "arg" receive it,
// and code listens with onValueChanged.AddListener([](bool on) { ... }).
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/ValueEvent.h"

class Toggle : public Selectable {
public:
    static void Describe(Fields<Toggle>& f);

    Handle<Graphic> graphic;  // shown (enabled) while on
    ValueEvent<bool> onValueChanged;

    bool isOn() const { return on; }
    // Changes the state; listeners hear of a change only.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    void Awake() override;
    void OnPointerClick(const PointerEventData&) override;

private:
    void ShowGraphic() const;
    bool on = true;
};
