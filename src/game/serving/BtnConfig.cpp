/*
 * Reads a terminal key's digit from its label and swaps its two looks. Nothing is cached, and the
 * press methods change nodes rather than the struct, so a copy works as well as the original.
 */
#include "game/serving/BtnConfig.h"

#include <charconv>

#include "engine/content/FieldsImpl.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Text.h"

void BtnConfig::Describe(Fields<BtnConfig>& f) {
    f.Field("myBtn", &BtnConfig::myBtn, Required)
        .Field("btnUp", &BtnConfig::btnUp)
        .Field("btnDown", &BtnConfig::btnDown);
}

Text* BtnConfig::MyTxt() const {
    Button* b = myBtn.Get();
    return b ? b->node()->GetComponentInChildren<Text>(true) : nullptr;
}

int BtnConfig::Assignednumber() const {
    const Text* t = MyTxt();
    if (!t) return 0;
    int v = 0;
    const char* first = t->text.data();
    const char* last = first + t->text.size();
    // from_chars takes a leading number and skips no blanks: "7x" gives 7, while "x7", "" and a
    // value beyond int give 0.
    const auto r = std::from_chars(first, last, v);
    return r.ec == std::errc() ? v : 0;
}

EventTrigger* BtnConfig::MyTrigger() const {
    Button* b = myBtn.Get();
    return b ? b->GetComponent<EventTrigger>() : nullptr;
}

void BtnConfig::BtnPressDown() const {
    if (Node* n = btnDown.Get()) n->SetActive(true);
    if (Node* n = btnUp.Get()) n->SetActive(false);
}

void BtnConfig::BtnReleaseUp() const {
    if (Node* n = btnDown.Get()) n->SetActive(false);
    if (Node* n = btnUp.Get()) n->SetActive(true);
}
