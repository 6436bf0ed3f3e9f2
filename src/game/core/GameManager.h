// GameManager: the game scene's controller. Owns the main menu and its level bar, starts the
// highest level from the play button, runs the quit popup and the settings popup, looks up
// the session's content tables (GameSession; it keeps no copies), and is the door to saved
// progress (coins, highest level, dish milestones, purchase strings) for every other behaviour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Prefab.h"
#include "engine/core/Behaviour.h"
#include "game/core/GameContent.h"
#include "game/core/GameProgress.h"

class NotEnoughPopup;
class Text;
class WatchVideoPopup;
class WinPopupHandler;
template <class T>
class Fields;

class GameManager final : public Behaviour {
public:
    static inline GameManager* instance = nullptr;
    static constexpr int initialCoinsCount = GameProgress::initialCoinsCount;

    struct GeneralUI {
        Handle<Node> menuBottomBtns;
        Handle<Node> mainMenu;
        Handle<Node> coinBar;
        Handle<Node> customerCar;
        Handle<Node> settingPopup;
        Handle<Node> backPanel;
        Prefab ratePopup;
        Handle<Node> quitGamePopup;
        Handle<Node> tutBlackLayer;
        Handle<Node> tutTextHolder;
        Prefab notAvailablePopup;
        // The desktop's "Quit Carhop?" popup, opened by the back key on the main menu.
        Handle<Node> quitAppPopup;
        static void Describe(Fields<GeneralUI>& f);
    };

    Level curLevelData;
    int curLevel = 0;
    Handle<Text> curLevelTxt;
    Handle<Text> nextDishLevelTxt;
    GeneralUI general;
    Handle<WinPopupHandler> wPh;
    Handle<WatchVideoPopup> wVP;
    Handle<NotEnoughPopup> notEnoughPopup;
    int hul = 0, lastDishLevel = 0, nextDishLevel = 0, levelsTillNext = 0, levelsToNext = 0;
    // How many times the start counter asked for the app-open ad (seen by tests and the log).
    int appOpenRequests = 0;
    // Levels won since the scene started (seen by tests and the bot).
    int levelsWon = 0;
    // Taps the tutorial overlay took (seen by tests: a step asking for a tap got one).
    int blackLayerClicks = 0;
    // Where the way back from a level is: the quit popup closing, then the camera returning
    // to the main menu. Back, Stay, Leave and Play wait for it to end.
    enum class WayBack : std::uint8_t { None, ClosingPopup, Returning };
    WayBack wayBack = WayBack::None;

    static void Describe(Fields<GameManager>& f);

    void Awake() override;
    void Start() override;
    // The back key (Escape, the window's close button) goes one step back; see GoBack.
    void Update() override;
    // One back stack: closes the popup on top; else, in a level (also while the camera flies
    // to the window), opens the quit popup; else, on the main menu, asks "Quit Carhop?".
    void GoBack();
    bool QuitAppPopupOpen() const;
    // True from Play until the level is left (or won).
    bool LevelRunning() const { return levelRunning; }
    void OnDestroy() override;

    // --- bound to buttons --------------------------------------------------------------------
    void PlayBtnPressed();
    void SettingBtnPressed();
    void CloseSettingPopup();
    void ReciepyBtnClicked();
    void BackBtnPressed();
    void ServeBtnPressed();
    void LetGoBtnPressed();
    void BlackLayerClicked();
    void QuitAppBtnPressed();  // "Quit Carhop?": Quit; progress is saved as it changes
    void StayAppBtnPressed();  // "Quit Carhop?": Stay
    void SetMainMenu(bool val);

    // --- called by other behaviours ----------------------------------------------------------
    void SetBackPanel(bool val);
    void SetLevelBar();
    void EnableGameWin();
    // The rating and ad schedule after a won level (the RatePrompt on this node).
    void ShowCustomePopups();
    void GameInitialize();

    // --- saved progress and content ----------------------------------------------------------
    static int GetCoinsCount() { return GameProgress::GetCoinsCount(); }
    static void SetCoinsCount(int newCount) { GameProgress::SetCoinsCount(newCount); }
    static int GetHighestLevel() { return GameProgress::GetHighestLevel(); }
    static void SetHighestLevel(int level) { GameProgress::SetHighestLevel(level); }
    static int LastDishLevel(int val) { return GameProgress::LastDishLevel(val); }
    static int NextDishLevel(int val) { return GameProgress::NextDishLevel(val); }
    static std::string GetPurhcaseString(DishCode c) { return GameProgress::GetPurhcaseString(c); }
    static void SetDishPurchaseData(std::string_view s, DishCode c) {
        GameProgress::SetDishPurchaseData(s, c);
    }
    std::vector<int> GetUnlockedVarIDs(DishCode c) const {
        return GameProgress::GetUnlockedVarIDs(c);
    }
    const DishData* GetDishData(DishCode c) const { return GameProgress::GetDishData(c); }
    const std::vector<VData>* GetDishVariants(DishCode c) const {
        return GameProgress::GetDishVariants(c);
    }
    const std::vector<IngData>* GetDishIngredients(DishCode c) const {
        return GameProgress::GetDishIngredients(c);
    }

private:
    Routine CloseSettingRoutine();
    Routine GoBackTOMM(bool leave);
    bool GoingBack();
    Routine CloseQuitAppRoutine();
    bool levelRunning = false;
    // A popup playing its closing animation is no longer the one a back press closes.
    bool settingsClosing = false;
    bool quitClosing = false;
    bool quitAppClosing = false;
    Routine ShowAppOpenAtStart();
};
