// The services this build draws itself: house ads, the house consent form and the in-game
// review dialog. They live in the game because they show the game's own UI and content;
// the app adds them to the device's services (src/platform/local), whose layer must not
// know the game.
#pragma once

#include "platform/Services.h"

void AddHouseServices(Services::Set& set);
