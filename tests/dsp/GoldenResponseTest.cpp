// The shipped designs held to their analogue prototypes, with values derived
// apart from the design code (tests/dsp/golden/derive_goldens.py writes
// GoldenResponses.h without forming a single digital coefficient): the poles
// are the prototype's mapped by z = exp(s / fs), the magnitude meets the
// prototype's at the matching points, the bell peaks at its centre, and each
// tilt section stands where the bilinear map puts its inverted analogue
// shelf. A wrong formula shows here, not only a changed constant; so does a
// wrong saturator recursion, against its step response solved in closed form.

#include "tests/dsp/golden/GoldenResponses.h"
#include "tests/dsp/golden/SectionMeasures.h"
#include "tests/TestSupport.h"

#include <vector>

namespace kestrum::test
{
namespace
{
    // Allowed differences, most in rounding floors (SectionMeasures.h: what
    // one rounding of each stored coefficient could move the measure by). In
    // brackets the worst measured on the shipped designs, over these tables
    // and over a sweep of the parameter ranges:
    constexpr double poleFloors = 10.0;  // (3.5 floors; 4.9e-13 at most, the 10 Hz high-pass)
    constexpr double levelFloors = 10.0; // (4.6; 6.5e-7 dB at most, the centre of a 30 Hz, +15 dB, bandwidth 10 bell)
    constexpr double slopeFloors = 2.0;  // (0.72; 1.0e-7 dB per octave at most, that same bell)
    constexpr double shelfFloors = 2.0;  // (0.98; 2.2e-11 dB at most, at DC)
    constexpr double zeroFloors = 1.0;   // (0: the high-pass's zeros come out exact)
    // A 0 dB bell's departure from flat, in units of (20 / ln 10) roundoff /
    // sin^2 (pi f0 / fs), the scale at which its numerator solve loses digits
    // (10.6; 3.8e-8 dB at most, the centre of a 30 Hz, bandwidth 10 bell).
    constexpr double transparentUnits = 30.0;
    // The saturator's steps, relative (2e-16).
    constexpr double stepTolerance = 2.0e-15;

    ::testing::AssertionResult withinFloors (double difference, double floor, double allowedFloors)
    {
        if (std::abs (difference) <= allowedFloors * floor)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "off by " << difference << ", " << std::abs (difference) / floor
                                             << " times the rounding floor of " << floor << " (allowed: " << allowedFloors << ")";
    }

    // The sections the chain designs for one setting, as it runs them at a
    // 44.1 kHz host rate (the tilt: its low section, then its high one).
    std::vector<BiquadSection> designedFor (const golden::Setting& setting)
    {
        ProcessingChain chain;
        chain.prepare (44100.0, 64, 1, false);
        EXPECT_EQ (static_cast<double> (chain.oversampledRate), golden::rate);
        ChainSettings settings;
        switch (setting.filter)
        {
            case golden::Filter::bell:
                settings.bells[0] = { setting.frequency, setting.gainDb, setting.bandwidth, false };
                chain.designFilters (settings);
                return { chain.lowBell.state.sections[0] };
            case golden::Filter::highPass:
                settings.highPassCutoff = setting.frequency;
                chain.designFilters (settings);
                return { chain.highPass.sections[0] };
            case golden::Filter::lowPass:
                settings.lowPassCutoff = setting.frequency;
                chain.designFilters (settings);
                return { chain.lowPass.state.sections[0] };
            case golden::Filter::tilt:
                settings.tiltDb = setting.gainDb;
                chain.designFilters (settings);
                return { chain.tiltEq.lowSections[0], chain.tiltEq.highSections[0] };
        }
        return {};
    }

    juce::String describe (const golden::Setting& setting)
    {
        const char* names[] = { "bell", "high-pass", "low-pass", "tilt" };
        return juce::String (names[static_cast<int> (setting.filter)]) + " at " + juce::String (setting.frequency) + " Hz, "
               + juce::String (setting.gainDb) + " dB, bandwidth " + juce::String (setting.bandwidth);
    }

    golden::Roots rootsOf (const golden::RootPair& row)
    {
        return { golden::Complex (row.first.re, row.first.im), golden::Complex (row.second.re, row.second.im) };
    }
} // namespace

TEST (GoldenResponse, PolesAreThePrototypesMappedByImpulseInvariance)
{
    for (const auto& row : golden::poles)
    {
        const auto section = designedFor (row.setting)[0];
        EXPECT_TRUE (withinFloors (golden::distance (golden::polesOf (section), rootsOf (row)), golden::poleFloor (section), poleFloors))
            << describe (row.setting);
    }
}

// N (z0) = N'(z0) = 0 at the prototype's mapped double zero z0.
TEST (GoldenResponse, TheHighPassHasItsPrototypesDoubleZeroAtDc)
{
    for (const auto& row : golden::highPassZeros)
    {
        ASSERT_EQ (row.first.re, row.second.re);
        ASSERT_EQ (row.first.im, row.second.im);
        const auto z0 = rootsOf (row)[0];
        const auto s = designedFor (row.setting)[0];
        const double size = std::abs (z0);
        EXPECT_TRUE (withinFloors (std::abs ((s.b0 * z0 + s.b1) * z0 + s.b2),
                                   golden::roundoff * ((std::abs (s.b0) * size + std::abs (s.b1)) * size + std::abs (s.b2)), zeroFloors))
            << describe (row.setting);
        EXPECT_TRUE (withinFloors (std::abs (2.0 * s.b0 * z0 + s.b1), golden::roundoff * (2.0 * std::abs (s.b0) * size + std::abs (s.b1)),
                                   zeroFloors))
            << describe (row.setting) << ", the zero's slope";
    }
}

// Like their prototypes, the bells and the low-pass are minimum phase: a zero
// reflected out of the unit circle would leave every magnitude as it is.
TEST (GoldenResponse, TheBellsAndTheLowPassKeepTheirZerosInsideTheUnitCircle)
{
    for (const auto& row : golden::poles)
    {
        if (row.setting.filter == golden::Filter::highPass)
            continue;
        for (const auto& zero : golden::zerosOf (designedFor (row.setting)[0]))
            EXPECT_LT (std::abs (zero), 1.0) << describe (row.setting) << ", zero at " << zero;
    }
}

TEST (GoldenResponse, MagnitudeMeetsThePrototypeAtTheMatchingPoints)
{
    for (const auto& row : golden::matchingPoints)
    {
        const auto level = golden::SectionAt (designedFor (row.setting)[0], row.at, golden::rate).levelDb();
        EXPECT_TRUE (withinFloors (level.value - row.db, level.floor, levelFloors)) << describe (row.setting) << ", at " << row.at << " Hz";
    }
}

// Flatness is no matching point: the design meets it only as far as its
// numerator solve, which divides by sin^2 (pi f0 / fs), keeps its digits.
TEST (GoldenResponse, AZeroDecibelBellIsTransparent)
{
    for (const auto& row : golden::transparentBells)
    {
        const auto level = golden::SectionAt (designedFor (row.setting)[0], row.at, golden::rate).levelDb();
        const double phi1 = std::pow (std::sin (juce::MathConstants<double>::pi * row.setting.frequency / golden::rate), 2.0);
        const double unit = 20.0 / std::log (10.0) * golden::roundoff / phi1;
        EXPECT_NEAR (level.value, row.db, transparentUnits * unit) << describe (row.setting) << ", at " << row.at << " Hz";
    }
}

TEST (GoldenResponse, TheBellPeaksAtItsCentre)
{
    for (const auto& row : golden::centreSlopes)
    {
        const auto slope = golden::SectionAt (designedFor (row.setting)[0], row.at, golden::rate).slopeDbPerOctave();
        EXPECT_TRUE (withinFloors (slope.value - row.db, slope.floor, slopeFloors)) << describe (row.setting);
    }
}

TEST (GoldenResponse, TheTiltSectionsAreTheInvertedShelves)
{
    for (const auto& row : golden::shelfLevels)
    {
        const auto sections = designedFor ({ golden::Filter::tilt, 0.0f, row.tiltDb, 0.0f });
        const auto& section = sections[row.shelf == golden::Shelf::low ? 0 : 1];
        const auto level = golden::SectionAt (section, row.at, golden::rate).levelDb();
        EXPECT_TRUE (withinFloors (level.value - row.db, level.floor, shelfFloors))
            << "tilt " << row.tiltDb << " dB, " << (row.shelf == golden::Shelf::low ? "low" : "high") << " section at " << row.at << " Hz";
    }
}

// The section's step, however the loops arrange its sums, is direct form I:
// y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, written out here on its own.
TEST (GoldenResponse, TheSectionStepIsDirectFormOne)
{
    juce::Random random (9);
    for (int trial = 0; trial < 20; ++trial)
    {
        // Poles inside the unit circle, any zeros.
        const double radius = 0.5 + 0.49 * random.nextDouble(), angle = juce::MathConstants<double>::pi * random.nextDouble();
        BiquadSection section;
        section.setCoefficients ({ 2.0 * random.nextDouble() - 1.0, 2.0 * random.nextDouble() - 1.0, 2.0 * random.nextDouble() - 1.0,
                                   -2.0 * radius * std::cos (angle), radius * radius });
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (int i = 0; i < 500; ++i)
        {
            const double x = i == 0 ? 1.0 : (i < 250 ? 0.0 : 2.0 * random.nextDouble() - 1.0);
            const double y = section.b0 * x + section.b1 * x1 + section.b2 * x2 - section.a1 * y1 - section.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            ASSERT_NEAR (section.processSample (x), y, 1.0e-12 * std::max (1.0, std::abs (y))) << "trial " << trial << ", sample " << i;
        }
    }
}

TEST (GoldenResponse, TheSaturatorsStepResponseMatchesItsClosedForm)
{
    for (const bool fadingIn : { false, true })
        for (const double amplitude : { 0.5, -1.0 })
        {
            Saturator saturator;
            if (fadingIn)
                saturator.restart (golden::rate);
            else
                saturator.rampActive = false;
            std::vector<double> response;
            for (int i = 0; i <= 200; ++i)
                response.push_back (saturator.processSample (amplitude));

            for (const auto& row : golden::saturatorSteps)
                if (row.fadingIn == fadingIn && row.amplitude == amplitude)
                {
                    EXPECT_NEAR (response[static_cast<size_t> (row.sample)], row.value, stepTolerance * std::max (1.0, std::abs (row.value)))
                        << (fadingIn ? "fading in, " : "") << "step of " << amplitude << ", sample " << row.sample;
                }
        }
}

} // namespace kestrum::test
