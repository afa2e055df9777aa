/*
 * Designs one high-pass biquad from the cutoff and Q, and runs each channel through its own
 * section. prepare() designs nothing, so updateCoefficients() has to follow it.
 */
#include "HighPassFilter.h"

#include "MatchedPoles.h"

#include <cmath>

namespace kestrum
{

void HighPassFilter::prepare (double rate, int numChannels)
{
    sampleRate = rate;
    prepareSections (sections, numChannels);
}

BiquadCoefficients HighPassFilter::design() const noexcept
{
    const auto p = designMatchedPoles (2.0 * cutoff / sampleRate, q);
    const double R1 = p.A0 * p.phi0 + p.A1 * p.phi1 + p.A2 * p.phi2;

    BiquadCoefficients c;
    // At the cutoff the numerator's magnitude is 4 b0 phi1 and the denominator's is sqrt (R1), so
    // this b0 makes the gain there exactly q.
    c.b0 = q * std::sqrt (R1) / (4.0 * p.phi1);
    // The ratio 1, -2, 1 puts both zeros at DC, where the gain is therefore zero.
    c.b1 = -2.0 * c.b0;
    c.b2 = c.b0;
    c.a1 = p.a1;
    c.a2 = p.a2;
    return c;
}

void HighPassFilter::updateCoefficients() noexcept
{
    copyCoefficients (sections, design());
}

void HighPassFilter::process (const double* input, double* output, int numSamples, int channel) noexcept
{
    // Returns before the unchecked index below, which needs a prepared channel.
    if (numSamples < 1)
        return;
    auto& section = sections[static_cast<size_t> (channel)];
    for (int i = 0; i < numSamples; ++i)
        output[i] = section.processSample (input[i]);
}

bool HighPassFilter::hasFiniteState (int channel) const noexcept
{
    const auto i = static_cast<size_t> (channel);
    // A channel without a section counts as finite; a negative one wraps to a huge index and lands
    // here too.
    return i >= sections.size() || sections[i].hasFiniteHistory();
}

void HighPassFilter::clearSignalState (int channel) noexcept
{
    if (static_cast<size_t> (channel) < sections.size())
        sections[static_cast<size_t> (channel)].clearHistory();
}

} // namespace kestrum
