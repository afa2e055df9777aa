#pragma once

#include "ResponseMeasurement.h"

#include <juce_graphics/juce_graphics.h>

namespace kestrum::host
{

// Draws a magnitude response: log frequency axis from 10 Hz to 22 kHz, dB
// axis, grid and labels, and the settings as a caption.
juce::Image drawResponsePlot (const std::vector<ResponsePoint>& points, const juce::String& caption);

juce::String responseCsv (const std::vector<ResponsePoint>& points);

} // namespace kestrum::host
