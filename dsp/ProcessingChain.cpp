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

    // Every value a filter design reads (a NaN never equals itself, so a
    // NaN setting is designed again each block, as it would be anyway).
    bool sameFilterValues (const ChainSettings& a, const ChainSettings& b) noexcept
    {
        for (size_t i = 0; i < a.bells.size(); ++i)
            if (a.bells[i].frequency != b.bells[i].frequency || a.bells[i].gainDb != b.bells[i].gainDb
                || a.bells[i].bandwidth != b.bells[i].bandwidth)
                return false;
        return a.highPassCutoff == b.highPassCutoff && a.lowPassCutoff == b.lowPassCutoff && a.tiltDb == b.tiltDb;
    }
} // namespace

double ProcessingChain::inputGainTarget() noexcept { return static_cast<double> (std::pow (10.0f, -0.75f)); }
double ProcessingChain::outputGainTarget() noexcept { return static_cast<double> (std::pow (10.0f, 0.625f)); }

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

void ProcessingChain::resetSmoothers() noexcept
{
    inputGainSmoother.reset (static_cast<double> (oversampledRate), static_cast<double> (inputGainRampSeconds));
    outputGainSmoother.reset (static_cast<double> (oversampledRate), static_cast<double> (outputGainRampSeconds));
}

// The audio thread follows the switch itself, whoever changed it (a click,
// automation, a loaded state). On, the input gain falls over its short ramp
// and the output gain rises over its long one; off, both return to unity
// together over the long ramp, so the level moves once, smoothly, and the
// saturators never see a step. A ramp in progress turns round from where it
// stands.
void ProcessingChain::followGainStage (bool on) noexcept
{
    if (on == gainStageApplied)
        return;
    const auto rate = static_cast<double> (oversampledRate);
    auto head = [rate] (auto& smoother, double target, float seconds) {
        if (! smoother.isSmoothing())
            smoother.reset (rate, static_cast<double> (seconds));
        smoother.setTargetValue (target);
    };
    head (inputGainSmoother, on ? inputGainTarget() : 1.0, on ? inputGainRampSeconds : outputGainRampSeconds);
    head (outputGainSmoother, on ? outputGainTarget() : 1.0, outputGainRampSeconds);
    gainStageApplied = on;
}

bool ProcessingChain::gainsInMotion() const noexcept
{
    return inputGainSmoother.isSmoothing() || outputGainSmoother.isSmoothing();
}

void ProcessingChain::designFilters (const ChainSettings& settings) noexcept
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

namespace
{
    void copyIn (SectionLanes& to, int lane, const BiquadSection& from) noexcept
    {
        to.b0.lane[lane] = from.b0;
        to.b1.lane[lane] = from.b1;
        to.b2.lane[lane] = from.b2;
        to.a1.lane[lane] = from.a1;
        to.a2.lane[lane] = from.a2;
        to.x1.lane[lane] = from.x1;
        to.x2.lane[lane] = from.x2;
        to.y1.lane[lane] = from.y1;
        to.y2.lane[lane] = from.y2;
    }

    void copyOut (const SectionLanes& from, int lane, BiquadSection& to) noexcept
    {
        to.x1 = from.x1.lane[lane];
        to.x2 = from.x2.lane[lane];
        to.y1 = from.y1.lane[lane];
        to.y2 = from.y2.lane[lane];
    }

    void copyIn (SaturatorLanes& to, int lane, const Saturator& from) noexcept
    {
        to.drive.lane[lane] = from.drive;
        to.driveTarget.lane[lane] = from.driveTarget;
        to.driveSmoothing.lane[lane] = from.driveSmoothing;
        to.outputScale.lane[lane] = from.outputScale;
        to.kneeA.lane[lane] = from.kneeA;
        to.kneeB.lane[lane] = from.kneeB;
        to.transientAmount.lane[lane] = from.transientAmount;
        to.envelope.lane[lane] = from.envelope;
        to.previousMagnitude.lane[lane] = from.previousMagnitude;
        to.rampPosition[lane] = from.rampPosition;
        to.rampLength[lane] = from.rampLength;
        to.rampActive[lane] = from.rampActive;
    }

    void copyOut (const SaturatorLanes& from, int lane, Saturator& to) noexcept
    {
        to.drive = from.drive.lane[lane];
        to.envelope = from.envelope.lane[lane];
        to.previousMagnitude = from.previousMagnitude.lane[lane];
        to.rampPosition = from.rampPosition[lane];
        to.rampActive = from.rampActive[lane];
    }
} // namespace

// A lane without a channel (the partner of a mono or odd last channel)
// runs identity sections and a fresh saturator on silence.
void ProcessingChain::loadLanes (int pair) noexcept
{
    BellFilter* bells[] = { &lowBell, &midBell, &highBell };
    const BiquadSection identity;
    const Saturator fresh = [] {
        Saturator settled;
        settled.rampActive = false;
        return settled;
    }();
    for (int lane = 0; lane < 2; ++lane)
    {
        const auto channel = static_cast<size_t> (2 * pair + lane);
        const bool exists = channel < static_cast<size_t> (preparedChannels);
        for (int b = 0; b < 3; ++b)
        {
            copyIn (lanes.bells[b], lane, exists ? bells[b]->state.sections[channel] : identity);
            copyIn (lanes.bellSaturators[b], lane, exists ? bells[b]->state.saturators[channel] : fresh);
        }
        copyIn (lanes.highPass, lane, exists ? highPass.sections[channel] : identity);
        copyIn (lanes.lowPass, lane, exists ? lowPass.state.sections[channel] : identity);
        copyIn (lanes.lowPassSaturator, lane, exists ? lowPass.state.saturators[channel] : fresh);
        copyIn (lanes.lowShelf, lane, exists ? tiltEq.lowSections[channel] : identity);
        copyIn (lanes.highShelf, lane, exists ? tiltEq.highSections[channel] : identity);
        if (! exists && lane == 1)
        {
            // The drive does not depend on the signal: the silent partner
            // takes the channel's, so the pair's drives settle together and
            // the loops for settled saturators can run.
            for (auto* saturator : { &lanes.bellSaturators[0], &lanes.bellSaturators[1], &lanes.bellSaturators[2], &lanes.lowPassSaturator })
                saturator->drive.lane[1] = saturator->drive.lane[0];
        }
    }
    std::copy (std::begin (switches), std::end (switches), std::begin (lanes.switches));
}

void ProcessingChain::storeLanes (int pair) noexcept
{
    BellFilter* bells[] = { &lowBell, &midBell, &highBell };
    for (int lane = 0; lane < 2; ++lane)
    {
        const auto channel = static_cast<size_t> (2 * pair + lane);
        if (channel >= static_cast<size_t> (preparedChannels))
            continue;
        for (int b = 0; b < 3; ++b)
        {
            copyOut (lanes.bells[b], lane, bells[b]->state.sections[channel]);
            copyOut (lanes.bellSaturators[b], lane, bells[b]->state.saturators[channel]);
        }
        copyOut (lanes.highPass, lane, highPass.sections[channel]);
        copyOut (lanes.lowPass, lane, lowPass.state.sections[channel]);
        copyOut (lanes.lowPassSaturator, lane, lowPass.state.saturators[channel]);
        copyOut (lanes.lowShelf, lane, tiltEq.lowSections[channel]);
        copyOut (lanes.highShelf, lane, tiltEq.highSections[channel]);
    }
}

bool ProcessingChain::hasFiniteFilterState (int channel) const noexcept
{
    return lowBell.hasFiniteState (channel) && midBell.hasFiniteState (channel) && highBell.hasFiniteState (channel)
        && highPass.hasFiniteState (channel) && lowPass.hasFiniteState (channel) && tiltEq.hasFiniteState (channel);
}

// One NaN or infinite sample would otherwise live in the recursive state for
// ever (the filters, and the oversampler's histories and allpass) and
// silence the channel until the host prepares again. Forgetting the
// channel's signal state lets it recover as soon as its input is finite
// again; the other channels carry on undisturbed.
void ProcessingChain::clearSignalState (int channel) noexcept
{
    oversampler.resetChannel (channel);
    lowBell.clearSignalState (channel);
    midBell.clearSignalState (channel);
    highBell.clearSignalState (channel);
    highPass.clearSignalState (channel);
    lowPass.clearSignalState (channel);
    tiltEq.clearSignalState (channel);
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
    // The designs depend on nothing else, so the same values give the same
    // coefficients: most blocks keep the ones they have.
    if (! designed || ! sameFilterValues (settings, designedFor))
    {
        designFilters (settings);
        designedFor = settings;
        designed = true;
    }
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

// Silence that meets a chain with nothing left ringing and nothing in motion
// (switch fades, gain ramps, saturator fade-ins and drives) would come out as
// exact zeros: the piece is left as it is. Whatever the chain still holds
// below the silence floor is cleared on the way in, so waking from sleep is
// waking from exact zeros.
bool ProcessingChain::mayFallAsleep() noexcept
{
    const bool switchFading = std::any_of (std::begin (switches), std::end (switches), [] (const SwitchFade& s) { return s.fading(); });
    if (switchFading || hostSwitch.fading() || gainsInMotion())
        return false;
    if (asleep) // nothing has run since everything was cleared and settled
        return true;

    for (int pair = 0; pair < oversampler.numPairs(); ++pair)
    {
        loadLanes (pair);
        if (! oversampler.loops().settled (lanes) || signalLevel (lanes) > silenceFloor)
            return false;
    }
    if (oversampler.signalLevel() > silenceFloor || bypassDelay.signalLevel() != 0.0)
        return false;

    for (int channel = 0; channel < preparedChannels; ++channel)
        clearSignalState (channel);
    return true;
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
