// Application: flags between the game and the app loop that runs it. Process-wide, main loop
// only: keep the screen awake, quit requested, focus, and where saved progress lives.
// Outside services (web addresses, the network, ads...) are platform services, not here.
#pragma once

#include <string>

class Application {
public:
    Application() = delete;

    // --- flags -----------------------------------------------------------------------------
    // The windowed app turns the screen saver off while this is set.
    static void SetKeepScreenAwake(bool value);
    static bool keepScreenAwake();

    // Where saved progress lives: $XDG_DATA_HOME/carhop, else ~/.local/share/carhop, unless
    // set (the app's --data option, tests).
    static std::string persistentDataPath();
    static void SetPersistentDataPath(std::string path);

    // Asks the app loop to end after this frame.
    static void Quit();
    static bool quitRequested();

    // Whether the window has input focus; the app loop keeps it current.
    static bool isFocused();
    static void SetFocused(bool value);

    // Back to the state at start (tests): flags cleared.
    static void ResetForTests();
};
