/*
 * Plays music and effects by looking up a Sound in the session's table and scaling the entry's
 * volume by a level in percent. Awake settles which copy stays and finds the table; Start then
 * reads the saved levels, creates the music source and starts the menu music. Effects use a source
 * on the caller's node, added at first use.
 */
#include "game/presentation/AudioController.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/core/GameSession.h"
#include "game/core/SharedPref.h"

void AudioController::Describe(Fields<AudioController>& f) {
    f.Method("SetSoundLevel", &AudioController::SetSoundLevel)
        .Method("SetMusicLevel", &AudioController::SetMusicLevel);
}
CARHOP_REGISTER_COMPONENT(AudioController);

void AudioController::Awake() {
    if (Instance && Instance != this) {
        Log::Error("Extra Referance");
        // The node may outlive this call, so the flag keeps Start from adding a source and playing
        // music on a copy that is going.
        duplicate = true;
        Destroy(node());
        return;
    }
    Instance = this;
    Engine::Get().DontDestroyOnLoad(node());
    // The table is pointed to, not copied, so the session has to outlive its use here.
    if (const GameSession* session = GameSession::Current())
        sFX = &session->sounds;
    else
        Log::Error("No game session is open: the game stays silent");
}

void AudioController::Start() {
    if (duplicate) return;
    // Volumes in percent; a saved value outside reads as the nearest end.
    soundLevel = std::clamp(Prefs::Shared().GetInt(SharedPref::SoundLevel, 100), 0, 100);
    musicLevel = std::clamp(Prefs::Shared().GetInt(SharedPref::MusicLevel, 100), 0, 100);
    bgSource = node()->AddComponent<AudioSource>();
    bgSource->playOnAwake = false;
    PlayBgMusic(Sound::MainMenu);
}

void AudioController::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

const SoundsInfo* AudioController::Lookup(Sound name) const {
    const SoundsInfo* e = sFX ? sFX->Find(name) : nullptr;
    if (!e) Log::Error("No sound entry for " + std::string(SoundsNames::Name(name)));
    return e;
}

void AudioController::PlayBgMusic(Sound name) {
    const SoundsInfo* e = Lookup(name);
    // bgSource is null until Start has run; a request before that is dropped.
    if (!e || !bgSource) return;
    // Asking for the clip already set leaves it playing from where it is; only the volume is
    // applied again.
    if (bgSource->clip() != e->clip) {
        currentBgClip = *e;
        bgSource->SetClip(e->clip);
        bgSource->SetLoop(e->loop);
    }
    SetBgMusicLevel(musicLevel);
    if (!bgSource->isPlaying()) bgSource->Play();
}

void AudioController::PlaySfxSound(Sound name, Node* btnObj) {
    if (!btnObj) return;
    AudioSource* src = btnObj->GetComponent<AudioSource>();
    if (!src) {
        src = btnObj->AddComponent<AudioSource>();
        src->playOnAwake = false;
    }
    const SoundsInfo* e = Lookup(name);
    if (!e) return;
    if (src->clip() != e->clip) {
        src->SetClip(e->clip);
        src->SetLoop(e->loop);
    }
    // A loop that is already running carries on undisturbed, while a one-shot effect starts again
    // on each request.
    if (!src->isPlaying() || !e->loop) {
        // An entry volume of 0.8 at level 50 plays at 0.4. A level change reaches an effect the
        // next time it is started here.
        src->SetVolume(e->voulme * static_cast<float>(soundLevel) / 100.0f);
        src->Play();
    }
}

void AudioController::StopPlaySfx(Node* stopingObj) {
    if (!stopingObj) return;
    AudioSource* src = stopingObj->GetComponent<AudioSource>();
    if (!src || !src->isPlaying()) return;
    src->Stop();
    src->SetClip("");
    src->SetLoop(false);
    src->SetVolume(0.0f);
}

void AudioController::SetBgMusicLevel(int level) {
    // Takes a percentage and does not save it, unlike SetMusicLevel.
    musicLevel = level;
    if (bgSource) bgSource->SetVolume(currentBgClip.voulme * static_cast<float>(level) / 100.0f);
}

void AudioController::SetSoundLevel(int level) {
    // The argument is a switch, not a percentage: 1 means 100 and any other value means 0.
    soundLevel = level == 1 ? 100 : 0;
    Prefs::Shared().SetInt(SharedPref::SoundLevel, soundLevel);
}

void AudioController::SetMusicLevel(int level) {
    musicLevel = level == 1 ? 100 : 0;
    Prefs::Shared().SetInt(SharedPref::MusicLevel, musicLevel);
    // Applied at once, as the music source is usually already playing.
    SetBgMusicLevel(musicLevel);
}
