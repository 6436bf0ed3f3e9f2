// The camera stations of the restaurant.
#pragma once

#include <cstdint>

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
