/*
 * Switches sound and music between off and on and keeps the buttons' pictures in step. Awake wires
 * the two buttons and keeps their images, Start takes the current levels from the AudioController,
 * and SetSound and SetMusic flip a level, redraw through ShowLevel and pass the result on. Levels
 * are held here as 0 or 100, while the controller's setters are given 0 or 1.
 */
#include "game/progression/SettingPopup.h"

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/Picture.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/PluginsIdSetter.h"
#include "platform/Services.h"

void SettingPopup::Describe(Fields<SettingPopup>& f) {
    f.Field("soundBtn", &SettingPopup::soundBtn, Required)
        .Field("musicBtn", &SettingPopup::musicBtn, Required)
        .Field("closeBtn", &SettingPopup::closeBtn)
        .Field("soundIcoins", &SettingPopup::soundIcoins, Required)
        .Field("soundOffView", &SettingPopup::soundOffView)
        .Field("musicOffView", &SettingPopup::musicOffView)
        .Method("SetSound", &SettingPopup::SetSound)
        .Method("SetMusic", &SettingPopup::SetMusic)
        .Method("CloseBtnPressed", &SettingPopup::CloseBtnPressed)
        .Method("OpenPrivacyPolicyLink", &SettingPopup::OpenPrivacyPolicyLink);
}
CARHOP_REGISTER_COMPONENT(SettingPopup);

void SettingPopup::Awake() {
    if (Button* b = soundBtn.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { SetSound(); });
        // The image is taken from the button itself, as ShowLevel needs it to swap the on and off
        // pictures.
        soundBtnImg = b->GetComponent<Image>();
    }
    if (Button* b = musicBtn.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { SetMusic(); });
        musicBtnImg = b->GetComponent<Image>();
    }
}

void SettingPopup::Start() {
    // Without an AudioController both levels keep their default of 100, so the switches show on.
    if (AudioController* ac = AudioController::Instance) {
        soundLevel = ac->soundLevel;
        musicLevel = ac->musicLevel;
    }
    ShowLevel(soundBtnImg, soundOffView, soundLevel);
    ShowLevel(musicBtnImg, musicOffView, musicLevel);
}

void SettingPopup::ShowLevel(const Handle<Image>& img, const Handle<Node>& offView,
                             int level) const {
    // Only exactly 100 counts as on; a level of 40 would be shown as off. The off view is set
    // before the picture check, so it works even when fewer than two pictures are given.
    if (Node* off = offView.Get()) off->SetActive(level != 100);
    if (soundIcoins.size() < 2) return;
    ShowPicture(img.Get(), soundIcoins[level == 100 ? 1 : 0]);
}

void SettingPopup::SetSound() {
    // Any level other than 100 goes to 100, so a press always changes what the switch shows: 100
    // becomes 0, and 0 or 40 becomes 100.
    soundLevel = soundLevel == 100 ? 0 : 100;
    ShowLevel(soundBtnImg, soundOffView, soundLevel);
    if (AudioController* ac = AudioController::Instance)
        ac->SetSoundLevel(soundLevel == 100 ? 1 : 0);
}

void SettingPopup::SetMusic() {
    musicLevel = musicLevel == 100 ? 0 : 100;
    // The picture changes whether or not a controller exists; without one the new level stays in
    // this popup alone.
    ShowLevel(musicBtnImg, musicOffView, musicLevel);
    if (AudioController* ac = AudioController::Instance)
        ac->SetMusicLevel(musicLevel == 100 ? 1 : 0);
}

void SettingPopup::CloseBtnPressed() {
    // The node is only hidden, so the levels and button wiring are kept for the next opening.
    node()->SetActive(false);
}

void SettingPopup::OpenPrivacyPolicyLink() {
    // The address is a setting of the loading scene, kept for the whole run.
    const PluginsIdSetter* ids = PluginsIdSetter::Instance;
    // A missing settings object and an empty address end the same way, with a log entry and no
    // page opened.
    if (!ids || ids->privacyLink.empty()) {
        Log::Error("No privacy-policy address is set");
        return;
    }
    // The opener refuses anything but web and mail addresses and logs why.
    Services::Url().Open(ids->privacyLink);
}
