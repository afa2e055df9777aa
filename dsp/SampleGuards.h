#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The guards at the chain's two ends: the filters only ever hear finite
// samples, and the host only ever gets finite samples within the output
// range. Each is written as selects, not branches, so its loop runs on
// vectors.
namespace kestrum
{
// The lower bound is -0.9, not -1.0. A NaN (from a state that went bad
// within the block, which is then reset) leaves as silence.
template <typename Sample>
inline Sample clampToOutputRange (Sample x) noexcept
{
    const Sample raised = x < Sample (-0.9) ? Sample (-0.9) : x;
    const Sample clamped = raised > Sample (1.0) ? Sample (1.0) : raised;
    return x == x ? clamped : Sample (0);
}

// A NaN or infinite input sample is taken as silence, before the bypass
// line or the filters hear it.
template <typename Sample>
inline void silenceNonFinite (const juce::dsp::AudioBlock<Sample>& block) noexcept
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            data[i] = std::abs (data[i]) <= std::numeric_limits<Sample>::max() ? data[i] : Sample (0);
    }
}

// Clamps a channel into the output range; false if any sample was NaN
// or infinite. A double is finite unless its exponent bits are all ones:
// adding one to the exponent field then carries into the sign bit, and the
// carries are gathered with an integer or (a flag per sample would keep
// the loop scalar).
inline bool clampAndCheckFinite (double* data, size_t count) noexcept
{
    constexpr uint64_t exponentBits = 0x7ff0000000000000ull, exponentOne = 0x0010000000000000ull;
    uint64_t carries = 0;
    for (size_t i = 0; i < count; ++i)
    {
        uint64_t bits;
        std::memcpy (&bits, data + i, sizeof bits);
        carries |= (bits & exponentBits) + exponentOne;
        data[i] = clampToOutputRange (data[i]);
    }
    return (carries >> 63) == 0;
}
} // namespace kestrum
