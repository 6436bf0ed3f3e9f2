/*
 * Tracks a single dish from spawning to the report that it is cooked. Awake collects the active
 * topping spots and Start links the dish to the handler's current counter. The step methods then
 * reveal ingredient objects and advance appliedIngCount, which is both the number of finished
 * steps and the index of the next wanted ingredient. Most timed steps end in Done_With_Ing, which
 * compares that count with the combo and either reports to the counter or, for wraps and pizzas,
 * waits for the player's tap in CheckMyCompletion.
 */
#include "game/kitchen/DishVariantConfig.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Timeline.h"
#include "engine/content/FieldsImpl.h"
#include "engine/content/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/CheckPointTopping.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/progression/TutorialManager.h"

void DishVariantConfig::Describe(Fields<DishVariantConfig>& f) {
    // The quoted names are the keys the content uses, so renaming one means changing the content
    // too. The three methods at the end are bound there by name.
    f.Field("layerCount", &DishVariantConfig::layerCount)
        .Field("slotIngDetector", &DishVariantConfig::slotIngDetector)
        .Field("ingrediantsPrefabs", &DishVariantConfig::ingrediantsPrefabs)
        .Field("layerPosition", &DishVariantConfig::layerPosition)
        .Field("fillRate", &DishVariantConfig::fillRate)
        .Field("myAnimator", &DishVariantConfig::myAnimator)
        .Field("wrapIngHolder", &DishVariantConfig::wrapIngHolder)
        .Field("dropCountMax", &DishVariantConfig::dropCountMax)
        .Field("amrcnoColor", &DishVariantConfig::amrcnoColor)
        .Field("laateeColor", &DishVariantConfig::laateeColor)
        .Field("decafColor", &DishVariantConfig::decafColor)
        .Field("syrupTopApply", &DishVariantConfig::syrupTopApply)
        .Method("DoneWithIng", &DishVariantConfig::DoneWithIng)
        .Method("CheckMyCompletion", &DishVariantConfig::CheckMyCompletion)
        .Method("CoffeeCupReached", &DishVariantConfig::CoffeeCupReached);
}
CARHOP_REGISTER_COMPONENT(DishVariantConfig);

namespace {
void Show(Node* n, bool shown = true) {
    if (n) n->SetActive(shown);
}

// Gives None until Start has linked the dish to its counter, so code that branches on the counter
// takes none of its counter cases before then.
MachineName CounterOf(const DishVariantConfig& d) {
    const DishMachineConfig* c = d.thisVarDMC.Get();
    return c ? c->myName : MachineName::None;
}

glm::vec4 Lerp(const glm::vec4& a, const glm::vec4& b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
}  // namespace

// --- lifecycle -------------------------------------------------------------------------------

void DishVariantConfig::Awake() {
    cptList.clear();
    if (Node* holder = slotIngDetector.Get()) {
        // Only the spots switched on right now belong to this dish's topping; the rest are
        // spares. Asked by each node's own flag: a copy still waking up is not yet active in
        // the hierarchy below its root.
        std::vector<CheckPointTopping*> found;
        holder->GetComponentsInChildren(found, true);
        for (CheckPointTopping* c : found) {
            bool on = true;
            // Climbs from the spot up to and including the holder, and one switched-off node on
            // the way drops the spot. The holder must therefore still be on at this point, or the
            // list stays empty.
            for (const Node* n = c->node(); on && n; n = n == holder ? nullptr : n->parent())
                on = n->activeSelf();
            if (on) cptList.emplace_back(c);
        }
        // The spots take toppings only once the glaze is on and the recipe wants one there;
        // the donut counter shows them then.
        holder->SetActive(false);
    }
}

void DishVariantConfig::Start() {
    // The dish takes whichever counter is current at its first frame, so it has to be spawned
    // while its own counter is the one being served.
    if (DishMachinesHandler* h = DishMachinesHandler::instance) thisVarDMC = h->curDMC;
}

// Null can mean a bad index, which is logged, or a handle that resolves to nothing, which is not.
// Callers check the result either way.
Node* DishVariantConfig::IngObj(int index) const {
    if (index < 0 || index >= static_cast<int>(ingrediantsPrefabs.size())) {
        Log::Error(fmt::format("Dish '{}' has no ingredient object {}", node()->name, index));
        return nullptr;
    }
    return ingrediantsPrefabs[static_cast<std::size_t>(index)].Get();
}

Collider* DishVariantConfig::TapCollider() const {
    const Animator* a = myAnimator.Get();
    return a ? a->node()->GetComponent<Collider>() : nullptr;
}

// --- steps and completion --------------------------------------------------------------------

bool DishVariantConfig::IsDishReady() const {
    return myOrderCombo.size() == 1 || static_cast<int>(myOrderCombo.size()) == appliedIngCount;
}

MachineName DishVariantConfig::Counter() const {
    return CounterOf(*this);
}

// With the combo {1, 4, 6} and one step done this gives 4; with three done it gives 0. Zero
// doubles as the end mark, so it cannot serve as an ingredient id.
int DishVariantConfig::NextWanted() const {
    if (appliedIngCount < 0 || appliedIngCount >= static_cast<int>(myOrderCombo.size())) return 0;
    return myOrderCombo[static_cast<std::size_t>(appliedIngCount)];
}

// Compares ids on the collected spots and ignores whether they are visible, so it can be asked
// while the holder is still hidden.
bool DishVariantConfig::WantsSpotTopping() const {
    const int next = NextWanted();
    if (next == 0) return false;
    for (const Handle<CheckPointTopping>& h : cptList)
        if (const CheckPointTopping* c = h.Get())
            for (const CheckPointTopping::ChildIngInfo& piece : c->cii)
                if (piece.ingId == next) return true;
    return false;
}

void DishVariantConfig::DoneWithIng() {
    StartRoutine(Done_With_Ing());
}

Routine DishVariantConfig::Done_With_Ing() {
    // The count goes up before the pause, so NextWanted already names the following ingredient
    // during the half second, while the completion check comes after it.
    ++appliedIngCount;
    co_await Wait(0.5f);
    // Equality on purpose: a step counted twice runs past the combo and serves nothing,
    // rather than serving a dish that skipped an ingredient.
    if (!IsDishReady()) co_return;
    const MachineName at = CounterOf(*this);
    // Wraps and pizzas are not reported here. They become ready to serve, and their tap collider
    // is switched on so that CheckMyCompletion can finish the job.
    if (at == MachineName::WrapCounter || at == MachineName::PizzaCounter) {
        // CheckMyCompletion tests for these same two ids, so the values have to be changed in both
        // places together.
        TutorialManager::tutId = at == MachineName::WrapCounter ? 10 : 11;
        TutorialManager::canShowTut = true;
        if (DishMachineConfig* c = thisVarDMC.Get())
            if (TutorialManager* t = c->Tutorial()) t->ShowTutorial();
        readytoServe = true;
        if (DishMachineConfig* c = thisVarDMC.Get()) c->ShowTicks(myOrderCombo);
        if (Collider* tap = TapCollider()) tap->SetEnabled(true);
        Log::Error("This here is the wrap");
        co_return;
    }
    ReportCooked();
}

void DishVariantConfig::ReportCooked() {
    ++cookedReports;
    if (DishMachineConfig* c = thisVarDMC.Get()) {
        // A finished dish has every ingredient done, whichever steps ticked their rows.
        c->ShowTicks(myOrderCombo);
        c->SetCookedVar();
    }
}

void DishVariantConfig::CheckMyCompletion() {
    // sendVal makes the report a one-time event: later taps stop here. Taps before the last
    // ingredient is on are ignored as well.
    if (!readytoServe || sendVal != 0) return;
    if (TutorialManager::isTutRunning &&
        (TutorialManager::tutId == 10 || TutorialManager::tutId == 11)) {
        // A tap before the serve step is up would go unseen by it and leave the tutorial on
        // screen, holding every counter after it; the dish waits for its step.
        if (TutorialManager::tutPhaseIndex != 1) return;
        TutorialManager::showNext = true;
    }
    sendVal = 1;
    if (Collider* tap = TapCollider()) tap->SetEnabled(false);
    ReportCooked();
}

// --- layers and fills ------------------------------------------------------------------------

void DishVariantConfig::SetPrefabinLayer(int prefabIndex, bool isFiller) {
    if (layerPosition.empty()) return;
    // Brings the layer back into range: with layerCount 3, a currentLayer of 3 becomes 2. The
    // clamp that follows also covers a layerCount larger than the list of attachment points, or
    // one of 0, which would give -1.
    if (currentLayer >= layerCount) {
        Log::Error("Error ???");
        currentLayer = layerCount - 1;
    }
    currentLayer = std::clamp(currentLayer, 0, static_cast<int>(layerPosition.size()) - 1);
    Node* obj = IngObj(prefabIndex);
    Node* point = layerPosition[static_cast<std::size_t>(currentLayer)].Get();
    if (!obj) return;
    if (point) obj->SetParent(point, true);
    // A filler keeps its own red, green and blue but starts from alpha 0. The mesh itself is only
    // recoloured from the first FillOuColor call on.
    if (isFiller) {
        mymat = obj;
        colornew = glm::vec4(glm::vec3(obj->mesh.color), 0.0f);
    }
    obj->SetActive(true);
}

// Meant to be called once per frame. The result uses the alpha from before this call's increase,
// so the call that crosses 1 still returns false and the next one returns true. At a fillRate of
// 0.1 the fade takes about ten seconds.
bool DishVariantConfig::FillOuColor() {
    const float entry = colornew.a;
    if (entry < 1.0f) {
        colornew.a += fillRate * Time::deltaTime;
        if (Node* m = mymat.Get()) m->mesh.color = colornew;
    }
    return entry >= 1.0f;
}

void DishVariantConfig::IncreaseCurLayer() {
    if (currentLayer < 0 || currentLayer >= static_cast<int>(layerPosition.size())) return;
    const Node* point = layerPosition[static_cast<std::size_t>(currentLayer)].Get();
    // A layer counts only once something is attached to its point, so calling this on an empty
    // layer changes nothing. It adds a step without checking for completion, which is left to
    // Done_With_Ing.
    if (!point || point->childCount() == 0) return;
    ++currentLayer;
    ++appliedIngCount;
}

// Waits for the spots in list order, but the player may fill them in any order, since a spot
// already filled passes at once. All spots together count as a single step. The lambda refers to
// the list element, so cptList must not change while this runs.
Routine DishVariantConfig::CheckPTApply() {
    co_await EndOfFrame();
    for (const Handle<CheckPointTopping>& h : cptList) {
        // A spot destroyed with its dish cannot be waited for; the routine dies with the dish.
        co_await WaitUntil([&h] {
            const CheckPointTopping* c = h.Get();
            return !c || c->isToppingApplied;
        });
    }
    if (TutorialManager::isTutRunning && TutorialManager::tutId == 9 &&
        TutorialManager::tutPhaseIndex == 4)
        TutorialManager::showNext = true;
    StartRoutine(Done_With_Ing());
}

bool DishVariantConfig::ApplySlotIng() {
    // Adds 0.6 per second and acts at 1, so a piece appears roughly every 1.7 seconds of calls.
    // The timer restarts only after a piece is shown; once the pieces run out, each further call
    // returns true straight away.
    escapeTime += 0.6f * Time::deltaTime;
    if (escapeTime < 1.0f) return false;
    if (currentLayer < 0 || currentLayer >= static_cast<int>(layerPosition.size())) return true;
    const Node* point = layerPosition[static_cast<std::size_t>(currentLayer)].Get();
    Node* holder = point ? point->GetChild(0) : nullptr;
    if (!holder || childIndex >= static_cast<int>(holder->childCount())) return true;
    Show(holder->GetChild(static_cast<std::size_t>(childIndex)));
    ++childIndex;
    escapeTime = 0.0f;
    return false;
}

// --- the cup ---------------------------------------------------------------------------------

void DishVariantConfig::CoffeeCupReached() {
    Log::Error("Ariving here");
    if (Animator* a = node()->GetComponent<Animator>()) Destroy(a);
    DishMachineConfig* c = thisVarDMC.Get();
    // thisVarDMC is empty until Start has run, so the handler's current counter stands in for it.
    if (!c)
        c = DishMachinesHandler::instance ? DishMachinesHandler::instance->curDMC.Get() : nullptr;
    if (c && myOrderCombo.size() > 1) c->SetCoffeeGlassPos(myOrderCombo[1]);
}

// Called repeatedly while pouring, and returns true once about two seconds have accumulated. The
// drink colour is chosen when the glass is first found, so a different btnId on later calls has no
// effect.
bool DishVariantConfig::FillCupGlass(int btnId) {
    if (!glassMat) {
        // The cup's own shell is the first mesh found from the root down.
        Node* first = nullptr;
        std::vector<Node*> stack{node()};
        while (!stack.empty() && !first) {
            Node* n = stack.front();
            // Taking nodes from the front and adding children at the back searches level by level,
            // so a mesh near the root wins over a deeper one.
            stack.erase(stack.begin());
            if (n->mesh.shape != MeshShape::None) {
                first = n;
                break;
            }
            for (std::size_t i = 0; i < n->childCount(); ++i) stack.push_back(n->GetChild(i));
        }
        glassMat = first;
        fillLevelMat = IngObj(0);
        if (first) mycolor = orgColor = first->mesh.color;
        colorToApply = btnId == 2 ? amrcnoColor : btnId == 11 ? decafColor : laateeColor;
    }
    // Each call covers a share of the remaining distance: at 0.02 s the factor is 0.06, so a
    // channel at 1.0 heading for 0.4 moves to 0.964. Slow frames are held at a factor of 1 by the
    // clamp and cannot overshoot.
    mycolor = Lerp(mycolor, colorToApply, Time::deltaTime * 3.0f);
    if (Node* g = glassMat.Get()) g->mesh.color = mycolor;
    if (fillPersentage < 2.0f) {
        fillPersentage += Time::deltaTime;
        return false;
    }
    if (Node* level = fillLevelMat.Get()) level->mesh.color = colorToApply;
    // Only the tint was temporary: the glass returns to the colour saved at the first pour, while
    // the lid keeps the blended one.
    if (Node* g = glassMat.Get()) g->mesh.color = orgColor;
    if (Node* lid = IngObj(4)) lid->mesh.color = mycolor;
    return true;
}

// --- layered toppings and cream --------------------------------------------------------------

void DishVariantConfig::EnableLayeredTopping() {
    // An authored group takes precedence, and a group found here is kept for later calls. At other
    // counters nothing is chosen, so no reveal starts and no step is counted.
    if (!syrupTopApply) {
        const MachineName at = CounterOf(*this);
        int element = -1;
        if (at == MachineName::DonutCounter) {
            element = 6;
        } else if (at == MachineName::CoffeeCounter) {
            // The fourth combo entry picks the group: {1, 2, 4, 6} gives 6 and so element 3. A
            // combo of three or fewer gives 0 and falls through to element 8.
            const int syrup = myOrderCombo.size() > 3 ? myOrderCombo[3] : 0;
            switch (syrup) {
                case 5:
                    element = 2;
                    break;
                case 6:
                    element = 3;
                    break;
                case 7:
                    element = 5;
                    break;
                case 8:
                    element = 6;
                    break;
                case 9:
                    element = 7;
                    break;
                default:
                    element = 8;
                    break;
            }
        }
        if (element >= 0) syrupTopApply = IngObj(element);
    }
    Node* group = syrupTopApply.Get();
    if (!group) return;
    group->SetActive(true);
    StartRoutine(EnableChilds());
}

// Shows one child per interval and counts the step when the last appears: ten children at the
// donut counter take about 1.5 seconds. A group without children ends at once and counts nothing.
// childIndex is shared with ApplySlotIng and is not rewound by either.
Routine DishVariantConfig::EnableChilds() {
    const float step = CounterOf(*this) == MachineName::DonutCounter ? 0.1482f : 0.3f;
    while (true) {
        Node* group = syrupTopApply.Get();
        if (!group || childIndex >= static_cast<int>(group->childCount())) co_return;
        co_await Wait(step);
        // Fetched and checked again because the group may have gone, or childIndex moved on,
        // during the wait.
        group = syrupTopApply.Get();
        if (!group || childIndex >= static_cast<int>(group->childCount())) co_return;
        Show(group->GetChild(static_cast<std::size_t>(childIndex)));
        ++childIndex;
        if (childIndex == static_cast<int>(group->childCount())) {
            StartRoutine(Done_With_Ing());
            co_return;
        }
    }
}

Routine DishVariantConfig::PlayWipeCreamFill() {
    co_await EndOfFrame();
    Show(IngObj(1));
    if (Timeline* clip = node()->GetComponent<Timeline>()) clip->Play();
    co_await Wait(1.3f);
    if (TutorialManager::isTutRunning && TutorialManager::tutId == 7 &&
        TutorialManager::tutPhaseIndex == 3)
        TutorialManager::showNext = true;
    DishMachineConfig* c = thisVarDMC.Get();
    // The step counts only if the counter accepts the tick for ingredient 4; without a counter the
    // cream shows but the dish does not advance.
    if (c && c->TickCompletedIng(4)) {
        Log::Error(fmt::format("Amount applied is :- {}", appliedIngCount));
        StartRoutine(Done_With_Ing());
    }
}

// --- chocolate drops -------------------------------------------------------------------------

void DishVariantConfig::OnCollisionEnter(Collider* other) {
    if (!other || other->node()->name != "ChocoDrop(Clone)") return;
    if (curDropsCount > dropCountMax) {
        Log::Error("Done Applying the drops of choco on the donut");
        return;
    }
    ++curDropsCount;
    // A copy parented to the dish stays behind, so the drop moves with the dish from then on. It
    // is given the original's pose, and its body and sphere are removed so that it no longer takes
    // part in the physics.
    Node* stuck = Instantiate(other->node(), node());
    if (!stuck) return;
    stuck->SetPosition(other->node()->position());
    stuck->SetRotation(other->node()->rotation());
    if (auto* body = stuck->GetComponent<Rigidbody>()) Destroy(body);
    if (auto* sphere = stuck->GetComponent<SphereCollider>()) Destroy(sphere);
}

// --- arrival at the collection area ----------------------------------------------------------

void DishVariantConfig::ChangeAppearance() {
    const MachineName at = CounterOf(*this);
    // Only wraps and pizzas have this change; dishes from other counters keep their look.
    if (at != MachineName::WrapCounter && at != MachineName::PizzaCounter) return;
    if (Animator* a = myAnimator.Get()) a->Play(SharedPref::EnableBox);
}
