/*
 * Turns clip JSON into AnimationClip objects and shares those read from content files through one
 * cache. Load asks the cache, which is given Parse as its reader; Parse runs Read inside Guard, so
 * a thrown ContentError becomes null plus a message. Read fills tracks and events first and then
 * works out the length, which defaults to the latest of them. Readers that already have a
 * LoadContext can call Read or ReadTrack directly and let the error pass up.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/content/AssetCache.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/anim/AnimJson.h"
#include "engine/content/SceneLoader.h"

using nlohmann::json;
using namespace animjson;

namespace {
AssetCache<AnimationClip>& Cache() {
    static AssetCache<AnimationClip> cache;
    return cache;
}

// Matching is exact, so "Position" is not an error but becomes Other; the authored spelling
// survives in the track's name.
AnimProperty PropertyOf(const std::string& name) {
    if (name == "position") return AnimProperty::Position;
    if (name == "rotation") return AnimProperty::Rotation;
    if (name == "scale") return AnimProperty::Scale;
    if (name == "color") return AnimProperty::Color;
    if (name == "active") return AnimProperty::Active;
    if (name == "fillAmount") return AnimProperty::FillAmount;
    return AnimProperty::Other;
}

ValueKind KindOf(AnimProperty p) {
    switch (p) {
        case AnimProperty::Position:
        case AnimProperty::Rotation:
            return ValueKind::Vec3;
        case AnimProperty::Scale:
            return ValueKind::Scale;
        case AnimProperty::Color:
            return ValueKind::Color;
        case AnimProperty::Active:
            return ValueKind::Flag;
        case AnimProperty::FillAmount:
            return ValueKind::Number;
        case AnimProperty::Other:
            return ValueKind::Any;
    }
    return ValueKind::Any;
}
}  // namespace

// The property is read early because it decides both the default interpolation and the kind of
// value the keys may hold.
void AnimationClip::ReadTrack(const json& j, LoadContext& ctx, AnimTrack& out) {
    ExpectObject(j, ctx, "a track {\"path\", \"property\", \"keys\"}");
    CheckKeys(j, ctx, {"path", "property", "interpolation", "keys", "type"}, "a track");
    OptString(j, "path", out.path, ctx);
    out.name = NeedString(j, "property", ctx, "a track");
    if (out.name.empty()) ctx.FailMessage("a track needs a property name");
    out.property = PropertyOf(out.name);
    // A linear flag going from 0 at 0 s to 1 at 1 s would cross the 0.5 threshold halfway; Step
    // holds it off until the key at 1 s.
    out.curve.interpolation =
        out.property == AnimProperty::Active ? Interpolation::Step : Interpolation::Linear;
    if (const json* i = Find(j, "interpolation")) {
        LoadContext::Scope s(ctx, "interpolation");
        out.curve.interpolation = ReadInterpolation(*i, ctx);
    }
    const json* keys = Find(j, "keys");
    if (!keys) ctx.FailMessage("missing field 'keys' of a track");
    LoadContext::Scope s(ctx, "keys");
    ReadKeys(*keys, KindOf(out.property), ctx, out.curve);
}

std::shared_ptr<AnimationClip> AnimationClip::Read(const json& doc, LoadContext& ctx) {
    ExpectObject(doc, ctx, "an animation clip");
    CheckKeys(doc, ctx, {"length", "loop", "tracks", "events"}, "an animation clip");
    auto clip = std::make_shared<AnimationClip>();
    if (const json* tracks = Find(doc, "tracks")) {
        LoadContext::Scope s(ctx, "tracks");
        if (!tracks->is_array()) ctx.Fail("an array of tracks", *tracks);
        clip->tracks.resize(tracks->size());
        for (std::size_t i = 0; i < tracks->size(); ++i) {
            LoadContext::Scope ts(ctx, std::to_string(i));
            ReadTrack((*tracks)[i], ctx, clip->tracks[i]);
        }
    }
    if (const json* events = Find(doc, "events")) {
        LoadContext::Scope s(ctx, "events");
        ReadEvents(*events, ctx, clip->events, false);
    }
    // Tracks ending at 0.5 and 0.667 with an event at 0.8 give 0.8; a clip with neither gets 0.
    float last = 0.0f;
    for (const auto& t : clip->tracks) last = std::max(last, t.curve.EndTime());
    for (const auto& e : clip->events) last = std::max(last, e.time);
    clip->length = last;
    // An authored length wins even when it is shorter: with 0.5 here, an Animator does not reach a
    // key at 0.667.
    if (const json* len = Find(doc, "length")) {
        LoadContext::Scope s(ctx, "length");
        clip->length = ReadSeconds(*len, ctx, "a clip's length");
    }
    OptBool(doc, "loop", clip->loop, ctx);
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Parse(const json& doc, const std::string& file,
                                                          std::string* error) {
    return Guard<const AnimationClip>(file, error,
                                      [&](LoadContext& ctx) { return Read(doc, ctx); });
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& relative,
                                                         std::string* error) {
    return Cache().Load(relative, error, &AnimationClip::Parse);
}

// Clips still held by a shared_ptr stay valid; the next Load of their path reads the file again.
void AnimationClip::ClearCache() {
    Cache().Clear();
}
