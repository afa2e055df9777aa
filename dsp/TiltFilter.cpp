/*
 * Tilts a signal's spectrum by running each channel through two biquads in series, a low shelf and
 * then a high shelf. setTilt turns one tilt value into two shelf gains and calls
 * updateCoefficients, which designs both shelves from the current fields and hands them to the
 * channels' sections. prepare takes a new rate without redesigning, so setTilt or
 * updateCoefficients has to follow it before process.
 */
#include "TiltFilter.h"

#include <algorithm>
#include <cmath>

namespace kestrum
{
namespace
{
    constexpr double pi = 3.141592653589793238;

    struct ShelfTerms
    {
        double A, alpha, c;
    };

    ShelfTerms shelfTerms (double gainDb, float frequency, double sampleRate, double q) noexcept
    {
        // A is the square root of the shelf's plateau gain, hence 40 and not 20: 12 dB gives an A
        // of about 2 and a plateau of about 4.
        const double w = 2.0 * pi * static_cast<double> (frequency) / sampleRate;
        return { std::pow (10.0, gainDb / 40.0), std::sin (w) / (2.0 * q), std::cos (w) };
    }

    // Normalises a cookbook set by its a0 and stores it inverted: the
    // section's numerator is the shelf's denominator and vice versa,
    // renormalised by the shelf's b0.
    BiquadCoefficients inverted (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        const double B0 = b0 / a0, B1 = b1 / a0, B2 = b2 / a0, A1 = a1 / a0, A2 = a2 / a0;
        // Three numerator terms, then two denominator terms with a leading 1 implied. At 0 dB both
        // halves are equal and the section passes its input unchanged.
        return { 1.0 / B0, A1 / B0, A2 / B0, B1 / B0, B2 / B0 };
    }
} // namespace

void TiltFilter::prepare (double rate, int numChannels)
{
    sampleRate = rate;
    prepareSections (lowSections, numChannels);
    prepareSections (highSections, numChannels);
}

void TiltFilter::setTilt (double tilt) noexcept
{
    tiltDb = tilt;
    if (tilt == 0.0)
    {
        lowShelfGainDb = 0.0;
        highShelfGainDb = 0.0;
    }
    else if (tilt > 0.0)
    {
        // c falls from 1 towards 0 as the tilt grows, so the gains level off at 12 and -8 dB. A
        // tilt of 6 gives c = 0.501 and gains near 5.99 and -3.99, which inversion turns into cut
        // lows and lifted highs.
        const double c = std::pow (10.0, -tilt / 20.0);
        lowShelfGainDb = 12.0 * (1.0 - c);
        highShelfGainDb = -8.0 * (1.0 - c);
    }
    else // negative, and NaN
    {
        const double c = std::pow (10.0, tilt / 20.0);
        lowShelfGainDb = -8.0 * (1.0 - c);
        highShelfGainDb = 12.0 * (1.0 - c);
    }
    updateCoefficients();
}

BiquadCoefficients TiltFilter::designLowShelf() const noexcept
{
    const auto [A, alpha, c] = shelfTerms (lowShelfGainDb, lowShelfFrequency, sampleRate, q);
    const double twoRootAAlpha = 2.0 * std::sqrt (A) * alpha;
    return inverted (A * ((A + 1) - (A - 1) * c + twoRootAAlpha),
                     2.0 * A * ((A - 1) - (A + 1) * c),
                     A * ((A + 1) - (A - 1) * c - twoRootAAlpha),
                     (A + 1) + (A - 1) * c + twoRootAAlpha,
                     -2.0 * ((A - 1) + (A + 1) * c),
                     (A + 1) + (A - 1) * c - twoRootAAlpha);
}

BiquadCoefficients TiltFilter::designHighShelf() const noexcept
{
    const auto [A, alpha, c] = shelfTerms (highShelfGainDb, highShelfFrequency, sampleRate, q);
    const double twoRootAAlpha = 2.0 * std::sqrt (A) * alpha;
    return inverted (A * ((A + 1) + (A - 1) * c + twoRootAAlpha),
                     -2.0 * A * ((A - 1) + (A + 1) * c),
                     A * ((A + 1) + (A - 1) * c - twoRootAAlpha),
                     (A + 1) - (A - 1) * c + twoRootAAlpha,
                     2.0 * ((A - 1) - (A + 1) * c),
                     (A + 1) - (A - 1) * c - twoRootAAlpha);
}

void TiltFilter::updateCoefficients() noexcept
{
    const auto low = designLowShelf().orIdentityIfUnusable();
    const auto high = designHighShelf().orIdentityIfUnusable();
    // The constructor gets here before any section exists; the count is then 0 and only the fields
    // matter.
    const auto channels = std::min (lowSections.size(), highSections.size());
    for (size_t i = 0; i < channels; ++i)
    {
        lowSections[i].setCoefficients (low);
        highSections[i].setCoefficients (high);
    }
}

void TiltFilter::process (const double* input, double* output, int numSamples, int channel) noexcept
{
    if (numSamples < 1)
        return;
    auto& low = lowSections[static_cast<size_t> (channel)];
    auto& high = highSections[static_cast<size_t> (channel)];
    // Each input sample is read before its output is written, so both pointers may name the same
    // buffer.
    for (int i = 0; i < numSamples; ++i)
        output[i] = high.processSample (low.processSample (input[i]));
}

bool TiltFilter::hasFiniteState (int channel) const noexcept
{
    const auto i = static_cast<size_t> (channel);
    // A channel beyond the sections has no history to spoil, so it counts as finite.
    return i >= lowSections.size() || (lowSections[i].hasFiniteHistory() && highSections[i].hasFiniteHistory());
}

void TiltFilter::clearSignalState (int channel) noexcept
{
    const auto i = static_cast<size_t> (channel);
    if (i < lowSections.size())
    {
        lowSections[i].clearHistory();
        highSections[i].clearHistory();
    }
}

} // namespace kestrum
