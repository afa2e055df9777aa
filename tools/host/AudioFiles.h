#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "OutputFile.h"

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

// Audio to render, read block by block: a long render needs no more memory
// than one block.
class SignalSource
{
public:
    virtual ~SignalSource() = default;
    virtual int numChannels() const = 0;
    virtual juce::int64 length() const = 0;
    virtual double sampleRate() const = 0;

    // Fills the first `numSamples` samples of every channel of `block` with
    // what comes next; past the end, silence.
    virtual void read (juce::AudioBuffer<float>& block, int numSamples) = 0;
};

// A generated stereo signal, the same on both channels.
std::unique_ptr<SignalSource> generatedSignal (const SignalSpec& spec, double sampleRate, juce::int64 numSamples);
juce::AudioBuffer<float> generateSignal (const SignalSpec& spec, double sampleRate, int numSamples);

// The rates a render accepts, for --rate and for input files alike.
inline constexpr double lowestRate = 8000.0;
inline constexpr double highestRate = 384000.0;

// A mono or stereo WAV file (integer, 32-bit or 64-bit float samples).
// Refused, with the reason in `error`: a missing file, anything that is not
// WAV, more than two channels, a rate outside the accepted range, a file
// without audio, and any chunk that claims more bytes than the file holds
// (a truncated copy would otherwise render silence for the missing part,
// and a lying size have the reader allocate or render what it claims).
std::unique_ptr<SignalSource> openWav (const juce::File& file, juce::String& error);

// Streams 32-bit float WAV into an OutputFile: the target appears only when
// finish() succeeds.
class WavOutput
{
public:
    WavOutput (const juce::File& target, double sampleRate, int numChannels);
    ~WavOutput();

    juce::Result open();
    juce::Result write (const juce::AudioBuffer<float>& audio, int startSample, int numSamples);
    juce::Result finish();

private:
    juce::Result failure (const juce::String& reason) const;

    OutputFile file;
    double rate;
    int channels;
    juce::int64 framesWritten = 0;
    juce::FileOutputStream* stream = nullptr; // owned by the writer
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

// The whole of a buffer, written the same way.
juce::Result writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

} // namespace kestrum::host
