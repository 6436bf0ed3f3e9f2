#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "platform/local/LocalServices.h"

extern char** environ;

bool XdgUrlOpener::Launch(const std::string& url) {
    // No shell: the address is one argv element, whatever quotes or spaces it holds.
    std::string program = "xdg-open";
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Error(fmt::format("OpenURL could not start xdg-open for {}: {}", Printable(url),
                               std::strerror(rc)));
        return false;
    }
    // Reaped on the side so no zombie is left; the opener's own result is not ours to judge.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    Log::Info(fmt::format("Opened {}", Printable(url)));
    return true;
}
