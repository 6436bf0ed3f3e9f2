// Time: the clock of the frame loop. Engine::Step sets these before anything runs; game code
// only reads them, except timeScale (0 freezes scaled time and scaled waits) and
// targetFrameRate (honoured by the windowed loop).
#pragma once

struct Time {
    static inline float deltaTime = 0.0f;          // scaled seconds of this frame
    static inline float unscaledDeltaTime = 0.0f;  // real seconds of this frame
    static inline float timeScale = 1.0f;
    static inline double time = 0.0;          // scaled seconds since start
    static inline double unscaledTime = 0.0;  // real seconds since start
    static inline float fixedDeltaTime = 0.02f;
    static inline double fixedTime = 0.0;
    static inline int frameCount = 0;
    static inline int targetFrameRate = 60;
    static inline bool inFixedTimeStep = false;
    static inline int maxFixedStepsPerFrame = 8;  // keeps a long hitch from snowballing

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0.0f;
        timeScale = 1.0f;
        time = unscaledTime = fixedTime = 0.0;
        fixedDeltaTime = 0.02f;
        frameCount = 0;
        targetFrameRate = 60;
        inFixedTimeStep = false;
    }
};
