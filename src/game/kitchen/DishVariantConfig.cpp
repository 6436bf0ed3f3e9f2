#include "game/kitchen/DishVariantConfig.h"

#include "engine/content/FieldsImpl.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"

void DishVariantConfig::Describe(Fields<DishVariantConfig>&) {}
CARHOP_REGISTER_COMPONENT(DishVariantConfig);

void DishVariantConfig::Start() {
    if (DishMachinesHandler* h = DishMachinesHandler::instance) thisVarDMC = h->curDMC;
}

bool DishVariantConfig::IsDishReady() const {
    return myOrderCombo.size() == 1 || static_cast<int>(myOrderCombo.size()) == appliedIngCount;
}
