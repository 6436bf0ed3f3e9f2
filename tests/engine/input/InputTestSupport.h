// Pieces for pointer tests: a behaviour that writes down every pointer call it gets, and a
// small world with a camera looking at colliders.
#pragma once

#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/testing/TestWorld.h"

namespace inputtest {

class PointerLog : public Behaviour {
public:
    explicit PointerLog(std::vector<std::string>* out) : out(out) {}
    void OnPointerDown(const PointerEventData& d) override {
        Write("Down");
        lastPress = d.pressPosition;
    }
    void OnPointerUp(const PointerEventData&) override { Write("Up"); }
    void OnPointerClick(const PointerEventData&) override { Write("Click"); }
    void OnDrag(const PointerEventData& d) override {
        Write("Drag");
        drags.push_back(d.delta);
    }
    void OnPointerEnter(const PointerEventData&) override { Write("Enter"); }
    void OnPointerExit(const PointerEventData&) override { Write("Exit"); }

    std::vector<glm::vec2> drags;
    glm::vec2 lastPress{0.0f};

private:
    void Write(const char* what) { out->push_back(node()->name + "." + what); }
    std::vector<std::string>* out;
};

// A camera at z -10 looking down +Z at a 540x960 window.
inline Node* AddCamera(TestWorld& w) {
    Node* cam = w.CreateNode("MainCamera");
    cam->tag = "MainCamera";
    cam->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    return cam;
}

inline Node* AddBox(TestWorld& w, const std::string& name, glm::vec3 position, float size = 2.0f) {
    Node* n = w.CreateNode(name);
    n->SetPosition(position);
    n->SetLocalScale(glm::vec3(size));
    n->AddComponent<BoxCollider>();
    return n;
}

inline void Tap(TestWorld& w, glm::vec2 p) {
    Input::InjectPointer(PointerPhase::Down, p);
    Input::InjectPointer(PointerPhase::Up, p);
    w.Step();
}

}  // namespace inputtest
