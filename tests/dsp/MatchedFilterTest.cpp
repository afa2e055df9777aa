// Each matched design against its analogue prototype: the magnitudes agree
// at DC and at the centre or corner frequency, where the design solves for
// them.

#include "FilterResponse.h"

#include "dsp/BellFilter.h"
#include "dsp/HighPassFilter.h"
#include "dsp/LowPassFilter.h"
#include "dsp/TiltFilter.h"

#include <gtest/gtest.h>

namespace kestrum::test
{
namespace
{
    constexpr double oversampledRate = 352800.0;
}

struct BellCase
{
    double frequency, gainDb, bandwidth;
    bool realPoles; // hyperbolic branch
};

class BellDesign : public testing::TestWithParam<BellCase> {};

// The analogue peaking band has gain 1 at DC and G at its centre.
TEST_P (BellDesign, MatchesThePrototypeAtDcAndCentre)
{
    BellFilter bell;
    bell.prepare (static_cast<float> (oversampledRate), 1);
    bell.frequency = GetParam().frequency;
    bell.gainDb = GetParam().gainDb;
    bell.q = GetParam().bandwidth;
    const auto c = bell.design();

    EXPECT_NEAR (magnitudeAt (c, 0.0, oversampledRate), 1.0, 1.0e-9);
    EXPECT_NEAR (decibels (magnitudeAt (c, GetParam().frequency, oversampledRate)), GetParam().gainDb, 1.0e-6);
    EXPECT_EQ (hasRealPoles (c), GetParam().realPoles);
}

INSTANTIATE_TEST_SUITE_P (Table, BellDesign, testing::Values (
    // Bandwidth 0.2 is a design quality of 0.05: over-damped, real poles.
    BellCase { 85.0, 6.0, 0.2, true },
    BellCase { 2500.0, -15.0, 0.2, true },
    // Bandwidth 10 is a design quality of 2.5: a complex pair.
    BellCase { 85.0, 6.0, 10.0, false },
    BellCase { 15000.0, 15.0, 10.0, false },
    BellCase { 22000.0, -15.0, 3.0, true },
    BellCase { 30.0, 12.0, 3.0, false },
    // The pole quality is a quarter of the bandwidth times sqrt (G): at -6 dB
    // and bandwidth 3 it is 0.53, just under-damped.
    BellCase { 1000.0, -6.0, 3.0, false },
    BellCase { 1000.0, -15.0, 3.0, true }));

TEST (BellDesign, IsTransparentAtZeroDecibels)
{
    BellFilter bell;
    bell.prepare (static_cast<float> (oversampledRate), 1);
    bell.gainDb = 0.0;
    for (const double bandwidth : { 0.2, 3.0, 10.0 })
    {
        bell.q = bandwidth;
        const auto c = bell.design();
        EXPECT_NEAR (c.b0, 1.0, 1.0e-9);
        EXPECT_NEAR (c.b1, c.a1, 1.0e-9);
        EXPECT_NEAR (c.b2, c.a2, 1.0e-9);
    }
}

// A pole quality of exactly one half sits on the branch boundary: the
// hyperbolic branch with cosh (0) = 1, a double real pole.
TEST (BellDesign, CriticalDampingTakesTheHyperbolicBranchWithADoublePole)
{
    BellFilter bell;
    bell.sampleRate = oversampledRate;
    bell.gainDb = 0.0;
    bell.q = 2.0;
    bell.frequency = 1000.0;
    const auto c = bell.design();
    const double r = std::exp (-0.5 * 3.141592653589793238 * 2.0 * 1000.0 / oversampledRate / 0.5);
    EXPECT_DOUBLE_EQ (c.a1, -2.0 * r);
    EXPECT_DOUBLE_EQ (c.a2, r * r);
}

class HighPassDesign : public testing::TestWithParam<double> {};

// The analogue high-pass is 0 at DC and Q (0.77) at its corner.
TEST_P (HighPassDesign, MatchesThePrototypeAtDcAndCorner)
{
    HighPassFilter highPass;
    highPass.prepare (oversampledRate, 1);
    highPass.cutoff = GetParam();
    const auto c = highPass.design();

    EXPECT_NEAR (magnitudeAt (c, 0.0, oversampledRate), 0.0, 1.0e-12);
    EXPECT_NEAR (magnitudeAt (c, GetParam(), oversampledRate), 0.77, 1.0e-7);
    EXPECT_FALSE (hasRealPoles (c)); // 0.77 is always under-damped
}

INSTANTIATE_TEST_SUITE_P (Table, HighPassDesign, testing::Values (10.0, 40.0, 350.0));

class LowPassDesign : public testing::TestWithParam<float> {};

// The analogue low-pass is 1 at DC and Q (0.77) at its corner.
TEST_P (LowPassDesign, MatchesThePrototypeAtDcAndCorner)
{
    LowPassFilter lowPass;
    lowPass.prepare (oversampledRate, 1);
    lowPass.cutoff = GetParam();
    const auto c = lowPass.design();

    EXPECT_NEAR (magnitudeAt (c, 0.0, oversampledRate), 1.0, 1.0e-9);
    EXPECT_NEAR (magnitudeAt (c, GetParam(), oversampledRate), 0.77, 1.0e-9);
    EXPECT_EQ (c.b2, 0.0);
}

INSTANTIATE_TEST_SUITE_P (Table, LowPassDesign, testing::Values (2000.0f, 9000.0f, 22000.0f));

struct TiltCase
{
    double tilt, lowShelfDb, highShelfDb;
};

class TiltMapping : public testing::TestWithParam<TiltCase> {};

// The shelf raised before inversion gets 12 (1 - c), the other 8 (1 - c).
TEST_P (TiltMapping, SetsTheShelfGainsAndInvertsThem)
{
    TiltFilter tilt;
    tilt.prepare (oversampledRate, 1);
    tilt.setTilt (GetParam().tilt);
    EXPECT_NEAR (tilt.lowShelfGainDb, GetParam().lowShelfDb, 5.0e-4);
    EXPECT_NEAR (tilt.highShelfGainDb, GetParam().highShelfDb, 5.0e-4);

    // Inverted: at DC the low shelf section gives minus its gain; at the
    // oversampled Nyquist frequency the high shelf does.
    const auto low = tilt.designLowShelf();
    const auto high = tilt.designHighShelf();
    EXPECT_NEAR (decibels (magnitudeAt (low, 0.0, oversampledRate)), -tilt.lowShelfGainDb, 1.0e-9);
    EXPECT_NEAR (decibels (magnitudeAt (high, oversampledRate / 2.0, oversampledRate)), -tilt.highShelfGainDb, 1.0e-9);

    // The sections hold exactly the designed sets.
    EXPECT_DOUBLE_EQ (tilt.lowSections[0].b0, low.b0);
    EXPECT_DOUBLE_EQ (tilt.highSections[0].a1, high.a1);
}

INSTANTIATE_TEST_SUITE_P (Table, TiltMapping, testing::Values (
    TiltCase { 0.0, 0.0, 0.0 },
    TiltCase { 3.0, 3.505, -2.336 },
    TiltCase { -3.0, -2.336, 3.505 },
    TiltCase { 1.0, 12.0 * (1.0 - 0.8912509381337456), -8.0 * (1.0 - 0.8912509381337456) }));

TEST (TiltMapping, ZeroTiltIsTheIdentity)
{
    TiltFilter tilt;
    tilt.prepare (oversampledRate, 2);
    tilt.setTilt (0.0);
    for (const auto* sections : { &tilt.lowSections, &tilt.highSections })
        for (const auto& s : *sections)
        {
            EXPECT_NEAR (s.b0, 1.0, 1.0e-15);
            EXPECT_NEAR (s.b1, s.a1, 1.0e-15);
            EXPECT_NEAR (s.b2, s.a2, 1.0e-15);
        }
}

// Preparing resizes per channel: new channels are identities with empty
// history, existing ones keep their history but lose their coefficients.
TEST (FilterPrepare, KeepsHistoryOfExistingChannelsOnly)
{
    HighPassFilter filter;
    filter.prepare (oversampledRate, 1);
    filter.cutoff = 100.0;
    filter.updateCoefficients();
    double x[4] = { 1.0, 0.5, -0.25, 0.125 };
    filter.process (x, x, 4, 0);
    const auto history = filter.sections[0];

    filter.prepare (oversampledRate, 3);
    ASSERT_EQ (filter.sections.size(), 3u);
    EXPECT_EQ (filter.sections[0].y1, history.y1);
    EXPECT_EQ (filter.sections[0].x2, history.x2);
    EXPECT_EQ (filter.sections[0].b0, 1.0);
    EXPECT_EQ (filter.sections[0].a1, 0.0);
    EXPECT_EQ (filter.sections[2].y1, 0.0);

    filter.prepare (oversampledRate, 1);
    EXPECT_EQ (filter.sections.size(), 1u);
    EXPECT_EQ (filter.sections[0].y1, history.y1);
}

TEST (FilterPrepare, DesigningBeforePrepareTouchesNothing)
{
    BellFilter bell;
    bell.gainDb = 6.0;
    bell.updateCoefficients();
    EXPECT_TRUE (bell.state.sections.empty());
    TiltFilter tilt;
    tilt.setTilt (2.0);
    EXPECT_TRUE (tilt.lowSections.empty());
}

} // namespace kestrum::test
