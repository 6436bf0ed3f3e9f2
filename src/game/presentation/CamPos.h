// The camera stations of the restaurant.
#pragma once

#include <cstdint>

#include "engine/content/EnumNames.h"

// Names the stations the camera can stand at; CameraController matches them against its list of
// cameras. Values count up from 0 in the order written, so Menu is 2 and CarView is 12, and
// inserting one shifts those after it. The table below pairs each value with its text name and
// must grow along with the list.
enum class CamPos : std::int32_t {
    Play,
    CustomerView,
    Menu,
    Donut,
    Wrap,
    Pizza,
    Bakery,
    Chiller,
    Coffee,
    CollectionArea,
    CreditCard,
    CashMachine,
    CarView,
};

CARHOP_ENUM_NAMES(CamPos, {{"Play", CamPos::Play},
                           {"CustomerView", CamPos::CustomerView},
                           {"Menu", CamPos::Menu},
                           {"Donut", CamPos::Donut},
                           {"Wrap", CamPos::Wrap},
                           {"Pizza", CamPos::Pizza},
                           {"Bakery", CamPos::Bakery},
                           {"Chiller", CamPos::Chiller},
                           {"Coffee", CamPos::Coffee},
                           {"CollectionArea", CamPos::CollectionArea},
                           {"CreditCard", CamPos::CreditCard},
                           {"CashMachine", CamPos::CashMachine},
                           {"CarView", CamPos::CarView}});
