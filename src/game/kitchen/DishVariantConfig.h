// DishVariantConfig: the dish of one portion while it is assembled at a counter: the plate,
// wrap, box, cup or glass the player builds up. The counter spawns it from its template (which
// holds every ingredient object of the dish, hidden) at the portion's first step and hands it
// the ordered combo; the dish counts its finished steps, reveals the ingredient objects as the
// steps happen and reports completion back to the counter.
//
// Sections of the .cpp: lifecycle; steps and completion; layers and fills; the cup; layered
// toppings and cream; chocolate drops; arrival at the collection area.
//
// Indexes into ingrediantsPrefabs the code relies on: 0 the drink's fill level, 1 the cream,
// 4 the cup's lid; 2, 3, 5, 6, 7, 8 layered topping groups (6 is also the donut's drizzle).
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "game/core/DishCode.h"

class Animator;
class Collider;
class CheckPointTopping;
class DishMachineConfig;
template <class T>
class Fields;

class DishVariantConfig final : public Behaviour {
public:
    // The ordered ingredient ids in assembly order; element 0 is the base. Set by the counter
    // right after spawning; combos never change at run time, so the dish keeps its own copy.
    std::vector<int> myOrderCombo;
    int layerCount = 0;  // authored
    int currentLayer = 0;
    int appliedIngCount = 0;
    Handle<Node> slotIngDetector;                  // authored: holder of the topping spots
    std::vector<Handle<Node>> ingrediantsPrefabs;  // authored, hidden in the template
    std::vector<Handle<Node>> layerPosition;       // authored: one attachment point per layer
    float fillRate = 0.1f;                         // glaze alpha per second
    Handle<Node> mymat;                            // the node whose colour the glaze fill fades in
    glm::vec4 colornew{0.0f};
    std::vector<Handle<CheckPointTopping>> cptList;
    Handle<Animator> myAnimator;  // authored; its node carries the dish's tap collider
    Handle<Node> wrapIngHolder;   // authored: where dropped pieces and leftovers go
    Handle<DishMachineConfig> thisVarDMC;
    bool readytoServe = false;
    int sendVal = 0;
    int childIndex = 0;
    float escapeTime = 0.0f;
    int dropCountMax = 50;
    int curDropsCount = 0;
    float fillPersentage = 0.0f;
    Handle<Node> glassMat;      // the cup's first mesh, found on the first pour
    Handle<Node> fillLevelMat;  // ingrediantsPrefabs[0]
    glm::vec4 mycolor{1.0f};
    glm::vec4 colorToApply{1.0f};
    glm::vec4 orgColor{1.0f};
    glm::vec4 amrcnoColor{0.2735849f, 0.2351389f, 0.2026077f, 1.0f};
    glm::vec4 laateeColor{0.4f, 0.1490196f, 0.07843138f, 1.0f};
    glm::vec4 decafColor{0.735849f, 0.3487798f, 0.1006586f, 1.0f};
    Handle<Node> syrupTopApply;  // may be authored: the layered topping being revealed

    static void Describe(Fields<DishVariantConfig>& f);
    void Awake() override;
    void Start() override;
    void OnCollisionEnter(Collider* other) override;

    // --- called by the counters ------------------------------------------------------------
    bool IsDishReady() const;
    // The ingredient the recipe takes at the step the dish is at (myOrderCombo in order), or
    // 0 once every step is done. A piece, spot topping or bottle counts only when it is this.
    int NextWanted() const;
    // The next ingredient is a topping laid on the spots (they show once the glaze is on).
    bool WantsSpotTopping() const;
    // The counter that made this dish; None before its first frame.
    MachineName Counter() const;
    void SetPrefabinLayer(int prefabIndex, bool isFiller);
    bool FillOuColor();
    void IncreaseCurLayer();
    Routine CheckPTApply();
    bool FillCupGlass(int btnId);
    void EnableLayeredTopping();
    Routine PlayWipeCreamFill();
    // --- called by the ingredient pieces and the collection area ----------------------------
    Routine Done_With_Ing();
    void ChangeAppearance();
    // --- bound in the content --------------------------------------------------------------
    void DoneWithIng();
    void CheckMyCompletion();
    void CoffeeCupReached();
    bool ApplySlotIng();

    // Steps this dish has reported to its counter as finished (read by tests and the bot).
    int cookedReports = 0;

private:
    Routine EnableChilds();
    void ReportCooked();
    Collider* TapCollider() const;
    Node* IngObj(int index) const;
};
