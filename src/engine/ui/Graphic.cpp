/*
 * Lets an animation write the colour, or its alpha alone, by property name.
 */
#include "engine/ui/Graphic.h"

bool Graphic::AnimateProperty(std::string_view property, const float* values, int count) {
    if (!values || count < 1) return false;
    if (property == "color") {
        if (count < 3) return false;
        color.r = values[0];
        color.g = values[1];
        color.b = values[2];
        // With three values alpha keeps its value, so a separate fade survives.
        if (count >= 4) color.a = values[3];
        return true;
    }
    if (property == "color.a" || property == "alpha") {
        color.a = values[0];
        return true;
    }
    return false;
}
