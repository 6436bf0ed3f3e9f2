// RenderFrame: everything the renderer needs to draw one frame, produced by the engine from
// the scene (BuildRenderFrame) and consumed by src/render/. Plain data, reused frame to frame
// so that steady-state frames do not allocate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/content/EnumNames.h"

enum class MeshShape : std::uint8_t {
    None,
    Box,
    RoundedBox,
    Cylinder,
    Cone,
    Sphere,
    Torus,
    Capsule,
    Plane,  // 1x1 in XZ, facing +Y
    Quad,   // 1x1 in XY, facing +Z
};

struct MeshDraw {
    MeshShape shape = MeshShape::Box;
    glm::mat4 world{1.0f};  // includes the node's scale: primitives are unit sized
    glm::vec4 color{1.0f};
    int layer = 0;
    // Has not moved for a while (see MeshDraw::kStillFrames): its shadow may be drawn once and
    // kept. Anything that moves, or just stopped, is drawn fresh every frame.
    bool isStatic = false;
    static constexpr int kStillFrames = 30;
};

enum class UIDrawKind : std::uint8_t { Rect, Text };
enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial360 };
CARHOP_ENUM_NAMES(FillMethod, {{"None", FillMethod::None},
                               {"Horizontal", FillMethod::Horizontal},
                               {"Vertical", FillMethod::Vertical},
                               {"Radial360", FillMethod::Radial360}});

enum class TextAlign : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

CARHOP_ENUM_NAMES(TextAlign, {{"UpperLeft", TextAlign::UpperLeft},
                              {"UpperCenter", TextAlign::UpperCenter},
                              {"UpperRight", TextAlign::UpperRight},
                              {"MiddleLeft", TextAlign::MiddleLeft},
                              {"MiddleCenter", TextAlign::MiddleCenter},
                              {"MiddleRight", TextAlign::MiddleRight},
                              {"LowerLeft", TextAlign::LowerLeft},
                              {"LowerCenter", TextAlign::LowerCenter},
                              {"LowerRight", TextAlign::LowerRight}});

// One UI element in draw order (later ones on top). Rectangles are in window pixels with the
// origin at the top-left corner, x to the right and y down.
struct UIDraw {
    UIDrawKind kind = UIDrawKind::Rect;
    glm::vec4 rect{0.0f};                      // x, y, width, height
    glm::vec4 clip{0.0f, 0.0f, -1.0f, -1.0f};  // x, y, width, height; width < 0: no clipping
    glm::vec4 color{1.0f};
    float cornerRadius = 0.0f;  // pixels, rects only
    FillMethod fill = FillMethod::None;
    float fillAmount = 1.0f;    // 0..1
    bool fillClockwise = true;  // radial fill direction
    int fillOrigin = 0;      // horizontal: 0 left, 1 right; radial: 0 bottom,1 right,2 top,3 left
    std::string icon;        // rects: icon name from the atlas, empty for solid colour
    std::string text;        // text only
    float fontSize = 32.0f;  // pixels
    TextAlign align = TextAlign::MiddleCenter;
    bool wrap = true;
    bool bold = false;
};

struct CameraView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 500.0f;
    std::uint32_t cullingMask = 0xffffffffu;  // bit per render layer
    glm::vec4 clearColor{0.53f, 0.78f, 0.92f, 1.0f};
};

struct RenderFrame {
    int width = 540;  // window pixels
    int height = 960;
    CameraView camera;
    glm::vec3 lightDirection{-0.4f, -1.0f, -0.3f};  // direction the light travels
    glm::vec3 lightColor{1.0f, 0.96f, 0.9f};
    glm::vec3 ambient{0.42f, 0.42f, 0.48f};
    std::vector<MeshDraw> meshes;
    std::vector<UIDraw> ui;

    // Strings of last frame's UI kept for reuse: labels longer than the small-string buffer
    // would otherwise cost an allocation every frame.
    std::vector<std::string> spareStrings;

    void Clear() {
        meshes.clear();
        for (UIDraw& d : ui) {
            if (d.text.capacity() > 15) spareStrings.push_back(std::move(d.text));
            if (d.icon.capacity() > 15) spareStrings.push_back(std::move(d.icon));
        }
        ui.clear();
    }
    // Copies text into target, reusing a spare string's buffer when there is one.
    static void Recycle(std::vector<std::string>* spare, std::string& target,
                        const std::string& text) {
        if (spare && text.size() > 15 && !spare->empty()) {
            target = std::move(spare->back());
            spare->pop_back();
        }
        target.assign(text);
    }
};
