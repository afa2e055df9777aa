// The chain's cost per stereo frame and its real-time factor, next to the
// framework's eight-times oversampler alone (up and down, stereo, as the
// chain used it) measured in the same run: the ratios between them are what
// compare across machines. Each of the chain's instruction sets that this
// machine has is measured; the oracle chain (the chain as it was) runs too.

#include "processor/GainProcessor.h"
#include "tests/oracle/FrameworkOversampler.h"
#include "tests/oracle/ReferenceChain.h"
#include "TimedInTurn.h"

#include <benchmark/benchmark.h>

namespace
{
using kestrum::SimdPath;

// The seed is fixed, so calls with the same shape give the same samples. Both channels draw from
// one running sequence and therefore differ from each other. nextFloat() lies in [0, 1), which
// maps to [-0.5, 0.5): a draw of 0.75 becomes 0.25.
juce::AudioBuffer<float> noiseBlock (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (1);
    for (int ch = 0; ch < numChannels; ++ch)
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

// Every band and the tone section working.
void setUp (kestrum::GainProcessor& processor)
{
    *processor.parameters.lowBellGain = 4.0f;
    *processor.parameters.midBellGain = -3.0f;
    *processor.parameters.highBellGain = 2.0f;
    *processor.parameters.tiltGain = 1.0f;
}

// Every band and the tone section on, the layout and instruction set given.
void prepare (kestrum::GainProcessor& processor, double sampleRate, int blockSize, int channels, SimdPath path)
{
    // Any count other than 1 selects stereo, and input and output get the same layout. The layout
    // is set before prepareToPlay so that preparation sees the final channel count.
    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor.setBusesLayout ({ { layout }, { layout } });
    setUp (processor);
    processor.prepareToPlay (sampleRate, blockSize);
    // This comes after prepareToPlay because the instruction set is picked during preparation; the
    // requested path then replaces that choice.
    processor.chain.oversampler.useSimdPath (path);
}

// Arguments: rate, block, channels, instruction set.
void processBlock (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));
    const auto channels = static_cast<int> (state.range (2));
    const auto path = static_cast<SimdPath> (state.range (3));
    if (! kestrum::isAvailable (path))
        return state.SkipWithError ("instruction set not available here");
    // Declared before the processor so that it is destroyed after it: the framework must outlive
    // the objects that use it.
    const juce::ScopedJuceInitialiser_GUI framework;

    kestrum::GainProcessor processor;
    prepare (processor, sampleRate, blockSize, channels, path);

    const auto input = noiseBlock (channels, blockSize);
    auto buffer = input;
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        // processBlock overwrites the buffer, so without this copy each iteration would process
        // the previous one's output. The copy falls inside the timed loop and is part of the
        // reported cost; passing true lets it reuse the buffer's memory.
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetLabel (kestrum::nameOf (path));
    reportPerFrame (state, sampleRate, blockSize);
}

// The chain as it was, settings as above, stereo.
void oracleChain (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));
    const juce::ScopedJuceInitialiser_GUI framework;

    // This processor never runs audio. It only turns the parameter values into the settings struct
    // that the reference chain takes, so both chains work from the same values.
    kestrum::GainProcessor processor;
    setUp (processor);
    const auto settings = processor.currentSettings();
    kestrum::oracle::ReferenceChain chain;
    chain.prepare (sampleRate, blockSize, 2, false);

    const auto input = noiseBlock (2, blockSize);
    auto buffer = input;
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        chain.process (buffer, settings);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerFrame (state, sampleRate, blockSize);
}

// Times one trip up and down per iteration. Unlike the chain benchmarks it does not restore the
// input: down() writes into the block that the next up() reads, so no copy enters the time.
void frameworkOversampler (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));

    kestrum::oracle::FrameworkOversampler oversampler;
    oversampler.prepare (2, blockSize);

    juce::AudioBuffer<double> buffer;
    // The noise is generated as float and converted to double here, outside the timed loop.
    buffer.makeCopyOf (noiseBlock (2, blockSize));
    for (auto _ : state)
    {
        juce::dsp::AudioBlock<double> block (buffer);
        benchmark::DoNotOptimize (oversampler.up (block).getChannelPointer (0));
        oversampler.down (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerFrame (state, sampleRate, blockSize);
}

// The chain's own oversampler alone, stereo.
void oversampler (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));
    // The path is argument 3, as in the chain benchmarks. Argument 2, the channel count, is not
    // read: the oversampler and its buffer are fixed at two channels, which is what the
    // registration passes.
    const auto path = static_cast<SimdPath> (state.range (3));
    if (! kestrum::isAvailable (path))
        return state.SkipWithError ("instruction set not available here");

    kestrum::Oversampler oversampler;
    oversampler.prepare (2, blockSize);
    oversampler.useSimdPath (path);

    juce::AudioBuffer<double> buffer;
    buffer.makeCopyOf (noiseBlock (2, blockSize));
    for (auto _ : state)
    {
        juce::dsp::AudioBlock<double> block (buffer);
        oversampler.up (block);
        // Marks the upsampled frames as used, so the compiler has to treat the intermediate result
        // as needed as well as the final one.
        benchmark::DoNotOptimize (oversampler.oversampledFrames (0));
        oversampler.down (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetLabel (kestrum::nameOf (path));
    reportPerFrame (state, sampleRate, blockSize);
}

// The ratio itself, robust against a busy machine: each iteration runs one
// block through the framework's oversampler and one through processBlock,
// timing each, so both see the same moment's load.
void versusFrameworkOversampler (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));
    const auto channels = static_cast<int> (state.range (2));
    const auto path = static_cast<SimdPath> (state.range (3));
    if (! kestrum::isAvailable (path))
        return state.SkipWithError ("instruction set not available here");
    const juce::ScopedJuceInitialiser_GUI framework;

    kestrum::GainProcessor processor;
    prepare (processor, sampleRate, blockSize, channels, path);

    kestrum::oracle::FrameworkOversampler baseline;
    // The baseline stays stereo even when the chain runs in mono, so the mono row's ratio sets a
    // one-channel chain against a two-channel oversampler.
    baseline.prepare (2, blockSize);
    juce::AudioBuffer<double> baselineBuffer;
    baselineBuffer.makeCopyOf (noiseBlock (2, blockSize));

    const auto input = noiseBlock (channels, blockSize);
    auto buffer = input;
    juce::MidiBuffer midi;
    // The order of the two callables fixes the meaning of the results: the first is the
    // framework's oversampler, the second the chain. Nothing needs untimed preparation, so that
    // callable is empty.
    const auto times = kestrum::bench::timeInTurn (
        state, blockSize, [] {},
        [&] {
            juce::dsp::AudioBlock<double> block (baselineBuffer);
            benchmark::DoNotOptimize (baseline.up (block).getChannelPointer (0));
            baseline.down (block);
            benchmark::DoNotOptimize (baselineBuffer.getReadPointer (0));
        },
        [&] {
            // Restoring the input happens inside the second timed piece, so the chain's figure
            // includes this copy.
            buffer.makeCopyOf (input, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        });
    const auto baselineNs = times.firstNsPerFrame;
    const auto chainNs = times.secondNsPerFrame;
    state.counters["chain_ns_per_frame"] = chainNs;
    state.counters["framework_ns_per_frame"] = baselineNs;
    state.counters["ratio"] = chainNs / baselineNs;
    // One second of audio costs chainNs * sampleRate nanoseconds. At 20 ns per frame and 48 kHz
    // that is 960000 ns, a factor of about 1042.
    state.counters["realtime_factor"] = 1.0e9 / (chainNs * sampleRate);
    state.SetLabel (kestrum::nameOf (path));
}


void baselineArguments (benchmark::internal::Benchmark* benchmark)
{
    for (const auto rate : { 44100, 48000, 96000 })
        for (const auto block : { 32, 64, 512 })
            benchmark->Args ({ rate, block });
    benchmark->ArgNames ({ "rate", "block" });
}

// Registers ten runs per instruction set: three rates by three block sizes in stereo, plus one
// mono run. Paths this machine lacks are registered too and report themselves as skipped. The
// order of the values must match the state.range() indices in the benchmarks.
void chainArguments (benchmark::internal::Benchmark* benchmark)
{
    for (const auto simd : kestrum::allSimdPaths)
    {
        const auto path = static_cast<int> (simd);
        for (const auto rate : { 44100, 48000, 96000 })
            for (const auto block : { 32, 64, 512 })
                benchmark->Args ({ rate, block, 2, path });
        benchmark->Args ({ 48000, 512, 1, path });
    }
    benchmark->ArgNames ({ "rate", "block", "channels", "simd" });
}
} // namespace

BENCHMARK (frameworkOversampler)->Apply (baselineArguments);
BENCHMARK (oracleChain)->Args ({ 48000, 512 })->ArgNames ({ "rate", "block" });
// Passes the channel count only to keep the path at index 3, where the benchmark reads it.
BENCHMARK (oversampler)->Apply ([] (benchmark::internal::Benchmark* benchmark) {
    for (const auto path : kestrum::allSimdPaths)
        benchmark->Args ({ 48000, 512, 2, static_cast<int> (path) });
    benchmark->ArgNames ({ "rate", "block", "channels", "simd" });
});
BENCHMARK (processBlock)->Apply (chainArguments);
BENCHMARK (versusFrameworkOversampler)->Apply (chainArguments);

BENCHMARK_MAIN();
