// RenderQuality: how much work a frame may cost. `auto` looks at the GL renderer string: a
// software rasteriser (llvmpipe, softpipe, swrast) gets the low settings, anything else the
// full look. The choice is plain data so it can be tested without a GL context.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class RenderQuality { Auto, Low, High };

// "auto", "low", "high" (case-insensitive); nullopt for anything else.
std::optional<RenderQuality> ParseRenderQuality(std::string_view text);
const char* RenderQualityName(RenderQuality q);

// True for the renderer strings of Mesa's CPU rasterisers.
bool IsSoftwareRenderer(std::string_view glRenderer);

struct QualitySettings {
    RenderQuality chosen = RenderQuality::High;  // never Auto
    int msaaSamples = 4;
    int shadowMapSize = 2048;         // static casters, texels per side
    int dynamicShadowMapSize = 1024;  // moving casters, fitted around them
    int shadowTaps = 9;               // 9: 3x3 PCF; 1: one bilinear compare (2x2 in hardware)
    bool frontToBack = true;          // draw opaque meshes nearest first (NearFirstOrder)
    bool shadowDepth16 = false;       // 16-bit shadow depth: half the memory and bandwidth
};

QualitySettings ChooseQuality(RenderQuality requested, std::string_view glRenderer);
