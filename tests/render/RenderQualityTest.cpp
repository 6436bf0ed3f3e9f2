// What each quality setting asks of the renderer, and how `auto` reads the GL renderer string.
#include <gtest/gtest.h>

#include "render/RenderQuality.h"

TEST(RenderQuality, AutoTurnsLowOnlyOnSoftwareRasterisers) {
    struct Case {
        const char* glRenderer;
        RenderQuality chosen;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", RenderQuality::Low},
        {"LLVMPIPE (LLVM 12.0.0, 128 bits)", RenderQuality::Low},
        {"softpipe", RenderQuality::Low},
        {"Software Rasterizer (swrast)", RenderQuality::Low},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RenderQuality::High},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", RenderQuality::High},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", RenderQuality::High},
        {"virgl (Mesa Intel(R) Xe Graphics)", RenderQuality::High},
        {"", RenderQuality::High},  // a driver that says nothing keeps the full look
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseQuality(RenderQuality::Auto, c.glRenderer).chosen, c.chosen)
            << c.glRenderer;
        // An explicit choice wins over the detection either way.
        EXPECT_EQ(ChooseQuality(RenderQuality::High, c.glRenderer).chosen, RenderQuality::High);
        EXPECT_EQ(ChooseQuality(RenderQuality::Low, c.glRenderer).chosen, RenderQuality::Low);
    }
}

TEST(RenderQuality, HighKeepsTodaysLookAndLowCutsEveryCostlyPart) {
    const QualitySettings high = ChooseQuality(RenderQuality::Auto, "NVIDIA GeForce RTX 3060");
    EXPECT_EQ(high.msaaSamples, 4);
    EXPECT_EQ(high.shadowMapSize, 2048);
    EXPECT_EQ(high.shadowTaps, 9);
    // Nearest first changes no pixel (coplanar ties keep the scene's order), so both use it.
    EXPECT_TRUE(high.frontToBack);

    const QualitySettings low = ChooseQuality(RenderQuality::Auto, "llvmpipe (LLVM 15.0.6)");
    EXPECT_LE(low.msaaSamples, 2);
    EXPECT_LT(low.shadowMapSize, high.shadowMapSize);
    EXPECT_LT(low.dynamicShadowMapSize, high.dynamicShadowMapSize);
    EXPECT_EQ(low.shadowTaps, 1);
    EXPECT_TRUE(low.frontToBack);
    EXPECT_TRUE(low.shadowDepth16);
    EXPECT_FALSE(high.shadowDepth16);
}

TEST(RenderQuality, NamesParseBackAndAnythingElseIsRefused) {
    for (RenderQuality q : {RenderQuality::Auto, RenderQuality::Low, RenderQuality::High})
        EXPECT_EQ(ParseRenderQuality(RenderQualityName(q)), q);
    EXPECT_EQ(ParseRenderQuality("HIGH"), RenderQuality::High);
    for (const char* bad : {"", "medium", "lowest", " low", "2"})
        EXPECT_FALSE(ParseRenderQuality(bad).has_value()) << "'" << bad << "'";
}
