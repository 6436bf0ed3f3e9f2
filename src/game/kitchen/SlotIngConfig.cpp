/*
 * Carries one ingredient from press to release. CopyChild fills ingCopy and iPC with the held
 * piece, and the hold and move handlers work on those two until PutItDown clears them, so a late
 * event finds nothing to move. CopyChild also turns the slot's own collider off and the dish's
 * drop volume on, and PutItDown reverses both. A bottle shares this path but ends in
 * ReturnToOrgPos instead of being dropped or destroyed.
 */
#include "game/kitchen/SlotIngConfig.h"
#include "game/core/UtilClass.h"

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/content/FieldsImpl.h"
#include "engine/content/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/CheckPointTopping.h"
#include "game/kitchen/DragPlane.h"
#include "game/kitchen/IngPrefabConfig.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/kitchen/LookDown.h"
#include "game/kitchen/TrigerEnterDetector.h"
#include "game/presentation/AudioController.h"
#include "game/progression/TutorialManager.h"

void SlotIngConfig::Describe(Fields<SlotIngConfig>& f) {
    f.Field("isBottle", &SlotIngConfig::isBottle)
        .Field("isIntractable", &SlotIngConfig::isIntractable)
        .Field("ingHolder", &SlotIngConfig::ingHolder, Required)
        .Field("dragSpeed", &SlotIngConfig::dragSpeed)
        .Field("maxScreenDistance", &SlotIngConfig::maxScreenDistance)
        .Method("CopyChild", &SlotIngConfig::CopyChild)
        .Method("LiftItUp", &SlotIngConfig::LiftItUp)
        .Method("ItsDragging", &SlotIngConfig::ItsDragging)
        .Method("PlayUserDrag", &SlotIngConfig::PlayUserDrag)
        .Method("CheckDragState", &SlotIngConfig::CheckDragState)
        .Method("PutItDown", &SlotIngConfig::PutItDown);
}
CARHOP_REGISTER_COMPONENT(SlotIngConfig);

namespace {
// Only the collider that LookDown reports counts, so another collider lying over the drag area
// makes this false.
bool DragAreaBelow(const glm::vec3& from, RaycastHit& hit) {
    if (!LookDown(from, hit) || !hit.collider) return false;
    return hit.collider->node()->tag == SharedPref::DragArea;
}
}  // namespace

void SlotIngConfig::Start() {
    Node* holder = ingHolder.Get();
    if (!holder) return;
    // The world position is where a bottle glides back to; the local one gives the height that a
    // dragged piece is held at.
    initPos = holder->position();
    initLocalPos = holder->localPosition();
    if (isBottle) bottleAnim = holder->GetComponentInChildren<Animator>(true);
}

void SlotIngConfig::CopyChild() {
    if (!isIntractable) return;
    if (TrigerEnterDetector* d = TrigerEnterDetector::instance) d->SetDetector(true);
    // These check points are on for loose pieces and off for bottles.
    CheckPointTopping::enableCol = !isBottle;
    if (Collider* own = GetComponent<Collider>()) own->SetEnabled(false);
    if (isBottle) {
        if (Animator* a = bottleAnim.Get()) a->SetBool("Lift", true);
        if (TutorialManager::isTutRunning && TutorialManager::tutId == 7 &&
            (TutorialManager::tutPhaseIndex == 3 || TutorialManager::tutPhaseIndex == 4))
            if (GameManager* gm = GameManager::instance)
                if (Node* layer = gm->general.tutBlackLayer.Get()) layer->SetActive(false);
        ingCopy = ingHolder;
    } else if (Node* holder = ingHolder.Get()) {
        // The copy takes the holder's local transform under this node, so it starts exactly over
        // the holder when that is a direct child of this node.
        Node* copy = Instantiate(holder, node());
        if (copy) {
            copy->SetLocalPosition(holder->localPosition());
            copy->SetLocalRotation(holder->localRotation());
            copy->SetLocalScale(holder->localScale());
        }
        ingCopy = copy;
    }
    Node* held = ingCopy.Get();
    if (!held) return;
    // A copy of a hidden holder would be hidden too, so the held piece is switched on explicitly.
    held->SetActive(true);
    iPC = held->GetComponent<IngPrefabConfig>();
    defaultYpos = held->position().y;
}

void SlotIngConfig::LiftItUp() {
    if (!isIntractable) return;
    if (IngPrefabConfig* p = iPC.Get()) p->PickUpLiftable(isBottle);
}

void SlotIngConfig::ItsDragging() {
    Node* held = ingCopy.Get();
    const Camera* cam = Camera::main();
    if (!isIntractable || !held || !cam) return;
    distance_to_screen = cam->WorldToScreenPoint(held->position()).z;
    const glm::vec2 pointer = Input::mousePosition();
    // The target is the point under the pointer at the piece's own height. If there is none, the
    // pointer is projected at the piece's present depth from the camera.
    if (!PointerAtHeight(*cam, pointer, held->position().y, pos_move))
        pos_move = cam->ScreenToWorldPoint({pointer.x, pointer.y, distance_to_screen});
    RaycastHit hit;
    // Off the work surface the piece waits where it is rather than sliding under the counter.
    if (!DragAreaBelow(pos_move, hit)) return;
    // The drop circle marks the surface under the pointer's target, which the piece may still be
    // trailing.
    if (IngPrefabConfig* p = iPC.Get()) p->SetDropCirclePos(hit.point);
    // At a dragSpeed of 10, a frame of 0.02 seconds moves the piece at most 0.2 units.
    held->SetPosition(
        UtilClass::MoveTowards(held->position(), pos_move, dragSpeed * Time::deltaTime));
    glm::vec3 local = held->localPosition();
    // Pinning the local height keeps the piece level, even when the fallback target above lies
    // higher or lower.
    local.y = initLocalPos.y;
    held->SetLocalPosition(local);
}

void SlotIngConfig::PlayUserDrag() {
    IngPrefabConfig* p = iPC.Get();
    if (!allowSyrup || !p) return;
    if (p->machineName == MachineName::DonutCounter) {
        // A true result ends the hold from here by raising the release event, just as lifting the
        // finger would. PutItDown is bound to that event and resets iPC, so the piece is not used
        // afterwards.
        if (p->PlayDonutSyrup(true))
            if (auto* touch = GetComponent<InteractionHandler>()) touch->actionOnMouseUp.Invoke();
        return;
    }
    Animator* a = bottleAnim.Get();
    if (a && p->machineName == MachineName::CoffeeCounter) {
        // CheckDragState sets the speed to 0 while the finger rests; moving again has to restore
        // it or the pour would stay frozen.
        a->speed = 1.0f;
        a->SetBool("Drag", true);
        p->FillCoffeeSyrup();
    }
}

void SlotIngConfig::CheckDragState() {
    const auto* touch = GetComponent<InteractionHandler>();
    isDragging = touch && touch->dragDetected;
    // Without the allowSyrup test, a finger resting before any pour would freeze the bottle's lift
    // animation.
    if (isDragging || !allowSyrup) return;
    if (Animator* a = bottleAnim.Get()) a->speed = 0.0f;
    if (IngPrefabConfig* p = iPC.Get()) p->PlayDonutSyrup(false);
}

void SlotIngConfig::PutItDown() {
    Log::Error("Item Released from the user hold");
    if (!isIntractable) return;
    Node* held = ingCopy.Get();
    // The raw pointer is taken first because the rest of the release still needs the node after
    // the handle is cleared.
    ingCopy.Reset();
    IngPrefabConfig* piece = held ? held->GetComponent<IngPrefabConfig>() : nullptr;
    // Whatever was held is gone from the finger: a hold that goes on after a forced release
    // (the syrup finished under a still finger) must not pick the piece up again.
    iPC.Reset();
    if (held) {
        if (AudioController* audio = AudioController::Instance)
            audio->PlaySfxSound(Sound::Drop_2, node());
        if (piece) piece->LetGoLiftable(isBottle);
        if (isBottle) {
            if (Animator* a = bottleAnim.Get()) {
                // A pause from CheckDragState may have left the speed at 0, and the animator could
                // not then leave its lifted pose.
                a->speed = 1.0f;
                a->SetBool("Lift", false);
                if (piece && piece->machineName == MachineName::CoffeeCounter)
                    a->SetBool("Drag", false);
            }
            // A loose piece outlives the release only if canDropOnDishVar is set, which the dish's
            // drop volume does when the piece enters it. Otherwise it is destroyed half a second
            // later.
            StartRoutine(ReturnToOrgPos(held));
        } else if (!piece || !piece->canDropOnDishVar) {
            Destroy(held, 0.5f);
        }
    }
    if (Collider* own = GetComponent<Collider>()) own->SetEnabled(true);
    if (TrigerEnterDetector* d = TrigerEnterDetector::instance) d->SetDetector(false);
}

// Takes a handle, not a pointer, so the loop ends by itself if the bottle is destroyed on its way.
// After a pause of 0.2 seconds it covers 5 units a second, so one unit takes another 0.2 seconds.
Routine SlotIngConfig::ReturnToOrgPos(Handle<Node> g) {
    co_await EndOfFrame();
    co_await Wait(0.2f);
    while (Node* n = g.Get()) {
        n->SetPosition(
            UtilClass::MoveTowards(n->position(), initPos, kReturnSpeed * Time::deltaTime));
        const glm::vec3 d = n->position() - initPos;
        if (glm::dot(d, d) < 1e-10f) {
            // Only reached at the resting place, to within 0.00001 units; from here the bottle
            // answers to touch again.
            isIntractable = true;
            co_await NextFrame();
            co_return;
        }
        co_await EndOfFrame();
    }
}
