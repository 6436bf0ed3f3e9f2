#include "game/core/Picture.h"

#include <string>

#include "engine/content/FieldsImpl.h"
#include "engine/ui/Image.h"

void ShowPicture(Image* image, std::string_view picture) {
    if (!image) return;
    const auto colon = picture.find(':');
    image->SetIcon(std::string(picture.substr(0, colon)));
    glm::vec4 tint{1.0f};
    if (colon != std::string_view::npos &&
        !fieldio::ParseHexColor(std::string(picture.substr(colon + 1)), tint))
        tint = glm::vec4(1.0f);
    image->color = tint;
}
