// UIPointerHandler: marks a behaviour that takes pointer events on a UI element.
//
// A press on the UI goes to the first node, from the element that was hit up to its canvas,
// that has a live behaviour with this mark (every live behaviour of that node hears it);
// when none has, the element that was hit hears it. Decorations inside a button (its label,
// an icon with its own animator) therefore never swallow the button's click.
//
// A drag goes to the first node up from the hit element whose handler takes drags (a scroll
// view), else to the pressed node. When the two differ and the pointer has moved past the
// drag threshold, the press no longer counts as a click: scrolling a list of buttons does not
// press the one the finger started on.
#pragma once

class UIPointerHandler {
public:
    virtual ~UIPointerHandler() = default;
    virtual bool HandlesPress() const { return true; }
    virtual bool HandlesDrag() const { return false; }
};
