// Pictures of the content ("donut" or "donut:#f4a6c0") put on UI images: the icon name goes
// to the image, the optional colour suffix becomes its tint (white when there is none).
#pragma once

#include <string_view>

class Image;

// The icons the renderer draws itself; a picture names one of them. The render tests hold
// this list against the icon atlas.
inline constexpr std::string_view kIconNames[] = {
    "circle",   "ring",  "rounded", "star",  "heart", "check",  "lock",      "plus",
    "minus",    "cross", "coin",    "donut", "wrap",  "coffee", "croissant", "cake",
    "icecream", "pizza", "bottle",  "drop",  "bag",   "cup"};

// An icon name from kIconNames, optionally followed by a colour ":#rrggbb" or ":#rrggbbaa".
bool IsIconName(std::string_view picture);

void ShowPicture(Image* image, std::string_view picture);
