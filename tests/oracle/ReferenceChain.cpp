#include "ReferenceChain.h"

#include <cmath>

#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
    #include <xmmintrin.h>
    #define KESTRUM_ORACLE_HAS_MXCSR 1
#endif

namespace kestrum::oracle
{
namespace
{
    using Block = juce::dsp::AudioBlock<double>;

    // The product's fixed filter settings.
    constexpr double passPoleQuality = 0.77;
    constexpr double shelfQuality = 0.71;
    constexpr float lowShelfCorner = 650.0f, highShelfCorner = 844.0f;

    // While the chain runs, results too small to be normal become zero (the
    // flush-to-zero bit of MXCSR, and only that bit). The caller's mode
    // comes back afterwards, so the tests around the oracle run unchanged.
    class FlushToZero
    {
    public:
        FlushToZero() noexcept
        {
#ifdef KESTRUM_ORACLE_HAS_MXCSR
            saved = _mm_getcsr();
            _mm_setcsr (saved | 0x8000u);
#endif
        }

        ~FlushToZero()
        {
#ifdef KESTRUM_ORACLE_HAS_MXCSR
            _mm_setcsr (saved);
#endif
        }

        FlushToZero (const FlushToZero&) = delete;
        FlushToZero& operator= (const FlushToZero&) = delete;

    private:
        [[maybe_unused]] unsigned int saved = 0;
    };

    // One gain per sample index, the same for every channel. A gain of
    // exactly 1 leaves the samples alone and one of 0 writes zeros, as the
    // framework's buffer gain does.
    void applyGainRamp (GeometricRamp& ramp, const Block& block) noexcept
    {
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const double gain = ramp.next();
            if (gain == 1.0)
                continue;
            for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            {
                double& sample = block.getChannelPointer (ch)[i];
                sample = gain == 0.0 ? 0.0 : sample * gain;
            }
        }
    }

    // Asymmetric: the lower bound is -0.9. A NaN passes as it is.
    template <typename Sample>
    Sample limitToOutputRange (Sample x) noexcept
    {
        if (x > Sample (1.0))
            return Sample (1.0);
        if (x < Sample (-0.9))
            return Sample (-0.9);
        return x;
    }
} // namespace

// Both powers are taken in single precision.
double ReferenceChain::inputGainTarget() noexcept { return static_cast<double> (std::pow (10.0f, -0.75f)); }
double ReferenceChain::outputGainTarget() noexcept { return static_cast<double> (std::pow (10.0f, 0.625f)); }

int ReferenceChain::prepare (double hostSampleRate, int maximumBlockSize, int numChannels, bool gainStageOn)
{
    const int channelCount = juce::jmax (1, numChannels);
    maximumBlock = juce::jmax (1, maximumBlockSize);

    oversampler.prepare (channelCount, maximumBlock);
    oversampledRate = static_cast<float> (static_cast<double> (FrameworkOversampler::factor) * hostSampleRate);
    const auto rate = static_cast<double> (oversampledRate);

    // New channels start fresh; the others keep their history, drives and
    // envelopes. Every fade-in starts again.
    channels.resize (static_cast<size_t> (channelCount));
    for (auto& channel : channels)
    {
        for (auto& saturator : channel.bellSaturators)
            restartFadeIn (saturator, rate);
        restartFadeIn (channel.lowPassSaturator, rate);
    }

    // Every section is the identity until the first block designs it.
    bellSets.fill ({});
    highPassSet = lowPassSet = lowShelfSet = highShelfSet = {};

    inputGain.reset (rate, static_cast<double> (inputGainRampSeconds));
    outputGain.reset (rate, static_cast<double> (outputGainRampSeconds));
    if (gainStageOn)
    {
        inputGain.jumpTo (inputGainTarget());
        outputGain.jumpTo (outputGainTarget());
    }
    gainStageApplied = gainStageOn;

    floatScratch.setSize (channelCount, maximumBlock);
    // Exactly how late the processed signal comes out: the filters at the
    // oversampled rate add no bulk delay, and hosts align tracks by this
    // figure, so nothing is added to it.
    return oversampler.latency();
}

void ReferenceChain::designFilters (const ChainSettings& settings) noexcept
{
    const FlushToZero flushToZero;
    const auto rate = static_cast<double> (oversampledRate);
    for (size_t b = 0; b < bellSets.size(); ++b)
    {
        const auto& band = settings.bells[b];
        const double bandwidth = band.bandwidth <= 0.0f ? 0.0001 : static_cast<double> (band.bandwidth);
        bellSets[b] = matchedBell (static_cast<double> (band.frequency), bandwidth, static_cast<double> (band.gainDb), rate);
    }
    highPassSet = matchedHighPass (static_cast<double> (settings.highPassCutoff), passPoleQuality, rate);
    lowPassSet = matchedLowPass (settings.lowPassCutoff, passPoleQuality, rate);

    const auto shelves = tiltShelfGains (static_cast<double> (settings.tiltDb));
    lowShelfSet = invertedLowShelf (shelves.lowDb, lowShelfCorner, shelfQuality, rate);
    highShelfSet = invertedHighShelf (shelves.highDb, highShelfCorner, shelfQuality, rate);
}

// The switch is followed whoever changed it, as a click on it does: a ramp
// in progress jumps to its target, then both gains head for the new ones.
// Off takes effect at once, since the gains are then no longer applied.
void ReferenceChain::followGainStage (bool on) noexcept
{
    if (on == gainStageApplied)
        return;
    const auto rate = static_cast<double> (oversampledRate);
    inputGain.reset (rate, static_cast<double> (inputGainRampSeconds));
    outputGain.reset (rate, static_cast<double> (outputGainRampSeconds));
    inputGain.headFor (on ? inputGainTarget() : 1.0);
    outputGain.headFor (on ? outputGainTarget() : 1.0);
    gainStageApplied = on;
}

// Returns the number of channels to run, 0 when there is nothing to do.
int ReferenceChain::beginBlock (int numChannels, int numSamples, const ChainSettings& settings) noexcept
{
    if (! isPrepared() || numSamples <= 0)
        return 0;
    designFilters (settings);
    followGainStage (settings.gainStageOn);
    return juce::jmin (numChannels, static_cast<int> (channels.size()));
}

// A stage switched out is skipped: its history, drive and fade-in wait
// where they were until it is switched in again.
void ReferenceChain::filterChannel (ChannelState& state, double* samples, int count, const ChainSettings& settings) noexcept
{
    for (size_t b = 0; b < state.bells.size(); ++b)
    {
        if (settings.bells[b].bypassed)
            continue;
        for (int i = 0; i < count; ++i)
            samples[i] = state.bells[b].filter (bellSets[b], saturate (state.bellSaturators[b], samples[i]));
    }

    if (settings.toneBypassed)
        return;
    for (int i = 0; i < count; ++i)
        samples[i] = state.highPass.filter (highPassSet, samples[i]);
    for (int i = 0; i < count; ++i)
        samples[i] = state.lowPass.filter (lowPassSet, saturate (state.lowPassSaturator, samples[i]));
    for (int i = 0; i < count; ++i)
        samples[i] = state.highShelf.filter (highShelfSet, state.lowShelf.filter (lowShelfSet, samples[i]));
}

void ReferenceChain::runPiece (Block piece, const ChainSettings& settings) noexcept
{
    if (settings.gainStageOn)
        applyGainRamp (inputGain, piece);

    const auto up = oversampler.up (piece);
    for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
        filterChannel (channels[ch], up.getChannelPointer (ch), static_cast<int> (up.getNumSamples()), settings);
    oversampler.down (piece);

    if (settings.gainStageOn)
        applyGainRamp (outputGain, piece);

    for (size_t ch = 0; ch < piece.getNumChannels(); ++ch)
    {
        double* samples = piece.getChannelPointer (ch);
        for (size_t i = 0; i < piece.getNumSamples(); ++i)
            samples[i] = limitToOutputRange (samples[i]);
    }
}

void ReferenceChain::process (juce::AudioBuffer<double>& buffer, const ChainSettings& settings) noexcept
{
    const FlushToZero flushToZero;
    const int numChannels = beginBlock (buffer.getNumChannels(), buffer.getNumSamples(), settings);
    if (numChannels == 0)
        return;

    const auto whole = Block (buffer).getSubsetChannelBlock (0, static_cast<size_t> (numChannels));
    for (int start = 0; start < buffer.getNumSamples(); start += maximumBlock)
    {
        const int length = juce::jmin (maximumBlock, buffer.getNumSamples() - start);
        runPiece (whole.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (length)), settings);
    }
}

// The host's float block is widened into double precision, run as a double
// block (clamped there) and narrowed back, where it is clamped once more in
// single precision.
void ReferenceChain::process (juce::AudioBuffer<float>& buffer, const ChainSettings& settings) noexcept
{
    const FlushToZero flushToZero;
    const int numChannels = beginBlock (buffer.getNumChannels(), buffer.getNumSamples(), settings);
    if (numChannels == 0)
        return;

    for (int start = 0; start < buffer.getNumSamples(); start += maximumBlock)
    {
        const int length = juce::jmin (maximumBlock, buffer.getNumSamples() - start);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* in = buffer.getReadPointer (ch, start);
            double* wide = floatScratch.getWritePointer (ch);
            for (int i = 0; i < length; ++i)
                wide[i] = static_cast<double> (in[i]);
        }

        runPiece (Block (floatScratch).getSubsetChannelBlock (0, static_cast<size_t> (numChannels))
                      .getSubBlock (0, static_cast<size_t> (length)),
                  settings);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const double* wide = floatScratch.getReadPointer (ch);
            float* out = buffer.getWritePointer (ch, start);
            for (int i = 0; i < length; ++i)
                out[i] = limitToOutputRange (static_cast<float> (wide[i]));
        }
    }
}

} // namespace kestrum::oracle
