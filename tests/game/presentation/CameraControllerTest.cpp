/*
 * Checks how the camera controller moves between stations in the loaded scene, and what changes at
 * once as opposed to after the camera has settled. A shift switches the live virtual camera, the
 * counter layer and the current station immediately. Arrival is found by polling IsCamShifted,
 * which itself advances a shared timer, so the number of polls per frame matters. The menu and the
 * other panels follow only once the view has arrived.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "support/FlowScene.h"

namespace {
struct Stations : ::testing::Test {
    FlowScene f;
    void SetUp() override { ASSERT_TRUE(f.Load()) << f.w().lastError; }
    // Reads the culling mask of the main camera, so this tells whether the counter layer is drawn,
    // not whether its nodes are active.
    bool CountersShown() const {
        return (f.cc->mainCam->cullingMask & (1u << Layers::Find("DishMachinesHolder"))) != 0;
    }
    bool Live(const char* station) const {
        return f.Find(std::string("Stations/") + station)->activeSelf();
    }
    // Polls the settle test once per frame, as one waiting routine would.
    int FramesUntilShifted(int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (f.cc->IsCamShifted()) return i;
            f.w().Step();
        }
        return -1;
    }
};
}  // namespace

TEST_F(Stations, HomeViewHidesTheCountersFromTheStart) {
    EXPECT_EQ(f.cc->curCamPos, CamPos::Play);
    EXPECT_FALSE(CountersShown());
    EXPECT_TRUE(Live("Play"));
}

TEST_F(Stations, ShiftToCurrentStationOnlyRestartsTheTimer) {
    // A timer left partway shows that the shift really resets it, since it could otherwise be 0
    // already.
    f.cc->escapeTime = 0.7f;
    f.cc->ShiftCameTo(CamPos::Play);
    EXPECT_FLOAT_EQ(f.cc->escapeTime, 0.0f);
    EXPECT_EQ(f.cc->curCamPos, CamPos::Play);
    EXPECT_TRUE(Live("Play"));
    EXPECT_FALSE(Live("Donut"));
    EXPECT_FALSE(CountersShown());
}

TEST_F(Stations, MovingToACounterShowsCountersAtOnceAndSettlesAfterTheBlend) {
    f.cc->ShiftCameTo(CamPos::Donut);
    EXPECT_TRUE(CountersShown());
    EXPECT_TRUE(Live("Donut"));
    EXPECT_FALSE(Live("Play"));
    EXPECT_FALSE(Live("Menu"));
    const int frames = FramesUntilShifted();
    // The settle timer alone needs about a second of frames; the 0.5 s blend is inside it.
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 62);
    EXPECT_EQ(f.cc->mainCam->node()->position(), f.Find("Stations/Donut")->position());
}

TEST_F(Stations, FirstFramesAreNeverSettledEvenWhenAlreadyInPlace) {
    f.cc->ShiftCameTo(CamPos::Donut);
    ASSERT_GT(FramesUntilShifted(), 0);
    f.cc->ShiftCameTo(CamPos::Donut);  // same station, camera already there
    EXPECT_FALSE(f.cc->IsCamShifted());
    const int frames = FramesUntilShifted();
    // The check just above was already one poll, so the lower bound is one frame less than for a
    // fresh move.
    EXPECT_GE(frames, 58);
}

// Both calls in a frame add that frame's time to the one timer, so a wait of about 60 frames ends
// after about 30.
TEST_F(Stations, TwoPollersMakeTheSharedTimerRunTwiceAsFast) {
    f.cc->ShiftCameTo(CamPos::Donut);
    int frames = 0;
    while (!(f.cc->IsCamShifted() | f.cc->IsCamShifted()) && frames < 600) {
        f.w().Step();
        ++frames;
    }
    EXPECT_GE(frames, 28);
    EXPECT_LE(frames, 32);
}

TEST_F(Stations, BackToPlayHidesCountersAtOnceAndMenuComesAfterSettling) {
    f.cc->ShiftCameTo(CamPos::Donut);
    ASSERT_GT(FramesUntilShifted(), 0);
    // Sets the panels as they are during a level, so that their return can be seen.
    f.Find("UI/MainMenu")->SetActive(false);
    f.gm->SetBackPanel(true);
    f.cc->ShiftCameTo(CamPos::Play);
    EXPECT_FALSE(CountersShown());
    // Ten frames are well short of the roughly 60 needed to settle; the 120 after them are more
    // than enough.
    f.w().Step(10);
    EXPECT_FALSE(f.Find("UI/MainMenu")->activeSelf()) << "not before the camera has arrived";
    EXPECT_TRUE(f.Find("UI/BackPanel")->activeSelf());
    f.w().Step(120);
    EXPECT_TRUE(f.Find("UI/MainMenu")->activeSelf());
    EXPECT_TRUE(f.Find("UI/CoinBar")->activeSelf());
    EXPECT_FALSE(f.Find("UI/BackPanel")->activeSelf());
}

TEST_F(Stations, TimelineCarriesTheCameraToTheOrderStation) {
    f.cc->SetCamView();
    // The station is recorded as soon as the timeline starts, long before the camera gets there.
    EXPECT_EQ(f.cc->curCamPos, CamPos::Menu);
    EXPECT_FALSE(Live("Play"));
    EXPECT_FALSE(Live("Menu")) << "the timeline drives the view, not the virtual camera";
    f.w().StepSeconds(5.0f);
    EXPECT_EQ(f.cc->mainCam->node()->position(), f.Find("Stations/Menu")->position());
    EXPECT_FALSE(f.Find("UI/MainMenu")->activeSelf());
    EXPECT_TRUE(f.Find("UI/BackPanel")->activeSelf());
    EXPECT_FALSE(f.Find("UI/CoinBar")->activeSelf());
    EXPECT_TRUE(f.Find("World/CustomerCar")->activeSelf()) << "the timeline shows the car";
}

// This scene has no entry for Coffee. The request must leave the current station and its live
// camera as they were, so the view never ends up without a station.
TEST_F(Stations, StationWithoutEntryLogsAndStays) {
    f.w().log.Clear();
    f.cc->ShiftCameTo(CamPos::Coffee);
    EXPECT_EQ(f.cc->curCamPos, CamPos::Play);
    EXPECT_TRUE(Live("Play"));
    EXPECT_TRUE(f.w().log.Contains("No camera station"));
}

TEST_F(Stations, ToggleFlipsTheCounterLayer) {
    // The home view starts with the counters hidden, so the first toggle shows them.
    f.cc->Toggle();
    EXPECT_TRUE(CountersShown());
    f.cc->Toggle();
    EXPECT_FALSE(CountersShown());
}
