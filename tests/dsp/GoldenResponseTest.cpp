// The shipped designs held to values computed apart from them, from the
// published formulas (tests/dsp/golden/compute.py): a changed constant, a
// moved corner or another quality divisor shows here even where the
// reference chain, built from the same classes, moves with it.

#include "tests/dsp/golden/GoldenResponses.h"
#include "tests/TestSupport.h"

#include <complex>
#include <vector>

namespace kestrum::test
{
namespace
{
    double magnitudeDb (const std::vector<BiquadSection>& cascade, double frequency, double rate)
    {
        const auto zInverse = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / rate);
        std::complex<double> h (1.0, 0.0);
        for (const auto& s : cascade)
            h *= (s.b0 + s.b1 * zInverse + s.b2 * zInverse * zInverse) / (1.0 + s.a1 * zInverse + s.a2 * zInverse * zInverse);
        return 20.0 * std::log10 (std::abs (h));
    }

    // The sections the chain designs for one setting, as it runs them at a
    // 44.1 kHz host rate.
    std::vector<BiquadSection> designedFor (const golden::Magnitude& row, double& rate)
    {
        ProcessingChain chain;
        chain.prepare (44100.0, 64, 1, false);
        rate = static_cast<double> (chain.oversampledRate);
        ChainSettings settings;
        switch (row.filter)
        {
            case golden::Filter::bell:
                settings.bells[0] = { row.frequency, row.gainDb, row.bandwidth, false };
                chain.designFilters (settings);
                return { chain.lowBell.state.sections[0] };
            case golden::Filter::highPass:
                settings.highPassCutoff = row.frequency;
                chain.designFilters (settings);
                return { chain.highPass.sections[0] };
            case golden::Filter::lowPass:
                settings.lowPassCutoff = row.frequency;
                chain.designFilters (settings);
                return { chain.lowPass.state.sections[0] };
            case golden::Filter::tilt:
                settings.tiltDb = row.gainDb;
                chain.designFilters (settings);
                return { chain.tiltEq.lowSections[0], chain.tiltEq.highSections[0] };
        }
        return {};
    }

    const char* nameOf (golden::Filter filter)
    {
        switch (filter)
        {
            case golden::Filter::bell: return "bell";
            case golden::Filter::highPass: return "high-pass";
            case golden::Filter::lowPass: return "low-pass";
            case golden::Filter::tilt: return "tilt";
        }
        return "?";
    }
} // namespace

TEST (GoldenResponse, EveryFilterMatchesItsFormulasInDecibels)
{
    for (const auto& row : golden::magnitudes)
    {
        double rate = 0.0;
        const auto cascade = designedFor (row, rate);
        EXPECT_NEAR (magnitudeDb (cascade, row.at, rate), row.db, 1.0e-6)
            << nameOf (row.filter) << " at " << row.frequency << " Hz, " << row.gainDb << " dB, bandwidth " << row.bandwidth
            << ", measured at " << row.at << " Hz";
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

TEST (GoldenResponse, TheSaturatorsStepResponseMatchesItsFormula)
{
    for (const bool fadingIn : { false, true })
        for (const double amplitude : { 0.5, -1.0 })
        {
            Saturator saturator;
            if (fadingIn)
                saturator.restart (8.0 * 44100.0);
            else
                saturator.rampActive = false;
            std::vector<double> response;
            for (int i = 0; i <= 200; ++i)
                response.push_back (saturator.processSample (amplitude));

            for (const auto& row : golden::saturatorSteps)
                if (row.fadingIn == fadingIn && row.amplitude == amplitude)
                {
                    EXPECT_NEAR (response[static_cast<size_t> (row.sample)], row.value, 1.0e-12 * std::max (1.0, std::abs (row.value)))
                        << (fadingIn ? "fading in, " : "") << "step of " << amplitude << ", sample " << row.sample;
                }
        }
}

} // namespace kestrum::test
