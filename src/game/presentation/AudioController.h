// AudioController: music and sound effects by name, with the saved music and effects levels.
// Music runs on one source of its own; an effect plays on a source of the object that asks
// for it, so effects of different objects overlap and a new one on the same object replaces
// the last. One controller lives for the whole run; later copies remove themselves.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/presentation/SoundsData.h"

class AudioSource;
class Node;
template <class T>
class Fields;

class AudioController final : public Behaviour {
public:
    static inline AudioController* Instance = nullptr;
    static void Describe(Fields<AudioController>& f);

    int soundLevel = 100;
    int musicLevel = 100;
    AudioSource* bgSource = nullptr;  // on our own node, which lives as long as we do
    SoundsInfo currentBgClip;
    const SoundsData* sFX = nullptr;  // the session's table; null: silent

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PlayBgMusic(Sound name);
    void PlaySfxSound(Sound name, Node* btnObj);
    void StopPlaySfx(Node* stopingObj);
    void SetBgMusicLevel(int level);
    void SetSoundLevel(int level);
    void SetMusicLevel(int level);

private:
    const SoundsInfo* Lookup(Sound name) const;
    bool duplicate = false;
};
