/*
 * Switches stations by turning virtual camera nodes on and off, and treats a move as finished when
 * the main camera stands where the current station's camera does. ShiftCameTo makes a direct move
 * and SetCamView plays the timeline to Menu. Moves to Play and the timeline flight start
 * EnableMenu, which waits for arrival before swapping the menus.
 */
#include "game/presentation/CameraController.h"

#include <fmt/format.h>

#include "engine/anim/Timeline.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/GameManager.h"

void CameraController::CineCam::Describe(Fields<CineCam>& f) {
    f.Field("myPosName", &CineCam::myPosName, Required).Field("myCam", &CineCam::myCam, Required);
}

void CameraController::Describe(Fields<CameraController>& f) {
    f.Field("mainCam", &CameraController::mainCam, Required)
        .Field("gameCamDirector", &CameraController::gameCamDirector)
        .Field("curCamPos", &CameraController::curCamPos)
        .Field("AllCameras", &CameraController::AllCameras, Required)
        .Method("Toggle", &CameraController::Toggle);
}
CARHOP_REGISTER_COMPONENT(CameraController);

namespace {
void SetLive(const Handle<VirtualCamera>& cam, bool live) {
    if (VirtualCamera* v = cam.Get()) v->node()->SetActive(live);
}
}  // namespace

void CameraController::Awake() {
    instance = this;
    if (const CineCam* e = Entry(curCamPos)) curCinCam = *e;
    Hide();
}

void CameraController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

const CameraController::CineCam* CameraController::Entry(CamPos pos) const {
    for (const CineCam& c : AllCameras)
        if (c.myPosName == pos) return &c;
    return nullptr;
}

void CameraController::SetLayerShown(bool shown) {
    Camera* cam = mainCam.Get();
    if (!cam) return;
    const int layer = Layers::FromName("DishMachinesHolder");
    // An unknown layer comes back negative, and shifting by that would be undefined.
    if (layer < 0) return;
    const std::uint32_t bit = 1u << layer;
    // Only this layer's bit changes: layer 8 gives bit 256, and the other layers stay as they
    // were.
    cam->cullingMask = shown ? (cam->cullingMask | bit) : (cam->cullingMask & ~bit);
}

void CameraController::Hide() {
    SetLayerShown(false);
}
void CameraController::Show() {
    SetLayerShown(true);
}

void CameraController::Toggle() {
    Camera* cam = mainCam.Get();
    if (!cam) return;
    const int layer = Layers::FromName("DishMachinesHolder");
    if (layer >= 0) SetLayerShown((cam->cullingMask & (1u << layer)) == 0);
}

void CameraController::ShiftCameTo(CamPos nextCam) {
    // Reset even when the camera stays, so anyone polling IsCamShifted waits the minimum time
    // again.
    escapeTime = 0.0f;
    if (nextCam == curCamPos) return;
    const CineCam* next = Entry(nextCam);
    if (!next) {
        // Content without this station: stay put rather than leave no camera live.
        Log::Error(fmt::format("No camera station {} in AllCameras; the camera stays",
                               static_cast<int>(nextCam)));
        return;
    }
    curCinCam = *next;
    // The new camera goes live before the others go off, so there is no moment without one.
    SetLive(curCinCam.myCam, true);
    curCamPos = nextCam;
    for (const CineCam& c : AllCameras)
        if (c.myPosName != curCamPos) SetLive(c.myCam, false);
    if (nextCam != CamPos::Play) {
        Show();
    } else {
        StartRoutine(EnableMenu(false));
        Hide();
    }
}

void CameraController::SetCamView() {
    if (curCinCam.myPosName == CamPos::Play) SetLive(curCinCam.myCam, false);
    if (Timeline* t = gameCamDirector.Get()) t->Play();
    // The station changes at once, while the camera is still flying; IsCamShifted then measures
    // against Menu.
    curCamPos = CamPos::Menu;
    if (const CineCam* e = Entry(CamPos::Menu))
        curCinCam = *e;
    else
        Log::Error("No camera station Menu in AllCameras");
    // Raised before the routine starts, because the routine lowers it on arrival.
    flightPending = true;
    StartRoutine(EnableMenu(true));
}

void CameraController::CancelFlight() {
    if (!flightPending) return;
    flightPending = false;
    if (Timeline* t = gameCamDirector.Get()) t->Stop();
    // Ends every routine of this component, including a menu swap still waiting after a move to
    // Play.
    StopAllRoutines();
}

bool CameraController::IsCamShifted() {
    VirtualCamera* v = curCinCam.myCam.Get();
    Camera* cam = mainCam.Get();
    if (!v || !cam) return false;
    // Polling has a side effect: each call adds a tenth of the frame time, so one caller per frame
    // reaches 0.1 after about one second. This gives the camera time to set off before its
    // position is compared.
    escapeTime += Time::deltaTime / 10.0f;
    if (escapeTime < 0.1f) return false;
    const glm::vec3 d = cam->node()->position() - v->node()->position();
    // Compares squared lengths, so the limit of about 1e-10 means within 0.00001 units.
    return glm::dot(d, d) < 9.9999994e-11f;
}

Routine CameraController::EnableMenu(bool play) {
    co_await WaitUntil([this] { return IsCamShifted(); });
    if (play) flightPending = false;
    if (GameManager* gm = GameManager::instance) {
        // True, the flight to the order station, hides the main menu; false, the return to Play,
        // shows it.
        if (Node* menu = gm->general.mainMenu.Get()) menu->SetActive(!play);
        gm->SetBackPanel(play);
    }
}
