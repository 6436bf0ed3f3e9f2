// DishVariantConfig: the dish of one portion while it is assembled at a counter. The counter
// spawns it from its template at the portion's first step and hands it the ordered combo; the
// dish counts its finished steps and says when it is complete.
//
// What is here is what the counters rely on so far: the combo, the step count and the counter
// that made the dish. The assembly of the pieces (layers, fills, toppings) builds on it.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"

class DishMachineConfig;
template <class T>
class Fields;

class DishVariantConfig final : public Behaviour {
public:
    // The ordered ingredient ids in assembly order; element 0 is the base. Set by the counter
    // right after spawning; combos never change at run time, so the dish keeps its own copy.
    std::vector<int> myOrderCombo;
    int appliedIngCount = 0;
    Handle<DishMachineConfig> thisVarDMC;

    static void Describe(Fields<DishVariantConfig>& f);
    void Start() override;

    bool IsDishReady() const;
};
