#pragma once

#include "FrameworkOversampler.h"
#include "dsp/BellFilter.h"
#include "dsp/ChainSettings.h"
#include "dsp/HighPassFilter.h"
#include "dsp/LowPassFilter.h"
#include "dsp/TiltFilter.h"

#include <juce_dsp/juce_dsp.h>

namespace kestrum::oracle
{

// The chain as it was before it had its own oversampler and loops: the
// framework's oversampler and the filters' scalar sections, one channel at
// a time. Test and benchmark code only: the oracle the shipped chain must
// match within 1e-9. It runs the processed path only (no host bypass).
class ReferenceChain
{
public:
    // Builds the oversampler, sizes every stage and returns the latency to
    // report: the oversampler's own integer delay, which is exactly how late
    // the processed signal comes out (the filters at the oversampled rate add
    // no bulk delay). Hosts align tracks by this figure, so anything added
    // here would make the track play early. With the gain stage already on
    // (a project being opened) both gains start at their targets.
    int prepare (double hostSampleRate, int maximumBlockSize, int numChannels, bool gainStageOn);

    bool isPrepared() const noexcept { return oversampler.isPrepared(); }

    void process (juce::AudioBuffer<double>& buffer, const ChainSettings& settings) noexcept;
    void process (juce::AudioBuffer<float>& buffer, const ChainSettings& settings) noexcept;

    // Designs every filter for the block's settings (no smoothing: a change
    // takes effect at the next block boundary).
    void designFilters (const ChainSettings& settings) noexcept;

    static constexpr float inputGainRampSeconds = 0.01f;
    static constexpr float outputGainRampSeconds = 0.09f;

    // The gain stage's targets: -15 dB before the filters, +12.5 dB after.
    static double inputGainTarget() noexcept;
    static double outputGainTarget() noexcept;

    BellFilter lowBell, midBell, highBell;
    HighPassFilter highPass;
    LowPassFilter lowPass;
    TiltFilter tiltEq;
    FrameworkOversampler oversampler;

    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Multiplicative> inputGainSmoother { 1.0 };
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Multiplicative> outputGainSmoother { 1.0 };
    float oversampledRate = 352800.0f;

private:
    int beginBlock (int numChannels, int numSamples, const ChainSettings& settings) noexcept;
    void processPiece (juce::dsp::AudioBlock<double> block, const ChainSettings& settings) noexcept;
    void followGainStage (bool on) noexcept;
    void resetSmoothers() noexcept;
    bool hasFiniteFilterState() const noexcept;
    void clearSignalState() noexcept;

    int maximumBlock = 0;
    int preparedChannels = 0;
    bool gainStageApplied = false;
    juce::AudioBuffer<double> floatScratch;
};

} // namespace kestrum::oracle
