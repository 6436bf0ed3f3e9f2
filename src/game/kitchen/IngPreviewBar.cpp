/*
 * Fills one preview row from an ingredient record and shows it, skipping the picture when the
 * record has none.
 */
#include "game/kitchen/IngPreviewBar.h"

#include "engine/content/FieldsImpl.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/Picture.h"

void IngPreviewBar::Describe(Fields<IngPreviewBar>& f) {
    f.Field("ingSprite", &IngPreviewBar::ingSprite, Required)
        .Field("ingName", &IngPreviewBar::ingName, Required)
        .Field("completionImg", &IngPreviewBar::completionImg, Required);
}
CARHOP_REGISTER_COMPONENT(IngPreviewBar);

void IngPreviewBar::SetIngBar(const IngData& dat) {
    myIngData = dat;
    // A record without a picture leaves the row's last one in place.
    if (!dat.ingRender.empty()) ShowPicture(ingSprite.Get(), dat.ingRender);
    if (Text* t = ingName.Get()) t->SetText(dat.name);
    // Rows are reused, so a tick left by the previous record must be cleared before the row
    // appears with the new one.
    if (Node* tick = completionImg.Get()) tick->SetActive(false);
    node()->SetActive(true);
}
