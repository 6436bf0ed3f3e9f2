/*
 * Plays a TimelineAsset on a node. Play resolves the track paths to nodes and resets the clock;
 * each Advance then moves the clock, has Evaluate write cameras, activations and properties, and
 * calls the events passed. End stops playback and applies the post-playback states. Activating
 * nodes and calling events can run code that stops, restarts or replaces this timeline, so Play,
 * End and SetAsset bump serial, and Advance and Evaluate give up as soon as it differs from the
 * value they started with.
 */
#include "engine/anim/Timeline.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/TimelineAsset.h"
#include "engine/anim/TimelineSystem.h"
#include "engine/anim/TrackApply.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrainSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {
// An empty result means the file loaded; otherwise the text is the error.
std::string LoadTimelineFile(const std::string& path) {
    std::string error;
    return TimelineAsset::Load(path, &error) ? std::string() : error;
}
}  // namespace

void Timeline::Describe(Fields<Timeline>& f) {
    f.Asset("asset", &Timeline::asset, &LoadTimelineFile)
        .Field("playOnAwake", &Timeline::playOnAwake)
        .Method("Play", &Timeline::Play)
        .Method("Stop", &Timeline::Stop);
}
CARHOP_REGISTER_COMPONENT(Timeline);

namespace {
// Null when there is no current engine, so callers test the result and skip registration.
template <class S>
S* SystemOf() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<S>() : nullptr;
}
std::string Where(const Node* n) {
    return n ? n->Path() : std::string("(no node)");
}
}  // namespace

void Timeline::Awake() {
    EnsureAsset();
}

void Timeline::OnEnable() {
    if (TimelineSystem* s = SystemOf<TimelineSystem>()) s->Register(this);
    if (playOnAwake) Play();
}

// End(false) keeps the time reached but still applies the post-playback states, because playing is
// still set when it is called.
void Timeline::OnDisable() {
    if (playing) End(false);
    if (TimelineSystem* s = SystemOf<TimelineSystem>()) s->Unregister(this);
}

// Leaves no pointer to this timeline with the camera brain; it does nothing if the timeline was
// not driving.
void Timeline::OnDestroy() {
    SetDriving(false);
}

// loadTried limits this to one attempt, so a broken file logs one error and not one per Play.
// SetAsset sets it as well, so an asset set from code, even null, is not replaced by the file.
void Timeline::EnsureAsset() {
    if (clip || loadTried || asset.empty()) return;
    loadTried = true;
    std::string error;
    auto a = TimelineAsset::Load(asset, &error);
    if (!a) {
        Log::Error(fmt::format("Timeline on '{}': {}", Where(node()), error));
        return;
    }
    SetAsset(std::move(a));
}

void Timeline::SetAsset(std::shared_ptr<const TimelineAsset> a) {
    // Must come before clip changes: End walks the activation bindings and reads the track with
    // the same index from the old clip.
    if (playing) End(true);
    loadTried = true;
    clip = std::move(a);
    finished = false;
    now = elapsed = 0.0;
    ++serial;
    // The binding lists match the new clip's tracks one to one, which the index loops in Bind,
    // Evaluate and End rely on. The handles stay empty until Play binds them.
    cameras.assign(clip ? clip->cameraTracks.size() : 0, {});
    for (std::size_t i = 0; i < cameras.size(); ++i)
        cameras[i].at.resize(clip->cameraTracks[i].keys.size());
    activations.assign(clip ? clip->activationTracks.size() : 0, {});
    properties.assign(clip ? clip->propertyTracks.size() : 0, {});
    eventWarned.assign(clip ? clip->events.size() : 0, 0);
}

float Timeline::duration() const {
    return clip ? clip->duration : 0.0f;
}

bool Timeline::HasCameraTrack() const {
    return clip && !clip->cameraTracks.empty();
}

void Timeline::SetDriving(bool on) {
    // Acting only on a change keeps the add and remove calls to the camera system paired, however
    // often Play and End run.
    if (on == driving) return;
    driving = on;
    if (CameraBrainSystem* s = SystemOf<CameraBrainSystem>()) {
        if (on)
            s->AddTimelineDriver(this);
        else
            s->RemoveTimelineDriver(this);
    }
}

// Runs on every Play, so paths are looked up in the current hierarchy and the starting pose is the
// one at that moment. A path that finds nothing leaves an empty handle, and its track is skipped.
void Timeline::Bind() {
    Node& self = *node();
    auto resolve = [&](const std::string& path, const char* what) -> Node* {
        Node* n = ResolveAnimPath(self, path);
        if (!n)
            Log::Warning(fmt::format("Timeline on '{}': {} track path '{}' finds no node",
                                     Where(&self), what, path));
        return n;
    };
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        const auto& track = clip->cameraTracks[i];
        CameraBinding& b = cameras[i];
        Node* n = resolve(track.path, "camera");
        b.target = n;
        if (n) {
            b.startPosition = n->position();
            b.startRotation = n->rotation();
            if (Camera* c = n->GetComponent<Camera>()) b.startFieldOfView = c->fieldOfView;
        }
        // An empty path is no error; such a key falls back to the camera's starting pose.
        for (std::size_t k = 0; k < track.keys.size(); ++k)
            b.at[k] = track.keys[k].at.empty() ? nullptr : resolve(track.keys[k].at, "camera key");
    }
    for (std::size_t i = 0; i < activations.size(); ++i) {
        Node* n = resolve(clip->activationTracks[i].path, "activation");
        activations[i].target = n;
        // -1 equals neither on nor off, so the first Evaluate writes the state whatever it is. The
        // state before playback is kept for Revert.
        activations[i].applied = -1;
        activations[i].before = n && n->activeSelf();
    }
    for (std::size_t i = 0; i < properties.size(); ++i)
        properties[i] = resolve(clip->propertyTracks[i].path, "property");
}

void Timeline::Play() {
    EnsureAsset();
    if (!clip) {
        Log::Error(
            fmt::format("Timeline on '{}': nothing to play (no timeline asset)", Where(node())));
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning(fmt::format("Timeline on '{}': cannot play while inactive", Where(node())));
        return;
    }
    Bind();
    playing = true;
    paused = false;
    finished = false;
    // Makes the first Advance show time 0 and include events placed exactly there.
    fresh = true;
    now = elapsed = 0.0;
    ++serial;
    SetDriving(!clip->cameraTracks.empty());
}

void Timeline::Stop() {
    paused = false;
    // A timeline that ended by itself is no longer playing but still finished; stopping it then
    // rewinds the time without applying the post-playback states again.
    if (!playing && !finished) return;
    End(true);
}

void Timeline::Pause() {
    if (playing) paused = true;
}

void Timeline::Resume() {
    paused = false;
}

// Stops playback: post-playback states, the camera back to the brain.
void Timeline::End(bool resetTime) {
    const bool wasPlaying = playing;
    playing = false;
    fresh = false;
    ++serial;
    SetDriving(false);
    if (resetTime) {
        now = elapsed = 0.0;
        finished = false;
    }
    // wasPlaying was read before the flag was cleared, so the post-playback states are applied
    // once per playback.
    if (!wasPlaying || !clip) return;
    for (std::size_t i = 0; i < activations.size(); ++i) {
        Node* n = activations[i].target.Get();
        if (!n) continue;
        switch (clip->activationTracks[i].postPlayback) {
            case PostPlayback::LeaveAsIs:
                break;
            case PostPlayback::Active:
                n->SetActive(true);
                break;
            case PostPlayback::Inactive:
                n->SetActive(false);
                break;
            case PostPlayback::Revert:
                n->SetActive(activations[i].before);
                break;
        }
    }
}

// Moves playback on by one step; dt below 0 counts as 0, so time does not run backwards.
void Timeline::Advance(float dt) {
    if (!playing || paused || !clip) return;
    // Holds the asset for the whole step, because an event may replace clip while its event list
    // is being walked.
    const std::shared_ptr<const TimelineAsset> keep = clip;
    const std::uint32_t mine = serial;
    const double d = keep->duration;
    const bool includeFrom = fresh;
    const double from = elapsed;
    if (fresh)
        fresh = false;
    else
        elapsed += std::max(0.0f, dt);
    // A loop keeps elapsed growing and wraps only now: with a duration of 2, elapsed 5 shows time
    // 1, while the event pass gets the unwrapped range. Without a loop, elapsed 2.01 is cut to 2,
    // so the last frame is shown exactly.
    const bool loop = keep->wrapMode == TimelineWrap::Loop && d > 0.0;
    const bool atEnd = !loop && elapsed >= d;
    if (atEnd) elapsed = d;
    now = loop ? std::fmod(elapsed, d) : elapsed;
    Evaluate(now);
    if (serial != mine) return;
    const bool undisturbed = ForEachPassedEvent(keep->events, from, elapsed, includeFrom, loop,
                                                static_cast<float>(d), [&](std::size_t e) {
                                                    FireEvent(e);
                                                    return serial == mine;
                                                });
    if (!undisturbed || !atEnd) return;
    finished = true;
    // In other modes playing stays true, so later steps go on writing the last frame.
    if (keep->wrapMode == TimelineWrap::None) End(false);
}

void Timeline::Evaluate(double t) {
    const std::uint32_t mine = serial;
    const float ft = static_cast<float>(t);
    for (std::size_t i = 0; i < cameras.size(); ++i) EvaluateCamera(i, t);
    const double d = clip->duration;
    for (std::size_t i = 0; i < activations.size(); ++i) {
        Node* n = activations[i].target.Get();
        if (!n) continue;
        bool on = false;
        for (const glm::vec2& r : clip->activationTracks[i].intervals)
            // An interval that runs to the end keeps its node on for the last frame.
            on = on || (t >= r.x && (t < r.y || (t >= d && r.y >= d)));
        // Writes only when the track's state changes. An interval from 1 to 2 in a longer timeline
        // activates at 1 and deactivates at 2; in between, other code may switch the node without
        // being overruled.
        if (activations[i].applied != (on ? 1 : 0)) {
            activations[i].applied = on ? 1 : 0;
            n->SetActive(on);
            if (serial != mine) return;
        }
    }
    for (std::size_t i = 0; i < properties.size(); ++i) {
        Node* n = properties[i].Get();
        if (!n || n->IsDestroying()) continue;
        const AnimTrack& track = clip->propertyTracks[i];
        // Sample fills only the curve's width, so the remaining elements keep these values.
        float v[4] = {0, 0, 0, 1};
        track.curve.Sample(ft, v);
        ApplyTrackValue(*n, track, v);
        if (serial != mine) return;
    }
}

void Timeline::EvaluateCamera(std::size_t index, double t) {
    const TimelineCameraTrack& track = clip->cameraTracks[index];
    CameraBinding& b = cameras[index];
    Node* n = b.target.Get();
    if (!n || track.keys.empty()) return;
    struct Pose {
        glm::vec3 p;
        glm::quat r;
        float fov;
    };
    // Later sources win: the starting pose, then the key's node, then values written in the key.
    // The node is read on each call, so a moving one is followed.
    auto poseOf = [&](std::size_t k) {
        const CameraKey& key = track.keys[k];
        Pose pose{b.startPosition, b.startRotation, b.startFieldOfView};
        if (Node* at = b.at[k].Get()) {
            pose.p = at->position();
            pose.r = at->rotation();
            if (VirtualCamera* v = at->GetComponent<VirtualCamera>()) pose.fov = v->fieldOfView;
        }
        if (key.hasPosition) pose.p = key.position;
        if (key.hasRotation) pose.r = key.rotation;
        if (key.hasFieldOfView) pose.fov = key.fieldOfView;
        return pose;
    };
    const std::size_t last = track.keys.size() - 1;
    std::size_t i = 0;
    while (i < last && track.keys[i + 1].time <= t) ++i;
    Pose out = poseOf(i);
    // Before the first key and from the last one on, the pose is held without blending.
    if (i < last && t > track.keys[i].time) {
        const Pose next = poseOf(i + 1);
        const float span = track.keys[i + 1].time - track.keys[i].time;
        // Keys at 1 and 3 with t = 1.5 give u = 0.25, which Ease turns into about 0.156.
        float u = span > 0.0f ? static_cast<float>((t - track.keys[i].time) / span) : 1.0f;
        switch (track.interpolation) {
            case Interpolation::Step:
                u = 0.0f;
                break;
            case Interpolation::Ease:
                u = Curve::Ease(u);
                break;
            case Interpolation::Linear:
                break;
        }
        out.p = glm::mix(out.p, next.p, u);
        out.r = glm::slerp(out.r, next.r, u);
        out.fov = out.fov + (next.fov - out.fov) * u;
    }
    n->SetPosition(out.p);
    n->SetRotation(out.r);
    if (Camera* c = n->GetComponent<Camera>()) c->fieldOfView = out.fov;
}

void Timeline::FireEvent(std::size_t index) {
    // This reference outlives a called method that replaces the asset, because Advance still holds
    // it.
    const AnimEvent& ev = clip->events[index];
    Node* target = ResolveAnimPath(*node(), ev.path);
    int called = 0;
    // The count is read again on each pass, since a called method may add or remove behaviours.
    for (std::size_t i = 0; target && i < target->behaviourCount(); ++i) {
        Behaviour* b = target->GetBehaviour(i);
        if (!b || b->IsDestroying() || !b->Type()) continue;
        if (const MethodInfo* m = b->Type()->FindMethod(ev.method)) {
            m->call(*b, ev.arg);
            ++called;
        }
    }
    // Logged once per event until SetAsset clears the flags, so a looping timeline does not repeat
    // it.
    if (called == 0 && !eventWarned[index]) {
        eventWarned[index] = 1;
        Log::Error(fmt::format("Timeline on '{}': event '{}' at {}s finds no receiver on '{}'",
                               Where(node()), ev.method, ev.time, ev.path.empty() ? "." : ev.path));
    }
}
