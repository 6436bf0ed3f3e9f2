/*
 * Each late update finds the node to follow, projects it through the main camera and places the
 * label over it in canvas units. A slot tag reads its node and worth from CashHandler every frame,
 * so giving or taking back a note needs no call to the tag.
 */
#include "game/serving/NoteTag.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/content/FieldsImpl.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/serving/CashHandler.h"

void NoteTag::Describe(Fields<NoteTag>& f) {
    f.Field("target", &NoteTag::target)
        .Field("slot", &NoteTag::slot)
        .Field("offset", &NoteTag::offset)
        .Field("worldWidth", &NoteTag::worldWidth);
}
CARHOP_REGISTER_COMPONENT(NoteTag);

void NoteTag::LateUpdate() {
    Text* label = GetComponent<Text>();
    auto* rt = GetComponent<RectTransform>();
    if (!label || !rt) return;
    const Node* follow = target.Get();
    int worth = -1;
    // A slot of 0 or more overrides target. A fixed target leaves worth at -1, which keeps the
    // label's own text.
    if (slot >= 0) {
        follow = nullptr;
        if (CashHandler* cash = CashHandler::Instance();
            cash && slot < static_cast<int>(cash->noteFlypos.size())) {
            const CashHandler::NotePosInfo& s = cash->noteFlypos[static_cast<std::size_t>(slot)];
            if (!s.IAmFree()) {
                follow = s.myPosHolder.Get();
                worth = s.bankNoteWorth;
            }
        }
    }
    const Camera* cam = Camera::main();
    const Canvas* canvas = node()->GetComponentInParent<Canvas>();
    bool visible = follow && follow->activeInHierarchy() && cam && canvas;
    glm::vec3 screen(0.0f);
    if (visible) {
        screen = cam->WorldToScreenPoint(follow->position() + offset);
        visible = screen.z > 0.0f;
    }
    label->SetEnabled(visible);
    if (!visible) return;
    if (worth >= 0 && worth != shownWorth) {
        shownWorth = worth;
        label->SetText(std::to_string(worth));
    }
    const float scale = canvas->ScaleFactor();
    const float height = canvas->CanvasSize().y;
    // Taken once, before the first shrink; reading it later would make each shrink the new upper
    // limit.
    if (authoredSize < 0.0f) authoredSize = label->fontSize;
    if (worldWidth > 0.0f) {
        const glm::vec3 side = cam->WorldToScreenPoint(follow->position() + offset +
                                                       cam->node()->right() * worldWidth);
        const float seen = glm::length(glm::vec2(side) - glm::vec2(screen)) / scale;
        // With an authored size of 40, a note seen 60 units wide gives 33, while one seen 100 wide
        // gives 55 and is held at 40.
        label->fontSize = std::min(authoredSize, 0.55f * seen);
    }
    rt->anchorMin = rt->anchorMax = glm::vec2(0.0f);
    // Pixels become canvas units and the vertical axis is flipped: at scale 2 and canvas height
    // 540, a screen y of 200 becomes 440.
    rt->anchoredPosition = glm::vec2(screen.x / scale, height - screen.y / scale);
}
