// IngPrefabConfig: one ingredient the player holds at a counter: a loose piece (a slice, a
// topping, a filling) copied from its slot, lifted, carried over the dish and let go; or a
// bottle or shaker that is lifted over the dish and pours pooled drops.
//
// The slot item drives it: PickUpLiftable every frame while held, SetDropCirclePos while the
// finger is over a drag-area surface, LetGoLiftable on release. Every frame the piece looks
// straight down: a free topping spot takes its topping, a dish lets a bottle pour, drizzle or
// shake. A finished step ticks the ingredient on the counter and lets the dish count it.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/content/Prefab.h"
#include "engine/core/Behaviour.h"
#include "game/core/DishCode.h"

class CheckPointTopping;
class Collider;
class DishVariantConfig;
class MoveObjTo;
class Rigidbody;
class Timeline;
template <class T>
class Fields;

class IngPrefabConfig final : public Behaviour {
public:
    // --- authored ------------------------------------------------------------------------------
    MachineName machineName = MachineName::None;
    int ingId = 0;
    Handle<Rigidbody> liftableRb;
    Handle<Node> liftableItem;
    Handle<Node> dropingCircle;  // the landing marker
    float liftAmount = 0.0768f;
    float liftingSpeed = 1.5f;
    float offsetLift = 0.0f;
    glm::vec3 offsetCircle{0.0f};
    int poolLimit = 50;
    Handle<Node> pool;
    Prefab dropingObjPref;  // may be absent: a bottle without it makes no drops
    Handle<Node> objDropPoint;
    float dropTime = 0.01f;

    // --- state ---------------------------------------------------------------------------------
    Handle<DishVariantConfig> dvc;
    Handle<CheckPointTopping> cpt;
    Handle<Timeline> dvcPlaydir;
    bool isbottle = false;
    bool isholding = false;
    int curIndex = 0;
    float time = 0.0f;
    std::vector<Handle<MoveObjTo>> dropingItems;
    std::vector<Handle<Rigidbody>> rbchilds;
    std::vector<Handle<Collider>> colChilds;
    int count = 0;
    int dropedAmount = 0;
    bool canDropOnDishVar = false;
    // The dish this hold was over that did not take the ingredient (a wrong spot topping, a
    // bottle out of turn); reported once when the item is let go.
    Handle<DishVariantConfig> refusedOver;

    static constexpr int kMaxDropsPerHold = 500;
    static constexpr int kDropsForAStep = 20;

    static void Describe(Fields<IngPrefabConfig>& f);
    void Start() override;
    void Update() override;

    void PickUpLiftable(bool bottle);
    void LetGoLiftable(bool isbottle);
    void SetDropCirclePos(const glm::vec3& pos);
    bool PlayDonutSyrup(bool play);
    bool FillCoffeeSyrup();
    void ACallIsHere(DishVariantConfig* dvccc);
    void ILeft();

private:
    void CompleteOneStep();
    Routine SetItemPhysics(bool val, float delay);
    bool DropFall();
    void StopTheDropPlay();
    void SetAllowSyrup(bool value);
    bool AtWrapOrPizza() const {
        return machineName == MachineName::WrapCounter || machineName == MachineName::PizzaCounter;
    }

    std::vector<Rigidbody*> bodyScratch;
    std::vector<Collider*> colliderScratch;
};
