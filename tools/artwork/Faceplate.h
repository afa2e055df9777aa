#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrum::artwork
{

// The faceplate picture, 3948 x 2961 (4 : 3), drawn in editor coordinates
// scaled up: a brushed, warm-grey metal plate with screws, knob wells,
// captions, value windows and button discs over a dark blurred background.
juce::Image drawFaceplate();

} // namespace kestrum::artwork
