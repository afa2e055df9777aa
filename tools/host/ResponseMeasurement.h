#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace kestrum::host
{

struct ResponsePoint
{
    double frequency;
    double magnitudeDb;
};

struct ResponseSettings
{
    double lowestFrequency = 10.0;
    double highestFrequency = 22000.0;
    int pointsPerOctave = 12;
    double amplitude = 0.01; // low enough that the saturators stay near their small-signal gain
};

// The log-spaced frequencies from the lowest to the highest, both included.
std::vector<double> measurementFrequencies (const ResponseSettings& settings);

// Measures the small-signal magnitude response of a prepared processor with
// stepped sines, one frequency after another on the left channel and right
// channel alike: each tone plays long enough for the filters to settle,
// then its fundamental is read by correlation over whole cycles. Stepped
// sines measure what the ear hears from a saturating equaliser, where an
// impulse would excite the saturators' transient shaping.
std::vector<ResponsePoint> measureResponse (juce::AudioProcessor& processor,
                                            double sampleRate,
                                            int blockSize,
                                            const ResponseSettings& settings,
                                            const std::function<void (double)>& progress = {});

} // namespace kestrum::host
