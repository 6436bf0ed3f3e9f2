// Peak memory of the game in a window: the built carhop is started as a child in a fresh save
// folder (so the quality is auto, low on a software renderer), runs to its end, and the
// kernel's account of its largest resident set (ru_maxrss of that one child, code pages of
// the libraries and the GL driver included) is the figure. Needs a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/release/window_memory_bench
// Counters: peak_mib (MiB) and peak_mb (10^6 bytes), the median of the repetitions.
//   - Menu300: 300 frames from launch (the loading screen, then the main menu);
//   - AutoplayRound: the bot plays one round in the window, the kitchen and the payment.
// The run's wall time is the benchmark's time; it is not a frame-time figure.
// CARHOP_MEMBENCH_GAME=path measures another build of the game (an earlier one, to compare).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifndef CARHOP_BINARY
#error "CARHOP_BINARY names the game binary to measure"
#endif

extern char** environ;

namespace {
// Starts the game with args, waits for it and returns its peak resident set in KiB (0 on a
// failure, with *error set).
long RunChild(const std::vector<std::string>& args, std::string* error) {
    char folder[] = "/tmp/carhop-membench-XXXXXX";
    if (!mkdtemp(folder)) {
        *error = "cannot make a save folder";
        return 0;
    }
    const char* game = std::getenv("CARHOP_MEMBENCH_GAME");
    std::vector<std::string> all = {game && *game ? game : CARHOP_BINARY, "--data-dir", folder};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    long peak = 0;
    if (spawned != 0) {
        *error = "cannot start " + all[0];
    } else {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            *error = "the game did not finish cleanly";
        else
            peak = usage.ru_maxrss;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return peak;
}

void BM_WindowPeak(benchmark::State& state, std::vector<std::string> args) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs a display: run it under xvfb-run -a");
        return;
    }
    long peak = 0;
    for (auto _ : state) {
        std::string error;
        peak = RunChild(args, &error);
        if (peak == 0) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["peak_mib"] = static_cast<double>(peak) / 1024.0;
    state.counters["peak_mb"] = static_cast<double>(peak) * 1024.0 / 1e6;
}
}  // namespace

BENCHMARK_CAPTURE(BM_WindowPeak, Menu300, std::vector<std::string>{"--frames", "300"})
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowPeak, AutoplayRound,
                  std::vector<std::string>{"--autoplay", "--levels", "1"})
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
