/*
 * Takes each finished dish through a coroutine: a short wait, a straight flight to the shared
 * landing point, a change of look, then a place under one of the counter's points. A dish is
 * listed in inFlight while its routine runs and in customerOrder once set down, so the two lists
 * tell what is moving and what is there. Place occupancy is not stored but read from the node
 * tree, which is why reparenting matters throughout. The reset hides the bag, empties both lists
 * and stops the flights.
 */
#include "game/serving/CollectionHandler.h"

#include <fmt/format.h>

#include <glm/gtx/norm.hpp>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/presentation/AudioController.h"

void CollectionHandler::C_Point_Info::Describe(Fields<C_Point_Info>& f) {
    f.Field("positonName", &C_Point_Info::positonName)
        .Field("DishMachine", &C_Point_Info::DishMachine, Required)
        .Field("position", &C_Point_Info::position, Required);
}

// Occupancy is the child count of the place's node, so anything parented there blocks it. A handle
// that resolves to nothing counts as not taken.
bool CollectionHandler::C_Point_Info::IsPlaceTaken() const {
    const Node* p = position.Get();
    return p && p->childCount() > 0;
}

void CollectionHandler::Describe(Fields<CollectionHandler>& f) {
    f.Field("collectionPointsInfo", &CollectionHandler::collectionPointsInfo, Required)
        .Field("collectionPoint", &CollectionHandler::collectionPoint, Required)
        .Field("foodBag", &CollectionHandler::foodBag)
        .Field("flyDelay", &CollectionHandler::flyDelay)
        .Field("speed", &CollectionHandler::speed)
        .Field("setDownScale", &CollectionHandler::setDownScale)
        .Method("ResetCollectionArea", &CollectionHandler::ResetCollectionArea);
}
CARHOP_REGISTER_COMPONENT(CollectionHandler);

namespace {
// Scenes carry at most a handful of nodes of this kind; a walk finds the first one.
CollectionHandler* FindInScene(Node* n) {
    if (!n) return nullptr;
    if (auto* c = n->GetComponent<CollectionHandler>()) return c;
    for (std::size_t i = 0; i < n->childCount(); ++i)
        if (CollectionHandler* c = FindInScene(n->GetChild(i))) return c;
    return nullptr;
}
}  // namespace

// Returns the cached area unless it is being destroyed; otherwise searches the active scene depth
// first. That search also finds an area whose Awake has not run yet. Null without an engine or a
// scene, so callers must check.
CollectionHandler* CollectionHandler::Instance() {
    if (instance && !instance->IsDestroying()) return instance;
    instance = nullptr;
    if (Engine* e = Engine::Current())
        if (Scene* s = e->ActiveScene()) instance = FindInScene(s->Root());
    return instance;
}

void CollectionHandler::Awake() {
    if (!instance) instance = this;
}

void CollectionHandler::OnDestroy() {
    // Only the registered area clears the pointer; another one being destroyed must not unregister
    // it.
    if (instance == this) instance = nullptr;
}

void CollectionHandler::SendToCollectionPoint(Node* dishVariant, MachineName machine) {
    if (!dishVariant) return;
    dvc = dishVariant->GetComponent<DishVariantConfig>();
    macName = machine;
    if (AudioController* ac = AudioController::Instance)
        ac->PlaySfxSound(Sound::FoodDelivery, node());
    // Off the counter at once, keeping where it is: the counter's own animations (the donut
    // plate going back) must not carry a dish that is already on its way.
    dishVariant->SetParent(node(), true);
    StartRoutine(MoveToPos(dishVariant, machine));
}

// One routine per hand-over, with its own dish and counter, so a second dish handed over
// mid-flight flies on its own.
Routine CollectionHandler::MoveToPos(Handle<Node> dish, MachineName machine) {
    inFlight.push_back(dish);
    struct Landed {  // off the list however the routine ends (arrival, reset, destroyed area)
        std::vector<Handle<Node>>& list;
        ObjectId id;
        ~Landed() {
            // Matched by id, not by a remembered index, because other flights ending first shift
            // the positions.
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].Id() == id) {
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
    } landed{inFlight, dish.Id()};
    co_await Wait(flyDelay);
    asda = 0;
    for (;;) {
        // Both handles are resolved again each frame, since either node may be destroyed while the
        // routine is suspended.
        Node* d = dish.Get();
        Node* target = collectionPoint.Get();
        if (!d || !target) co_return;
        const glm::vec3 to = target->position();
        const glm::vec3 at = d->position();
        if (glm::distance2(at, to) < 1e-10f) break;
        ++asda;
        const float step = speed * Time::deltaTime;
        const glm::vec3 delta = to - at;
        const float len = glm::length(delta);
        // The last step is clamped so the dish cannot overshoot: at speed 3 and a 0.02 s frame the
        // step is 0.06, so with 0.05 left it lands exactly on the point and the distance test
        // above ends the loop.
        d->SetPosition(len <= step ? to : at + delta / len * step);
        co_await EndOfFrame();
        // Ends a flight that makes no headway, as with speed 0, where the step is 0. The dish is
        // put on the point and then set down like any other.
        if (asda > 1000) {
            if (Node* late = dish.Get())
                if (Node* t = collectionPoint.Get()) late->SetPosition(t->position());
            Log::Error(
                "Unfortunatly it never reached the point by move towards we manualy set it here");
            break;
        }
    }
    Node* d = dish.Get();
    if (!d) co_return;
    if (auto* v = d->GetComponent<DishVariantConfig>()) v->ChangeAppearance();
    d->SetParent(node(), true);
    GetSutablePosition(d, machine);
    customerOrder.push_back(d);
    // This dish stays in inFlight until the routine returns, hence the minus one.
    Log::Info(
        fmt::format("Dish from {} set down at the collection counter ({} there, {} on the way)",
                    ToString(machine), customerOrder.size(), inFlight.size() - 1));
}

bool CollectionHandler::AllArrived() const {
    return inFlight.empty();
}

// Collects the free places of this counter in list order and takes the first. With none free, or
// none for this counter, the dish goes to element 0 whether or not that is taken.
void CollectionHandler::GetSutablePosition(Node* dish, MachineName mN) {
    if (!dish || collectionPointsInfo.empty()) return;
    cpi.clear();
    for (const C_Point_Info& p : collectionPointsInfo)
        if (p.DishMachine == mN && !p.IsPlaceTaken()) cpi.push_back(p);
    const C_Point_Info& target = cpi.empty() ? collectionPointsInfo[0] : cpi[0];
    Node* place = target.position.Get();
    if (!place) return;
    dish->SetParent(place, true);
    dish->SetLocalPosition(glm::vec3(0.0f));
    dish->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Multiplies the current scale, so 0.8 with a factor of 0.5 becomes 0.4; placing the same dish
    // twice would shrink it twice.
    if (setDownScale > 0.0f && setDownScale != 1.0f)
        dish->SetLocalScale(dish->localScale() * setDownScale);
}

void CollectionHandler::ResetCollectionArea() {
    if (Node* bag = foodBag.Get()) bag->SetActive(false);
    // Off their places first: a destroyed dish goes at the end of the frame, and its place
    // must be free for a dish arriving before then.
    for (const Handle<Node>& h : customerOrder)
        if (Node* n = h.Get()) {
            n->SetParent(nullptr, true);
            Destroy(n);
        }
    customerOrder = {};
    // Copied first because stopping the routines runs their Landed destructors, which erase from
    // inFlight and would leave no handles to destroy.
    const std::vector<Handle<Node>> flights = inFlight;
    StopAllRoutines();
    for (const Handle<Node>& h : flights)
        if (Node* n = h.Get()) Destroy(n);
    inFlight.clear();
}
