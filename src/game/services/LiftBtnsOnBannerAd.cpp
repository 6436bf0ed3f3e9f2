/*
 * Shifts a rect while a banner shows and puts it back afterwards, while letting other code place
 * the same rect. Awake records the resting place. LateUpdate then compares the rect with what it
 * last wrote, adopts an outside change as the new rest, and applies or removes the lift.
 */
#include "game/services/LiftBtnsOnBannerAd.h"

#include "engine/content/FieldsImpl.h"
#include "engine/ui/RectTransform.h"
#include "game/services/AdsHandler.h"

void LiftBtnsOnBannerAd::Describe(Fields<LiftBtnsOnBannerAd>& f) {
    f.Field("lift", &LiftBtnsOnBannerAd::lift).Field("shrink", &LiftBtnsOnBannerAd::shrink);
}
CARHOP_REGISTER_COMPONENT(LiftBtnsOnBannerAd);

void LiftBtnsOnBannerAd::Awake() {
    rect = GetComponent<RectTransform>();
    if (RectTransform* r = rect.Get()) {
        basePosition = writtenPosition = r->anchoredPosition;
        baseSize = writtenSize = r->sizeDelta;
    }
}

void LiftBtnsOnBannerAd::LateUpdate() {
    RectTransform* r = rect.Get();
    if (!r) return;
    // Placed anew by someone else (the landscape layout): that is the new resting place.
    if (r->anchoredPosition != writtenPosition || r->sizeDelta != writtenSize) {
        basePosition = r->anchoredPosition;
        baseSize = r->sizeDelta;
        isLifted = false;
    }
    const bool want = AdsHandler::Instance && AdsHandler::Instance->bannerOnScreen;
    if (want != isLifted) {
        isLifted = want;
        const float by = want ? lift : 0.0f;
        r->anchoredPosition = basePosition;
        r->sizeDelta = baseSize;
        // With shrink, the pivot's share keeps the top edge: at pivot 0.5 and lift 150 the
        // position rises 75 and the height drops 150.
        r->anchoredPosition.y += shrink ? by * (1.0f - r->pivot.y) : by;
        if (shrink) r->sizeDelta.y -= by;
    }
    writtenPosition = r->anchoredPosition;
    writtenSize = r->sizeDelta;
}
