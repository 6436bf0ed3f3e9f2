// BtnConfig: one key of the card terminal: its button, its raised and pressed looks, and the
// digit its label shows. The label and the pointer trigger are looked up on the button each
// time, so a key re-labelled at run time always reads what the player sees.
#pragma once

#include "engine/core/Object.h"

class Button;
class EventTrigger;
class Node;
class Text;
template <class T>
class Fields;

struct BtnConfig {
    Handle<Button> myBtn;
    Handle<Node> btnUp;
    Handle<Node> btnDown;

    // The label on the key's button or below it; null when the key has no button.
    Text* MyTxt() const;
    // The label read as a decimal integer; 0 when it holds no number.
    int Assignednumber() const;
    // The trigger that turns pointer down and up on the key into its look changes.
    EventTrigger* MyTrigger() const;

    void BtnPressDown() const;
    void BtnReleaseUp() const;

    static void Describe(Fields<BtnConfig>& f);
};
