/*
 * Asks the ad handler for the medium banner when enabled and hides it when disabled; without a
 * handler nothing happens.
 */
#include "game/services/ShowHideMrec.h"

#include "engine/content/FieldsImpl.h"
#include "game/services/AdsHandler.h"

void ShowHideMrec::Describe(Fields<ShowHideMrec>&) {}
CARHOP_REGISTER_COMPONENT(ShowHideMrec);

void ShowHideMrec::OnEnable() {
    if (AdsHandler::Instance) AdsHandler::Instance->ShowMrecBanner(0);
}

void ShowHideMrec::OnDisable() {
    if (AdsHandler::Instance) AdsHandler::Instance->HideMrecBannerAd();
}
