/*
 * Copies the coin total into the Text on its node, only when the shared flag is up.
 */
#include "game/core/CoinCount.h"

#include <string>

#include "engine/content/FieldsImpl.h"
#include "engine/ui/Text.h"

void CoinCount::Describe(Fields<CoinCount>&) {}
CARHOP_REGISTER_COMPONENT(CoinCount);

void CoinCount::Awake() {
    // Makes the first Update fill the label.
    updateCount = true;
}

void CoinCount::Update() {
    if (!updateCount) return;
    count = GameProgress::GetCoinsCount();
    if (Text* t = GetComponent<Text>()) t->SetText(std::to_string(count));
    updateCount = false;
}
