/*
 * Fills the ads, consent and store review slots of a service set with newly created objects that
 * the set then owns.
 */
#include "game/services/HouseServices.h"

#include "game/services/HouseAdService.h"
#include "game/services/HouseConsent.h"
#include "game/services/InGameReview.h"

void AddHouseServices(Services::Set& set) {
    set.ads = std::make_unique<HouseAdService>();
    set.consent = std::make_unique<HouseConsent>();
    set.storeReview = std::make_unique<InGameReview>();
}
