// DishMachinesHandler: owns the kitchen's counters and runs the kitchen side of one order.
// Once the order screen has handed the order over it walks the dish lines one at a time:
// camera to the dish's counter, counter set up with the ordered variants, the counter's
// tutorial, wait until the counter reports the line cooked, next line. After the last line
// the camera goes to the collection area and the bill is handed to the payment.
//
// `price` is the running bill: every portion's preview adds its ingredients' prices.
#pragma once

#include <deque>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/core/OrderMenu.h"
#include "game/presentation/CamPos.h"

class DishMachineConfig;
template <class T>
class Fields;

class DishMachinesHandler final : public Behaviour {
public:
    static inline DishMachinesHandler* instance = nullptr;
    static inline int price = 0;

    std::vector<Handle<DishMachineConfig>> dishMachines;  // authored: every counter
    std::deque<OrderMenu> menuToComplete;
    Handle<DishMachineConfig> curDMC;
    OrderMenu curOrder;
    int machinesCount = 0;

    // What the closing run handed on: the bill of the last order, -1 before any (read by the
    // bot and tests until the payment station takes it).
    int lastBill = -1;
    int ordersClosed = 0;
    // Between-dishes ads asked of the ad controller (read by tests).
    int adRequests = 0;

    static void Describe(Fields<DishMachinesHandler>& f);
    void Awake() override;
    void OnDestroy() override;

    void DealWithMenuOrders();
    DishMachineConfig* GetMyDishMachine(MachineName name) const;
    void ResetMachineHandler();

    // The camera station of a counter; Menu for anything but the six counters.
    static CamPos GetDestPos(MachineName machineName);

private:
    Routine StartCooking();
    void CloseOrder();
};
