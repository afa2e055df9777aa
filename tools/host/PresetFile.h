#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrum::host
{

// A VST3 preset file, as hosts read and write them: the "VST3" header,
// version 1, the component's class id as 32 ASCII hex characters and the
// offset of the chunk list; the chunks ("Comp", the component state exactly
// as a host stores it in a project, and "Cont", the controller's); then the
// list ("List", a count, and each chunk's id, offset and size).
bool looksLikePreset (const juce::MemoryBlock& data);

// The "Comp" chunk of a preset, or a failure saying what is wrong with it:
// every offset and size is checked against the file before it is read.
juce::Result componentChunkOf (const juce::MemoryBlock& preset, juce::MemoryBlock& component);

// The instance's settings as a preset file, through the host's own preset
// writing; empty when the instance has none to give.
juce::MemoryBlock presetOf (juce::AudioPluginInstance& instance);

// Loads a preset file into the instance as a host does (the component's and
// the controller's chunks); false when the instance refused it.
bool loadPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset);

} // namespace kestrum::host
