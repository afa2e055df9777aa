#pragma once

// The built bundle as the benchmarks run it: loaded through the framework's
// VST3 hosting as a host loads it, with every band and the tone section on.

#include "tools/host/BundleLoader.h"

namespace kestrum::bench
{

// Prepared at the rate and block size; null with the reason in `error`.
inline std::unique_ptr<juce::AudioPluginInstance> everyBandOn (double sampleRate, int blockSize, juce::String& error)
{
    auto instance = host::loadBundle (juce::File (KESTRUM_BENCHMARK_BUNDLE), sampleRate, blockSize, error);
    if (instance == nullptr)
        return nullptr;
    for (const auto& [id, value] : { std::pair { "lowbellgain", "4" }, { "midbellgain", "-3" }, { "highbellgain", "2" }, { "tiltgain", "1" } })
        if (const auto set = host::setParameterFromText (*instance, id, value); set.failed())
            error = set.getErrorMessage();
    instance->prepareToPlay (sampleRate, blockSize);
    return error.isEmpty() ? std::move (instance) : nullptr;
}

// A stereo block of noise at half scale, the same in every run.
inline juce::AudioBuffer<float> stereoNoise (int blockSize)
{
    juce::AudioBuffer<float> noise (2, blockSize);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return noise;
}

} // namespace kestrum::bench
