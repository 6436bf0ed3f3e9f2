// StationPanel: a screen-space panel that belongs to one camera station (the order screen
// at the window). It stays invisible and lets no touches through while the camera is on its
// way, and fades in once the camera rests at its station, so the trip and the arriving car
// can be seen. It changes only how the panel looks, never whether it is active.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/presentation/CamPos.h"

class CanvasGroup;
template <class T>
class Fields;

class StationPanel final : public Behaviour {
public:
    CamPos station = CamPos::Menu;
    float fadeSeconds = 0.25f;

    static void Describe(Fields<StationPanel>& f);
    void OnEnable() override;
    void LateUpdate() override;
    // True when the main camera rests at the station: not blending, no timeline flying it.
    bool CameraAtStation() const;

private:
    void Apply(float alpha);
    float shown = 0.0f;
};
