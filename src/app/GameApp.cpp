#include "app/GameApp.h"

#include <fmt/format.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Autoplay.h"
#include "app/BuildInfo.h"
#include "app/CommandLine.h"
#include "app/PointerBridge.h"
#include "app/Recording.h"
#include "desktop/SdlMixerBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RenderFrame.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SqlitePrefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/system/Application.h"
#include "game/core/GameManager.h"
#include "game/core/GameSession.h"
#include "game/debug/DebugPanel.h"
#include "game/kitchen/KitchenContentCheck.h"
#include "game/presentation/test2.h"
#include "game/services/HouseServices.h"
#include "game/serving/ServingContentCheck.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/local/DesktopNotifications.h"
#include "platform/local/LocalServices.h"
#include "render/RenderQuality.h"
#include "render/Renderer.h"
#include "render/ShaderProgram.h"
#include "render/Window.h"

namespace {
constexpr float kHeadlessDt = 1.0f / 60.0f;
// A bot round takes well under a minute of game time; three minutes each is the cap past
// which a run is stuck, not slow.
constexpr int kBotFramesPerRound = 60 * 60 * 3;

// The bot ran out of frames before its rounds were played: say so, and fail the run.
int ReportFrameLimit(const AppOptions& o, const Autoplay& bot, int frames) {
    if (bot.Done()) return 0;
    if (o.frames > 0)
        Log::Alert(LogLevel::Error,
                   fmt::format("--frames {} ran out before the bot finished: {} of {} round(s) "
                               "played",
                               o.frames, bot.RoundsDone(), bot.RoundsWanted()));
    else
        Log::Alert(LogLevel::Error,
                   fmt::format("stopped at the frame cap of {} frames ({} s of game time for {} "
                               "round(s)) before the bot finished: {} round(s) played",
                               frames, frames / 60, bot.RoundsWanted(), bot.RoundsDone()));
    return 1;
}

// Real seconds between two looks for reminders that fell due while the game runs.
constexpr double kReminderCheckSeconds = 20.0;

std::string SavePath(const AppOptions& o) {
    return o.dataDir + "/prefs.sqlite";
}

// --- recording and replay ----------------------------------------------------------------

// The wall clock and the network are the two things besides input that reach game logic from
// outside. Recorded, each read is numbered and only a read that differs from the one before
// goes on the tape; replayed, the n-th read answers what it answered then.
class RecordingClock final : public ::Clock {
public:
    RecordingClock(std::unique_ptr<::Clock> inner, TapeRecorder& tape)
        : inner(std::move(inner)), tape(tape) {}
    std::int64_t Now() override {
        const std::int64_t v = inner->Now();
        if (++reads == 1 || v != last) tape.Clock(reads, v);
        last = v;
        return v;
    }

private:
    std::unique_ptr<::Clock> inner;
    TapeRecorder& tape;
    std::uint64_t reads = 0;
    std::int64_t last = 0;
};

class RecordingNetwork final : public Network {
public:
    RecordingNetwork(std::unique_ptr<Network> inner, TapeRecorder& tape)
        : inner(std::move(inner)), tape(tape) {}
    NetworkReachability Reachability() override {
        const NetworkReachability v = inner->Reachability();
        if (++reads == 1 || v != last) tape.Net(reads, static_cast<int>(v));
        last = v;
        return v;
    }

private:
    std::unique_ptr<Network> inner;
    TapeRecorder& tape;
    std::uint64_t reads = 0;
    NetworkReachability last = NetworkReachability::NotReachable;
};

// The answers of one kind of read, in the order they changed.
class TapeAnswers {
public:
    TapeAnswers(const Tape& tape, TapeEvent::Kind kind, std::int64_t before) : value(before) {
        for (const TapeEvent& e : tape.Events())
            if (e.kind == kind) changes.emplace_back(e.index, e.value);
    }
    std::int64_t Next() {
        ++reads;
        while (next < changes.size() && changes[next].first <= reads)
            value = changes[next++].second;
        return value;
    }

private:
    std::vector<std::pair<std::uint64_t, std::int64_t>> changes;
    std::size_t next = 0;
    std::uint64_t reads = 0;
    std::int64_t value;
};

class ReplayClock final : public ::Clock {
public:
    explicit ReplayClock(const Tape& tape) : answers(tape, TapeEvent::Clock, 0) {}
    std::int64_t Now() override { return answers.Next(); }

private:
    TapeAnswers answers;
};

class ReplayNetwork final : public Network {
public:
    explicit ReplayNetwork(const Tape& tape) : answers(tape, TapeEvent::Net, 0) {}
    NetworkReachability Reachability() override {
        return static_cast<NetworkReachability>(answers.Next());
    }

private:
    TapeAnswers answers;
};

// A replay opens no browser.
class ReplayUrlOpener final : public UrlOpener {
protected:
    bool Launch(const std::string&) override { return true; }
};

std::string ReadWholeFile(const std::string& path, bool* found) {
    std::ifstream in(path, std::ios::binary);
    *found = static_cast<bool>(in);
    if (!in) return {};
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

// What the run starts from, for the header: the options that shape it and the save as it is.
RecordingHeader HeaderFor(const AppOptions& o) {
    RecordingHeader h;
    h.build = RecordingBuild();
    h.seed = o.seed;
    h.width = o.windowWidth;
    h.height = o.windowHeight;
    h.scene = o.scene;
    h.offline = o.offline;
    h.autoplay = o.autoplay;
    h.levels = o.autoplayLevels;
    h.quality = o.quality;
    const std::string save = o.dataDir + "/prefs.sqlite";
    h.save = ReadWholeFile(save, &h.hadSave);
    bool walFound = false;
    h.saveWal = ReadWholeFile(save + "-wal", &walFound);
    return h;
}

// The recorder of this run: --record's file, else a windowed run's own in the state folder
// (the one before kept as previous-run), else none.
std::unique_ptr<TapeRecorder> StartRecording(const AppOptions& o) {
    std::string path = o.record;
    const bool byDefault = path.empty() && !o.headless && o.screenshot.empty();
    if (byDefault) {
        path = DefaultRecordingPath(LocalCrashReports::StateDir());
        std::error_code ec;
        std::filesystem::rename(
            path, std::filesystem::path(path).replace_filename("previous-run.carhop-rec"), ec);
    }
    if (path.empty()) return nullptr;
    std::string error;
    auto tape = TapeRecorder::Create(path, HeaderFor(o), &error);
    // The player's own recording is a convenience, never a reason to bother them.
    if (!tape && byDefault)
        Log::Warning(fmt::format("Recording: {}; this run is not recorded", error));
    else if (!tape)
        Log::Alert(LogLevel::Warning,
                   fmt::format("Recording: {}; this run is not recorded", error));
    return tape;
}

struct Session {
    std::unique_ptr<GameSession> game;
    std::unique_ptr<Engine> engine;
};

using MixerOpening = std::future<std::unique_ptr<SdlMixerBackend>>;

std::unique_ptr<Prefs> OpenPrefs(const AppOptions& o) {
    return SqlitePrefs::Open(SavePath(o));
}

// What the kitchen needs of a scene and the tables together, settled before play; empty
// when it holds or the scene has no kitchen.
std::string KitchenFault(const Scene& scene, const std::string& file) {
    const GameSession* session = GameSession::Current();
    if (!session) return {};
    // Named as every other content message names its file: relative to the content folder.
    return KitchenContentCheck::CheckScene(scene, session->content.gameData.allLevels,
                                           session->content.allDishesData, file);
}

// The same for what serving and payment need of the scene.
std::string SceneFault(const Scene& scene, const std::string& file) {
    std::string fault = KitchenFault(scene, file);
    if (fault.empty()) fault = ServingContentCheck::CheckScene(scene, file);
    return fault;
}

// A content fault stops the run: one line for the person who started it, and the same line in
// the log file for whoever reads it later.
int RefuseContent(const std::string& fault) {
    Log::Write(LogLevel::Error, fault);
    std::fprintf(stderr, "%s\n", fault.c_str());
    return 2;
}

// Services, content and the first scene; exit status on failure (2: bad content). Without a
// mixer (headless runs, screenshots) the engine keeps its silent recording backend. prefs:
// the store already opened, or null to open it here.
int Boot(const AppOptions& o, Session& s, MixerOpening* mixer,
         std::unique_ptr<Prefs> prefs = nullptr) {
    Content::SetRoot(o.contentDir);
    Log::Info(fmt::format("carhop {} (commit {}), content from {}", BuildInfo::Version(),
                          BuildInfo::Commit(), o.contentDir));
    std::string error;
    DebugPanel::debugSwitch = o.debug;
    s.game = GameSession::Open(prefs ? std::move(prefs) : OpenPrefs(o),
                               std::make_unique<SeededRandom>(o.seed), &error);
    if (!s.game) return RefuseContent(error);
    s.engine = std::make_unique<Engine>();
    // The real mixer falls back to silence by itself when there is no audio device.
    if (mixer && mixer->valid())
        if (auto* audio = s.engine->GetSystem<AudioSystem>()) audio->UseBackend(mixer->get());
    // Runs that step fixed frames switch scenes on the same frame every time.
    if (o.headless || o.autoplay || !o.screenshot.empty() || o.steadySceneLoads)
        if (auto* scenes = s.engine->GetSystem<SceneManager>()) scenes->SetDeterministic(true);
    // The game scene comes after the loading screen, in the background; its content is
    // checked now all the same, so a fault in it stops the run here and not mid-way.
    if (o.scene != test2::kGameScene) {
        Scene* check = SceneLoader::LoadScene(*s.engine, test2::kGameScene, &error, false);
        if (!check) return RefuseContent(error);
        error = SceneFault(*check, test2::kGameScene);
        s.engine->UnloadScene(check);
        if (!error.empty()) return RefuseContent(error);
    }
    Scene* first = SceneLoader::LoadScene(*s.engine, o.scene, &error);
    if (!first) return RefuseContent(error);
    error = SceneFault(*first, o.scene);
    if (!error.empty()) return RefuseContent(error);
    return 0;
}

// --quality is remembered for the runs after; without it the remembered one counts.
RenderQuality ChosenQuality(const AppOptions& o, Prefs& prefs) {
    constexpr const char* kKey = "RenderQuality";
    if (auto asked = ParseRenderQuality(o.quality)) {
        prefs.SetString(kKey, RenderQualityName(*asked));
        return *asked;
    }
    return ParseRenderQuality(prefs.GetString(kKey, "auto")).value_or(RenderQuality::Auto);
}

void Shutdown(Session& s) {
    if (s.engine) s.engine->SetPaused(true);
    s.engine.reset();
    s.game.reset();
}

int RunHeadless(const AppOptions& o, TapeRecorder* tape) {
    Session s;
    if (int status = Boot(o, s, nullptr)) return status;
    s.engine->SetScreenSize(o.windowWidth, o.windowHeight);
    std::unique_ptr<Autoplay> bot;
    if (o.autoplay) bot = std::make_unique<Autoplay>(o.autoplayLevels, o.seed);
    RenderFrame frame;  // built every frame so UI layout and picking match a windowed run
    const int limit =
        o.frames > 0 ? o.frames : (bot ? kBotFramesPerRound * o.autoplayLevels : kHeadlessFrames);
    int frames = 0;
    for (; frames < limit; ++frames) {
        if (bot && bot->Done()) break;
        if (bot) {
            if (tape) tape->Bot();
            bot->Tick();
        }
        if (tape) tape->Step(kHeadlessDt);
        s.engine->Step(kHeadlessDt);
        if (tape) tape->Size(o.windowWidth, o.windowHeight);
        s.engine->BuildRenderFrame(frame, o.windowWidth, o.windowHeight);
        if (tape) tape->EndFrame();
    }
    std::printf("carhop: %d frames headless (%.1f s of game time), seed %llu\n", frames,
                frames * kHeadlessDt, static_cast<unsigned long long>(o.seed));
    int status = 0;
    if (bot) {
        for (const std::string& line : bot->levelLines) std::printf("%s\n", line.c_str());
        std::printf("%s", bot->Summary().c_str());
        std::fflush(stdout);
        status = bot->Failed() ? 1 : ReportFrameLimit(o, *bot, frames);
    }
    Shutdown(s);
    return status;
}

int RunWindowed(const AppOptions& o, TapeRecorder* tape) {
#ifdef __GLIBC__
    // The software GL driver starts a thread per core, and glibc would give every thread that
    // allocates an arena of its own: each keeps pages it has freed. One arena measured 1.7 MB
    // less at the peak and no slower frames (the driver's threads hardly allocate while drawing).
    // Set before the window, while this is the only thread.
    mallopt(M_ARENA_MAX, 1);
#endif
    WindowOptions wo;
    wo.width = o.windowWidth;
    wo.height = o.windowHeight;
    wo.hidden = !o.screenshot.empty();
    wo.appId = BuildInfo::AppId();
    wo.iconFile = (std::filesystem::path(o.contentDir) / "icon.png").string();
    std::string error;
    auto window = Window::Create(wo, &error);
    if (!window) {
        std::fprintf(stderr, "carhop: no window (%s); playing headless instead\n", error.c_str());
        AppOptions h = o;
        h.headless = true;
        h.autoplay = true;
        return RunHeadless(h, tape);
    }
    // The audio device comes up while the renderer and the content do.
    MixerOpening mixer;
    if (o.screenshot.empty()) mixer = SdlMixerBackend::OpenInBackground();
    // The preferences hold the quality chosen last time; the session takes them over after.
    std::unique_ptr<Prefs> prefs = OpenPrefs(o);
    RendererOptions ro;
    ro.quality = ChosenQuality(o, *prefs);
    ShaderProgram::SetBinaryCacheDir(ShaderProgram::DefaultCacheDir());
    auto renderer = Renderer::Create(ro, &error);
    if (!renderer) {
        std::fprintf(stderr, "carhop: renderer failed: %s\n", error.c_str());
        return 1;
    }
    Log::Info(fmt::format("renderer {}: quality {} ({} asked), {}x MSAA", renderer->GLRenderer(),
                          RenderQualityName(renderer->Quality().chosen),
                          RenderQualityName(ro.quality), renderer->MsaaSamples()));
    Session s;
    if (int status = Boot(o, s, &mixer, std::move(prefs))) return status;
    std::unique_ptr<Autoplay> bot;
    if (o.autoplay) bot = std::make_unique<Autoplay>(o.autoplayLevels, o.seed);

    RenderFrame frame;
    std::vector<WindowEvent> events;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    // Reminders fall due while a person plays, never during a bot run or a screenshot.
    auto* reminders = dynamic_cast<DesktopNotifications*>(&Services::Notifications());
    if (bot || !o.screenshot.empty()) reminders = nullptr;
    auto lastReminderCheck = last;
    bool running = true, focused = true;
    int frameNo = 0, shots = 0;
    while (running) {
        window->PollEvents(events);
        for (const WindowEvent& e : events) {
            switch (e.type) {
                case WindowEvent::Quit:
                    running = false;
                    break;
                case WindowEvent::CloseRequested:
                    // A back press like Escape, and the yes once "Quit Carhop?" is asked; a
                    // scene without the game's controller has nothing to ask first.
                    if (!GameManager::instance || GameManager::instance->QuitAppPopupOpen())
                        running = false;
                    else
                        Input::InjectKey(KeyCode::Escape);
                    break;
                case WindowEvent::ToggleFullscreen:
                    window->ToggleFullscreen();
                    break;
                case WindowEvent::FocusLost:
                    if (focused) {
                        if (tape) tape->Pause(true);
                        s.engine->SetPaused(true);
                    }
                    focused = false;
                    break;
                case WindowEvent::FocusGained:
                    if (!focused) {
                        if (tape) tape->Pause(false);
                        s.engine->SetPaused(false);
                    }
                    focused = true;
                    break;
                case WindowEvent::Screenshot: {
                    const std::string name = "carhop-" + std::to_string(++shots) + ".png";
                    if (renderer->SaveScreenshot(name)) std::printf("saved %s\n", name.c_str());
                    break;
                }
                case WindowEvent::ToggleStats:
                    renderer->SetStatsOverlay(!renderer->StatsOverlay());
                    break;
                default:
                    ForwardWindowEvent(e);
                    break;
            }
        }
        if (bot) {
            if (bot->Done()) running = !o.screenshot.empty() && frameNo < o.frames;
            if (tape) tape->Bot();
            bot->Tick();
        }
        const auto now = Clock::now();
        if (reminders && std::chrono::duration<double>(now - lastReminderCheck).count() >=
                             kReminderCheckSeconds) {
            lastReminderCheck = now;
            if (tape) tape->Reminders();
            reminders->PostDue(::Clock::Shared().Now());
        }
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // Screenshots and bot runs step fixed frames so they show the same thing every time.
        if (!o.screenshot.empty() || bot) dt = kHeadlessDt;
        dt = std::min(dt, 0.1f);
        if (tape) tape->Step(dt);
        s.engine->Step(dt);
        const glm::ivec2 size = window->Size();
        if (tape) tape->Size(size.x, size.y);
        s.engine->BuildRenderFrame(frame, size.x, size.y);
        if (tape) tape->EndFrame();
        const auto drawStart = Clock::now();
        renderer->Draw(frame);
        ++frameNo;
        if (!o.screenshot.empty() && frameNo >= std::max(1, o.frames)) {
            const bool ok = renderer->SaveScreenshot(o.screenshot);
            std::printf(ok ? "carhop: wrote %s (frame %d)\n" : "carhop: could not write %s\n",
                        o.screenshot.c_str(), frameNo);
            Shutdown(s);
            return ok ? 0 : 1;
        }
        window->Swap();
        renderer->Stats().AddFrame(
            std::chrono::duration<double, std::milli>(Clock::now() - drawStart).count(),
            renderer->LastFrame());
        if (o.frames > 0 && frameNo >= o.frames) running = false;
        if (Application::quitRequested()) running = false;
        window->SetScreenSaverAllowed(!Application::keepScreenAwake());
        if (Time::targetFrameRate > 0 && !window->VsyncEnabled()) {
            const auto budget = std::chrono::duration<double>(1.0 / Time::targetFrameRate);
            const auto spent = Clock::now() - now;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
    if (o.stats) std::printf("%s\n", renderer->Stats().Summary().c_str());
    int status = 0;
    if (bot) {
        for (const std::string& line : bot->levelLines) std::printf("%s\n", line.c_str());
        std::printf("%s", bot->Summary().c_str());
        std::fflush(stdout);
        // Closing the window early is the player's choice; only --frames running out is a
        // limit that cut the bot short.
        const bool framesRanOut = o.frames > 0 && frameNo >= o.frames;
        status = bot->Failed() ? 1 : framesRanOut ? ReportFrameLimit(o, *bot, frameNo) : 0;
    }
    Shutdown(s);
    return status;
}
}  // namespace

int PostDueReminders(const AppOptions& o) {
    const std::string save = SavePath(o);
    std::error_code ec;
    if (!std::filesystem::exists(save, ec)) {
        std::printf("carhop: no save at %s; no reminders to post\n", save.c_str());
        return 0;
    }
    // A posted reminder is marked in the save; in one that may not be written it would be
    // posted again at every run, so none is.
    if (SqlitePrefs::IsReadOnlyPlace(save)) {
        std::fprintf(stderr,
                     "carhop: the save at %s is read-only; no reminders are posted (a posted one "
                     "could not be marked and would come again at every run)\n",
                     save.c_str());
        return 1;
    }
    DesktopNotifications reminders(save, &DesktopNotifications::PostWithLibnotify);
    if (!reminders.Usable()) {
        std::fprintf(stderr, "carhop: the reminders in %s cannot be read\n", save.c_str());
        return 1;
    }
    const DesktopNotifications::Posting p = reminders.PostDue(::Clock::Shared().Now());
    if (p.due == 0) {
        std::printf("carhop: nothing due\n");
        return 0;
    }
    if (p.posted == p.due) {
        std::printf("carhop: posted %d\n", p.posted);
        return 0;
    }
    const std::string posted = p.posted > 0 ? fmt::format("posted {}; ", p.posted) : "";
    std::fprintf(stderr,
                 "carhop: %s%d due, the notification service did not take them (see the log, "
                 "%s)\n",
                 posted.c_str(), p.due - p.posted, Log::DefaultFilePath().c_str());
    return 1;
}

namespace {
void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Plays a tape back headless: the run's options and starting save from its header, then its
// events in order. A bot run's bot takes its turns where it took them, muted.
int RunReplay(const AppOptions& given) {
    std::string error;
    const std::unique_ptr<Tape> tape = Tape::Load(given.replay, &error);
    if (!tape) {
        std::fprintf(stderr, "carhop: %s\n", error.c_str());
        return 2;
    }
    const RecordingHeader& h = tape->Header();
    AppOptions o = given;
    o.seed = h.seed;
    o.windowWidth = h.width;
    o.windowHeight = h.height;
    o.scene = h.scene;
    o.offline = h.offline;
    o.autoplay = h.autoplay;
    o.autoplayLevels = h.levels;
    o.quality = h.quality;
    o.headless = true;
    o.steadySceneLoads = true;
    // Never over the player's own save: a fresh folder unless one is named.
    if (!o.dataDirGiven) o.dataDir = LocalCrashReports::StateDir() + "/replay";

    namespace fs = std::filesystem;
    const std::string save = SavePath(o);
    std::error_code ec;
    fs::create_directories(o.dataDir, ec);
    if (o.dataDirGiven && fs::exists(save, ec)) {
        std::fprintf(stderr,
                     "carhop: --replay: --data-dir %s already holds a save; give an empty "
                     "folder, the replay writes its own\n",
                     o.dataDir.c_str());
        return 2;
    }
    for (const char* extra : {"", "-wal", "-shm", ".lock"}) fs::remove(save + extra, ec);
    if (h.hadSave) WriteWholeFile(save, h.save);
    if (!h.saveWal.empty()) WriteWholeFile(save + "-wal", h.saveWal);

    // The services of the recorded run, answering as they answered then; nothing leaves the
    // machine and the analytics stay beside the replay's save.
    Services::Set set = LocalServices(o.offline, save, o.dataDir);
    set.net = std::make_unique<ReplayNetwork>(*tape);
    set.url = std::make_unique<ReplayUrlOpener>();
    set.notifications =
        std::make_unique<DesktopNotifications>(save, [](const Notification&) { return true; });
    AddHouseServices(set);
    ScopedServices services(std::move(set));
    std::unique_ptr<::Clock> systemClock = ::Clock::SetShared(std::make_unique<ReplayClock>(*tape));

    std::unique_ptr<Prefs> prefs = OpenPrefs(o);
    if (!o.quality.empty()) ChosenQuality(o, *prefs);
    Session s;
    if (int status = Boot(o, s, nullptr, std::move(prefs))) {
        ::Clock::SetShared(std::move(systemClock));
        return status;
    }
    std::unique_ptr<Autoplay> bot;
    if (o.autoplay) bot = std::make_unique<Autoplay>(o.autoplayLevels, o.seed);
    auto* reminders = dynamic_cast<DesktopNotifications*>(&Services::Notifications());
    RenderFrame frame;
    float dt = kHeadlessDt;
    int width = o.windowWidth, height = o.windowHeight;
    std::uint64_t frames = 0;
    for (const TapeEvent& e : tape->Events()) {
        switch (e.kind) {
            case TapeEvent::Pointer:
                Input::InjectPointer(e.phase, e.position);
                break;
            case TapeEvent::Release:
                Input::ReleasePointer();
                break;
            case TapeEvent::Key:
                Input::InjectKey(e.key);
                break;
            case TapeEvent::Text:
                Input::InjectText(e.text);
                break;
            case TapeEvent::Submit:
                Input::SubmitText();
                break;
            case TapeEvent::Pause:
                s.engine->SetPaused(e.value != 0);
                break;
            case TapeEvent::Size:
                width = e.width;
                height = e.height;
                break;
            case TapeEvent::Step:
                dt = e.dt;
                break;
            case TapeEvent::Reminders:
                if (reminders) reminders->PostDue(::Clock::Shared().Now());
                break;
            case TapeEvent::Bot:
                if (bot) {
                    Input::SetMuted(true);
                    bot->Tick();
                    Input::SetMuted(false);
                }
                break;
            case TapeEvent::Frames:
                for (std::uint64_t i = 0; i < e.index; ++i) {
                    s.engine->Step(dt);
                    s.engine->BuildRenderFrame(frame, width, height);
                }
                frames += e.index;
                break;
            case TapeEvent::Clock:
            case TapeEvent::Net:
                break;  // answered by the replay's clock and network
        }
    }
    std::printf("carhop: replayed %llu frames of %s, seed %llu; its save is %s\n",
                static_cast<unsigned long long>(frames), given.replay.c_str(),
                static_cast<unsigned long long>(o.seed), save.c_str());
    if (bot) {
        for (const std::string& line : bot->levelLines) std::printf("%s\n", line.c_str());
        std::printf("%s", bot->Summary().c_str());
    }
    std::fflush(stdout);
    Shutdown(s);
    ::Clock::SetShared(std::move(systemClock));
    return 0;
}
}  // namespace

int RunGame(const AppOptions& given) {
    if (given.postDueReminders) return PostDueReminders(given);
    if (!given.replay.empty()) return RunReplay(given);
    AppOptions o = given;
    // A recorded run must load its scenes on the same frames when it is played back.
    std::unique_ptr<TapeRecorder> tape = StartRecording(o);
    o.steadySceneLoads = tape != nullptr;
    std::unique_ptr<::Clock> systemClock;
    if (tape) {
        Input::SetTap(tape.get());
        systemClock = ::Clock::SetShared(nullptr);
        ::Clock::SetShared(std::make_unique<RecordingClock>(std::move(systemClock), *tape));
        LocalCrashReports::KeepBesideReports([rec = tape.get()] {
            rec->Flush();
            return rec->Path();
        });
    }
    int status = 0;
    {
        // The desktop's services for this run; --offline pins the network to unreachable.
        // The reminders are kept in the save, the analytics beside the log.
        Services::Set set = LocalServices(o.offline, SavePath(o), LocalCrashReports::StateDir());
        if (tape) set.net = std::make_unique<RecordingNetwork>(std::move(set.net), *tape);
        AddHouseServices(set);
        ScopedServices services(std::move(set));
        status = o.headless ? RunHeadless(o, tape.get()) : RunWindowed(o, tape.get());
    }
    if (tape) {
        LocalCrashReports::KeepBesideReports(nullptr);
        Input::SetTap(nullptr);
        ::Clock::SetShared(nullptr);
    }
    return status;
}
