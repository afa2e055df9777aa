// How long the editor takes to open: from createEditor to the first complete
// paint of the faceplate into an image (no display needed). first_open_ms is
// the very first open of the process (it decodes the faceplate and the
// knobs' artwork, and pays for the framework's first look at the displays
// and fonts); the time per iteration is every later open.

#include "processor/GainProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

namespace
{
void editorOpen (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrum::GainProcessor processor;
    juce::Image screen (juce::Image::ARGB, 800, 600, true);
    static std::optional<double> firstOpen; // of the process, not of this run

    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        {
            juce::Graphics g (screen);
            editor->paintEntireComponent (g, true);
        }
        const std::chrono::duration<double> taken = Clock::now() - start;
        state.SetIterationTime (taken.count());
        if (! firstOpen)
            firstOpen = taken.count() * 1000.0;
        editor.reset();
    }
    state.counters["first_open_ms"] = firstOpen.value_or (0.0);
}
} // namespace

BENCHMARK (editorOpen)->UseManualTime()->Unit (benchmark::kMillisecond);
