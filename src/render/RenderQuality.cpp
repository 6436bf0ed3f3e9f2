/*
 * Turns a quality setting into concrete render settings, with parsing and naming on the side.
 * ChooseQuality resolves Auto from the GL renderer string through IsSoftwareRenderer, then lowers
 * the struct's defaults for Low; nothing here touches GL or keeps state.
 */
#include "render/RenderQuality.h"

#include <algorithm>
#include <cctype>

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, so each byte goes through unsigned
    // char first.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
}  // namespace

std::optional<RenderQuality> ParseRenderQuality(std::string_view text) {
    const std::string t = Lower(text);
    if (t == "auto") return RenderQuality::Auto;
    if (t == "low") return RenderQuality::Low;
    if (t == "high") return RenderQuality::High;
    return std::nullopt;
}

const char* RenderQualityName(RenderQuality q) {
    switch (q) {
        case RenderQuality::Low:
            return "low";
        case RenderQuality::High:
            return "high";
        case RenderQuality::Auto:
            break;
    }
    // Auto leaves the switch and ends here, as would a value outside the enum.
    return "auto";
}

bool IsSoftwareRenderer(std::string_view glRenderer) {
    const std::string r = Lower(glRenderer);
    for (const char* word : {"llvmpipe", "softpipe", "swrast"})
        if (r.find(word) != std::string::npos) return true;
    return false;
}

QualitySettings ChooseQuality(RenderQuality requested, std::string_view glRenderer) {
    RenderQuality q = requested;
    if (q == RenderQuality::Auto)
        q = IsSoftwareRenderer(glRenderer) ? RenderQuality::Low : RenderQuality::High;
    // The struct's member defaults are the High look, so High needs no branch.
    QualitySettings s;
    s.chosen = q;
    if (q == RenderQuality::Low) {
        // A CPU rasteriser pays for every sample and every texel: no multisampling, a quarter
        // of the shadow texels at 16 bits and one filtered compare per pixel instead of nine.
        s.msaaSamples = 0;
        s.shadowMapSize = 1024;
        s.dynamicShadowMapSize = 512;
        s.shadowTaps = 1;
        s.shadowDepth16 = true;
    }
    return s;
}
