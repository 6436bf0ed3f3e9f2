/*
 * Maps a dish code to its counter, checking the code before the numeric cast.
 */
#include "game/core/OrderMenu.h"

#include "engine/core/Log.h"

MachineName OrderMenu::OrderMachine() const {
    if (!IsValidDishCode(myCode)) {
        Log::Error("No Dish code is recived here!");
        return MachineName::None;
    }
    return static_cast<MachineName>(static_cast<std::int32_t>(myCode) + 1);
}
