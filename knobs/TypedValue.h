#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace kestrum
{

// What a user typed into a knob's value box, read in the knob's unit ("Hz",
// "dB" or none): "2.5k", "5 kHz", "+3 dB", "1e3", " -0.5 ". Anything else,
// the empty text and a lone space among it, is not a value at all, and the
// knob keeps the one it has (the framework's slider would read it as 0).
std::optional<double> parseTypedValue (const juce::String& text, const juce::String& unit);

} // namespace kestrum
