/*
 * Splits a picture at its first colon into icon name and colour, once to validate the text and
 * once to apply it to an image.
 */
#include "game/core/Picture.h"

#include <algorithm>
#include <string>

#include "engine/content/FieldsImpl.h"
#include "engine/ui/Image.h"

bool IsIconName(std::string_view picture) {
    const auto colon = picture.find(':');
    glm::vec4 tint{1.0f};
    if (colon != std::string_view::npos &&
        !fieldio::ParseHexColor(std::string(picture.substr(colon + 1)), tint))
        return false;
    return std::find(std::begin(kIconNames), std::end(kIconNames), picture.substr(0, colon)) !=
           std::end(kIconNames);
}

void ShowPicture(Image* image, std::string_view picture) {
    if (!image) return;
    const auto colon = picture.find(':');
    image->SetIcon(std::string(picture.substr(0, colon)));
    glm::vec4 tint{1.0f};
    // Reset explicitly, so a colour that fails to parse shows white whatever the parser left in
    // tint.
    if (colon != std::string_view::npos &&
        !fieldio::ParseHexColor(std::string(picture.substr(colon + 1)), tint))
        tint = glm::vec4(1.0f);
    image->color = tint;
}
