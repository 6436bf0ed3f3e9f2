// Pictures of the content ("donut" or "donut:#f4a6c0") put on UI images: the icon name goes
// to the image, the optional colour suffix becomes its tint (white when there is none).
#pragma once

#include <string_view>

class Image;

void ShowPicture(Image* image, std::string_view picture);
