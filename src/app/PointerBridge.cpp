#include "app/PointerBridge.h"

#include "engine/input/Input.h"
#include "engine/system/Application.h"
#include "game/core/GameManager.h"
#include "render/Window.h"

namespace {
// The phone's back key: leaves a running level through its quit popup, or closes the popup.
void BackKey() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    Node* quit = gm->general.quitGamePopup.Get();
    Node* back = gm->general.backPanel.Get();
    if (quit && quit->activeSelf()) {
        gm->ServeBtnPressed();
    } else if (back && back->activeInHierarchy()) {
        gm->BackBtnPressed();
    }
}
}  // namespace

void ForwardWindowEvent(const WindowEvent& e) {
    switch (e.type) {
        case WindowEvent::PointerDown:
            Input::InjectPointer(PointerPhase::Down, {e.x, e.y});
            break;
        case WindowEvent::PointerMove:
            Input::InjectPointer(PointerPhase::Move, {e.x, e.y});
            break;
        case WindowEvent::PointerUp:
            Input::InjectPointer(PointerPhase::Up, {e.x, e.y});
            break;
        case WindowEvent::Back:
            BackKey();
            break;
        default:
            break;
    }
}

void NetworkOverride(bool offline) {
    Application::SetReachabilityOverride(offline ? std::optional<bool>(false) : std::nullopt);
}
