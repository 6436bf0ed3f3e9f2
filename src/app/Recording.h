// Recording: everything that reaches the game from outside during a run, on a tape, so the
// run can be played again frame for frame (--record FILE, --replay FILE).
//
// A run is the seed, the save it started from and, frame by frame, what the loop fed it: the
// step's time, the window's size, focus changes, each pointer, key and text event in the order
// it was injected (from the window or the bot), the wall clock and the network as the game
// read them, and the moments the reminders were looked at. Nothing else reaches game logic
// (see ARCHITECTURE.md, "Determinism"), so a replay from the same build ends with the same
// save. A bot run's bot rides along in the replay, its own presses muted, so it prints the
// same level lines.
//
// The file: a text header ("carhop recording 1", then "key=value" lines, then an empty line),
// the starting save's bytes, then one byte-coded record per event; numbers are LEB128
// varints, coordinates and times IEEE floats, so a replay sees bit-identical values.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Input.h"

struct RecordingHeader {
    std::string build;  // the game's version and commit; a replay needs the same
    std::uint64_t seed = 1;
    int width = 0;  // the window at the start
    int height = 0;
    std::string scene;
    bool offline = false;
    bool autoplay = false;
    bool wander = false;
    int levels = 0;
    std::string quality;  // as asked on the command line (remembered in the save), or empty
    bool hadSave = false;
    std::string save;     // prefs.sqlite as it was before the run
    std::string saveWal;  // and its log, when a killed run left one
};

// One thing the loop fed the game, in the order it happened.
struct TapeEvent {
    enum Kind : std::uint8_t {
        Pointer = 'P',    // phase, position
        Release = 'U',    // Input::ReleasePointer
        Key = 'K',        // code
        Text = 'T',       // text
        Submit = 'S',     // Input::SubmitText
        Pause = 'Z',      // value: 1 focus lost, 0 back
        Size = 'W',       // width, height of the window from this frame on
        Step = 'D',       // dt of this frame and the ones after
        Clock = 'C',      // value: what the n-th read of the wall clock (index) returned
        Net = 'N',        // value: what the n-th read of the network (index) returned
        Reminders = 'R',  // the due reminders were looked at
        Bot = 'B',        // the bot took its turn here
        Frames = 'E',     // index: this many frames were stepped
    };
    Kind kind = Frames;
    PointerPhase phase = PointerPhase::Move;
    glm::vec2 position{0.0f};
    KeyCode key = KeyCode::Escape;
    std::string text;
    int width = 0, height = 0;
    float dt = 0.0f;
    std::int64_t value = 0;
    std::uint64_t index = 0;
};

// The writing end. Also the Input tap: installed with Input::SetTap, it hears every injection.
class TapeRecorder final : public InputTap {
public:
    // Starts the file (header and starting save); null with *error set when it cannot be
    // written. maxBytes: the recording stops there, said once in the log.
    static std::unique_ptr<TapeRecorder> Create(const std::string& path,
                                                const RecordingHeader& header, std::string* error,
                                                std::size_t maxBytes = kDefaultMaxBytes);
    ~TapeRecorder() override;

    void Pointer(PointerPhase phase, glm::vec2 position) override;
    void Release() override;
    void Key(KeyCode key) override;
    void Text(const std::string& text) override;
    void Submit() override;

    void Pause(bool paused);
    void Size(int width, int height);  // written only when it changed
    void Step(float dt);               // written only when it changed
    void Clock(std::uint64_t readIndex, std::int64_t value);
    void Net(std::uint64_t readIndex, int value);
    void Reminders();
    void Bot();
    void EndFrame();
    // Writes what is buffered (once a second of frames, at exit and before a crash report).
    void Flush();
    const std::string& Path() const { return path; }

    static constexpr std::size_t kDefaultMaxBytes = 64u << 20;

private:
    TapeRecorder() = default;
    void Put(const TapeEvent& e);
    void FlushFrames();

    std::string path;
    std::FILE* file = nullptr;
    std::string buffer;
    std::size_t written = 0;
    std::size_t maxBytes = kDefaultMaxBytes;
    bool full = false;
    std::uint64_t pendingFrames = 0;
    std::uint64_t framesSinceFlush = 0;
    int lastWidth = -1, lastHeight = -1;
    float lastDt = -1.0f;
};

// The reading end: the whole tape at once (a run's tape is small next to the game).
class Tape {
public:
    // Null with *error set for a file that is missing, not a recording, cut short or from
    // another build of the game (the message names both builds).
    static std::unique_ptr<Tape> Load(const std::string& path, std::string* error);

    const RecordingHeader& Header() const { return header; }
    const std::vector<TapeEvent>& Events() const { return events; }
    // Frames the recorded run stepped.
    std::uint64_t FrameCount() const { return frames; }

private:
    RecordingHeader header;
    std::vector<TapeEvent> events;
    std::uint64_t frames = 0;
};

// The build a recording must come from: version and commit.
std::string RecordingBuild();
// $XDG_STATE_HOME/carhop/last-run.carhop-rec: where a windowed run keeps its recording.
std::string DefaultRecordingPath(const std::string& stateDir);
