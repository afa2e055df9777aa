#include "ReferenceChain.h"

namespace kestrum::oracle
{
namespace
{
    using Block = juce::dsp::AudioBlock<double>;

    // The lower bound is -0.9, not -1.0; a NaN sample passes unchanged.
    template <typename Sample>
    Sample clampToOutputRange (Sample x) noexcept
    {
        return x > Sample (1.0) ? Sample (1.0) : (x < Sample (-0.9) ? Sample (-0.9) : x);
    }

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

    template <typename Filter>
    void processChannels (Filter& filter, const Block& block) noexcept
    {
        const auto numSamples = static_cast<int> (block.getNumSamples());
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto* data = block.getChannelPointer (ch);
            filter.process (data, data, numSamples, static_cast<int> (ch));
        }
    }
} // namespace

double ReferenceChain::inputGainTarget() noexcept { return static_cast<double> (std::pow (10.0f, -0.75f)); }
double ReferenceChain::outputGainTarget() noexcept { return static_cast<double> (std::pow (10.0f, 0.625f)); }

int ReferenceChain::prepare (double hostSampleRate, int maximumBlockSize, int numChannels, bool gainStageOn)
{
    preparedChannels = juce::jmax (1, numChannels);
    maximumBlock = juce::jmax (1, maximumBlockSize);

    oversampler.prepare (preparedChannels, maximumBlock);
    oversampledRate = static_cast<float> (static_cast<double> (FrameworkOversampler::factor) * hostSampleRate);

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

    floatScratch.setSize (preparedChannels, maximumBlock);

    return oversampler.latency();
}

void ReferenceChain::resetSmoothers() noexcept
{
    inputGainSmoother.reset (static_cast<double> (oversampledRate), static_cast<double> (inputGainRampSeconds));
    outputGainSmoother.reset (static_cast<double> (oversampledRate), static_cast<double> (outputGainRampSeconds));
}

// The audio thread follows the switch itself, whoever changed it (a click,
// automation, a loaded state): a ramp in progress jumps to its target, then
// both gains head for the new one. Off takes effect at once, since the gains
// are then no longer applied.
void ReferenceChain::followGainStage (bool on) noexcept
{
    if (on == gainStageApplied)
        return;
    resetSmoothers();
    inputGainSmoother.setTargetValue (on ? inputGainTarget() : 1.0);
    outputGainSmoother.setTargetValue (on ? outputGainTarget() : 1.0);
    gainStageApplied = on;
}

void ReferenceChain::designFilters (const ChainSettings& settings) noexcept
{
    BellFilter* bells[] = { &lowBell, &midBell, &highBell };
    for (size_t i = 0; i < settings.bells.size(); ++i)
    {
        const auto& band = settings.bells[i];
        bells[i]->frequency = static_cast<double> (band.frequency);
        bells[i]->q = band.bandwidth <= 0.0f ? 0.0001 : static_cast<double> (band.bandwidth);
        bells[i]->gainDb = static_cast<double> (band.gainDb);
        bells[i]->updateCoefficients();
    }

    highPass.cutoff = static_cast<double> (settings.highPassCutoff);
    highPass.updateCoefficients();
    lowPass.cutoff = settings.lowPassCutoff;
    lowPass.updateCoefficients();
    tiltEq.setTilt (static_cast<double> (settings.tiltDb));
}

void ReferenceChain::processPiece (Block block, const ChainSettings& settings) noexcept
{
    if (settings.gainStageOn)
        applyGain (inputGainSmoother, block);

    const auto up = oversampler.up (block);

    BellFilter* bells[] = { &lowBell, &midBell, &highBell };
    for (size_t i = 0; i < settings.bells.size(); ++i)
        if (! settings.bells[i].bypassed)
            processChannels (*bells[i], up);

    if (! settings.toneBypassed)
    {
        processChannels (highPass, up);
        processChannels (lowPass, up);
        processChannels (tiltEq, up);
    }

    oversampler.down (block);

    if (settings.gainStageOn)
        applyGain (outputGainSmoother, block);

    bool outputFinite = true;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            data[i] = clampToOutputRange (data[i]);
            outputFinite = outputFinite && std::isfinite (data[i]);
        }
    }

    if (! outputFinite || ! hasFiniteFilterState())
        clearSignalState();
}

bool ReferenceChain::hasFiniteFilterState() const noexcept
{
    for (int ch = 0; ch < preparedChannels; ++ch)
        if (! (lowBell.hasFiniteState (ch) && midBell.hasFiniteState (ch) && highBell.hasFiniteState (ch)
               && highPass.hasFiniteState (ch) && lowPass.hasFiniteState (ch) && tiltEq.hasFiniteState (ch)))
            return false;
    return true;
}

// One NaN or infinite sample would otherwise live in the recursive state for
// ever (the filters, and the oversampler's fractional-delay allpass) and
// silence the output until the host prepares again. Forgetting the signal
// state lets the output recover as soon as the input is finite again.
void ReferenceChain::clearSignalState() noexcept
{
    oversampler.reset();
    for (int ch = 0; ch < preparedChannels; ++ch)
    {
        lowBell.clearSignalState (ch);
        midBell.clearSignalState (ch);
        highBell.clearSignalState (ch);
        highPass.clearSignalState (ch);
        lowPass.clearSignalState (ch);
        tiltEq.clearSignalState (ch);
    }
}

// Runs the chain over a block of any length in pieces of at most the
// prepared size.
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

// Designs the block's filters and follows the gain stage; returns the
// number of channels to run, 0 when there is nothing to do.
int ReferenceChain::beginBlock (int numChannels, int numSamples, const ChainSettings& settings) noexcept
{
    if (! isPrepared() || numSamples <= 0)
        return 0;
    designFilters (settings);
    followGainStage (settings.gainStageOn);
    return juce::jmin (numChannels, preparedChannels);
}

void ReferenceChain::process (juce::AudioBuffer<double>& buffer, const ChainSettings& settings) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int channels = beginBlock (buffer.getNumChannels(), buffer.getNumSamples(), settings);
    if (channels == 0)
        return;

    forEachPiece (buffer, channels, maximumBlock, [&] (Block piece) {
        processPiece (piece, settings);
    });
}

// The host's float block is widened into a scratch buffer sized at prepare
// time, run in double precision and narrowed back.
void ReferenceChain::process (juce::AudioBuffer<float>& buffer, const ChainSettings& settings) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int channels = beginBlock (buffer.getNumChannels(), buffer.getNumSamples(), settings);
    if (channels == 0)
        return;

    forEachPiece (buffer, channels, maximumBlock, [&] (juce::dsp::AudioBlock<float> piece) {

        const auto numSamples = piece.getNumSamples();
        Block scratch = Block (floatScratch).getSubsetChannelBlock (0, static_cast<size_t> (channels)).getSubBlock (0, numSamples);
        for (size_t ch = 0; ch < piece.getNumChannels(); ++ch)
        {
            const auto* in = piece.getChannelPointer (ch);
            auto* wide = scratch.getChannelPointer (ch);
            for (size_t i = 0; i < numSamples; ++i)
                wide[i] = static_cast<double> (in[i]);
        }

        processPiece (scratch, settings);

        for (size_t ch = 0; ch < piece.getNumChannels(); ++ch)
        {
            const auto* wide = scratch.getChannelPointer (ch);
            auto* out = piece.getChannelPointer (ch);
            for (size_t i = 0; i < numSamples; ++i)
                out[i] = clampToOutputRange (static_cast<float> (wide[i]));
        }
    });
}

} // namespace kestrum::oracle
