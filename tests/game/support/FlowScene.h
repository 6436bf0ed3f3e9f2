// A small game scene (tests/fixtures/game/flow_scene.json): camera stations, the main menu
// bars, the quit popup, the order screen with its card templates and every controller.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/core/GameManager.h"
#include "game/orders/OrderHandler.h"
#include "game/orders/OrderMachine.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/CameraController.h"
#include "support/GameWorld.h"

inline std::string ReadFixture(const std::string& relative) {
    std::ifstream in(std::string(CARHOP_FIXTURES_DIR) + "/" + relative);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct FlowScene {
    GameWorld g;
    Scene* scene = nullptr;
    GameManager* gm = nullptr;
    CameraController* cc = nullptr;
    OrderMachine* om = nullptr;
    OrderHandler* oh = nullptr;

    // Loads the fixture and runs its first frame.
    bool Load() {
        scene = g.w().LoadSceneText(ReadFixture("game/flow_scene.json"), "flow_scene.json");
        if (!scene) {
            std::fprintf(stderr, "flow scene: %s\n", g.w().lastError.c_str());
            return false;
        }
        gm = GameManager::instance;
        cc = CameraController::instance;
        om = OrderMachine::instance;
        oh = OrderHandler::instance;
        g.w().Step();
        if (!(gm && cc && om && oh))
            std::fprintf(stderr, "flow scene: no instance of%s%s%s%s\n", gm ? "" : " GameManager",
                         cc ? "" : " CameraController", om ? "" : " OrderMachine",
                         oh ? "" : " OrderHandler");
        return gm && cc && om && oh;
    }
    Node* Find(const std::string& path) const { return scene->Find(path); }
    TestWorld& w() { return g.w(); }
};
