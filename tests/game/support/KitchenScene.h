// The flow scene (tests/fixtures/game/flow_scene.json) with a small kitchen added from
// tests/fixtures/game/kitchen_nodes.json: a donut counter (two preview rows, three slot items
// in three slots) and a coffee counter (four rows, no slot items), their camera stations and
// the dish machines handler. `Patch` lets a test change the scene text before it loads.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "support/FlowScene.h"

inline nlohmann::json KitchenSceneJson() {
    using nlohmann::json;
    json scene = json::parse(ReadFixture("game/flow_scene.json"));
    const json kitchen = json::parse(ReadFixture("game/kitchen_nodes.json"));
    for (json& n : scene["nodes"]) {
        if (n["name"] == "Stations")
            for (const json& s : kitchen["stations"]) n["children"].push_back(s);
        if (n["name"] == "UI")
            for (const json& u : kitchen["ui"]) n["children"].push_back(u);
        if (n["name"] == "CameraController")
            for (const char* s : {"Coffee", "CollectionArea"})
                n["components"][0]["AllCameras"].push_back(
                    {{"myPosName", s}, {"myCam", std::string("/Stations/") + s}});
    }
    for (const json& n : kitchen["nodes"]) scene["nodes"].push_back(n);
    return scene;
}

struct KitchenScene {
    GameWorld g;
    Scene* scene = nullptr;
    GameManager* gm = nullptr;
    CameraController* cc = nullptr;
    OrderHandler* oh = nullptr;
    DishMachinesHandler* h = nullptr;
    DishMachineConfig* donut = nullptr;
    DishMachineConfig* coffee = nullptr;

    bool Load(const std::function<void(nlohmann::json&)>& patch = {}) {
        nlohmann::json doc = KitchenSceneJson();
        if (patch) patch(doc);
        scene = g.w().LoadSceneText(doc.dump(), "kitchen_scene.json");
        if (!scene) {
            std::fprintf(stderr, "kitchen scene: %s\n", g.w().lastError.c_str());
            return false;
        }
        gm = GameManager::instance;
        cc = CameraController::instance;
        oh = OrderHandler::instance;
        h = DishMachinesHandler::instance;
        Node* d = scene->Find("Kitchen/DonutCounter");
        Node* c = scene->Find("Kitchen/CoffeeCounter");
        donut = d ? d->GetComponent<DishMachineConfig>() : nullptr;
        coffee = c ? c->GetComponent<DishMachineConfig>() : nullptr;
        g.w().Step();
        return gm && cc && oh && h && donut && coffee;
    }
    Node* Find(const std::string& path) const { return scene->Find(path); }
    TestWorld& w() { return g.w(); }

    // Every variant of every dish unlocked, so the counters offer everything.
    static void UnlockAll(const GameContent& content) {
        for (const DishData& d : content.allDishesData) {
            std::string s;
            for (std::size_t i = 0; i < d.myVarData.size(); ++i) s += i ? ",1" : "1";
            GameManager::SetDishPurchaseData(s, d.dCode);
        }
    }
};
