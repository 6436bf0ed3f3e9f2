#include "game/core/GameManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/system/Application.h"
#include "engine/ui/Text.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/orders/CustomerCarHandler.h"
#include "game/orders/OrderHandler.h"
#include "game/orders/OrderMachine.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/CameraController.h"
#include "game/progression/NotEnoughPopup.h"
#include "game/progression/TutorialManager.h"
#include "game/progression/WatchVideoPopup.h"
#include "game/progression/WinPopupHandler.h"
#include "game/services/AdsHandler.h"
#include "game/services/RatePrompt.h"
#include "game/services/TrackAnalytics.h"
#include "game/serving/CashHandler.h"
#include "game/serving/CollectionHandler.h"

void GameManager::GeneralUI::Describe(Fields<GeneralUI>& f) {
    f.Field("menuBottomBtns", &GeneralUI::menuBottomBtns)
        .Field("mainMenu", &GeneralUI::mainMenu, Required)
        .Field("coinBar", &GeneralUI::coinBar, Required)
        .Field("customerCar", &GeneralUI::customerCar)
        .Field("settingPopup", &GeneralUI::settingPopup)
        .Field("backPanel", &GeneralUI::backPanel, Required)
        .Field("ratePopup", &GeneralUI::ratePopup)
        .Field("quitGamePopup", &GeneralUI::quitGamePopup, Required)
        .Field("tutBlackLayer", &GeneralUI::tutBlackLayer)
        .Field("tutTextHolder", &GeneralUI::tutTextHolder)
        .Field("notAvailablePopup", &GeneralUI::notAvailablePopup)
        .Field("quitAppPopup", &GeneralUI::quitAppPopup);
}

void GameManager::Describe(Fields<GameManager>& f) {
    f.Field("curLevelTxt", &GameManager::curLevelTxt, Required)
        .Field("nextDishLevelTxt", &GameManager::nextDishLevelTxt, Required)
        .Field("general", &GameManager::general, Required)
        .Field("wPh", &GameManager::wPh)
        .Field("wVP", &GameManager::wVP)
        .Field("notEnoughPopup", &GameManager::notEnoughPopup)
        .Method("PlayBtnPressed", &GameManager::PlayBtnPressed)
        .Method("SettingBtnPressed", &GameManager::SettingBtnPressed)
        .Method("CloseSettingPopup", &GameManager::CloseSettingPopup)
        .Method("ReciepyBtnClicked", &GameManager::ReciepyBtnClicked)
        .Method("BackBtnPressed", &GameManager::BackBtnPressed)
        .Method("ServeBtnPressed", &GameManager::ServeBtnPressed)
        .Method("LetGoBtnPressed", &GameManager::LetGoBtnPressed)
        .Method("BlackLayerClicked", &GameManager::BlackLayerClicked)
        .Method("QuitAppBtnPressed", &GameManager::QuitAppBtnPressed)
        .Method("StayAppBtnPressed", &GameManager::StayAppBtnPressed)
        .Method("SetMainMenu", &GameManager::SetMainMenu)
        .Method("SetBackPanel", &GameManager::SetBackPanel);
}
CARHOP_REGISTER_COMPONENT(GameManager);

namespace {
void Click(Node* on) {
    if (AudioController::Instance) AudioController::Instance->PlaySfxSound(Sound::BtnClick, on);
}
void Show(const Handle<Node>& n, bool visible) {
    if (Node* p = n.Get()) p->SetActive(visible);
}
void PlayState(const Handle<Node>& n, const std::string& state) {
    if (Node* p = n.Get())
        if (auto* a = p->GetComponent<Animator>()) a->Play(state);
}
}  // namespace

void GameManager::Awake() {
    instance = this;
    if (!GameProgress::Content()) Log::Error("GameManager has no content: no game session is open");
    SetLevelBar();
}

void GameManager::Start() {
    if (AdsHandler::Instance) AdsHandler::Instance->ShowBannerAd(1);
    GameInitialize();
}

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameManager::GameInitialize() {
    // Clamped so that a saved counter at the int limit cannot overflow below.
    const int n = std::clamp(Prefs::Shared().GetInt("GameInitialize", 0), 0, 1'000'000'000);
    if (n >= 1 && n % 2 == 1) StartRoutine(ShowAppOpenAtStart());
    Prefs::Shared().SetInt("GameInitialize", n + 1);
}

Routine GameManager::ShowAppOpenAtStart() {
    ++appOpenRequests;
    Log::Info(
        fmt::format("App-open ad due at start {}", Prefs::Shared().GetInt("GameInitialize", 0)));
    if (AdsHandler* ads = AdsHandler::Instance)
        co_await WaitFor(StartRoutine(ads->ShowAppOpenAtStart()));
}

void GameManager::SetLevelBar() {
    hul = GetHighestLevel();
    lastDishLevel = LastDishLevel(-1);
    nextDishLevel = NextDishLevel(-1);
    levelsTillNext = nextDishLevel - lastDishLevel;
    // Saved milestones past the saved level (an edited or damaged save) show as no progress.
    levelsToNext = std::clamp(hul - lastDishLevel, 0, levelsTillNext);
    if (Text* t = curLevelTxt.Get()) t->SetText(std::to_string(hul));
    if (Text* t = nextDishLevelTxt.Get())
        t->SetText(fmt::format("{}/{}", levelsToNext, levelsTillNext));
}

void GameManager::PlayBtnPressed() {
    // A level starts from the main menu only once the way back has brought it back: a return
    // still running would otherwise carry the camera off the new level.
    if (GoingBack()) return;
    if (AudioController* ac = AudioController::Instance) {
        ac->PlaySfxSound(Sound::PlayBtn, node());
        ac->PlayBgMusic(Sound::GamePlay);
    }
    Show(general.mainMenu, false);
    curLevel = GetHighestLevel();
    static const LevelData kNoLevels;
    const GameContent* content = GameProgress::Content();
    const LevelData& gameData = content ? content->gameData : kNoLevels;
    const Level* found = gameData.FindLevel(curLevel);
    if (!found && !gameData.allLevels.empty()) {
        // The saved level is clamped to the list's length, so only a list with gaps gets here.
        const Level* last = &gameData.allLevels.front();
        for (const Level& l : gameData.allLevels)
            if (l.levelID > last->levelID) last = &l;
        Log::Error(fmt::format("No level {} in the level list; starting level {}", curLevel,
                               last->levelID));
        found = last;
        curLevel = last->levelID;
    }
    if (!found) {
        Log::Error("The level list is empty; nothing to play");
        Show(general.mainMenu, true);
        return;
    }
    curLevelData = *found;
    levelRunning = true;
    TutorialManager::tutId = curLevelData.tutId;
    TutorialManager::canShowTut = curLevelData.tutId != 0;
    if (OrderHandler::instance)
        OrderHandler::instance->ShowDishMenu(curLevelData.myOrderMenu, curLevel);
    Show(general.customerCar, false);
    if (CameraController::instance) CameraController::instance->SetCamView();
}

void GameManager::SettingBtnPressed() {
    Click(node());
    Show(general.settingPopup, true);
}

void GameManager::CloseSettingPopup() {
    Click(node());
    StartRoutine(CloseSettingRoutine());
}

Routine GameManager::CloseSettingRoutine() {
    settingsClosing = true;
    PlayState(general.settingPopup, SharedPref::PopupClose);
    co_await Wait(0.6f);
    Show(general.settingPopup, false);
    settingsClosing = false;
    if (AdsHandler::Instance) AdsHandler::Instance->ShowPopupsAds();
}

void GameManager::ReciepyBtnClicked() {
    Click(node());
    // The recipe book is the level-complete popup in its recipe mode.
    if (WinPopupHandler* w = wPh.Get()) {
        w->node()->SetActive(true);
        w->SetPopupFor(false);
    }
}

void GameManager::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) GoBack();
}

namespace {
bool Open(const Handle<Node>& popup) {
    return popup.Get() && popup->activeSelf();
}
}  // namespace

void GameManager::GoBack() {
    // The popups of this scene never stack (settings and quitting the game open from the main
    // menu, the quit popup in a level), so the open one is the top one. One that is already
    // closing has had its back press. The level-complete popup and the recipe book, with the
    // small popups they open, take it first.
    if (WinPopupHandler* w = wPh.Get(); w && w->Back()) return;
    if (Open(general.quitAppPopup)) {
        if (!quitAppClosing) StayAppBtnPressed();
        return;
    }
    if (Open(general.settingPopup)) {
        if (!settingsClosing) CloseSettingPopup();
        return;
    }
    if (Open(general.quitGamePopup)) {
        if (!quitClosing) ServeBtnPressed();
        return;
    }
    if (levelRunning) {
        BackBtnPressed();
        return;
    }
    // On the way home after leaving a level there is nothing to go back to yet.
    if (general.mainMenu.Get() && general.mainMenu->activeInHierarchy() &&
        general.quitAppPopup.Get()) {
        Click(node());
        Show(general.quitAppPopup, true);
    }
}

bool GameManager::QuitAppPopupOpen() const {
    return Open(general.quitAppPopup) && !quitAppClosing;
}

void GameManager::QuitAppBtnPressed() {
    Click(node());
    // Every change was committed when it was made; quitting loses nothing.
    Log::Info("Quit requested from the main menu");
    Application::Quit();
}

void GameManager::StayAppBtnPressed() {
    Click(node());
    StartRoutine(CloseQuitAppRoutine());
}

Routine GameManager::CloseQuitAppRoutine() {
    quitAppClosing = true;
    PlayState(general.quitAppPopup, SharedPref::PopupClose);
    co_await Wait(0.5f);
    Show(general.quitAppPopup, false);
    quitAppClosing = false;
}

bool GameManager::GoingBack() {
    // The return ends the moment the main menu is back, even before this routine resumes.
    if (wayBack == WayBack::Returning) {
        Node* menu = general.mainMenu.Get();
        if (!menu || menu->activeSelf()) wayBack = WayBack::None;
    }
    return wayBack != WayBack::None;
}

void GameManager::BackBtnPressed() {
    // One way back at a time: not while the popup closes, nor while the camera returns.
    if (GoingBack()) return;
    Node* quit = general.quitGamePopup.Get();
    if (quit && quit->activeSelf()) return;
    Click(node());
    InteractionHandler::AllowInteraction = false;
    Show(general.quitGamePopup, true);
    if (AdsHandler::Instance) AdsHandler::Instance->ShowAdsAtPause();
}

void GameManager::ServeBtnPressed() {
    if (GoingBack()) return;
    Click(node());
    wayBack = WayBack::ClosingPopup;
    StartRoutine(GoBackTOMM(false));
}

void GameManager::LetGoBtnPressed() {
    if (GoingBack()) return;  // a second tap while the popup closes
    Click(node());
    wayBack = WayBack::ClosingPopup;
    StartRoutine(GoBackTOMM(true));
}

Routine GameManager::GoBackTOMM(bool leave) {
    // The order-taken notice sits under the popup; it must not show through while the popup
    // shrinks away on its way out of a level that is being left.
    if (leave && OrderHandler::instance) Show(OrderHandler::instance->orderTakenNotice, false);
    if (leave) levelRunning = false;
    quitClosing = true;
    PlayState(general.quitGamePopup, SharedPref::PopupClose);
    co_await Wait(0.5f);
    Show(general.quitGamePopup, false);
    quitClosing = false;
    if (!leave) {
        InteractionHandler::AllowInteraction = true;
        wayBack = WayBack::None;
        co_return;
    }
    wayBack = WayBack::Returning;
    // Left while the camera was still flying to the window: the flight and its arrival at the
    // order station are called off, or they would bring the in-level bar back over the menu.
    if (CameraController* cc = CameraController::instance) cc->CancelFlight();
    if (AudioController::Instance) AudioController::Instance->PlayBgMusic(Sound::MainMenu);
    // The popup promises that the car drives off; it does, down the lane.
    if (Node* car = general.customerCar.Get())
        if (auto* handler = car->GetComponent<CustomerCarHandler>()) handler->DriveOff();
    if (CameraController::instance) CameraController::instance->ShiftCameTo(CamPos::Play);
    if (CollectionHandler* ch = CollectionHandler::Instance()) ch->ResetCollectionArea();
    if (DishMachinesHandler::instance) DishMachinesHandler::instance->ResetMachineHandler();
    if (OrderHandler::instance) OrderHandler::instance->StopAllRoutines();
    if (OrderMachine::instance) OrderMachine::instance->DisableMenuScreen(true);
    if (CashHandler* cash = CashHandler::Instance()) cash->ResetCMachine();
    if (CameraController::instance) {
        // The camera controller brings the main menu back once the camera has arrived.
        co_await WaitUntil([this] {
            Node* menu = general.mainMenu.Get();
            return !menu || menu->activeSelf();
        });
    } else {
        SetMainMenu(true);
        SetBackPanel(false);
    }
    wayBack = WayBack::None;
}

void GameManager::BlackLayerClicked() {
    ++blackLayerClicks;
    TutorialManager::showNext = true;
}

void GameManager::SetMainMenu(bool val) {
    Show(general.mainMenu, val);
}

void GameManager::SetBackPanel(bool val) {
    Show(general.backPanel, val);
    Show(general.coinBar, !val);
}

void GameManager::EnableGameWin() {
    levelRunning = false;
    SetBackPanel(false);
    InteractionHandler::AllowInteraction = false;
    WinPopupHandler* w = wPh.Get();
    if (w) w->node()->SetActive(true);
    Log::Error("PAssing the point to enable gamewin popup");
    ++levelsWon;
    if (w) w->SetPopupFor(true);
    if (TrackAnalytics* t = TrackAnalytics::Instance)
        t->VextaAnalyticsProgressionFunnel2("Win_Level_No = ", curLevel);
    if (AdsHandler::Instance) AdsHandler::Instance->LevelWon();
    ShowCustomePopups();
    if (w) return;
    // A scene without the level-complete popup does at once what its continue would: the
    // next level is stored, the level bar refreshed and the main menu comes back.
    SetHighestLevel(curLevel + 1);
    SetLevelBar();
    if (CameraController::instance) CameraController::instance->ShiftCameTo(CamPos::Play);
    if (CollectionHandler* ch = CollectionHandler::Instance()) ch->ResetCollectionArea();
    if (AudioController::Instance) AudioController::Instance->PlayBgMusic(Sound::MainMenu);
    if (OrderMachine::instance) OrderMachine::instance->DisableMenuScreen(true);
}

void GameManager::ShowCustomePopups() {
    if (RatePrompt* prompt = GetComponent<RatePrompt>())
        prompt->ShowCustomePopups();
    else if (AdsHandler::Instance)
        AdsHandler::Instance->ShowAdsAtGameWin();
}
