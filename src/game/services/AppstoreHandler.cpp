/*
 * Opens a store page through the platform's store service. The address is read from the shared
 * preferences at each call, so the value stored last is used, and an absent or empty one is only
 * logged.
 */
#include "game/services/AppstoreHandler.h"

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/core/SharedPref.h"
#include "platform/Services.h"

void AppstoreHandler::Describe(Fields<AppstoreHandler>& f) {
    f.Method("OpenAppInStore", &AppstoreHandler::OpenAppInStore);
}
CARHOP_REGISTER_COMPONENT(AppstoreHandler);

void AppstoreHandler::OpenAppInStore() {
    const std::string address = Prefs::Shared().GetString(SharedPref::packageURL, "");
    if (address.empty()) {
        Log::Error("No store page address is stored; nothing opened");
        return;
    }
    Services::StoreReview().OpenStorePage(address);
}
