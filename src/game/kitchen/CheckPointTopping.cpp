/*
 * Keeps a free spot's collider in step with the shared enableCol switch and, on a drop, records
 * the ingredient, shows its piece and the landing effect, and closes the spot. The taken flag and
 * the disabled collider belong together: the flag stops Update from switching the collider on
 * again.
 */
#include "game/kitchen/CheckPointTopping.h"

#include <fmt/format.h>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

void CheckPointTopping::ChildIngInfo::Describe(Fields<ChildIngInfo>& f) {
    f.Field("ingId", &ChildIngInfo::ingId, Required)
        .Field("ingObj", &ChildIngInfo::ingObj, Required);
}

void CheckPointTopping::Describe(Fields<CheckPointTopping>& f) {
    f.Field("getData", &CheckPointTopping::getData)
        .Field("animationHolder", &CheckPointTopping::animationHolder)
        .Field("cii", &CheckPointTopping::cii)
        .Method("DropThisToping", &CheckPointTopping::DropThisToping);
}
CARHOP_REGISTER_COMPONENT(CheckPointTopping);

void CheckPointTopping::Update() {
    if (isToppingApplied) return;
    // The switch is static, so one write reaches the spots through this poll; the collider is
    // touched only when its state differs.
    if (Collider* c = GetComponent<Collider>(); c && c->enabled() != enableCol)
        c->SetEnabled(enableCol);
}

void CheckPointTopping::DropThisToping(int id) {
    ingToActive = id;
    isToppingApplied = true;
    bool shown = false;
    for (const ChildIngInfo& c : cii)
        if (c.ingId == id) {
            if (Node* n = c.ingObj.Get()) n->SetActive(true);
            shown = true;
            break;
        }
    // Content should give every spot a piece for each topping that can land on it; without
    // one the spot is still taken, so the dish can be finished.
    if (!shown)
        Log::Error(
            fmt::format("Topping spot '{}' has no piece for ingredient {}", node()->name, id));
    if (Node* n = animationHolder.Get()) n->SetActive(true);
    if (Collider* c = GetComponent<Collider>()) c->SetEnabled(false);
}
