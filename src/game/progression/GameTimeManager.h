// GameTimeManager: the daily clock of the free unlock. Compares today's local calendar day
// with the two days the last free unlock stored ("DateForClaimReward", "DateForNextReward")
// and writes "CanUnlockForFree", which the level-complete popup reads. Only the device clock
// (Clock::Shared()) is asked; there is no time server.
//
// Where the stored days leave no answer we decide:
// - no dates at all (no free unlock yet) or dates that do not read as days count as a new
//   day: the count goes back to 0 and the flag is "true", so the first free unlock is
//   offered at all;
// - a today before the claim day (the clock was set back) counts as the claim day, so setting
//   the clock back does not reset the daily count.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "platform/Clock.h"

template <class T>
class Fields;

class GameTimeManager final : public Behaviour {
public:
    static inline GameTimeManager* instance = nullptr;
    static inline bool isCheckingTime = false;
    static inline bool isTimeOk = false;

    std::int64_t systemtime = 0;
    CalendarDate nextRewardDay;
    CalendarDate rewardReciveDay;
    bool isInternetAwailable = false;
    bool testing = false;

    static void Describe(Fields<GameTimeManager>& f);
    void Awake() override;
    void OnDestroy() override;

    void CalculateDayForReward();
    void CheckTimeWithServer();
    std::int64_t GetLocalTime() const;

    // The dates a free unlock made at `now` stores: today's short date and tomorrow's.
    static std::string ClaimDateText(std::int64_t now);
    static std::string NextDateText(std::int64_t now);
};
