/*
 * Decides whether a free unlock may be offered today and stores the answer as text. Awake
 * publishes the instance and runs CheckTimeWithServer, which sets the isTimeOk flag that
 * CalculateDayForReward requires. ClaimDateText and NextDateText produce the short dates that
 * CalculateDayForReward later parses back and compares as day numbers.
 */
#include "game/progression/GameTimeManager.h"

#include <optional>
#include <string>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/core/SharedPref.h"
#include "platform/Services.h"

void GameTimeManager::Describe(Fields<GameTimeManager>& f) {
    f.Field("testing", &GameTimeManager::testing);
}
CARHOP_REGISTER_COMPONENT(GameTimeManager);

void GameTimeManager::Awake() {
    instance = this;
    CheckTimeWithServer();
}

void GameTimeManager::OnDestroy() {
    // Clears the pointer only if it is still this object's, so a newer manager that has already
    // taken over stays reachable.
    if (instance == this) instance = nullptr;
}

// Reachability is only recorded; the time counts as good offline too, since it comes from the
// device clock.
void GameTimeManager::CheckTimeWithServer() {
    isCheckingTime = true;
    systemtime = GetLocalTime();
    isInternetAwailable = Services::Net().Reachable();
    isTimeOk = true;
}

std::int64_t GameTimeManager::GetLocalTime() const {
    return Clock::Shared().Now();
}

std::string GameTimeManager::ClaimDateText(std::int64_t now) {
    return Clock::ShortDate(Clock::LocalDate(now));
}

std::string GameTimeManager::NextDateText(std::int64_t now) {
    // Adding 1 to the day number rather than to the day of the month carries over month and year
    // ends: 31 January gives 1 February.
    return Clock::ShortDate(Clock::FromDayNumber(Clock::DayNumber(Clock::LocalDate(now)) + 1));
}

void GameTimeManager::CalculateDayForReward() {
    // Until a time check has run, the stored flag keeps its last value.
    if (!isTimeOk) return;
    Prefs& prefs = Prefs::Shared();
    const std::string nextText = prefs.GetString(SharedPref::DateForNextReward, "");
    const std::string claimText = prefs.GetString(SharedPref::DateForClaimReward, "");
    const std::optional<CalendarDate> next = Clock::ParseShortDate(nextText);
    const std::optional<CalendarDate> claim = Clock::ParseShortDate(claimText);
    const std::int64_t today = Clock::DayNumber(Clock::LocalDate(GetLocalTime()));

    std::string flag;
    if (!next || !claim) {
        // Two empty texts are the normal state before a first free unlock, so only stored text
        // that fails to parse is worth a warning.
        if (!nextText.empty() || !claimText.empty())
            Log::Warning("Reward dates \"" + claimText + "\" and \"" + nextText +
                         "\" do not read as days; counting today as a new day");
        prefs.SetInt(SharedPref::SameDayUnlockCount, 0);
        flag = "true";
    } else {
        nextRewardDay = *next;
        rewardReciveDay = *claim;
        // Say the claim was on day 100 and the next date is day 101. Today 101 or 105 gives
        // "true". Today 100, or 98 after the clock was set back, falls through to the count, where
        // 0 or 1 gives "true" and 2 gives "false".
        const std::int64_t claimDay = Clock::DayNumber(*claim);
        if (today == Clock::DayNumber(*next)) {
            Log::Error("Here when the day was same as next reward day");
            flag = "true";
        } else if (today > claimDay) {
            Log::Error("Here when the day is not the same day as reward recieve day");
            prefs.SetInt(SharedPref::SameDayUnlockCount, 0);
            flag = "true";
        } else if (prefs.GetInt(SharedPref::SameDayUnlockCount, 0) <= 1) {
            Log::Error("Here when the day is same as reward recieve day");
            flag = "true";
        } else {
            flag = "false";
        }
    }
    prefs.SetString(SharedPref::CanUnlockForFree, flag);
}
