#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace kestrum::oracle
{

// The framework's own eight-times oversampler, configured as the chain used
// it before it had its own: three half-band equiripple FIR stages at maximum
// quality, integer latency. Test and benchmark code only: the oracle the
// chain's oversampler is held to.
class FrameworkOversampler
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

} // namespace kestrum::oracle
