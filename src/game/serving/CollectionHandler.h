// CollectionHandler: the serving counter. A counter hands every finished dish over; the dish
// flies to the common landing point, changes its look (wraps and pizzas close their box) and
// is set down on the first free place of its counter. It also owns the take-away bag the
// payment shows, and clears everything away when a level ends or is left.
//
// A place counts as taken while its transform has a child, so a set-down dish keeps its place
// until the reset destroys it. More dishes of a counter than it has places stack on element 0.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/core/DishCode.h"

class DishVariantConfig;
template <class T>
class Fields;

class CollectionHandler final : public Behaviour {
public:
    struct C_Point_Info {
        std::string positonName;  // for the content only
        MachineName DishMachine = MachineName::None;
        Handle<Node> position;
        bool IsPlaceTaken() const;
        static void Describe(Fields<C_Point_Info>& f);
    };

    // The scene's one collection area; looked up again when the stored one has gone.
    static CollectionHandler* Instance();

    std::vector<C_Point_Info> collectionPointsInfo;  // priority order; [0] is the overflow
    Handle<Node> collectionPoint;                    // where every dish lands first
    Handle<Node> foodBag;
    float flyDelay = 0.01f;
    float speed = 3.0f;
    // Scale a dish takes when set down on its place, so dishes wider than a place do not
    // cover their neighbours; 1 keeps their size.
    float setDownScale = 1.0f;

    std::vector<Handle<Node>> customerOrder;  // arrived dishes, in arrival order
    Handle<DishVariantConfig> dvc;            // the dish most recently handed over
    MachineName macName = MachineName::None;
    int asda = 0;  // movement frames of the current flight
    std::vector<C_Point_Info> cpi;

    static void Describe(Fields<CollectionHandler>& f);
    void Awake() override;
    void OnDestroy() override;

    void SendToCollectionPoint(Node* dishVariant, MachineName machine);
    void GetSutablePosition(Node* dish, MachineName mN);
    void ResetCollectionArea();

    // Dishes still flying to the landing point; the reset takes them away too, so a dish
    // handed over just before the player leaves cannot land in the next level.
    std::vector<Handle<Node>> inFlight;
    // Every dish handed over has been set down; the payment waits for this.
    bool AllArrived() const;

private:
    static inline CollectionHandler* instance = nullptr;
    Routine MoveToPos(Handle<Node> dish, MachineName machine);
};
