// The chain through the built bundle as a host runs it (48 kHz, stereo,
// every band and the tone section on), against the arithmetic floor on the
// same CPU in the same run: the chain's floating-point operations per stereo
// frame at this CPU's measured four-wide fused multiply-add throughput. Each
// iteration times a block through the bundle and then the floor's share of
// it, so both see the same moment's load; `ratio` is the figure to quote.

#include "dsp/HalfBandDesign.h"
#include "dsp/SimdPath.h"
#include "HostedBundle.h"
#include "TimedInTurn.h"

#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;

// The work per stereo frame at the host rate, as the loops do it:
//   - each half-band output (or up-sampler input) costs an add and a
//     multiply-add per even tap, one add to join two partial sums and one
//     multiply (the up-sampler's input gain, or the down-sampler's middle tap
//     as a multiply-add, counted as one more add);
//   - the allpass after the last down-sampler, a subtract and a multiply-add;
//   - at the oversampled rate, per channel: seven second-order sections
//     (five multiplies and four adds each) and four saturators (fourteen
//     each once settled: the envelope's three, the divisor's four, the
//     numerator's four, the divide and the envelope update's two).
// Multiply-adds count two.
double flopsPerStereoFrame()
{
    const auto design = kestrum::OversamplerDesign::make();
    double perChannel = 0.0;
    for (int s = 0; s < kestrum::OversamplerDesign::numStages; ++s)
    {
        const double framesAtInput = static_cast<double> (1 << s); // the stage's input rate, in host frames
        perChannel += framesAtInput * (3.0 * static_cast<double> (design.up[s].evenTaps.size()) + 2.0);
        perChannel += framesAtInput * (3.0 * static_cast<double> (design.down[s].evenTaps.size()) + 3.0);
    }
    perChannel += 3.0;
    perChannel += 8.0 * (7.0 * 9.0 + 4.0 * 14.0);
    return 2.0 * perChannel;
}

// `count` steps of twelve four-wide multiply-adds (96 flops) on independent
// accumulators:
// enough in flight to keep both of the CPU's FMA pipes busy.
__attribute__ ((target ("avx2,fma"))) double fmaThroughputLoop (long count)
{
    __m256d acc[12];
    for (int k = 0; k < 12; ++k)
        acc[k] = _mm256_set1_pd (1.0 + 1.0e-3 * k);
    const __m256d a = _mm256_set1_pd (0.999999), b = _mm256_set1_pd (1.0e-7);
    for (long i = 0; i < count; ++i)
        for (int k = 0; k < 12; ++k)
            acc[k] = _mm256_fmadd_pd (acc[k], a, b);
    __m256d sum = acc[0];
    for (int k = 1; k < 12; ++k)
        sum = _mm256_add_pd (sum, acc[k]);
    alignas (32) double lanes[4];
    _mm256_store_pd (lanes, sum);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

bool cpuHasFma()
{
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

// Arguments: block, instruction set.
void bundleVersusFloor (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto path = static_cast<kestrum::SimdPath> (state.range (1));
    if (! kestrum::isAvailable (path))
        return state.SkipWithError ("instruction set not available here");
    if (! cpuHasFma())
        return state.SkipWithError ("no four-wide FMA to measure the floor with");
    const juce::ScopedJuceInitialiser_GUI framework;

    // The module picks its instruction set when it is prepared.
    ::setenv ("KESTRUM_SIMD", kestrum::nameOf (path), 1);
    juce::String error;
    auto instance = kestrum::bench::everyBandOn (sampleRate, blockSize, error);
    ::unsetenv ("KESTRUM_SIMD");
    if (instance == nullptr)
        return state.SkipWithError (error.toRawUTF8());

    const auto noise = kestrum::bench::stereoNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    const double flops = flopsPerStereoFrame();
    const long floorSteps = static_cast<long> (flops * blockSize / (12.0 * 4.0 * 2.0)); // the block's flops
    const auto times = kestrum::bench::timeInTurn (
        state, blockSize, [&] { buffer.makeCopyOf (noise, true); },
        [&] {
            instance->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        },
        [&] { benchmark::DoNotOptimize (fmaThroughputLoop (floorSteps)); });
    const auto chainNs = times.firstNsPerFrame;
    const auto floorNs = times.secondNsPerFrame;
    state.counters["ns_per_frame"] = chainNs;
    state.counters["floor_ns_per_frame"] = floorNs;
    state.counters["ratio"] = chainNs / floorNs;
    state.counters["flops_per_frame"] = flops;
    state.SetLabel (kestrum::nameOf (path));
}

void floorArguments (benchmark::internal::Benchmark* benchmark)
{
    for (const auto path : kestrum::allSimdPaths)
        for (const auto block : { 64, 512 })
            benchmark->Args ({ block, static_cast<int> (path) });
    benchmark->ArgNames ({ "block", "simd" });
}
} // namespace

BENCHMARK (bundleVersusFloor)->Apply (floorArguments);
