/*
 * Ties a panel's opacity and input to where the camera is. OnEnable takes the right state at once,
 * without a fade; after that LateUpdate asks CameraAtStation again and moves the shown value,
 * which Apply hands to the CanvasGroup.
 */
#include "game/presentation/StationPanel.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "game/presentation/CameraController.h"

void StationPanel::Describe(Fields<StationPanel>& f) {
    f.Field("station", &StationPanel::station).Field("fadeSeconds", &StationPanel::fadeSeconds);
}
CARHOP_REGISTER_COMPONENT(StationPanel);

bool StationPanel::CameraAtStation() const {
    const CameraController* cc = CameraController::instance;
    if (!cc || cc->curCamPos != station) return false;
    Camera* cam = cc->mainCam.Get();
    const CameraBrain* brain = cam ? cam->GetComponent<CameraBrain>() : nullptr;
    // A camera without a CameraBrain has no blend to wait for, so matching curCamPos is enough.
    return !brain || (!brain->IsBlending() && !brain->IsDrivenByTimeline());
}

void StationPanel::OnEnable() {
    shown = CameraAtStation() ? 1.0f : 0.0f;
    Apply(shown);
}

void StationPanel::LateUpdate() {
    const float target = CameraAtStation() ? 1.0f : 0.0f;
    const float step = fadeSeconds > 0.0f ? Time::deltaTime / fadeSeconds : 1.0f;
    // Only the way in is gradual: at 0.25 seconds, a 0.05 second frame adds 0.2. Leaving the
    // station drops straight to 0.
    shown = target > shown ? std::min(target, shown + step) : target;
    Apply(shown);
}

void StationPanel::Apply(float alpha) {
    CanvasGroup* g = GetComponent<CanvasGroup>();
    if (!g) g = node()->AddComponent<CanvasGroup>();
    g->alpha = alpha;
    // Presses count only at full opacity, but a half-faded panel already stops touches from
    // reaching what lies behind it.
    g->interactable = alpha >= 1.0f;
    g->blocksRaycasts = alpha > 0.0f;
}
