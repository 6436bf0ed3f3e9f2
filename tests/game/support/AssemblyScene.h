// A small counter (tests/fixtures/game/assembly_scene.json) seen from straight above: a dish
// with its drop volume, tap box, layer points, topping spots and ingredient groups; a slot
// item with a topping piece, a syrup bottle slot with its drop pool, and a plain drag source.
// The counter the dish reports to is built in code: a handler whose current counter has one
// preview row per ingredient id the tests tick.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/IngPrefabConfig.h"
#include "game/kitchen/IngPreviewBar.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/kitchen/SlotIngConfig.h"
#include "support/FlowScene.h"

struct AssemblyScene {
    GameWorld g;
    Scene* scene = nullptr;
    DishMachinesHandler* handler = nullptr;
    DishMachineConfig* counter = nullptr;
    DishVariantConfig* dish = nullptr;

    explicit AssemblyScene(MachineName at = MachineName::DonutCounter, int bottlePool = 50,
                           std::initializer_list<int> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) {
        scene = g.w().LoadSceneText(ReadFixture("game/assembly_scene.json"), "assembly_scene.json");
        if (!scene) {
            std::fprintf(stderr, "assembly scene: %s\n", g.w().lastError.c_str());
            return;
        }
        Node* kitchen = g.w().CreateNode("Kitchen");
        handler = kitchen->AddComponent<DishMachinesHandler>();
        Node* c = g.w().CreateNode("Counter", kitchen);
        counter = c->AddComponent<DishMachineConfig>();
        counter->myName = at;
        for (int id : rows) {
            Node* row = g.w().CreateNode("Row" + std::to_string(id), c);
            auto* bar = row->AddComponent<IngPreviewBar>();
            bar->myIngData.id = id;
            bar->completionImg = g.w().CreateNode("Tick", row);
            bar->completionImg->SetActive(false);
            counter->ingPreBars.emplace_back(bar);
        }
        handler->dishMachines.emplace_back(counter);
        handler->curDMC = counter;
        dish = Find("Dish")->GetComponent<DishVariantConfig>();
        Get<IngPrefabConfig>("BottleSlot/Bottle")->poolLimit =
            bottlePool;  // before its first frame
        InteractionHandler::AllowInteraction = true;
        g.w().Step();
    }
    ~AssemblyScene() { InteractionHandler::AllowInteraction = false; }

    bool Ok() const { return scene && dish && dish->thisVarDMC.Get() == counter; }
    // The recipe of the portion, as the counter hands it to its dish: both hold the same list.
    void Order(const std::vector<int>& combo) {
        dish->myOrderCombo = combo;
        counter->c_D_IngCombo = combo;
    }
    Node* Find(const std::string& path) const { return scene->Find(path); }
    TestWorld& w() { return g.w(); }
    template <class T>
    T* Get(const std::string& path) const {
        Node* n = Find(path);
        return n ? n->GetComponent<T>() : nullptr;
    }

    // Window pixel of a world point, through the fixture's camera.
    static glm::vec2 Screen(const glm::vec3& world) {
        const glm::vec3 s = Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Press(const std::string& path) {
        glm::vec2 p;
        if (Input::ScreenPositionOf(Find(path), p)) Input::InjectPointer(PointerPhase::Down, p);
        w().Step();
    }
    // Moves the held pointer over a point of the work surface, one frame.
    void MoveOver(const glm::vec3& world) {
        Input::InjectPointer(PointerPhase::Move, Screen(world));
        w().Step();
    }
    // Moves there in small steps, a frame each, so the carried piece keeps up.
    void GlideOver(const glm::vec3& from, const glm::vec3& to, int frames) {
        for (int i = 1; i <= frames; ++i)
            MoveOver(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
    }
    void Release() {
        Input::ReleasePointer();
        w().Step();
    }
    void Tap(const std::string& path) {
        glm::vec2 p;
        if (Input::ScreenPositionOf(Find(path), p)) {
            Input::InjectPointer(PointerPhase::Down, p);
            Input::InjectPointer(PointerPhase::Up, p);
        }
        w().Step();
    }
    bool Ticked(int id) const {
        for (const auto& h : counter->ingPreBars)
            if (h->myIngData.id == id) return h->completionImg->activeSelf();
        return false;
    }
};
