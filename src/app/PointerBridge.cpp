#include "app/PointerBridge.h"

#include "render/Window.h"

void ForwardWindowEvent(const WindowEvent& e) { (void)e; }

void NetworkOverride(bool offline) { (void)offline; }
