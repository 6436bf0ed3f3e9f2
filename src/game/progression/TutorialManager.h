// TutorialManager: a counter's guided tutorials. The shared state (which tutorial, whether one
// may start, whether the step on screen is done) is static and written by the game controller,
// the counters and the dish; each counter carries its own manager with the tutorials that
// belong to it, the objects they point at and where the dimming overlay goes for each.
//
// A step dims the scene around its object, shows that object's hand and a message, and waits
// for `showNext`: from a tap on the overlay (whose collider is on only for steps that ask for
// a tap) or from the game action the step waits for. A finished tutorial is stored under
// "Tutorial" + counter name + id and never shows again.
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
};
