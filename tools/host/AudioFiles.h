#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace kestrum::host
{

struct SignalSpec
{
    juce::String kind = "sine"; // sine, noise, impulse or silence
    double frequency = 1000.0;
    double amplitude = 0.5;
    juce::int64 seed = 1;
};

bool isKnownSignal (const juce::String& kind);

// A generated stereo signal, the same on both channels.
juce::AudioBuffer<float> generateSignal (const SignalSpec& spec, double sampleRate, int numSamples);

struct LoadedAudio
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

// Reads a WAV file as stereo (a mono file is copied to both channels).
std::optional<LoadedAudio> readWav (const juce::File& file, juce::String& error);

// Writes 32-bit float WAV. The file appears complete or not at all: the
// samples go to a temporary file that replaces the target only at the end.
juce::Result writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

// Writes any bytes with the same all-or-nothing guarantee.
juce::Result writeFileAtomically (const juce::File& file, const void* data, size_t numBytes);

} // namespace kestrum::host
