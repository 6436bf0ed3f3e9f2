// SoundsData: the authored sounds table (content/SoundsData.json), one entry per Sound.
//
//   { "last_length": 17,
//     "AllSounds": [ { "name": "MainMenu", "sName": "MainMenu", "clip": "audio/music_menu.wav",
//                      "loop": true, "voulme": 0.6 }, ... ] }
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/presentation/SoundsNames.h"

template <class T>
class Fields;

struct SoundsInfo {
    std::string name;
    Sound sName = Sound::MainMenu;
    std::string clip;  // content path of a WAV file; empty: silent
    bool loop = false;
    float voulme = 1.0f;
    static void Describe(Fields<SoundsInfo>& f);
};

struct SoundsData {
    static constexpr const char* kFile = "SoundsData.json";
    std::vector<SoundsInfo> AllSounds;
    int last_length = 0;
    static void Describe(Fields<SoundsData>& f);

    // The content tools' rule: when the table is not empty and its length changed since the
    // last validation, renumber every entry after its index and name it after its Sound.
    void Validate();
    // First entry whose sName is s; null when there is none.
    const SoundsInfo* Find(Sound s) const;

    // Loads the table by its resource name "SoundsData" (content/SoundsData.json), runs the
    // validation and checks that there is exactly one entry per Sound. Null and a message
    // naming the file and the problem on failure.
    static std::optional<SoundsData> Load(std::string* error);
};
