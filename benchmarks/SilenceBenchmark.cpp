// What a silent track costs against a playing one, through the built bundle
// as a host runs it (48 kHz, stereo, blocks of 512, every band on): twenty
// seconds of silence straight after a second of signal, against twenty
// seconds of signal, timed in turn in each iteration so that both see the
// same moment's load. The ratio is the figure to quote.

#include "HostedBundle.h"
#include "TimedInTurn.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocksInTwentySeconds = static_cast<int> (20.0 * sampleRate) / blockSize;

void silenceVersusSignal (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::String error;
    auto quiet = kestrum::bench::everyBandOn (sampleRate, blockSize, error);
    auto playing = kestrum::bench::everyBandOn (sampleRate, blockSize, error);
    if (quiet == nullptr || playing == nullptr)
        return state.SkipWithError (error.toRawUTF8());

    const auto noise = kestrum::bench::stereoNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);

    juce::MidiBuffer midi;
    auto run = [&] (juce::AudioPluginInstance& instance, int blocks, bool silent) {
        for (int b = 0; b < blocks; ++b)
        {
            if (silent)
                buffer.clear();
            else
                buffer.makeCopyOf (noise, true);
            instance.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    };

    const auto times = kestrum::bench::timeInTurn (
        state, static_cast<double> (blocksInTwentySeconds) * blockSize,
        [&] { run (*quiet, static_cast<int> (sampleRate) / blockSize, false); }, // the second of signal before
        [&] { run (*quiet, blocksInTwentySeconds, true); }, [&] { run (*playing, blocksInTwentySeconds, false); });
    const auto silenceNs = times.firstNsPerFrame;
    const auto signalNs = times.secondNsPerFrame;
    state.counters["silence_ns_per_frame"] = silenceNs;
    state.counters["signal_ns_per_frame"] = signalNs;
    state.counters["ratio"] = silenceNs / signalNs;
}
} // namespace

BENCHMARK (silenceVersusSignal)->Unit (benchmark::kMillisecond)->Iterations (5);
