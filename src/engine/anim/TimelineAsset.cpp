/*
 * Turns a timeline's JSON into a shared, read-only TimelineAsset and keeps loaded ones in a cache.
 * Parse checks the top level, hands each track to the reader for its type, then reads the events
 * and works out the duration last, because that depends on everything read before. Errors go
 * through one LoadContext, whose nested scopes follow the position in the document. The code uses
 * values straight after checking them, so it counts on Fail and FailMessage not returning.
 */
#include "engine/anim/TimelineAsset.h"

#include "engine/content/AssetCache.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/anim/AnimJson.h"
#include "engine/content/SceneLoader.h"

using nlohmann::json;
using namespace animjson;

namespace {
// The cache is built on first use, so it does not depend on the initialisation order of other
// globals.
AssetCache<TimelineAsset>& Cache() {
    static AssetCache<TimelineAsset> cache;
    return cache;
}

// Appends the keys to out in file order. A track needs at least one key, but a key may leave out
// everything except its time; the has flags then stay false and record that nothing was authored.
void ReadCameraTrack(const json& j, LoadContext& ctx, TimelineCameraTrack& out) {
    CheckKeys(j, ctx, {"type", "path", "interpolation", "keys"}, "a camera track");
    out.path = NeedString(j, "path", ctx, "a camera track");
    if (const json* i = Find(j, "interpolation")) {
        LoadContext::Scope s(ctx, "interpolation");
        out.interpolation = ReadInterpolation(*i, ctx);
    }
    const json* keys = Find(j, "keys");
    // Must not return when keys is null: the pointer is dereferenced just below.
    if (!keys) ctx.FailMessage("missing field 'keys' of a camera track");
    LoadContext::Scope ks(ctx, "keys");
    if (!keys->is_array() || keys->empty()) ctx.Fail("a non-empty array of camera keys", *keys);
    for (std::size_t i = 0; i < keys->size(); ++i) {
        LoadContext::Scope s(ctx, std::to_string(i));
        const json& k = (*keys)[i];
        ExpectObject(k, ctx, "a camera key {\"t\", \"position\", \"rotation\"}");
        CheckKeys(k, ctx, {"t", "position", "rotation", "fieldOfView", "at"}, "a camera key");
        CameraKey key;
        // The previous key's time goes along, null for the first key, so each key has to be stored
        // before the next one is read.
        key.time =
            NeedTime(k, ctx, "a camera key", out.keys.empty() ? nullptr : &out.keys.back().time);
        // Scratch space for both position and rotation; each is copied into the key before the
        // next read overwrites it.
        float v[4];
        if (const json* p = Find(k, "position")) {
            LoadContext::Scope ps(ctx, "position");
            ReadValue(*p, ValueKind::Vec3, ctx, v);
            key.position = {v[0], v[1], v[2]};
            key.hasPosition = true;
        }
        if (const json* r = Find(k, "rotation")) {
            LoadContext::Scope rs(ctx, "rotation");
            ReadValue(*r, ValueKind::Vec3, ctx, v);
            // Authored degrees become radians before the quaternion is built: [20, 0, 0] is a 20
            // degree turn about x, roughly w 0.985, x 0.174.
            key.rotation = glm::quat(glm::radians(glm::vec3(v[0], v[1], v[2])));
            key.hasRotation = true;
        }
        if (const json* f = Find(k, "fieldOfView")) {
            LoadContext::Scope fs(ctx, "fieldOfView");
            key.fieldOfView = ReadFloat(*f, ctx);
            // Both ends are excluded, and the negated form also rejects NaN, for which every
            // comparison is false.
            if (!(key.fieldOfView > 0.0f && key.fieldOfView < 180.0f))
                ctx.FailMessage("a field of view is between 0 and 180 degrees");
            key.hasFieldOfView = true;
        }
        OptString(k, "at", key.at, ctx);
        // Only the pose is exclusive: a key with "at" may still carry its own fieldOfView.
        if (!key.at.empty() && (key.hasPosition || key.hasRotation))
            ctx.FailMessage("a camera key takes either \"at\" or \"position\"/\"rotation\"");
        out.keys.push_back(std::move(key));
    }
}

// The intervals field is required but may be an empty array. Intervals keep their file order and
// are not compared with each other, so readers of the asset cannot assume they are sorted or
// disjoint.
void ReadActivationTrack(const json& j, LoadContext& ctx, TimelineActivationTrack& out) {
    CheckKeys(j, ctx, {"type", "path", "intervals", "postPlayback"}, "an activation track");
    out.path = NeedString(j, "path", ctx, "an activation track");
    const json* iv = Find(j, "intervals");
    if (!iv) ctx.FailMessage("missing field 'intervals' of an activation track");
    {
        LoadContext::Scope s(ctx, "intervals");
        if (!iv->is_array()) ctx.Fail("an array of [start, end] pairs", *iv);
        for (std::size_t i = 0; i < iv->size(); ++i) {
            LoadContext::Scope is(ctx, std::to_string(i));
            const json& p = (*iv)[i];
            // The size test comes first, so p[0] and p[1] are only touched when both exist.
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                ctx.Fail("a pair [start, end] of seconds", p);
            const glm::vec2 range{ReadSeconds(p[0], ctx, "an interval's start"),
                                  ReadSeconds(p[1], ctx, "an interval's end")};
            // Equal ends pass: [1, 1] is accepted, though as a half-open range it covers no time.
            if (range.y < range.x) ctx.FailMessage("an interval needs 0 <= start <= end");
            out.intervals.push_back(range);
        }
    }
    if (const json* pp = Find(j, "postPlayback")) {
        LoadContext::Scope s(ctx, "postPlayback");
        // A value that is not a string becomes an empty one, which matches no choice and so ends
        // in the Fail below with the original JSON value.
        const std::string v = pp->is_string() ? pp->get<std::string>() : std::string();
        if (v == "leaveAsIs")
            out.postPlayback = PostPlayback::LeaveAsIs;
        else if (v == "active")
            out.postPlayback = PostPlayback::Active;
        else if (v == "inactive")
            out.postPlayback = PostPlayback::Inactive;
        else if (v == "revert")
            out.postPlayback = PostPlayback::Revert;
        else
            ctx.Fail("\"leaveAsIs\", \"active\", \"inactive\" or \"revert\"", *pp);
    }
}
}  // namespace

// The asset stays mutable only inside the lambda; callers receive it as a pointer to const, which
// is what lets several timelines share one.
std::shared_ptr<const TimelineAsset> TimelineAsset::Parse(const json& doc, const std::string& file,
                                                          std::string* error) {
    return Guard<const TimelineAsset>(file, error, [&](LoadContext& ctx) {
        ExpectObject(doc, ctx, "a timeline");
        CheckKeys(doc, ctx, {"duration", "wrapMode", "tracks", "events"}, "a timeline");
        auto a = std::make_shared<TimelineAsset>();
        a->file = file;
        if (const json* w = Find(doc, "wrapMode")) {
            LoadContext::Scope s(ctx, "wrapMode");
            const std::string v = w->is_string() ? w->get<std::string>() : std::string();
            if (v == "none")
                a->wrapMode = TimelineWrap::None;
            else if (v == "hold")
                a->wrapMode = TimelineWrap::Hold;
            else if (v == "loop")
                a->wrapMode = TimelineWrap::Loop;
            else
                ctx.Fail("\"none\", \"hold\" or \"loop\"", *w);
        }
        if (const json* tracks = Find(doc, "tracks")) {
            LoadContext::Scope s(ctx, "tracks");
            if (!tracks->is_array()) ctx.Fail("an array of tracks", *tracks);
            for (std::size_t i = 0; i < tracks->size(); ++i) {
                LoadContext::Scope ts(ctx, std::to_string(i));
                const json& t = (*tracks)[i];
                ExpectObject(t, ctx, "a track {\"type\", \"path\"}");
                const std::string type = NeedString(t, "type", ctx, "a track");
                if (type == "camera") {
                    // The track is appended first and filled in place. If reading fails, the
                    // half-filled asset is still local and is never returned.
                    a->cameraTracks.emplace_back();
                    ReadCameraTrack(t, ctx, a->cameraTracks.back());
                } else if (type == "activation") {
                    a->activationTracks.emplace_back();
                    ReadActivationTrack(t, ctx, a->activationTracks.back());
                } else if (type == "property") {
                    a->propertyTracks.emplace_back();
                    AnimationClip::ReadTrack(t, ctx, a->propertyTracks.back());
                } else {
                    // NeedString has already established that "type" exists, which the const
                    // lookup t["type"] requires.
                    LoadContext::Scope ty(ctx, "type");
                    ctx.Fail("\"camera\", \"activation\" or \"property\"", t["type"]);
                }
            }
        }
        if (const json* events = Find(doc, "events")) {
            LoadContext::Scope s(ctx, "events");
            ReadEvents(*events, ctx, a->events, true);
        }
        // The default duration is the latest time found anywhere: a last camera key at 2.5, an
        // interval ending at 3.0 and an event at 1.0 give 3.0. With no content it stays 0.
        float last = 0.0f;
        // Looking at the last key alone is enough only while camera keys ascend in time; intervals
        // have no such order, so each one's end is compared.
        for (const auto& t : a->cameraTracks)
            if (!t.keys.empty()) last = std::max(last, t.keys.back().time);
        for (const auto& t : a->activationTracks)
            for (const auto& r : t.intervals) last = std::max(last, r.y);
        for (const auto& t : a->propertyTracks) last = std::max(last, t.curve.EndTime());
        for (const auto& e : a->events) last = std::max(last, e.time);
        a->duration = last;
        // An authored duration replaces the computed one even when shorter: with a last key at 3.0
        // and "duration": 2.0 the asset lasts 2.0.
        if (const json* d = Find(doc, "duration")) {
            LoadContext::Scope s(ctx, "duration");
            a->duration = ReadSeconds(*d, ctx, "a duration");
        }
        return std::shared_ptr<const TimelineAsset>(std::move(a));
    });
}

// Parse is handed to the cache as the function that builds an asset from its document.
std::shared_ptr<const TimelineAsset> TimelineAsset::Load(const std::string& relative,
                                                         std::string* error) {
    return Cache().Load(relative, error, &TimelineAsset::Parse);
}

// Timelines holding a shared pointer keep their asset alive; clearing drops only the cache's own
// references.
void TimelineAsset::ClearCache() {
    Cache().Clear();
}
