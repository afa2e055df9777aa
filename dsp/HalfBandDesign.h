#pragma once

#include <array>
#include <vector>

namespace kestrum
{

// One half-band low-pass of odd length N = 4n + 3, linear phase. Every odd
// tap but the middle one is zero and the middle one is exactly 0.5, so the
// filter is known by its n + 1 even taps h[0], h[2], ..., h[2n]; by symmetry
// h[N - 1 - k] = h[k].
struct HalfBandTaps
{
    std::vector<double> evenTaps;

    int length() const noexcept { return 4 * static_cast<int> (evenTaps.size()) - 1; }
    int order() const noexcept { return length() - 1; }
};

// The eight-times oversampler's filters: three half-band stages, each with
// its own up and down design (stage 0 sits next to the host rate), designed
// by the framework's equiripple method with the framework oversampler's
// maximum-quality settings, and the fractional delay that rounds the total
// latency up to whole host samples.
struct OversamplerDesign
{
    static constexpr int numStages = 3;

    std::array<HalfBandTaps, numStages> up, down;
    double fractionalDelay = 0.0; // host samples, 0 or in [0.618, 1.618)
    int latency = 0;              // host samples

    // Allocates: never on the audio thread.
    static OversamplerDesign make();
};

} // namespace kestrum
