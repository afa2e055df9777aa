#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace kestrum::host
{

// What a sine at one level comes out as: the fundamental's level and gain,
// and the harmonics against it.
struct DistortionPoint
{
    double inputDb;  // the sine's peak, dBFS
    double outputDb; // the output fundamental's peak, dBFS
    double gainDb;
    double thdPercent; // harmonics 2 to 10 (those below the Nyquist frequency), RMS against the fundamental
    int harmonics;     // how many of them there were: none above half the Nyquist frequency
};

// Plays a sine at each level through the processor (settled, then one second
// of whole cycles measured) and reads the fundamental and its harmonics.
std::vector<DistortionPoint> measureDistortion (juce::AudioProcessor& processor, double sampleRate, int blockSize,
                                                double frequency, const std::vector<double>& levelsDb);

// One row per level: "input dBFS,output dBFS,gain dB,THD %" (THD "n/a"
// where no harmonic lies below the Nyquist frequency).
juce::String distortionTable (const std::vector<DistortionPoint>& points);

} // namespace kestrum::host
