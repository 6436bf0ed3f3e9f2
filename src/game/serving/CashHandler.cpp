/*
 * Runs the payment for an order, by card or by cash as chance decides. SetTotalPrice opens it: the
 * bill is written to a label, from which it is also read back, and the keys or the cash tray are
 * made ready. With a card, the keys build an entry that must match the bill before OK pays. With
 * cash, notes fly as routines between the drawer and a fixed set of slots until the change is
 * right. Both ways end in ShowGameOver, which adds the coins and calls ResetCMachine for the next
 * bill.
 */
#include "game/serving/CashHandler.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>
#include <glm/gtx/norm.hpp>

#include "engine/anim/Animator.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/core/UtilClass.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/orders/OrderMachine.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/CameraController.h"
#include "game/serving/CollectionHandler.h"
#include "platform/Random.h"

// --- records -----------------------------------------------------------------------------------

void CashHandler::BankNote::Describe(Fields<BankNote>& f) {
    f.Field("intractiveNote", &BankNote::intractiveNote, Required);
}

void CashHandler::NotePosInfo::Describe(Fields<NotePosInfo>& f) {
    f.Field("flyTransform", &NotePosInfo::flyTransform, Required);
}

namespace {
// Whole decimal numbers only: "105" is 105, "" or "10a" is nothing.
bool ParseInt(const std::string& s, int& out) {
    // For "10a", from_chars has already stored 10 when the end check fails, so callers may use out
    // only after a true result. A number too large for an int fails as well.
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A missing label, an empty text and a text that is no number all read as 0.
int ReadInt(const Handle<Text>& t) {
    const Text* p = t.Get();
    int v = 0;
    return p && ParseInt(p->text, v) ? v : 0;
}

void Write(const Handle<Text>& t, int value) {
    if (Text* p = t.Get()) p->SetText(std::to_string(value));
}

void PlayState(const Handle<Animator>& a, const std::string& state) {
    if (Animator* p = a.Get()) p->Play(state);
}

void PlayOn(Node* n, const std::string& state) {
    if (Animator* a = n ? n->GetComponent<Animator>() : nullptr) a->Play(state);
}

void Sfx(Sound s, Node* on) {
    if (AudioController* ac = AudioController::Instance) ac->PlaySfxSound(s, on);
}

// The limit is on the squared distance, so it means closer than 0.00001 units. MoveTowards lands
// on its target, which lets the flight loops end.
bool At(const Node* n, const glm::vec3& p) {
    return glm::distance2(n->position(), p) < 1e-10f;
}

// One step of at most maxStep towards target, landing on it when closer than that.
void MoveTowards(Node* n, const glm::vec3& target, float maxStep) {
    n->SetPosition(UtilClass::MoveTowards(n->position(), target, maxStep));
}

// Searches depth first, a node before its children, and returns the first match in child order.
CashHandler* FindInScene(Node* n) {
    if (!n) return nullptr;
    if (auto* c = n->GetComponent<CashHandler>()) return c;
    for (std::size_t i = 0; i < n->childCount(); ++i)
        if (CashHandler* c = FindInScene(n->GetChild(i))) return c;
    return nullptr;
}
}  // namespace

glm::vec3 CashHandler::BankNote::NotePos() const {
    const Node* n = intractiveNote.Get();
    return n ? n->position() : glm::vec3(0.0f);
}

// The worth of a note is the name of its node, so a drawer note named "50" is worth 50. Renaming
// the node changes the money; a name that is no whole number gives -1.
int CashHandler::BankNote::Worth() const {
    const Node* n = intractiveNote.Get();
    int v = -1;
    return n && ParseInt(n->name, v) ? v : -1;
}

// Without a child named "LiftPos" the note's own position serves, and the first leg of the flight
// has no distance to cover.
glm::vec3 CashHandler::BankNote::LiftPos() const {
    const Node* n = intractiveNote.Get();
    const Node* lift = n ? n->Find("LiftPos") : nullptr;
    return lift ? lift->position() : NotePos();
}

// The first child is the one that gets copied, so the order of a drawer note's children matters: a
// "LiftPos" marker must not come first.
Node* CashHandler::BankNote::ChildNote() const {
    Node* n = intractiveNote.Get();
    if (!n || n->childCount() == 0) {
        Log::Error("The intractive note is not assigned so we dont give you the correct child");
        return nullptr;
    }
    return n->GetChild(0);
}

Node* CashHandler::BankNote::MakeCopy() const {
    Node* child = ChildNote();
    return child ? Instantiate(child, intractiveNote.Get()) : nullptr;
}

// A slot whose note is being destroyed already counts as free, so it need not wait until the node
// is gone.
bool CashHandler::NotePosInfo::IAmFree() const {
    const Node* n = myPosHolder.Get();
    return !n || n->IsDestroying();
}

// --- behaviour ---------------------------------------------------------------------------------

void CashHandler::Describe(Fields<CashHandler>& f) {
    f.Field("cMacPriceTxt", &CashHandler::cMacPriceTxt, Required)
        .Field("cMacPayedTxt", &CashHandler::cMacPayedTxt, Required)
        .Field("cMacChangeTxt", &CashHandler::cMacChangeTxt, Required)
        .Field("cCardObj", &CashHandler::cCardObj, Required)
        .Field("winPartical", &CashHandler::winPartical)
        .Field("cCardMachinAnim", &CashHandler::cCardMachinAnim)
        .Field("myTrayAnim", &CashHandler::myTrayAnim)
        .Field("ccPriceText", &CashHandler::ccPriceText, Required)
        .Field("ccPaymentText", &CashHandler::ccPaymentText, Required)
        .Field("guessBtns", &CashHandler::guessBtns, Required)
        .Field("okBtn", &CashHandler::okBtn, Required)
        .Field("okBtnOff", &CashHandler::okBtnOff)
        .Field("myNotes", &CashHandler::myNotes, Required)
        .Field("noteFlypos", &CashHandler::noteFlypos, Required)
        .Method("AmountBtnClicked", &CashHandler::AmountBtnClicked)
        .Method("OkBtnPressed", &CashHandler::OkBtnPressed)
        .Method("TapOnPaisa", &CashHandler::TapOnPaisa)
        .Method("ResetCMachine", &CashHandler::ResetCMachine);
}
CARHOP_REGISTER_COMPONENT(CashHandler);

// Falls back to a search of the active scene, which also finds a handler whose Awake has not yet
// set the pointer. A handler under destruction is not handed out.
CashHandler* CashHandler::Instance() {
    if (instance && !instance->IsDestroying()) return instance;
    instance = nullptr;
    if (Engine* e = Engine::Current())
        if (Scene* s = e->ActiveScene()) instance = FindInScene(s->Root());
    return instance;
}

void CashHandler::Awake() {
    if (!instance) instance = this;
    canDoPayment = false;
    if (Node* n = cCardObj.Get()) n->SetActive(false);
    // The click listeners hold a handle instead of this, so a click that arrives after the handler
    // is gone does nothing.
    const Handle<CashHandler> self(this);
    for (std::size_t j = 0; j < guessBtns.size(); ++j) {
        // Key numbers start at 1: the button at index 0 sends 1, and AmountBtnClicked subtracts it
        // again.
        const int key = static_cast<int>(j) + 1;
        if (Button* b = guessBtns[j].myBtn.Get())
            b->onClick.AddListener([self, key] {
                if (CashHandler* c = self.Get()) c->AmountBtnClicked(key);
            });
        if (EventTrigger* t = guessBtns[j].MyTrigger()) {
            // The key is captured by value, so the listener does not depend on where guessBtns
            // keeps its elements.
            const BtnConfig k = guessBtns[j];
            t->onPointerDown.AddListener([k] { k.BtnPressDown(); });
            t->onPointerUp.AddListener([k] { k.BtnReleaseUp(); });
        }
    }
    if (EventTrigger* t = okBtn.MyTrigger()) {
        const BtnConfig k = okBtn;
        t->onPointerDown.AddListener([k] { k.BtnPressDown(); });
        t->onPointerUp.AddListener([k] { k.BtnReleaseUp(); });
    }
    if (Button* b = okBtn.myBtn.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self] {
            if (CashHandler* c = self.Get()) c->OkBtnPressed();
        });
    }
}

void CashHandler::OnDestroy() {
    if (instance == this) instance = nullptr;
}

int CashHandler::TotalPrice() const {
    return ReadInt(ccPriceText);
}

int CashHandler::PayablePrice() const {
    return ReadInt(ccPaymentText);
}

void CashHandler::ShowChange() {
    Write(cMacChangeTxt, MyChange());
}

void CashHandler::SetTotalPrice(int amount) {
    if (amount < 0) {
        // Prices are never negative in checked content; a negative bill would pay the player
        // for nothing and cannot be typed on the keys.
        Log::Error(fmt::format("A bill of {} coins is no bill; taken as 0", amount));
        amount = 0;
    }
    // A 1 means cash and a 0 means the card terminal; TapOnPaisa and ShowGameOver go by this value
    // later.
    randMachine = Random::Shared().Int(2);
    if (CameraController* cc = CameraController::instance)
        cc->ShiftCameTo(randMachine == 1 ? CamPos::CashMachine : CamPos::CreditCard);
    Write(ccPriceText, amount);
    if (Text* t = ccPaymentText.Get()) t->SetText("");
    Write(cMacPriceTxt, amount);
    // TotalPrice reads the label written above, so that write has to come first. The customer
    // hands over at least 10 more than the bill, so a cash payment does not open with nothing to
    // give back.
    customerPayedAmount = TotalPrice() + Random::Shared().Range(10, 150);
    Write(cMacPayedTxt, customerPayedAmount);
    ShowChange();
    if (randMachine == 1) {
        if (OrderMachine* om = OrderMachine::instance) om->DisableMenuScreen(true);
        PlayState(myTrayAnim, SharedPref::CashTrayOpen);
    } else {
        if (Node* n = cCardObj.Get()) n->SetActive(true);
        // The bill's own digits go on the keys first, repeats included, and unused digits fill up
        // to four. A bill of 105 gives 1, 0, 5 and perhaps 7; a bill of 11 gives two keys with 1
        // and two others.
        leters.clear();
        if (const Text* t = ccPriceText.Get())
            for (char ch : t->text)
                if (ch >= '0' && ch <= '9') leters.push_back(ch - '0');
        while (leters.size() < 4) {
            Log::Error("called");
            leters.push_back(GetRandomNumber(leters));
        }
        // Without the shuffle the keys would spell out the bill from left to right.
        UtilClass::Shuffle(leters);
        for (std::size_t i = 0; i < 4 && i < guessBtns.size(); ++i)
            if (Text* label = guessBtns[i].MyTxt()) label->SetText(std::to_string(leters[i]));
    }
    canDoPayment = true;
    // This switches OK on along with the digit keys, so OK has to be switched off after it, as the
    // entry is still empty.
    SetCCInteract(true);
    if (EventTrigger* t = okBtn.MyTrigger()) t->SetEnabled(false);
    SetOkUsable(false);
}

bool CashHandler::EntryIsTheBill() const {
    const Text* entry = ccPaymentText.Get();
    const Text* bill = ccPriceText.Get();
    // The texts, not their numbers: an empty entry reads 0 and must not pay a bill of 0.
    return entry && bill && !entry->text.empty() && entry->text == bill->text;
}

// The node okBtnOff is shown exactly when the button cannot be pressed.
void CashHandler::SetOkUsable(bool usable) {
    if (Button* b = okBtn.myBtn.Get()) b->SetInteractable(usable);
    if (Node* off = okBtnOff.Get()) off->SetActive(!usable);
}

// Draws a filler digit from 1 to 9, so a key shows 0 only when the bill contains one.
int CashHandler::GetRandomNumber(const std::vector<int>& except) {
    // Nine digits and at most three taken: a free one always exists, and a fair source
    // finds it in a few draws. The bound keeps a rigged source from hanging the game.
    auto taken = [&except](int d) {
        return std::find(except.begin(), except.end(), d) != except.end();
    };
    for (int tries = 0; tries < 1000; ++tries) {
        const int d = Random::Shared().Range(1, 10);
        if (!taken(d)) return d;
    }
    for (int d = 1; d <= 9; ++d)
        if (!taken(d)) return d;
    return 9;
}

void CashHandler::SetCCInteract(bool able) {
    auto apply = [able](const BtnConfig& k) {
        if (EventTrigger* t = k.MyTrigger()) t->SetEnabled(able);
        if (Button* b = k.myBtn.Get()) b->SetInteractable(able);
    };
    for (const BtnConfig& k : guessBtns) apply(k);
    apply(okBtn);
}

void CashHandler::AmountBtnClicked(int btnNumber) {
    if (!canDoPayment) return;
    if (btnNumber < 1 || btnNumber > static_cast<int>(guessBtns.size())) return;
    Sfx(Sound::BtnClick, node());
    const int d = guessBtns[static_cast<std::size_t>(btnNumber - 1)].Assignednumber();
    Text* entry = ccPaymentText.Get();
    if (!entry) return;
    const int payable = PayablePrice();
    // An entry that reads 0 is replaced, not extended, so no leading zero builds up. For a bill of
    // 105 the keys 1, 0, 5 give "1", "10", "105".
    entry->SetText(payable == 0 ? std::to_string(d) : std::to_string(payable) + std::to_string(d));
    // An entry above the bill starts over: for 105, the keys 5, 1, 0 lead to 510, which is
    // cleared.
    if (PayablePrice() > TotalPrice()) entry->SetText("");
    // OK is usable exactly while the entry is the bill: a digit past it clears the entry and
    // takes OK back, so a wrong number typed after the right one cannot pay.
    SetOkUsable(EntryIsTheBill());
}

void CashHandler::OkBtnPressed() {
    // OK is only live during a card payment; a stray call at rest must not pay a stale bill.
    if (!canDoPayment) return;
    if (!EntryIsTheBill()) {
        Log::Info(fmt::format("OK refused: '{}' typed for a bill of {}",
                              ccPaymentText ? ccPaymentText->text : std::string(), TotalPrice()));
        return;
    }
    // canDoPayment stays true until ShowGameOver has passed its first wait, so count is what keeps
    // a second press before then from paying twice.
    if (count == 0) {
        Sfx(Sound::BtnClick, node());
        Log::Error("Ok preseed");
        SetCCInteract(false);
        PlayState(cCardMachinAnim, SharedPref::CardSwipAnim);
        ++successStarts;
        StartRoutine(ShowGameOver());
    }
    ++count;
}

// The cash counterpart of OkBtnPressed. Setting count to 1 keeps another note that lands later
// from starting a second success.
void CashHandler::StartSuccess() {
    count = 1;
    ++successStarts;
    StartRoutine(ShowGameOver());
}

Routine CashHandler::ShowGameOver() {
    Log::Error("Called this corrutine");
    co_await EndOfFrame();
    // The bill is read back from its label here, so the label must keep its text until this point.
    GameManager::SetCoinsCount(GameManager::GetCoinsCount() + TotalPrice());
    canDoPayment = false;
    // Just the card payment waits here, before the camera leaves the terminal.
    if (randMachine == 0) co_await Wait(0.917f);
    if (CameraController* cc = CameraController::instance) cc->ShiftCameTo(CamPos::CustomerView);
    co_await Wait(1.2f);
    if (CollectionHandler* ch = CollectionHandler::Instance())
        if (Node* bag = ch->foodBag.Get()) bag->SetActive(true);
    co_await Wait(1.0f);
    Sfx(Sound::WinSound, node());
    if (Node* p = winPartical.Get()) p->SetActive(true);
    co_await Wait(2.5f);
    if (Node* p = winPartical.Get()) p->SetActive(false);
    if (GameManager* gm = GameManager::instance) gm->EnableGameWin();
    ResetCMachine();
}

// Returns the machine to rest: animations, card, notes, slots and the sum given. It is also what
// clears up when a payment is left halfway.
void CashHandler::ResetCMachine() {
    count = 0;
    PlayState(myTrayAnim, SharedPref::TrayDefaultPos);
    PlayState(cCardMachinAnim, SharedPref::NothingState);
    if (Node* n = cCardObj.Get()) n->SetActive(false);
    for (const Handle<Node>& h : usedNotes)
        if (Node* n = h.Get(); n && !n->IsDestroying()) Destroy(n);
    usedNotes = {};
    // Notes still moving belong to no list above; stop them and take them away too, so that
    // leaving mid-payment leaves no note and no reserved slot behind.
    for (RoutineRef r : noteRoutines) StopRoutine(r);
    noteRoutines.clear();
    // A note on its way back can be in usedNotes and movingNotes at once, so the IsDestroying test
    // keeps it from being destroyed twice.
    for (const Handle<Node>& h : movingNotes)
        if (Node* n = h.Get(); n && !n->IsDestroying()) Destroy(n);
    movingNotes.clear();
    for (NotePosInfo& s : noteFlypos) {
        s.myPosHolder.Reset();
        s.bankNoteWorth = -1;
    }
    notePrice = 0;
}

// --- bank notes --------------------------------------------------------------------------------

void CashHandler::TapOnPaisa(int peseAmount) {
    Log::Error("Paisa is clicked");
    // The drawer only takes taps while a cash payment is open; the card terminal has its keys.
    if (!canDoPayment || randMachine != 1) return;
    // Once the exact sum is out, further taps are refused. Going over is allowed: with 60 due, two
    // notes of 50 make 100, and the player has to take one back. Notes still in the air already
    // count.
    if (customerPayedAmount - TotalPrice() == notePrice) return;
    Sfx(Sound::ItemClick, node());
    curNoteFlyIndex = CheckEmptySpot();
    if (curNoteFlyIndex == -1) return;
    for (const BankNote& n : myNotes)
        if (n.Worth() == peseAmount) {
            // Finished routines are dropped before a new one is added, so the list does not grow
            // with each tap of a long payment.
            noteRoutines.erase(std::remove_if(noteRoutines.begin(), noteRoutines.end(),
                                              [](RoutineRef r) { return !r.IsRunning(); }),
                               noteRoutines.end());
            noteRoutines.push_back(StartRoutine(PickTheNote(n, curNoteFlyIndex)));
            return;
        }
}

// Returns the index of the first free slot, or -1 when all are taken, in which case the tap has no
// effect.
int CashHandler::CheckEmptySpot() {
    for (std::size_t i = 0; i < noteFlypos.size(); ++i) {
        if (noteFlypos[i].IAmFree()) return static_cast<int>(i);
        Log::Error("not free");
    }
    return -1;
}

namespace {
// Removes the first entry with the same id; a handle that is not in the list changes nothing.
void Forget(std::vector<Handle<Node>>& list, const Handle<Node>& h) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Id() == h.Id()) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}
}  // namespace

// The note is taken by value, because the routine outlives the call and a reference parameter
// would tie it to the caller's loop. It flies a copy from the drawer to the lift point and on to
// the slot, while the original stays in the drawer.
Routine CashHandler::PickTheNote(BankNote thisNote, int slot) {
    const int worth = thisNote.Worth();
    // Counted at take-off, not on landing, so the change shown and the check in TapOnPaisa include
    // notes still flying.
    notePrice += worth;
    ShowChange();
    const Handle<Node> copy = thisNote.MakeCopy();
    if (!copy) co_return;
    // The slot is taken before the first wait, so another tap cannot be given the same one while
    // this note is on its way.
    noteFlypos[static_cast<std::size_t>(slot)].myPosHolder = copy;
    noteFlypos[static_cast<std::size_t>(slot)].bankNoteWorth = worth;
    movingNotes.push_back(copy);
    copy->SetActive(true);
    // While it flies the copy takes no taps, and must not swallow a quick second tap on the
    // drawer note beneath it either: its collider joins in only once it rests.
    if (auto* col = copy->GetComponent<BoxCollider>()) col->SetEnabled(false);
    co_await EndOfFrame();
    const glm::vec3 lift = thisNote.LiftPos();
    // The handle is read again after each wait, since the note may have been destroyed in between;
    // the loop then ends and the routine leaves.
    for (Node* c = copy.Get(); c && !At(c, lift); c = copy.Get()) {
        MoveTowards(c, lift, 0.3f * Time::deltaTime);
        co_await EndOfFrame();
    }
    if (!copy) co_return;
    PlayOn(copy.Get(), "CashFlip");
    Node* target = noteFlypos[static_cast<std::size_t>(slot)].flyTransform.Get();
    // A slot without a target leaves the note resting at the lift point.
    const glm::vec3 to = target ? target->position() : lift;
    for (Node* c = copy.Get(); c && !At(c, to); c = copy.Get()) {
        MoveTowards(c, to, 0.5f * Time::deltaTime);
        co_await EndOfFrame();
    }
    Node* c = copy.Get();
    if (!c) co_return;
    // At rest the note passes from movingNotes to usedNotes, and from now on a tap on it sends it
    // back.
    Forget(movingNotes, copy);
    if (auto* col = c->GetComponent<BoxCollider>()) col->SetEnabled(true);
    if (auto* ih = c->GetComponent<InteractionHandler>()) {
        ih->SetEnabled(true);
        const Handle<CashHandler> self(this);
        ih->actionOnMouseDown.AddListener([self, slot] {
            if (CashHandler* h = self.Get()) h->GetThisPesaBack(slot);
        });
    }
    usedNotes.push_back(copy);
    // With 60 due and a 50 and a 10 in the air, the first to land can already find the change
    // right. The test of count keeps the second from starting the success again.
    if (MyChange() == 0 && count == 0) StartSuccess();
}

void CashHandler::GetThisPesaBack(int indx) {
    Sfx(Sound::ItemClick, node());
    // When the exact sum is out, notes can no longer be taken back, since the payment is about to
    // succeed.
    if (customerPayedAmount - TotalPrice() == notePrice) return;
    if (indx < 0 || indx >= static_cast<int>(noteFlypos.size())) return;
    if (noteFlypos[static_cast<std::size_t>(indx)].IAmFree()) return;
    Log::Error("Here take it back you ...!!!");
    noteRoutines.push_back(StartRoutine(ReturnTheNote(indx)));
}

// The way out in reverse: from the slot to the lift point at 0.5 units a second, then home at 0.3,
// where the copy is destroyed. The slot is held by reference across waits, so noteFlypos must not
// be resized while notes move.
Routine CashHandler::ReturnTheNote(int index) {
    NotePosInfo& slot = noteFlypos[static_cast<std::size_t>(index)];
    const Handle<Node> copy = slot.myPosHolder;
    if (Node* c = copy.Get())
        if (auto* col = c->GetComponent<BoxCollider>()) col->SetEnabled(false);
    co_await EndOfFrame();
    const BankNote* note = nullptr;
    // The slot remembers just the worth, so the first drawer note of the same worth becomes the
    // destination.
    for (const BankNote& n : myNotes)
        if (n.Worth() == slot.bankNoteWorth) {
            note = &n;
            break;
        }
    if (!note || !copy) {
        slot.myPosHolder.Reset();
        slot.bankNoteWorth = -1;
        if (Node* c = copy.Get()) Destroy(c);
        co_return;
    }
    const BankNote home = *note;
    notePrice -= home.Worth();
    ShowChange();
    PlayOn(copy.Get(), SharedPref::CashFlipReverse);
    movingNotes.push_back(copy);
    const glm::vec3 lift = home.LiftPos();
    for (Node* c = copy.Get(); c && !At(c, lift); c = copy.Get()) {
        MoveTowards(c, lift, 0.5f * Time::deltaTime);
        co_await EndOfFrame();
    }
    if (!copy) co_return;
    // The slot is freed only when the note has reached the lift point, so a new note does not fly
    // into one that is still leaving.
    slot.myPosHolder.Reset();
    slot.bankNoteWorth = -1;
    Forget(usedNotes, copy);
    const glm::vec3 home_pos = home.NotePos();
    for (Node* c = copy.Get(); c && !At(c, home_pos); c = copy.Get()) {
        Log::Error("In the loop to go to the fly position");
        MoveTowards(c, home_pos, 0.3f * Time::deltaTime);
        co_await EndOfFrame();
    }
    Forget(movingNotes, copy);
    if (Node* c = copy.Get()) Destroy(c);
    // Taking a note back can complete the payment too: with 60 due and 50, 10 and 20 given,
    // returning the 20 leaves the exact sum.
    if (MyChange() == 0 && count == 0) StartSuccess();
}
