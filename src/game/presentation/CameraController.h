// CameraController: moves the main camera between the restaurant's stations by making one
// station's virtual camera live, tells waiting routines when the camera has arrived, plays
// the timeline from the home view to the order station, swaps the main menu and the in-level
// bar after a move between the two, and hides the counters at the home view.
#pragma once

#include <vector>

#include "engine/anim/Timeline.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Behaviour.h"
#include "game/presentation/CamPos.h"

template <class T>
class Fields;

class CameraController final : public Behaviour {
public:
    static inline CameraController* instance = nullptr;

    struct CineCam {
        CamPos myPosName = CamPos::Play;
        Handle<VirtualCamera> myCam;
        static void Describe(Fields<CineCam>& f);
    };

    Handle<Camera> mainCam;
    Handle<Timeline> gameCamDirector;
    CamPos curCamPos = CamPos::Play;
    CineCam curCinCam;
    std::vector<CineCam> AllCameras;
    float escapeTime = 0.0f;

    static void Describe(Fields<CameraController>& f);
    void Awake() override;
    void OnDestroy() override;

    void Hide();
    void Show();
    void Toggle();
    void ShiftCameTo(CamPos nextCam);
    void SetCamView();
    bool IsCamShifted();
    // The level is left before the flight that SetCamView started has arrived: stops the
    // camera timeline and the menu routine waiting for the arrival. Nothing when none is due.
    void CancelFlight();
    bool FlightPending() const { return flightPending; }

    // The first entry for a station; null when the content has none.
    const CineCam* Entry(CamPos pos) const;

private:
    Routine EnableMenu(bool play);
    bool flightPending = false;
    void SetLayerShown(bool shown);
};
