/*
 * Turns one window event into at most one injected input: pointer positions pass through
 * unconverted, Back becomes a key press instead of a pointer phase, and other event types are
 * dropped.
 */
#include "app/PointerBridge.h"

#include "engine/input/Input.h"
#include "render/Window.h"

void ForwardWindowEvent(const WindowEvent& e) {
    switch (e.type) {
        case WindowEvent::PointerDown:
            Input::InjectPointer(PointerPhase::Down, {e.x, e.y});
            break;
        case WindowEvent::PointerMove:
            Input::InjectPointer(PointerPhase::Move, {e.x, e.y});
            break;
        case WindowEvent::PointerUp:
            Input::InjectPointer(PointerPhase::Up, {e.x, e.y});
            break;
        case WindowEvent::Back:
            Input::InjectKey(KeyCode::Escape);
            break;
        default:
            break;
    }
}
