// carhop: the game. With a display it opens a window; headless (--headless, or no display)
// it steps fixed frames, optionally with the autoplay bot, and prints what happened.
#include <cstdio>
#include <string>

#include "app/AppOptions.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    AppOptions o;
    const CommandLineResult cli = ParseCommandLine(argc, argv, o);
    if (cli.exitStatus) {
        std::FILE* to = *cli.exitStatus == 0 ? stdout : stderr;
        std::fprintf(to, *cli.exitStatus == 0 ? "%s" : "carhop: %s\n", cli.message.c_str());
        return *cli.exitStatus;
    }
    LogSetup log;
    log.filePath = Log::DefaultFilePath();
    log.verbose = o.verbose;
    std::string error;
    if (!Log::Configure(log, &error))
        Log::Alert(LogLevel::Warning,
                   "Log: cannot write " + log.filePath + " (" + error + "); nothing is logged");
    const int status = RunGame(o);
    Log::Reset();
    return status;
}
