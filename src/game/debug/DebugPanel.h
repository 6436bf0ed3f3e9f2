// DebugPanel: development buttons that grant coins and set the level. It exists only when
// testing is allowed, which a normal run never is: the content leaves testingAllowed off and
// only the --debug switch of the command line turns it on.
#pragma once

#include "engine/core/Behaviour.h"

class Button;
class InputField;
template <class T>
class Fields;

class DebugPanel final : public Behaviour {
public:
    static constexpr int kTestCoins = 1000;

    bool testingAllowed = false;
    Handle<Node> btnsPanel;
    Handle<Button> debugBtn;
    Handle<Button> addCoinBtn;
    Handle<Button> setLevelBtn;
    Handle<InputField> levelInputField;
    int level = 1;

    // Set by the app from --debug before the scene loads; turns testingAllowed on.
    static inline bool debugSwitch = false;

    static void Describe(Fields<DebugPanel>& f);
    void Awake() override;

    void DebugBtnPress();
    void CheckValueChange();
    void SetLevel();
    void AddTestCoins();

    // A level typed into the field: digits only, 1 or more. False leaves `into` alone.
    static bool ParseLevel(const std::string& text, int& into);
};
