/*
 * Reads the sounds table from its file and refuses it unless it matches the Sound enum one to one.
 * Load lets the field reader fill the entries, checks the volumes, runs Validate to renumber a
 * table whose length changed, and then checks count, names, clips and duplicates on the result.
 * Find relies on those checks when it returns the first match.
 */
#include "game/presentation/SoundsData.h"

#include "engine/audio/WavInfo.h"
#include "engine/content/Content.h"
#include "engine/content/FieldsImpl.h"

void SoundsInfo::Describe(Fields<SoundsInfo>& f) {
    f.Field("name", &SoundsInfo::name)
        .Field("sName", &SoundsInfo::sName)
        .Field("clip", &SoundsInfo::clip)
        .Field("loop", &SoundsInfo::loop)
        .Field("voulme", &SoundsInfo::voulme);
}

void SoundsData::Describe(Fields<SoundsData>& f) {
    f.Field("AllSounds", &SoundsData::AllSounds, Required)
        .Field("last_length", &SoundsData::last_length);
}

void SoundsData::Validate() {
    // Equal length means the authored pairs are kept, even if the entries were reordered. With 17
    // entries and last_length 17 nothing changes; with last_length 16 the entries are rewritten by
    // position, so entry 7 becomes Drop_1 whatever it said before.
    if (AllSounds.empty() || static_cast<int>(AllSounds.size()) == last_length) return;
    last_length = static_cast<int>(AllSounds.size());
    for (std::size_t i = 0; i < AllSounds.size(); ++i) {
        AllSounds[i].sName = static_cast<Sound>(i);
        AllSounds[i].name = std::string(SoundsNames::Name(static_cast<Sound>(i)));
    }
}

const SoundsInfo* SoundsData::Find(Sound s) const {
    for (const auto& e : AllSounds)
        if (e.sName == s) return &e;
    return nullptr;
}

std::optional<SoundsData> SoundsData::Load(std::string* error) {
    SoundsData data;
    const bool ok = fieldio::ReadFile(kFile, data, error, [](SoundsData& d, LoadContext& ctx) {
        LoadContext::Scope s(ctx, "AllSounds");
        for (std::size_t i = 0; i < d.AllSounds.size(); ++i) {
            const float v = d.AllSounds[i].voulme;
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // too.
            if (!(v >= 0.0f && v <= 1.0f)) {
                LoadContext::Scope si(ctx, std::to_string(i));
                LoadContext::Scope sv(ctx, "voulme");
                ctx.Fail("a volume from 0 to 1", v);
            }
        }
        // This must run before the checks below, because it can rewrite the name and sName they
        // compare.
        d.Validate();
        if (static_cast<int>(d.AllSounds.size()) != SoundsNames::kCount)
            ctx.FailMessage("expected one entry per sound (" + std::to_string(SoundsNames::kCount) +
                            "), found " + std::to_string(d.AllSounds.size()));
        // Lookups go by sName and take the first entry: a second entry for a sound would leave
        // another sound without one, silent; a name that is no sound's is a misspelling.
        for (std::size_t i = 0; i < d.AllSounds.size(); ++i) {
            const SoundsInfo& e = d.AllSounds[i];
            LoadContext::Scope si(ctx, std::to_string(i));
            if (!SoundsNames::Parse(e.name)) {
                LoadContext::Scope sn(ctx, "name");
                ctx.FailMessage("no sound is named '" + e.name + "'");
            }
            // Both fields must agree: an entry named "Drop_1" whose sName is Drop_2 fails here,
            // although each is a real sound.
            if (e.name != SoundsNames::Name(e.sName)) {
                LoadContext::Scope sn(ctx, "sName");
                ctx.FailMessage("the entry named '" + e.name + "' is for the sound '" +
                                std::string(SoundsNames::Name(e.sName)) + "'");
            }
            // An empty clip is a legal silent sound, so only a given path has to lead to a
            // readable WAV file.
            if (!e.clip.empty()) {
                WavInfo info;
                std::string wrong;
                if (!WavInfo::Read(Content::PathOf(e.clip), info, &wrong)) {
                    LoadContext::Scope sc(ctx, "clip");
                    ctx.FailMessage(e.clip + ": " + wrong);
                }
            }
            // Looks back at earlier entries only, so the message falls on the later one of a pair.
            for (std::size_t k = 0; k < i; ++k)
                if (d.AllSounds[k].sName == e.sName) {
                    LoadContext::Scope sn(ctx, "sName");
                    ctx.FailMessage("a second entry for the sound '" + e.name + "' (the first is " +
                                    std::to_string(k) + ")");
                }
        }
    });
    if (!ok) return std::nullopt;
    return data;
}
