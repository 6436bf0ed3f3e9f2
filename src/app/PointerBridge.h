// The seam between the window's events and the engine's input.
#pragma once

struct WindowEvent;

// Hands a pointer or back-key event of the window to the engine's input (left button =
// touch, Escape and the device back key = KeyCode::Escape).
void ForwardWindowEvent(const WindowEvent& e);
