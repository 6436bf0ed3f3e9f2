// Text: a label. fontSize is in reference pixels and scales with the canvas and the node
// scales above it. Text does not catch the pointer unless raycastTarget is set, so a
// button's label never takes its click.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"

class Text : public Graphic {
public:
    static void Describe(Fields<Text>& f);

    Text();

    std::string text;
    float fontSize = 40.0f;
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;
    bool bold = false;

    void SetText(std::string value) { text = std::move(value); }

    void AppendDraw(std::vector<UIDraw>& out, const UIDrawContext& ctx) const override;
};
