// BottleHandler: a sauce, cream or syrup bottle at a counter: which ingredient it adds, and
// the flag by which its animation says it has reached the dish and pours.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/core/DishCode.h"

class Animator;
class Collider;
template <class T>
class Fields;

class BottleHandler final : public Behaviour {
public:
    MachineName machineName = MachineName::None;  // authored; nothing reads it
    int ingId = 0;               // 4 the coffee cream; 5 to 11 syrups that lay a topping layer
    Animator* myAnim = nullptr;  // the bottle's own, taken when created
    Collider* myCol = nullptr;
    // Set by the bottle's animation at the pouring point; code never clears it.
    bool canApplyIng = false;

    static void Describe(Fields<BottleHandler>& f);
    void Awake() override;

    // Bound to the event of the bottle's animation at the pouring point.
    void ReachFuntionPoint();
};
