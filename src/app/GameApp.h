// One run of the game: sets up the services, loads the content and the first scene, then
// drives frames headless or in a window.
#pragma once

#include "app/AppOptions.h"

// Returns the process exit status: 0 done, 1 runtime failure, 2 bad content.
int RunGame(const AppOptions& options);
