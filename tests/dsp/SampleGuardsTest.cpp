// The guards at the chain's two ends, sample by sample, for every kind of
// value a double or a float can hold, alone and among finite samples (the
// loops run on vectors, with a scalar tail). The tests run without
// flush-to-zero; the chain runs with it, where a subnormal is zero anyway.

#include "dsp/SampleGuards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestrum::test
{
namespace
{
    template <typename Sample>
    struct Kind
    {
        const char* name;
        Sample value;
        Sample clamped; // what the host gets
        bool finite;
    };

    template <typename Sample>
    std::vector<Kind<Sample>> kinds()
    {
        using L = std::numeric_limits<Sample>;
        return {
            { "zero", Sample (0), Sample (0), true },
            { "negative zero", -Sample (0), -Sample (0), true },
            { "inside", Sample (0.5), Sample (0.5), true },
            { "one", Sample (1), Sample (1), true },
            { "just above one", std::nextafter (Sample (1), Sample (2)), Sample (1), true },
            { "the lower bound", Sample (-0.9), Sample (-0.9), true },
            { "minus one", Sample (-1), Sample (-0.9), true },
            { "the smallest subnormal", L::denorm_min(), L::denorm_min(), true },
            { "the largest", L::max(), Sample (1), true },
            { "the lowest", L::lowest(), Sample (-0.9), true },
            { "infinity", L::infinity(), Sample (1), false },
            { "minus infinity", -L::infinity(), Sample (-0.9), false },
            { "a quiet NaN", L::quiet_NaN(), Sample (0), false },
            { "a negative NaN", -L::quiet_NaN(), Sample (0), false },
            { "a signalling NaN", L::signaling_NaN(), Sample (0), false },
        };
    }

    // Bit for bit, so that a negative zero is told from a zero.
    template <typename Sample>
    bool same (Sample a, Sample b)
    {
        return a == b && std::signbit (a) == std::signbit (b);
    }

    constexpr size_t runLength = 17;
    constexpr size_t positions[] { 0, 1, 2, 3, 8, 15, 16 };
    constexpr double around = 0.25; // the finite samples around the one tested
} // namespace

TEST (SampleGuards, TheOutputClampCatchesEveryNonFiniteSampleWherever)
{
    for (const auto& kind : kinds<double>())
        for (const size_t at : positions)
        {
            std::vector<double> run (runLength, around);
            run[at] = kind.value;
            EXPECT_EQ (clampAndCheckFinite (run.data(), run.size()), kind.finite) << kind.name << " at " << at;
            for (size_t i = 0; i < run.size(); ++i)
                EXPECT_TRUE (same (run[i], i == at ? kind.clamped : around)) << kind.name << " at " << at << ": " << run[i];
        }
    EXPECT_TRUE (clampAndCheckFinite (nullptr, 0));
}

TEST (SampleGuards, NarrowedOutputIsClampedAsTheWideOne)
{
    for (const auto& kind : kinds<float>())
        EXPECT_TRUE (same (clampToOutputRange (kind.value), kind.clamped)) << kind.name;
}

template <typename Sample>
void expectInputSilencedWhereNotFinite()
{
    for (const auto& kind : kinds<Sample>())
        for (const size_t channel : { size_t { 0 }, size_t { 1 } })
            for (const size_t at : positions)
            {
                std::vector<Sample> samples[2] { std::vector<Sample> (runLength, Sample (around)),
                                                 std::vector<Sample> (runLength, Sample (around)) };
                samples[channel][at] = kind.value;
                Sample* channels[] { samples[0].data(), samples[1].data() };
                silenceNonFinite (juce::dsp::AudioBlock<Sample> (channels, 2, runLength));
                for (size_t ch = 0; ch < 2; ++ch)
                    for (size_t i = 0; i < runLength; ++i)
                    {
                        const bool tested = ch == channel && i == at;
                        const Sample expected = ! tested ? Sample (around) : (kind.finite ? kind.value : Sample (0));
                        EXPECT_TRUE (same (samples[ch][i], expected))
                            << kind.name << " in channel " << channel << " at " << at << ": " << samples[ch][i];
                    }
            }
}

TEST (SampleGuards, InputIsSilencedWhereverItIsNotFinite)
{
    expectInputSilencedWhereNotFinite<float>();
    expectInputSilencedWhereNotFinite<double>();
}

} // namespace kestrum::test
