/*
 * Turns touch events into a carried copy of the node's first child. CopyChild stores the copy in
 * ingHolder, which the other handlers read, so the press must run first. PutItDown empties it
 * again, and without a held copy the lift, drag and release do nothing.
 */
#include "game/kitchen/DragingScript.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/content/FieldsImpl.h"
#include "engine/content/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/kitchen/DragPlane.h"
#include "game/kitchen/IngPrefabConfig.h"

void DragingScript::Describe(Fields<DragingScript>& f) {
    f.Method("CopyChild", &DragingScript::CopyChild)
        .Method("LiftItUp", &DragingScript::LiftItUp)
        .Method("PutItDown", &DragingScript::PutItDown)
        .Method("ItsDragging", &DragingScript::ItsDragging);
}
CARHOP_REGISTER_COMPONENT(DragingScript);

void DragingScript::CopyChild() {
    Node* original = node()->GetChild(0);
    if (!original) return;
    Node* copy = Instantiate(original, node());
    if (!copy) return;
    ingHolder = copy;
    copy->SetActive(true);
}

void DragingScript::LiftItUp() {
    if (Node* held = ingHolder.Get())
        if (auto* ipc = held->GetComponent<IngPrefabConfig>()) ipc->PickUpLiftable(false);
}

void DragingScript::ItsDragging() {
    Log::Error("i am beign draged");
    Node* held = ingHolder.Get();
    const Camera* cam = Camera::main();
    if (!held || !cam) return;
    const float depth = cam->WorldToScreenPoint(held->position()).z;
    const glm::vec2 pointer = Input::mousePosition();
    // The depth point is the fallback for a pointer ray that never meets the piece's level.
    glm::vec3 p;
    if (!PointerAtHeight(*cam, pointer, held->position().y, p))
        p = cam->ScreenToWorldPoint({pointer.x, pointer.y, depth});
    const glm::vec3 cur = held->position();
    // Each frame covers a share of the remaining distance, about one sixth at 60 frames per
    // second; the clamp stops a frame longer than 0.1 s from overshooting.
    const float t = std::clamp(Time::deltaTime * 10.0f, 0.0f, 1.0f);
    const glm::vec3 target{p.x, cur.y, p.z};
    held->SetPosition(cur + (target - cur) * t);
}

void DragingScript::PutItDown() {
    Node* held = ingHolder.Get();
    ingHolder.Reset();
    if (!held) return;
    if (auto* ipc = held->GetComponent<IngPrefabConfig>()) ipc->LetGoLiftable(false);
    Destroy(held, 0.5f);
}
