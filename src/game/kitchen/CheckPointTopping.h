// CheckPointTopping: one topping spot on a dish (a place on a donut). It takes the first
// topping dropped on it, shows that topping's piece there and ignores every later drop. The
// dish counts its topping step as done once all of its spots are taken.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class CheckPointTopping final : public Behaviour {
public:
    struct ChildIngInfo {
        int ingId = 0;
        Handle<Node> ingObj;  // the piece shown for that ingredient
        static void Describe(Fields<ChildIngInfo>& f);
    };

    // Whether spots without a topping take drops: written on every pick of a slot item (true
    // for an ordinary item, false for a bottle) and kept until the next pick.
    static inline bool enableCol = false;

    bool getData = false;  // authored; nothing reads it
    bool isToppingApplied = false;
    int ingToActive = 0;
    Handle<Node> animationHolder;  // the landing effect
    std::vector<ChildIngInfo> cii;

    bool ToppingApplied() const { return isToppingApplied; }
    void SetToppingApplied(bool value) { isToppingApplied = value; }

    static void Describe(Fields<CheckPointTopping>& f);
    void Update() override;

    void DropThisToping(int id);
};
