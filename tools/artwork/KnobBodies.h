#pragma once

#include <juce_core/juce_core.h>

namespace kestrum::artwork
{

// The two knob bodies as SVG 1.1 text, 120 x 120 px, pivot at (60, 60),
// pointer straight up. Every shape is filled with the even-odd rule.
juce::String flutedKnobSvg();
juce::String discKnobSvg();

} // namespace kestrum::artwork
