// IngPreviewBar: one row of a counter's ingredient preview panel: the ingredient's picture and
// name, and a tick shown once that ingredient of the portion is done.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/core/DishData.h"

class Image;
class Text;
template <class T>
class Fields;

class IngPreviewBar final : public Behaviour {
public:
    IngData myIngData;  // the record last shown; a hidden row keeps it
    Handle<Image> ingSprite;
    Handle<Text> ingName;
    Handle<Node> completionImg;

    static void Describe(Fields<IngPreviewBar>& f);

    void SetIngBar(const IngData& dat);
};
