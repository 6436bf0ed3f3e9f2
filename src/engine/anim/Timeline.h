// Timeline: plays a TimelineAsset (see TimelineAsset.h) from its node: camera moves,
// nodes switched on and off, property tracks and events, on scaled time.
//
// Play() starts from the beginning (also while playing); the first frame shows time 0 and
// fires the events at 0. At the end a "none" timeline stops on its last frame (time stays
// at the duration, IsFinished() turns true, post-playback states apply); "hold" stays
// playing on the last frame until Stop(); "loop" starts over and fires its events once per
// loop. Stop() ends playback and puts time back to 0.
//
// While a timeline with a camera track plays, camera brains leave the camera to it; when it
// stops, the brain blends from where the timeline left the camera to the live virtual
// camera. A timeline that stops being active and enabled stops.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

template <class T>
class Fields;
class TimelineAsset;

class Timeline : public Behaviour {
public:
    static void Describe(Fields<Timeline>& f);

    std::string asset;         // content path of the timeline file
    bool playOnAwake = false;  // plays every time it becomes active and enabled

    void SetAsset(std::shared_ptr<const TimelineAsset> a);
    const TimelineAsset* GetAsset() const { return clip.get(); }

    void Play();
    void Stop();
    // Holds a playing timeline where it is (time, bindings and events stay put) until
    // Resume; Play and Stop clear the hold. A pour that only runs while the finger moves.
    void Pause();
    void Resume();
    bool IsPaused() const { return paused; }
    bool IsPlaying() const { return playing; }
    bool IsFinished() const { return finished; }
    // Seconds into the timeline (within the current loop for looping ones).
    float time() const { return static_cast<float>(now); }
    float duration() const;
    bool HasCameraTrack() const;

    // One frame of dt scaled seconds (the timeline system calls this in the animation phase).
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct CameraBinding {
        Handle<Node> target;
        std::vector<Handle<Node>> at;  // per key
        glm::vec3 startPosition{0.0f};
        glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};
        float startFieldOfView = 60.0f;
    };
    struct ActivationBinding {
        Handle<Node> target;
        int applied = -1;  // last state written: -1 none yet, 0 off, 1 on
        bool before = false;
    };

    void EnsureAsset();
    void Bind();
    void Evaluate(double t);
    void EvaluateCamera(std::size_t track, double t);
    void FireEvent(std::size_t index);
    void End(bool resetTime);
    void SetDriving(bool on);

    std::shared_ptr<const TimelineAsset> clip;
    bool loadTried = false;
    bool playing = false;
    bool paused = false;
    bool finished = false;
    bool fresh = false;
    bool driving = false;
    double now = 0.0;      // seconds, within the loop
    double elapsed = 0.0;  // seconds since Play, unwrapped
    std::uint32_t serial = 0;
    std::vector<CameraBinding> cameras;
    std::vector<ActivationBinding> activations;
    std::vector<Handle<Node>> properties;
    std::vector<char> eventWarned;
};
