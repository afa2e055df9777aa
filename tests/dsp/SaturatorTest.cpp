/*
 * Drives the saturator one sample at a time and checks its fade-in, its settled curve, its
 * symmetry and what survives a restart. Drive, envelope and ramp carry over from sample to sample,
 * so the curve tests first run the fade-in out on silence, while the ramp tests start straight
 * from a restart.
 */
#include "dsp/Saturator.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrum::test
{
namespace
{
    constexpr double rate = 352800.0;

    Saturator settledSaturator()
    {
        Saturator saturator;
        saturator.restart (rate);
        // The restart above must come first, as it sets rampLength; this many zeros end the ramp
        // and let the drive settle with no signal in the envelope.
        for (int i = 0; i < saturator.rampLength; ++i)
            saturator.processSample (0.0);
        return saturator;
    }

    // Output for a long constant input, once drive, envelope and ramp settle.
    double settledOutput (double level)
    {
        auto saturator = settledSaturator();
        double u = 0.0;
        for (int i = 0; i < 1000; ++i)
            u = saturator.processSample (level);
        return u;
    }
} // namespace

TEST (Saturator, FirstOutputAfterRestartIsExactlyZero)
{
    for (const double x : { 1.0, -0.3, 1.0e6 })
    {
        Saturator saturator;
        saturator.restart (rate);
        EXPECT_EQ (saturator.processSample (x), 0.0);
    }
}

TEST (Saturator, FadeInLastsATenthOfASecond)
{
    Saturator saturator;
    saturator.restart (rate);
    EXPECT_EQ (saturator.rampLength, 35280);

    // Copied before any sample is played, so the two differ in the ramp alone.
    Saturator unramped = saturator;
    unramped.rampActive = false;

    for (int i = 0; i < saturator.rampLength; ++i)
    {
        const auto ramped = saturator.processSample (0.5);
        const auto plain = unramped.processSample (0.5);
        if (i == saturator.rampLength - 1)
        {
            // The gain at sample i is i / 35280, so the last ramped sample is still just short of
            // full level.
            EXPECT_DOUBLE_EQ (ramped, plain * (35279.0 / 35280.0));
        }
    }
    EXPECT_FALSE (saturator.rampActive);
    EXPECT_EQ (saturator.processSample (0.5), unramped.processSample (0.5));
}

TEST (Saturator, SettledCurveIsAboutPlusOneDecibelSmallAndSoftAtFullScale)
{
    // Dividing by the level leaves the gain: 1.108 is about +0.9 dB.
    EXPECT_NEAR (settledOutput (1.0e-4) / 1.0e-4, 4.0 * 0.277, 1.0e-4);   // about 1.108
    EXPECT_NEAR (settledOutput (1.0), 4.0 * 0.277 / 1.42, 1.0e-9);         // about 0.780
}

TEST (Saturator, IsOddSymmetric)
{
    auto positive = settledSaturator();
    auto negative = settledSaturator();
    for (int i = 0; i < 200; ++i)
    {
        const double x = std::sin (0.05 * i) * (1.0 + 0.01 * i);
        EXPECT_EQ (negative.processSample (-x), -positive.processSample (x));
    }
    // Holds for either sign of zero, but fails on a NaN.
    EXPECT_LE (positive.processSample (-0.0), 0.0);
}

TEST (Saturator, KeepsItsDriveAcrossARestart)
{
    auto saturator = settledSaturator();
    EXPECT_NEAR (saturator.drive, 0.277, 1.0e-12);
    saturator.restart (rate);
    // A restart that put the drive back to its initial 1.0 would fail here.
    EXPECT_NEAR (saturator.drive, 0.277, 1.0e-12);
    EXPECT_TRUE (saturator.rampActive);
    EXPECT_EQ (saturator.rampPosition, 0);
}

// Finite input, however loud and however it jumps, gives finite output.
TEST (Saturator, StaysFiniteForAnyFiniteInput)
{
    const std::vector<std::vector<double>> sequences {
        { 10.0, 10.0, 0.0, 0.0 },
        { 30.0, 0.0, 30.0, 0.0, 0.0 },
        { 1.0e30, 0.0, 0.0 },
        { 3.4e38, -3.4e38, 0.0, 3.4e38, 0.0 },
        { 1.0e300, 0.0, 1.0e300, 0.0 },
    };
    for (const auto& sequence : sequences)
    {
        // One instance plays all four repeats, so each pass starts with the envelope the last one
        // left.
        auto saturator = settledSaturator();
        for (int repeat = 0; repeat < 4; ++repeat)
            for (const auto x : sequence)
                EXPECT_TRUE (std::isfinite (saturator.processSample (x))) << x;
    }
}

} // namespace kestrum::test
