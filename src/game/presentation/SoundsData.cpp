#include "game/presentation/SoundsData.h"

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
            if (!(v >= 0.0f && v <= 1.0f)) {
                LoadContext::Scope si(ctx, std::to_string(i));
                LoadContext::Scope sv(ctx, "voulme");
                ctx.Fail("a volume from 0 to 1", v);
            }
        }
        d.Validate();
        if (static_cast<int>(d.AllSounds.size()) != SoundsNames::kCount)
            ctx.FailMessage("expected one entry per sound (" + std::to_string(SoundsNames::kCount) +
                            "), found " + std::to_string(d.AllSounds.size()));
    });
    if (!ok) return std::nullopt;
    return data;
}
