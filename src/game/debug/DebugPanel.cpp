/*
 * Wires the development buttons to coin and level changes, or switches its own node off when
 * testing is not allowed. Typed text passes through ParseLevel into the stored level as it
 * changes, and the set button later hands that level to GameManager.
 */
#include "game/debug/DebugPanel.h"

#include <charconv>
#include <climits>
#include <string>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/core/GameManager.h"

void DebugPanel::Describe(Fields<DebugPanel>& f) {
    f.Field("testingAllowed", &DebugPanel::testingAllowed)
        .Field("btnsPanel", &DebugPanel::btnsPanel, Required)
        .Field("debugBtn", &DebugPanel::debugBtn, Required)
        .Field("addCoinBtn", &DebugPanel::addCoinBtn, Required)
        .Field("setLevelBtn", &DebugPanel::setLevelBtn, Required)
        .Field("levelInputField", &DebugPanel::levelInputField, Required);
}
CARHOP_REGISTER_COMPONENT(DebugPanel);

void DebugPanel::Awake() {
    if (debugSwitch) testingAllowed = true;
    if (!testingAllowed) {
        node()->SetActive(false);
        return;
    }
    const auto bind = [](const Handle<Button>& h, auto fn) {
        if (Button* b = h.Get()) {
            // Listeners already on the button are dropped first, so one press runs only the
            // handler added here.
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener(fn);
        }
    };
    bind(debugBtn, [this] { DebugBtnPress(); });
    bind(addCoinBtn, [this] { AddTestCoins(); });
    bind(setLevelBtn, [this] { SetLevel(); });
    if (InputField* field = levelInputField.Get())
        field->onValueChanged.AddListener([this](const std::string&) { CheckValueChange(); });
}

void DebugPanel::DebugBtnPress() {
    if (Node* panel = btnsPanel.Get()) panel->SetActive(!panel->activeInHierarchy());
}

bool DebugPanel::ParseLevel(const std::string& text, int& into) {
    // Nine digits at most, so the largest value, 999999999, fits a 32-bit int and the conversion
    // cannot overflow.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    int v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    if (v < 1) return false;
    into = v;
    return true;
}

void DebugPanel::CheckValueChange() {
    // Unusable text keeps the last good level: after "12", typing "12a" leaves 12.
    if (InputField* field = levelInputField.Get()) ParseLevel(field->text(), level);
}

void DebugPanel::SetLevel() {
    GameManager::SetHighestLevel(level);
    if (GameManager* gm = GameManager::instance) gm->SetLevelBar();
}

void DebugPanel::AddTestCoins() {
    // Pressed often enough the sum would wrap to a negative balance; it stops at the top.
    const int coins = GameManager::GetCoinsCount();
    // Compared by subtraction, since the sum itself could overflow: a balance above 2147482647
    // becomes 2147483647.
    GameManager::SetCoinsCount(coins > INT_MAX - kTestCoins ? INT_MAX : coins + kTestCoins);
}
