// How long the editor takes to appear as a user sees it: the built bundle
// hosted through the framework's VST3 hosting, from the host's request for
// the editor to the moment the X server shows the faceplate in the window
// (the window's pixels no longer change). A first open of the process is
// measured, so each run of the program gives one figure: run it a few times
// on an idle core. It needs an X display at 24 bits deep (xvfb-run -a -s
// "-screen 0 2048x1536x24"); without one it reports the error and no time.

#include "tools/host/BundleLoader.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/X11Screen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

// The framework's own step of its message loop.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using Clock = std::chrono::steady_clock;

// Strips across the faceplate, through the rows of knobs and buttons and
// down two columns: enough to tell a painted plate from the window's black
// ground and from a half-painted one.
std::vector<juce::Image> patchesOf (kestrum::host::X11Screen& screen, juce::Rectangle<int> editorArea)
{
    std::vector<juce::Image> patches;
    juce::String error;
    for (const auto fy : { 0.32f, 0.56f, 0.85f })
        patches.push_back (screen.capture (editorArea.withY (editorArea.getY() + juce::roundToInt (fy * (float) editorArea.getHeight())).withHeight (4), error));
    for (const auto fx : { 0.2f, 0.72f })
        patches.push_back (screen.capture (editorArea.withX (editorArea.getX() + juce::roundToInt (fx * (float) editorArea.getWidth())).withWidth (4), error));
    return patches;
}

bool samePixels (const std::vector<juce::Image>& a, const std::vector<juce::Image>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (! a[i].isValid() || ! b[i].isValid())
            return false;
        for (int y = 0; y < a[i].getHeight(); ++y)
            for (int x = 0; x < a[i].getWidth(); ++x)
                if (a[i].getPixelAt (x, y) != b[i].getPixelAt (x, y))
                    return false;
    }
    return true;
}

void editorShownThroughHost (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrum::host::X11Screen screen;
    if (! screen.isOpen())
        return state.SkipWithError ("needs an X display: run it under xvfb-run -a -s \"-screen 0 2048x1536x24\"");

    juce::String error;
    auto instance = kestrum::host::loadBundle (juce::File (KESTRUM_BENCHMARK_BUNDLE), 48000.0, 512, error);
    if (instance == nullptr)
        return state.SkipWithError (error.toRawUTF8());
    instance->prepareToPlay (48000.0, 512);
    juce::Desktop::getInstance().getDisplays(); // the host's own first look at the screen is not the plug-in's

    for (auto _ : state)
    {
        // Samples of what the screen shows, with when each was taken, until
        // a second has passed; the editor counts as shown at the first sample
        // that already looks as the last one does.
        std::vector<std::pair<double, std::vector<juce::Image>>> samples;
        const auto start = Clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
            return state.SkipWithError ("the plug-in opened no editor");
        const kestrum::host::EditorWindow window (*editor);
        while (Clock::now() - start < std::chrono::seconds (1))
        {
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
            std::this_thread::sleep_for (std::chrono::microseconds (500));
            const std::chrono::duration<double> at = Clock::now() - start;
            samples.emplace_back (at.count(), patchesOf (screen, editor->getScreenBounds()));
        }
        // The window's ground is black: a faceplate still black is none.
        bool painted = false;
        for (const auto& patch : samples.back().second)
            for (int y = 0; patch.isValid() && y < patch.getHeight(); ++y)
                for (int x = 0; x < patch.getWidth(); ++x)
                    painted = painted || patch.getPixelAt (x, y).getBrightness() > 0.05f;
        if (! painted)
            return state.SkipWithError ("the faceplate never showed");
        double shown = samples.back().first;
        for (auto it = samples.rbegin(); it != samples.rend() && samePixels (it->second, samples.back().second); ++it)
            shown = it->first;
        state.SetIterationTime (shown);
    }
}
} // namespace

BENCHMARK (editorShownThroughHost)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
