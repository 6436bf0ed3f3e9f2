// CashHandler: the payment station. The kitchen opens it with the order's bill; a coin toss
// picks how this customer pays:
//   - card: the terminal's four keys show the bill's digits mixed with filler digits, the
//     player types the bill and presses OK;
//   - cash: the customer has handed over 10 to 149 more than the bill, and the player gives
//     back the exact change with notes from the drawer (tap a drawer note to give one, tap a
//     given note to take it back).
// Either way the payment ends in the success sequence: the bill joins the coins, the camera
// shows the customer, the bag appears, the celebration plays and the level is won.
//
// The bill lives only in the terminal's price display (TotalPrice reads it back). `count`
// lets the success sequence start once per payment, whether OK or the last note started it.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "game/serving/BtnConfig.h"

class Animator;
class Text;
template <class T>
class Fields;

class CashHandler final : public Behaviour {
public:
    // One note of the drawer. Its node's name is its worth; its first child is the model
    // that is copied when the note is given; its child "LiftPos" is where a copy rises to.
    struct BankNote {
        Handle<Node> intractiveNote;
        glm::vec3 NotePos() const;
        int Worth() const;  // -1 when the name is no number
        glm::vec3 LiftPos() const;
        Node* ChildNote() const;  // null (and logged) without a note
        Node* MakeCopy() const;
        static void Describe(Fields<BankNote>& f);
    };
    // One change slot on the counter and the copy resting in it or on its way.
    struct NotePosInfo {
        Handle<Node> flyTransform;
        Handle<Node> myPosHolder;
        int bankNoteWorth = -1;
        bool IAmFree() const;
        static void Describe(Fields<NotePosInfo>& f);
    };

    static CashHandler* Instance();

    bool canDoPayment = false;
    Handle<Text> cMacPriceTxt;
    Handle<Text> cMacPayedTxt;
    Handle<Text> cMacChangeTxt;
    Handle<Node> cCardObj;
    Handle<Node> winPartical;
    Handle<Animator> cCardMachinAnim;
    Handle<Animator> myTrayAnim;
    Handle<Text> ccPriceText;
    Handle<Text> ccPaymentText;
    int customerPayedAmount = 0;
    int notePrice = 0;
    std::vector<BtnConfig> guessBtns;
    BtnConfig okBtn;
    // Shown over the OK key while it cannot be pressed (the typed amount is not the bill).
    Handle<Node> okBtnOff;
    std::vector<BankNote> myNotes;
    std::vector<NotePosInfo> noteFlypos;
    std::vector<int> leters;
    int randMachine = 0;  // 1 cash, 0 card
    int count = 0;
    int curNoteFlyIndex = 0;
    std::vector<Handle<Node>> usedNotes;

    int TotalPrice() const;
    int PayablePrice() const;
    int MyChange() const { return customerPayedAmount - TotalPrice() - notePrice; }

    static void Describe(Fields<CashHandler>& f);
    void Awake() override;
    void OnDestroy() override;

    void SetTotalPrice(int amount);
    void AmountBtnClicked(int btnNumber);
    void OkBtnPressed();
    void ResetCMachine();

    // --- bank notes ----------------------------------------------------------------------------
    void TapOnPaisa(int peseAmount);
    int CheckEmptySpot();
    void GetThisPesaBack(int indx);

    // Success sequences started (read by tests and the bot).
    int successStarts = 0;

private:
    static inline CashHandler* instance = nullptr;
    int GetRandomNumber(const std::vector<int>& except);
    void SetCCInteract(bool able);
    // The entry shows exactly the bill.
    bool EntryIsTheBill() const;
    // OK takes presses, and looks it, only when true.
    void SetOkUsable(bool usable);
    void ShowChange();
    void StartSuccess();
    Routine ShowGameOver();
    Routine PickTheNote(BankNote thisNote, int slot);
    Routine ReturnTheNote(int index);

    // Notes on their way out or back, so leaving mid-payment takes them away as well.
    std::vector<RoutineRef> noteRoutines;
    std::vector<Handle<Node>> movingNotes;
};
