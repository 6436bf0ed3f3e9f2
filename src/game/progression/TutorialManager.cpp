/*
 * Plays one counter's tutorial as a chain of short routines. ShowTutorial picks the tutorial whose
 * id is in the static tutId and copies its steps. StartShowingTut puts up one step, waits for the
 * static showNext and starts itself again for the next; past the last step it stores the tutorial
 * as seen and calls DisableTut. The static tutPhaseIndex ties the parts together: it is the index
 * of the coming step until that step is up and one more from then on, which PressAllowed relies on
 * to find the step on screen.
 */
#include "game/progression/TutorialManager.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/camera/Camera.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/DishMachineConfig.h"

void TutorialManager::TutObjData::Describe(Fields<TutObjData>& f) {
    f.Field("name", &TutObjData::name)
        .Field("ing_id", &TutObjData::ing_id, Required)
        .Field("handImg", &TutObjData::handImg)
        .Field("bL_Position", &TutObjData::bL_Position)
        .Field("bL_LocalScale", &TutObjData::bL_LocalScale)
        .Field("bL_Rotaion", &TutObjData::bL_Rotaion);
}

void TutorialManager::TutDetails::Describe(Fields<TutDetails>& f) {
    f.Field("phase", &TutDetails::phase)
        .Field("tutObjId", &TutDetails::tutObjId, Required)
        .Field("clickOnBL", &TutDetails::clickOnBL)
        .Field("MyTxt", &TutDetails::MyTxt)
        .Field("myTxtPos", &TutDetails::myTxtPos);
}

void TutorialManager::TutInfo::Describe(Fields<TutInfo>& f) {
    f.Field("tutName", &TutInfo::tutName)
        .Field("myTutId", &TutInfo::myTutId, Required)
        .Field("allTutDetails", &TutInfo::allTutDetails);
}

void TutorialManager::Describe(Fields<TutorialManager>& f) {
    f.Field("getTutObjects", &TutorialManager::getTutObjects)
        .Field("dmc", &TutorialManager::dmc)
        .Field("blackLayer", &TutorialManager::blackLayer)
        .Field("tutObjId", &TutorialManager::tutObjId)
        .Field("SavePositionFor", &TutorialManager::SavePositionFor)
        .Field("myTutObjects", &TutorialManager::myTutObjects)
        .Field("machineTutList", &TutorialManager::machineTutList)
        .Method("ShowTutorial", &TutorialManager::ShowTutorial)
        .Method("DisableTut", &TutorialManager::DisableTut);
}
CARHOP_REGISTER_COMPONENT(TutorialManager);

namespace {
// Indexed by the value of TutTextPos, so the order here must stay that of the enum.
constexpr const char* kSlotNames[] = {"TopText", "CenterText", "BottomText", "None"};
void SetShown(Node* n, bool shown) {
    if (n) n->SetActive(shown);
}
}  // namespace

// The counter set in dmc wins; without one, the counter on this manager's own node is used. The
// name and id are joined with no separator.
std::string TutorialManager::SavedKey(int id) const {
    const DishMachineConfig* counter = dmc.Get();
    if (!counter) counter = GetComponent<DishMachineConfig>();
    if (!counter) return {};
    return SharedPref::Tutorial + ToString(counter->myName) + std::to_string(id);
}

void TutorialManager::ShowTutorial() {
    // Counted before any check, so refused requests count too.
    ++showRequests;
    if (!canShowTut) return;
    const TutInfo* info = nullptr;
    // With two tutorials of the same id in the list, the first one is played.
    for (const TutInfo& t : machineTutList)
        if (t.myTutId == tutId) {
            info = &t;
            break;
        }
    if (!info) return;
    const std::string key = SavedKey(tutId);
    // Without a key the end of the tutorial could not be recorded, and it would come back at each
    // request.
    if (key.empty()) {
        Log::Error(fmt::format("Tutorial {} at '{}' has no counter to store it under; not shown",
                               tutId, node()->name));
        return;
    }
    // The mark is the text "true", not a number; a key never written reads as "false".
    if (Prefs::Shared().GetString(key, "false") == "true") return;
    // Another counter's tutorial still on screen would leave its overlay over this one.
    if (isTutRunning && !showing)
        Log::Error(fmt::format("Tutorial {} starts at '{}' while another is on screen", tutId,
                               node()->name));
    isTutRunning = true;
    showing = true;
    onScreen = this;
    // tutId is shared and can change while this tutorial plays, so the id to store at the end is
    // kept here.
    runningId = tutId;
    messageInfo.clear();
    const GameManager* gm = GameManager::instance;
    if (Node* holder = gm ? gm->general.tutTextHolder.Get() : nullptr) {
        // The number of children sets how many slots are made, but each slot is looked up by name,
        // so the order of the children does not matter. A fifth child has no name in the table and
        // gets a null slot, which SetMessage skips.
        for (std::size_t i = 0; i < holder->childCount(); ++i) {
            MessageTxtInfo m;
            m.myPos = static_cast<TutTextPos>(i);
            m.myObj = i < 4 ? holder->Find(kSlotNames[i]) : nullptr;
            if (!m.myObj)
                Log::Error(fmt::format("The tutorial text holder has no slot for message {}", i));
            messageInfo.push_back(m);
        }
    }
    // The routine walks this copy, and PressAllowed reads the same copy through onScreen.
    curTutDetail = info->allTutDetails;
    tutPhaseIndex = 0;
    tod = nullptr;
    Log::Info(fmt::format("Tutorial {} ('{}') starts at '{}'", tutId, info->tutName, node()->name));
    StartRoutine(StartShowingTut(0.1f));
}

Routine TutorialManager::StartShowingTut(float delay) {
    co_await Wait(delay);
    // Cleared after the wait, so a signal raised during the delay does not skip the step about to
    // show.
    showNext = false;
    // A tutorial with no steps fails this at once and is stored as finished.
    if (tutPhaseIndex < static_cast<int>(curTutDetail.size())) {
        const TutDetails& step = curTutDetail[static_cast<std::size_t>(tutPhaseIndex)];
        tod = nullptr;
        // tod points into myTutObjects, so that list must not grow or shrink while a step is up.
        for (const TutObjData& o : myTutObjects)
            if (o.ing_id == step.tutObjId) {
                tod = &o;
                break;
            }
        if (!tod) {
            // Refused at load for shipped content; a hand-made scene stays on this step.
            Log::Error(
                fmt::format("Tutorial {} step {} at '{}' points at object {}, which the "
                            "counter does not list",
                            runningId, tutPhaseIndex + 1, node()->name, step.tutObjId));
            co_return;
        }
        if (Node* bl = blackLayer.Get()) {
            bl->SetPosition(tod->bL_Position);
            bl->SetRotation(tod->bL_Rotaion);
            bl->SetLocalScale(tod->bL_LocalScale);
            bl->SetActive(true);
            // After showing it: switching a collider under a hidden node does not hold once
            // the node shows.
            if (Collider* c = bl->GetComponent<Collider>()) c->SetEnabled(step.clickOnBL);
        }
        // SetMessage reads the step at tutPhaseIndex, so it has to run before the increment below.
        SetMessage(true);
        ShowHand(true);
        // From here the index is the count of steps shown: 1 while the first step is up, 2 while
        // the second is.
        ++tutPhaseIndex;
        co_await WaitUntil([] { return showNext; });
        // The hand goes while tod still points at this step's object; the overlay and message stay
        // up until the next step replaces them.
        ShowHand(false);
        StartRoutine(StartShowingTut(0.1f));
        co_return;
    }
    // Reached only past the last step, so a tutorial ended early through DisableTut is not marked
    // and can play again.
    Prefs::Shared().SetString(SavedKey(runningId), "true");
    ++finished;
    Log::Info(fmt::format("Tutorial {} finished at '{}'", runningId, node()->name));
    DisableTut();
}

// Each slot gets the step's text, but only the one at the step's position is turned on. Passing
// false, or an index past the last step, hides them all.
void TutorialManager::SetMessage(bool enable) {
    const TutDetails* step = tutPhaseIndex < static_cast<int>(curTutDetail.size())
                                 ? &curTutDetail[static_cast<std::size_t>(tutPhaseIndex)]
                                 : nullptr;
    for (const MessageTxtInfo& m : messageInfo) {
        if (!m.myObj) continue;
        if (enable && step) {
            m.myObj->SetActive(m.myPos == step->myTxtPos);
            if (Text* t = m.myObj->GetComponent<Text>()) t->SetText(step->MyTxt);
        } else {
            m.myObj->SetActive(false);
        }
    }
}

void TutorialManager::ShowHand(bool shown) {
    if (tod) SetShown(tod->handImg.Get(), shown);
}

void TutorialManager::DisableTut() {
    ++disableRequests;
    // A manager with nothing on screen stops here, otherwise it would clear the shared flag under
    // another counter's tutorial.
    if (!showing) return;
    SetShown(blackLayer.Get(), false);
    SetMessage(false);
    isTutRunning = false;
    showing = false;
    if (onScreen.Get() == this) onScreen.Reset();
    ShowHand(false);
    // Ends the routine waiting on showNext, so a later signal cannot bring up the next step of a
    // tutorial already closed.
    StopAllRoutines();
}

// Intersects the ray with the plane through the overlay's origin whose normal is its local y axis.
// With the overlay flat and the camera 10 above it looking straight down, along is -1 and the dot
// product below is -10, so t is 10. On false, local is left untouched.
bool TutorialManager::OverlayPoint(const Node* overlay, glm::vec2 screenPos, glm::vec2& local) {
    const Camera* cam = Camera::main();
    if (!cam || !overlay) return false;
    const Ray ray = cam->ScreenPointToRay(screenPos);
    const glm::vec3 origin = overlay->position();
    const glm::vec3 normal = overlay->rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
    const float along = glm::dot(normal, ray.direction);
    // Written as a negated comparison so that a NaN is refused as well as a ray nearly parallel to
    // the plane.
    if (!(std::abs(along) > 1e-6f)) return false;
    const float t = glm::dot(origin - ray.origin, normal) / along;
    if (!(t >= 0.0f) || !std::isfinite(t)) return false;
    // Going to local space takes out the overlay's position, rotation and scale: at scale 2, a hit
    // 0.8 from the centre along x becomes 0.4, inside the cut-out.
    const glm::vec3 p = overlay->InverseTransformPoint(ray.GetPoint(t));
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) return false;
    local = {p.x, p.z};
    return true;
}

bool TutorialManager::PressAllowed(const Node* target, glm::vec2 screenPos) {
    if (!isTutRunning) return true;
    const TutorialManager* m = onScreen.Get();
    if (!m) return true;  // the flag alone, as a test may set it: nothing on screen to keep to
    const Node* overlay = m->blackLayer.Get();
    const int shown = tutPhaseIndex;
    // Between ShowTutorial and its first step (a tenth of a second) nothing is up to follow,
    // and an action then would go unseen by the step that asks for it.
    if (shown < 1 || shown > static_cast<int>(m->curTutDetail.size())) return false;
    // A step may take the dimming away for the rest of it (the picked bottle of tutorial 7):
    // then nothing is hidden from the finger.
    if (!overlay || !overlay->activeInHierarchy()) return true;
    // The step on screen, or the one just finished while the next waits its tenth of a second:
    // the overlay still shows that step's cut-out.
    const TutDetails& step = m->curTutDetail[static_cast<std::size_t>(shown - 1)];
    // On a tap step the target alone decides; where on the overlay the finger lands is not
    // checked.
    if (step.clickOnBL) return target == overlay;
    if (target == overlay) return false;
    glm::vec2 local;
    // local.y holds the overlay's z. The edge counts as inside: (0.3, -0.5) passes and (0.3, 0.51)
    // does not.
    return OverlayPoint(overlay, screenPos, local) && std::abs(local.x) <= 0.5f &&
           std::abs(local.y) <= 0.5f;
}
