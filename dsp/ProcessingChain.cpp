// The chain's block: preparing, the pieces a block runs in, the switches and
// the gain stage followed at its start, sleep and the host's bypass.
// Elsewhere: the designs (ChainDesign.cpp), the gain stage's ramps
// (ChainGainStage.cpp), the lanes the loops run on (ChainLanes.cpp), the
// recovery from non-finite state (ChainRecovery.cpp) and when it may sleep
// (ChainSleep.cpp).
#include "ProcessingChain.h"
#include "SampleGuards.h"

#include <algorithm>

namespace kestrum
{
namespace
{
    using Block = juce::dsp::AudioBlock<double>;

    // The smoother advances once per sample index, whatever the channel count.
    template <typename Smoother>
    void applyGain (Smoother& smoother, const Block& block) noexcept
    {
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const double gain = smoother.getNextValue();
            for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
                block.getChannelPointer (ch)[i] *= gain;
        }
    }
} // namespace

int ProcessingChain::prepare (double hostSampleRate, int maximumBlockSize, int numChannels, bool gainStageOn)
{
    preparedChannels = juce::jmax (1, numChannels);
    maximumBlock = juce::jlimit (1, maximumPiece, maximumBlockSize);

    // A rate that is no rate (NaN, infinite, zero or negative) runs as
    // 44.1 kHz; the rest are held inside what any audio runs at.
    const double rate = std::isfinite (hostSampleRate) && hostSampleRate > 0.0
                      ? juce::jlimit (minimumRate, maximumRate, hostSampleRate)
                      : 44100.0;

    oversampler.prepare (preparedChannels, maximumBlock);
    oversampledRate = static_cast<float> (static_cast<double> (Oversampler::factor) * rate);

    for (auto* bell : { &lowBell, &midBell, &highBell })
        bell->prepare (oversampledRate, preparedChannels);
    highPass.prepare (oversampledRate, preparedChannels);
    lowPass.prepare (oversampledRate, preparedChannels);
    tiltEq.prepare (oversampledRate, preparedChannels);

    resetSmoothers();
    if (gainStageOn)
    {
        inputGainSmoother.setCurrentAndTargetValue (inputGainTarget());
        outputGainSmoother.setCurrentAndTargetValue (outputGainTarget());
    }
    gainStageApplied = gainStageOn;
    hostRate = rate;
    switchesPlaced = false;
    asleep = false;
    designed = false; // preparing left every section the identity

    wideScratch.setSize (preparedChannels, maximumBlock);

    const int latency = oversampler.latency();
    bypassDelay.prepare (preparedChannels, latency);
    return latency;
}

// Every stage runs whatever its switch says (one switched out passes its
// input on), so each pair's switches advance alike and the last pair's are
// the chain's.
void ProcessingChain::processPiece (Block block) noexcept
{
    const bool gainsApplied = gainStageApplied || gainsInMotion();
    if (gainsApplied)
        applyGain (inputGainSmoother, block);

    oversampler.up (block);

    const int oversampledFrames = Oversampler::factor * static_cast<int> (block.getNumSamples());
    for (int pair = 0; pair < oversampler.numPairs(); ++pair)
    {
        loadLanes (pair);
        oversampler.loops().filters (lanes, oversampler.oversampledFrames (pair), oversampledFrames);
        storeLanes (pair);
    }
    std::copy (std::begin (lanes.switches), std::end (lanes.switches), std::begin (switches));

    oversampler.down (block);

    if (gainsApplied)
        applyGain (outputGainSmoother, block);

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const bool outputFinite = clampAndCheckFinite (block.getChannelPointer (ch), block.getNumSamples());
        if (! outputFinite || ! hasFiniteFilterState (static_cast<int> (ch)))
            clearSignalState (static_cast<int> (ch));
    }
}


// Runs the chain over a block of any length in pieces of at most the
// prepared size; the bypass delay hears every piece first.
template <typename Sample, typename PieceFunction>
static void forEachPiece (juce::AudioBuffer<Sample>& buffer, int channels, int maximumBlock, PieceFunction&& processPiece)
{
    juce::dsp::AudioBlock<Sample> whole (buffer.getArrayOfWritePointers(), static_cast<size_t> (channels),
                                         static_cast<size_t> (buffer.getNumSamples()));
    for (int start = 0; start < buffer.getNumSamples(); start += maximumBlock)
    {
        const int length = juce::jmin (maximumBlock, buffer.getNumSamples() - start);
        processPiece (whole.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (length)));
    }
}

// Designs the block's filters, follows the gain stage and flips the switches
// (the host gives one value per block, so a switch turns at the start of the
// block it arrives in); returns the number of channels to run, 0 when there
// is nothing to do.
int ProcessingChain::beginBlock (int numChannels, int numSamples, const ChainSettings& settings, bool hostBypassed) noexcept
{
    if (! isPrepared() || numSamples <= 0)
        return 0;
    designIfChanged (settings);
    followGainStage (settings.gainStageOn);

    const bool on[4] { ! settings.bells[0].bypassed, ! settings.bells[1].bypassed, ! settings.bells[2].bypassed,
                       ! settings.toneBypassed };
    const auto fadeLength = [] (double rate) { return static_cast<int32_t> (std::ceil (switchFadeSeconds * rate)); };
    for (size_t s = 0; s < 4; ++s)
    {
        if (switchesPlaced)
            switches[s].flip (on[s], fadeLength (static_cast<double> (oversampledRate)));
        else
            switches[s].settle (on[s]);
    }
    if (switchesPlaced)
        hostSwitch.flip (! hostBypassed, fadeLength (hostRate));
    else
        hostSwitch.settle (! hostBypassed);
    switchesPlaced = true;

    return juce::jmin (numChannels, preparedChannels);
}

template <typename Sample>
void ProcessingChain::runPiece (juce::dsp::AudioBlock<Sample> piece, int channels) noexcept
{
    silenceNonFinite (piece);

    bool silent = true;
    for (size_t ch = 0; ch < piece.getNumChannels() && silent; ++ch)
    {
        const auto* data = piece.getChannelPointer (ch);
        for (size_t i = 0; i < piece.getNumSamples() && silent; ++i)
            silent = data[i] == Sample (0);
    }
    asleep = sleepsOnSilence && silent && mayFallAsleep();
    if (asleep)
        return;

    const auto numSamples = piece.getNumSamples();
    Block wet = Block (wideScratch).getSubsetChannelBlock (0, static_cast<size_t> (channels)).getSubBlock (0, numSamples);
    for (size_t ch = 0; ch < piece.getNumChannels(); ++ch)
    {
        const auto* in = piece.getChannelPointer (ch);
        auto* wide = wet.getChannelPointer (ch);
        for (size_t i = 0; i < numSamples; ++i)
            wide[i] = static_cast<double> (in[i]);
    }

    // The piece becomes the dry signal wherever the host's bypass is heard.
    const bool dryHeard = hostSwitch.fading() || ! hostSwitch.on;
    bypassDelay.process (piece, dryHeard);

    processPiece (wet);

    if (! dryHeard)
    {
        for (size_t ch = 0; ch < piece.getNumChannels(); ++ch)
        {
            const auto* wide = wet.getChannelPointer (ch);
            auto* out = piece.getChannelPointer (ch);
            for (size_t i = 0; i < numSamples; ++i)
                out[i] = clampToOutputRange (static_cast<Sample> (wide[i]));
        }
    }
    else if (hostSwitch.fading())
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            const double share = hostSwitch.next();
            for (size_t ch = 0; ch < piece.getNumChannels(); ++ch)
            {
                auto& out = piece.getChannelPointer (ch)[i];
                const double dry = static_cast<double> (out);
                out = clampToOutputRange (static_cast<Sample> (dry + share * (wet.getChannelPointer (ch)[i] - dry)));
            }
        }
    }
}

template <typename Sample>
void ProcessingChain::run (juce::AudioBuffer<Sample>& buffer, const ChainSettings& settings, bool hostBypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int channels = beginBlock (buffer.getNumChannels(), buffer.getNumSamples(), settings, hostBypassed);
    if (channels == 0)
        return;

    forEachPiece (buffer, channels, maximumBlock, [&] (juce::dsp::AudioBlock<Sample> piece) {
        runPiece (piece, channels);
    });
}

// The host's block runs through a wide scratch buffer sized at prepare time,
// in double precision, and comes back narrowed if it was single precision.
void ProcessingChain::process (juce::AudioBuffer<double>& buffer, const ChainSettings& settings, bool hostBypassed) noexcept
{
    run (buffer, settings, hostBypassed);
}

void ProcessingChain::process (juce::AudioBuffer<float>& buffer, const ChainSettings& settings, bool hostBypassed) noexcept
{
    run (buffer, settings, hostBypassed);
}

} // namespace kestrum
