#pragma once

// One component state given to the built bundle exactly as a host restores a
// project: through the framework's VST3 hosting, setState, then getState,
// then a processed block. Invariants: no crash, every parameter in range and
// on its step, a finite output, and the state the instance then saves
// reloads to itself. Both state fuzzers run it.

#include "Invariants.h"

#include "tools/host/BundleLoader.h"

namespace kestrum::fuzz
{

inline juce::AudioPluginInstance& hostedInstance()
{
    // Made once and never destroyed: the framework's own statics go first
    // at exit, and a run ends with exit().
    static const auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
    static auto* const loaded = [] {
        juce::String error;
        auto plugin = kestrum::host::loadBundle (juce::File (KESTRUM_TEST_BUNDLE), 48000.0, 256, error);
        if (plugin == nullptr)
        {
            std::cerr << error << "\n";
            std::abort();
        }
        return plugin.release();
    }();
    return *loaded;
}

inline void restoreAndCheck (const juce::MemoryBlock& state)
{
    auto& plugin = hostedInstance();
    kestrum::host::restoreComponentState (plugin, state);
    checkParameters (plugin);

    const auto saved = kestrum::host::componentState (plugin);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random random (static_cast<juce::int64> (state.getSize()));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
    checkFinite (buffer);

    kestrum::host::restoreComponentState (plugin, saved);
    if (kestrum::host::componentState (plugin) != saved)
        violated ("a saved state does not reload to itself");
}

} // namespace kestrum::fuzz
