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
        basePosition = r->anchoredPosition;
        baseSize = r->sizeDelta;
    }
}

void LiftBtnsOnBannerAd::LateUpdate() {
    const bool want = AdsHandler::Instance && AdsHandler::Instance->bannerOnScreen;
    RectTransform* r = rect.Get();
    if (want == isLifted || !r) return;
    isLifted = want;
    const float by = want ? lift : 0.0f;
    r->anchoredPosition.y = basePosition.y + (shrink ? by * (1.0f - r->pivot.y) : by);
    if (shrink) r->sizeDelta.y = baseSize.y - by;
}
