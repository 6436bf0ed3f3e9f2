/*
 * Each frame adds to a timer and, while the button is held, casts a ray from the main camera
 * through the pointer and copies the cube where it lands. Awake makes the pool that parents the
 * copies, so nothing spawns without it.
 */
#include "game/debug/TestScrip.h"

#include "engine/camera/Camera.h"
#include "engine/content/FieldsImpl.h"
#include "engine/content/Prefab.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"

void TestScrip::Describe(Fields<TestScrip>& f) {
    f.Field("cube", &TestScrip::cube, Required)
        .Field("offset", &TestScrip::offset)
        .Field("delay", &TestScrip::delay);
}
CARHOP_REGISTER_COMPONENT(TestScrip);

void TestScrip::Awake() {
    if (Scene* s = node()->scene()) {
        Node* p = s->CreateNode("Pool");
        p->SetPosition(glm::vec3(0.0f));
        pool = p;
    }
}

void TestScrip::Update() {
    time += Time::deltaTime;
    if (!Input::GetMouseButton(0)) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    RaycastHit hit;
    if (!Physics::Raycast(cam->ScreenPointToRay(Input::mousePosition()), hit)) return;
    Node* parent = pool.Get();
    if (!hit.node || hit.node->name != "Plane" || !parent || !(time > delay)) return;
    const Node* original = cube.Get();
    if (!original) return;
    // Restarted before the copy is made, so a failed copy also waits out the delay.
    time = 0.0f;
    if (Node* copy = Instantiate(original, parent)) copy->SetPosition(hit.point + offset);
}
