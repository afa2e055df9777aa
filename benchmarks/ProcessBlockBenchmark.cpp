// processBlock cost per stereo frame and its real-time factor, next to the
// framework's eight-times oversampler alone (up and down, stereo) measured
// in the same run: the ratio between the two is what compares across
// machines.

#include "dsp/Oversampler.h"
#include "processor/GainProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
juce::AudioBuffer<float> noiseBlock (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

void reportPerFrame (benchmark::State& state, double sampleRate, int blockSize)
{
    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

void processBlock (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));
    const juce::ScopedJuceInitialiser_GUI framework;

    kestrum::GainProcessor processor;
    *processor.parameters.lowBellGain = 4.0f;
    *processor.parameters.midBellGain = -3.0f;
    *processor.parameters.highBellGain = 2.0f;
    *processor.parameters.tiltGain = 1.0f;
    processor.prepareToPlay (sampleRate, blockSize);

    const auto input = noiseBlock (blockSize);
    auto buffer = input;
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerFrame (state, sampleRate, blockSize);
}

void oversamplerAlone (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));

    kestrum::Oversampler oversampler;
    oversampler.prepare (2, blockSize);

    juce::AudioBuffer<double> buffer;
    buffer.makeCopyOf (noiseBlock (blockSize));
    for (auto _ : state)
    {
        juce::dsp::AudioBlock<double> block (buffer);
        benchmark::DoNotOptimize (oversampler.up (block).getChannelPointer (0));
        oversampler.down (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerFrame (state, sampleRate, blockSize);
}

void rates (benchmark::internal::Benchmark* benchmark)
{
    for (const auto rate : { 44100, 48000, 96000 })
        for (const auto block : { 64, 512 })
            benchmark->Args ({ rate, block });
    benchmark->ArgNames ({ "rate", "block" });
}
} // namespace

BENCHMARK (oversamplerAlone)->Apply (rates);
BENCHMARK (processBlock)->Apply (rates);

BENCHMARK_MAIN();
