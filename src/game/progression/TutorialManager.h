// TutorialManager: a counter's guided tutorials. The shared state (which tutorial, whether one
// may start, whether the step on screen is done) is static and written by the game controller,
// the counters and the dish; each counter carries its own manager with the tutorials that
// belong to it, the objects they point at and where the dimming overlay goes for each.
//
// A step dims the scene around its object, shows that object's hand and a message, and waits
// for `showNext`: from a tap on the overlay (whose collider is on only for steps that ask for
// a tap) or from the game action the step waits for. A finished tutorial is stored under
// "Tutorial" + counter name + id and never shows again.
//
// While a step is up, play keeps to it: PressAllowed is asked by every world press. The
// overlay is a flat frame around a cut-out, the unit square of its local x-z plane; the
// content stands it between the station camera and the counter with the cut-out on the
// camera's line to the object, so the hole the player sees is where the object shows.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/EnumNames.h"
#include "engine/core/Behaviour.h"

template <class T>
class Fields;
class DishMachineConfig;

enum class TutTextPos { TopText = 0, CenterText = 1, BottomText = 2, None = 3 };
CARHOP_ENUM_NAMES(TutTextPos, {{"TopText", TutTextPos::TopText},
                               {"CenterText", TutTextPos::CenterText},
                               {"BottomText", TutTextPos::BottomText},
                               {"None", TutTextPos::None}});

class TutorialManager final : public Behaviour {
public:
    struct TutObjData {
        std::string name;
        int ing_id = 0;
        Handle<Node> handImg;
        glm::vec3 bL_Position{0.0f};
        glm::vec3 bL_LocalScale{1.0f};
        glm::quat bL_Rotaion{1.0f, 0.0f, 0.0f, 0.0f};
        static void Describe(Fields<TutObjData>& f);
    };
    struct TutDetails {
        std::string phase;
        int tutObjId = 0;
        bool clickOnBL = false;
        std::string MyTxt;
        TutTextPos myTxtPos = TutTextPos::None;
        static void Describe(Fields<TutDetails>& f);
    };
    struct TutInfo {
        std::string tutName;
        int myTutId = 0;
        std::vector<TutDetails> allTutDetails;
        static void Describe(Fields<TutInfo>& f);
    };
    struct MessageTxtInfo {
        TutTextPos myPos = TutTextPos::None;
        Node* myObj = nullptr;
    };

    static inline int tutId = 0;
    static inline bool canShowTut = false;
    static inline bool showNext = false;
    static inline bool isTutRunning = false;
    static inline int tutPhaseIndex = 0;
    static int CurPhase() { return tutPhaseIndex; }

    // Whether a world press on `target` at window pixel `screenPos` may go through. With no
    // tutorial on screen, always. On a step finished by a tap on the overlay, only the
    // overlay takes it; on a step that waits for an action, anything but the overlay seen
    // through the cut-out does (the pointer's ray from the main camera crosses the overlay's
    // plane inside it), nothing else. Before the first step shows, nothing; once a step has
    // hidden the overlay, everything.
    static bool PressAllowed(const Node* target, glm::vec2 screenPos);
    // Where the pointer's ray from the main camera meets the overlay's plane, in the
    // overlay's local x-z units (the cut-out is |x|, |z| <= 0.5); false when the ray runs
    // along the plane, points away from it, or there is no camera.
    static bool OverlayPoint(const Node* overlay, glm::vec2 screenPos, glm::vec2& local);
    // The manager whose tutorial is on screen, null when none is.
    static TutorialManager* OnScreen() { return onScreen.Get(); }

    static void Describe(Fields<TutorialManager>& f);

    bool getTutObjects = false;
    Handle<DishMachineConfig> dmc;
    Handle<Node> blackLayer;
    int tutObjId = 0;
    bool SavePositionFor = false;
    std::vector<TutObjData> myTutObjects;
    std::vector<TutInfo> machineTutList;
    std::vector<MessageTxtInfo> messageInfo;
    std::vector<TutDetails> curTutDetail;
    const TutObjData* tod = nullptr;

    void ShowTutorial();
    void SetMessage(bool enable);
    void DisableTut();

    // The preference key of tutorial `id` at this counter, "" without a counter.
    std::string SavedKey(int id) const;
    // This manager has a tutorial on screen (the static flag says some manager has).
    bool Showing() const { return showing; }
    int RunningId() const { return runningId; }

    // How often the kitchen asked (read by tests and the bot).
    int showRequests = 0;
    int disableRequests = 0;
    int finished = 0;  // tutorials this manager played to their last step

private:
    Routine StartShowingTut(float delay);
    void ShowHand(bool shown);
    bool showing = false;
    int runningId = 0;
    static inline Handle<TutorialManager> onScreen;
};
