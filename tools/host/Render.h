#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrum::host
{

// Runs `audio` through a prepared processor in place, in blocks of at most
// `blockSize` samples, the last one shorter, as a host's audio thread does.
void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize);

} // namespace kestrum::host
