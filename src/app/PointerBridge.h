// The seam between the window's events and the engine's input and app services.
#pragma once

struct WindowEvent;

// Hands a pointer event of the window to the engine's input (left button = touch).
void ForwardWindowEvent(const WindowEvent& e);
// --offline: the game sees no network whatever the machine has.
void NetworkOverride(bool offline);
