#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace kestrum
{

// The chain's eight-times oversampler: three half-band equiripple FIR stages
// (transition band 0.05 of the rate, -90 dB), maximum quality, with the
// latency rounded to a whole number of host samples. The chain, its tests
// and the benchmark all build it here, so there is one configuration.
class Oversampler
{
public:
    static constexpr int factor = 8;

    // Allocates: never on the audio thread.
    void prepare (int numChannels, int maximumBlockSize);
    bool isPrepared() const noexcept { return stages != nullptr; }

    void reset() noexcept { stages->reset(); }

    // In host samples; the same at every rate.
    int latency() const noexcept { return static_cast<int> (stages->getLatencyInSamples()); }

    // The block at eight times the rate, valid until the next call.
    juce::dsp::AudioBlock<double> up (const juce::dsp::AudioBlock<double>& block) noexcept
    {
        return stages->processSamplesUp (block);
    }

    // Back to the host rate, into the block given to up().
    void down (juce::dsp::AudioBlock<double>& block) noexcept { stages->processSamplesDown (block); }

private:
    std::unique_ptr<juce::dsp::Oversampling<double>> stages;
};

} // namespace kestrum
