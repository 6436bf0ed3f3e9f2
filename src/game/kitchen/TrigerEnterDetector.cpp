/*
 * Marks the piece inside the dish's volume as droppable and hands it the dish. SlotIngConfig
 * reaches the detector through the static instance and calls SetDetector(true) on pick-up and
 * SetDetector(false) on release. In between, trigger contacts set and clear the piece's
 * canDropOnDishVar.
 */
#include "game/kitchen/TrigerEnterDetector.h"

#include "engine/anim/Animator.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/IngPrefabConfig.h"

void TrigerEnterDetector::Describe(Fields<TrigerEnterDetector>& f) {
    f.Field("dvc", &TrigerEnterDetector::dvc);
}
CARHOP_REGISTER_COMPONENT(TrigerEnterDetector);

void ObjectDetector::Describe(Fields<ObjectDetector>&) {}
CARHOP_REGISTER_COMPONENT(ObjectDetector);

namespace {
// The dish's tap collider lives on the node of its animation controller.
Collider* TapCollider(const DishVariantConfig* d) {
    if (!d) return nullptr;
    const Animator* a = d->myAnimator.Get();
    return a ? a->node()->GetComponent<Collider>() : nullptr;
}
}  // namespace

void TrigerEnterDetector::Awake() {
    instance = this;
    col = GetComponent<Collider>();
    SetDetector(false);
}

void TrigerEnterDetector::OnDestroy() {
    // A newer detector may already have taken over the instance, and the old one must not clear
    // it.
    if (instance == this) instance = nullptr;
}

void TrigerEnterDetector::SetDetector(bool enable) {
    if (Collider* c = col.Get()) c->SetEnabled(enable);
    Collider* tap = TapCollider(dvc.Get());
    if (!tap) return;
    if (enable) {
        // The state is saved on enabling and put back on disabling, so calls must come in pairs. A
        // second enable in a row would save the already disabled state, and the tap would then
        // stay off.
        orgColState = tap->enabled();
        tap->SetEnabled(false);
    } else {
        tap->SetEnabled(orgColState);
    }
}

void TrigerEnterDetector::OnTriggerEnter(Collider* other) {
    IngPrefabConfig* piece = other ? other->node()->GetComponent<IngPrefabConfig>() : nullptr;
    if (!piece) return;
    ipc = piece;
    piece->canDropOnDishVar = true;
    piece->dvc = dvc;
}

void TrigerEnterDetector::OnTriggerExit(Collider* other) {
    IngPrefabConfig* piece = other ? other->node()->GetComponent<IngPrefabConfig>() : nullptr;
    IngPrefabConfig* inside = ipc.Get();
    // Only the piece on record counts: an earlier piece leaving must not clear the one that
    // entered after it.
    if (!piece || piece != inside) return;
    Log::Error("ExitCalled");
    inside->canDropOnDishVar = false;
    ipc.Reset();
}
