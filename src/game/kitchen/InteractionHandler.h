// InteractionHandler: the global switch for pointer input on the game's scene objects.
// Off before an order is shown, while the quit popup is open and after a level is won.
#pragma once

class InteractionHandler {
public:
    static inline bool AllowInteraction = false;
};
