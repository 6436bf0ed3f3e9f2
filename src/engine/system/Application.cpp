/*
 * Keeps one process-wide record of the flags and the data path, created on first use. Each
 * accessor holds the mutex for a single read or write, so a sequence of calls is not atomic as a
 * whole. The data path is worked out at the first request and then kept until it is set or reset.
 */
#include "engine/system/Application.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace {
struct State {
    std::mutex mutex;
    bool keepAwake = false;
    std::optional<std::string> dataPath;
    bool quit = false;
    bool focused = true;
};

State& state() {
    static State s;
    return s;
}

std::string DefaultDataPath() {
    // Only an absolute path is accepted: XDG_DATA_HOME=data is passed over and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/carhop";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/carhop";
    return "carhop-data";
}
}  // namespace

void Application::SetKeepScreenAwake(bool value) {
    std::lock_guard lock(state().mutex);
    state().keepAwake = value;
}

bool Application::keepScreenAwake() {
    std::lock_guard lock(state().mutex);
    return state().keepAwake;
}

std::string Application::persistentDataPath() {
    std::lock_guard lock(state().mutex);
    // Once stored, later changes to the environment have no effect until ResetForTests clears the
    // path.
    if (!state().dataPath) state().dataPath = DefaultDataPath();
    return *state().dataPath;
}

void Application::SetPersistentDataPath(std::string path) {
    std::lock_guard lock(state().mutex);
    state().dataPath = std::move(path);
}

void Application::Quit() {
    std::lock_guard lock(state().mutex);
    state().quit = true;
}

bool Application::quitRequested() {
    std::lock_guard lock(state().mutex);
    return state().quit;
}

bool Application::isFocused() {
    std::lock_guard lock(state().mutex);
    return state().focused;
}

void Application::SetFocused(bool value) {
    std::lock_guard lock(state().mutex);
    state().focused = value;
}

void Application::ResetForTests() {
    std::lock_guard lock(state().mutex);
    State& s = state();
    s.keepAwake = false;
    s.dataPath.reset();
    s.quit = false;
    s.focused = true;
}
