#pragma once

#include "AudioFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace kestrum::host
{

// Runs `audio` through a prepared processor in place, in blocks of at most
// `blockSize` samples, the last one shorter, as a host's audio thread does.
void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize);

// Silence long enough for the plug-in's start-up fade-in (a tenth of a
// second) and its saturators' drive to settle.
inline constexpr double settlingSeconds = 0.2;

struct RenderPlan
{
    int blockSize = 512;
    // Aligned, as a DAW's bounce: a silent pre-roll first, the reported
    // latency trimmed from the start and the input's end flushed through,
    // so output sample n answers input sample n and the lengths agree.
    // Otherwise the plain output, sample for sample as it comes.
    bool aligned = true;
    int latency = 0;
    int preRollSamples = 0;
};

// Receives each finished stretch of output.
using RenderSink = std::function<juce::Result (const juce::AudioBuffer<float>& audio, int startSample, int numSamples)>;

// Streams `source` through a prepared processor into `sink`, one block at a
// time. `progress`, if given, hears the fraction done after every block.
juce::Result render (juce::AudioProcessor& processor, SignalSource& source, const RenderPlan& plan,
                     const RenderSink& sink, const std::function<void (double)>& progress = {});

} // namespace kestrum::host
