// SettingPopup: the settings popup's sound and music switches, showing the saved levels.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

class Button;
class Image;
template <class T>
class Fields;

class SettingPopup final : public Behaviour {
public:
    Handle<Button> soundBtn;
    Handle<Button> musicBtn;
    Handle<Button> closeBtn;
    std::vector<std::string> soundIcoins;  // [0] off, [1] on
    // Shown while the switch is off (a slash and the word "Off"), so off differs from on by
    // more than a colour (optional).
    Handle<Node> soundOffView;
    Handle<Node> musicOffView;
    Handle<Image> soundBtnImg;
    Handle<Image> musicBtnImg;
    int soundLevel = 100;
    int musicLevel = 100;

    static void Describe(Fields<SettingPopup>& f);
    void Awake() override;
    void Start() override;

    void SetSound();
    void SetMusic();
    void CloseBtnPressed();
    void OpenPrivacyPolicyLink();

private:
    void ShowLevel(const Handle<Image>& img, const Handle<Node>& offView, int level) const;
};
