#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrum::artwork
{

// The fixed caps over the turning bodies: 120 x 120, a disc with conical
// brushed-metal shading (the grey depends on the angle round the centre),
// alpha 252 inside and an anti-aliased edge about a pixel wide.
juce::Image darkCap();
juce::Image brightCap();

} // namespace kestrum::artwork
