#pragma once

#include "BellFilter.h"
#include "ChainSettings.h"
#include "HighPassFilter.h"
#include "LatencyDelay.h"
#include "LowPassFilter.h"
#include "Oversampler.h"
#include "TiltFilter.h"

#include <juce_dsp/juce_dsp.h>

namespace kestrum
{

// The audio path, per host block: input gain stage (optional), up-sampling
// by eight, low, mid and high bell, high-pass, low-pass, tilt, down-sampling,
// output gain stage (optional), and a clamp to -0.9 ... +1.0.
//
// Everything is sized in prepare(); process() allocates nothing, takes no
// lock and accepts any block length (longer blocks run in prepared-size
// pieces).
class ProcessingChain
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

    // With `hostBypassed` the output is the input delayed by the reported
    // latency. The chain runs either way, so switching the host's bypass
    // crossfades between two real signals.
    void process (juce::AudioBuffer<double>& buffer, const ChainSettings& settings, bool hostBypassed = false) noexcept;
    void process (juce::AudioBuffer<float>& buffer, const ChainSettings& settings, bool hostBypassed = false) noexcept;

    // Whether the last block was skipped: silent input with every stage
    // decayed to exact zeros and nothing in motion.
    bool isAsleep() const noexcept { return asleep; }

    // Off, silence runs through the whole chain like any signal (for
    // comparisons and measurements).
    bool sleepsOnSilence = true;

    // Designs every filter for the block's settings (no smoothing: a change
    // takes effect at the next block boundary).
    void designFilters (const ChainSettings& settings) noexcept;

    // Blocks longer than this run in pieces of this size, so an instance's
    // memory stays bounded whatever maximum a host announces.
    static constexpr int maximumPiece = 8192;
    static constexpr double minimumRate = 1.0, maximumRate = 1.0e7;

    static constexpr float inputGainRampSeconds = 0.01f;
    static constexpr float outputGainRampSeconds = 0.09f;

    // Every switch (a band, the tone section, the host's bypass) crossfades
    // over this long.
    static constexpr double switchFadeSeconds = 0.015;

    // A state this small is taken as silence: at -400 dB it is far below
    // anything a 64-bit sample carries back to the host.
    static constexpr double silenceFloor = 1.0e-20;

    // How long the output may ring after the input stops: the slowest ring
    // any setting gives (the low bell at 30 Hz, Q 10, +15 dB, whose poles
    // sit highest) falls 90 dB in about 0.71 s at every rate.
    static constexpr double tailSeconds = 1.0;

    // The gain stage's targets: -15 dB before the filters, +12.5 dB after.
    static double inputGainTarget() noexcept;
    static double outputGainTarget() noexcept;

    BellFilter lowBell, midBell, highBell;
    HighPassFilter highPass;
    LowPassFilter lowPass;
    TiltFilter tiltEq;
    Oversampler oversampler;

    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Multiplicative> inputGainSmoother { 1.0 };
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Multiplicative> outputGainSmoother { 1.0 };
    float oversampledRate = 352800.0f;

private:
    template <typename Sample>
    void run (juce::AudioBuffer<Sample>& buffer, const ChainSettings& settings, bool hostBypassed) noexcept;
    template <typename Sample>
    void runPiece (juce::dsp::AudioBlock<Sample> piece, int channels) noexcept;
    int beginBlock (int numChannels, int numSamples, const ChainSettings& settings, bool hostBypassed) noexcept;
    void designIfChanged (const ChainSettings& settings) noexcept;
    void processPiece (juce::dsp::AudioBlock<double> block) noexcept;
    bool mayFallAsleep() noexcept;
    bool gainsInMotion() const noexcept;
    void followGainStage (bool on) noexcept;
    void resetSmoothers() noexcept;
    void loadLanes (int pair) noexcept;
    void storeLanes (int pair) noexcept;
    std::vector<BiquadSection>& sectionsOf (int stage) noexcept;
    std::vector<Saturator>& saturatorsOf (int stage) noexcept; // saturating stages only
    bool hasFiniteFilterState (int channel) const noexcept;
    void clearSignalState (int channel) noexcept;

    int maximumBlock = 0;
    int preparedChannels = 0;
    bool gainStageApplied = false;
    bool switchesPlaced = false; // the first block after prepare() sets them without a fade
    bool asleep = false;
    bool designed = false;       // the filters hold the designs for `designedFor`
    ChainSettings designedFor;
    double hostRate = 44100.0;
    SwitchFade switches[4];      // low, mid and high band, tone section
    SwitchFade hostSwitch;       // the processed signal's share against the host's bypass
    juce::AudioBuffer<double> wideScratch;
    LatencyDelay bypassDelay;
    FilterLanes lanes;
};

} // namespace kestrum
