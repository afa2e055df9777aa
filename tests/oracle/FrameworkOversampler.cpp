/*
 * Each prepare builds a new oversampler, so no filter history carries over, and channel counts or
 * block sizes below one become one.
 */
#include "FrameworkOversampler.h"

namespace kestrum::oracle
{

void FrameworkOversampler::prepare (int numChannels, int maximumBlockSize)
{
    using Stages = juce::dsp::Oversampling<double>;
    stages = std::make_unique<Stages> (static_cast<size_t> (juce::jmax (1, numChannels)), 1,
                                       Stages::filterHalfBandFIREquiripple, true, true);
    // The constructor made the first doubling; two more give 2 x 2 x 2 = 8.
    for (int stage = 1; stage < 3; ++stage)
        stages->addOversamplingStage (Stages::filterHalfBandFIREquiripple, 0.05, -90.0, 0.05, -90.0);
    jassert (static_cast<int> (stages->getOversamplingFactor()) == factor);
    // Buffers are sized per stage, so every stage must be added before this.
    stages->initProcessing (static_cast<size_t> (juce::jmax (1, maximumBlockSize)));
    stages->reset();
}

} // namespace kestrum::oracle
