/*
 * Fits a UI container into the space the ads leave, on enabling and again on each late update,
 * because the ad flags can change at any time. Insets measures what the ads take and Apply turns
 * that into a stretched rectangle.
 */
#include "game/services/SafeArea.h"

#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "game/services/AdsHandler.h"

void SafeArea::Describe(Fields<SafeArea>& f) {
    f.Field("besideMrec", &SafeArea::besideMrec)
        .Field("top", &SafeArea::top)
        .Field("fullWindow", &SafeArea::fullWindow);
}
CARHOP_REGISTER_COMPONENT(SafeArea);

glm::vec2 SafeArea::Insets() const {
    const AdsHandler* ads = AdsHandler::Instance;
    if (!ads) return glm::vec2(0.0f);
    const Engine* e = Engine::Current();
    const bool landscape = e && e->ScreenWidth() > e->ScreenHeight();
    return {besideMrec && landscape && ads->mrecOnScreen ? kMrecSide : 0.0f,
            ads->bannerOnScreen ? kBannerHeight : 0.0f};
}

void SafeArea::OnEnable() {
    Apply();
}

void SafeArea::LateUpdate() {
    Apply();
}

void SafeArea::Apply() {
    // With insets of 960 and 150 and a top of 100, size is (960, 250) and shift (480, 25). Around
    // a centred pivot that moves the left edge in by 960, the bottom by 150 and the top by 100.
    const glm::vec2 in = Insets();
    // Left and bottom from the ads, the top band as authored.
    const glm::vec2 size(in.x, in.y + top), shift(in.x * 0.5f, (in.y - top) * 0.5f);
    if (auto* r = GetComponent<RectTransform>()) {
        r->anchorMin = {0.0f, 0.0f};
        r->anchorMax = {1.0f, 1.0f};
        r->sizeDelta = -size;
        r->anchoredPosition = shift;
    }
    for (const Handle<Node>& h : fullWindow)
        if (Node* n = h.Get())
            if (auto* r = n->GetComponent<RectTransform>()) {
                // The opposite values cancel the container's own for a node directly inside it.
                r->anchorMin = {0.0f, 0.0f};
                r->anchorMax = {1.0f, 1.0f};
                r->sizeDelta = size;
                r->anchoredPosition = -shift;
            }
}
