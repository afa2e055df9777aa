#include "AudioFiles.h"

namespace kestrum::host
{

bool isKnownSignal (const juce::String& kind)
{
    return kind == "sine" || kind == "noise" || kind == "impulse" || kind == "silence";
}

juce::AudioBuffer<float> generateSignal (const SignalSpec& spec, double sampleRate, int numSamples)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    audio.clear();
    auto* left = audio.getWritePointer (0);

    if (spec.kind == "sine")
    {
        const auto step = juce::MathConstants<double>::twoPi * spec.frequency / sampleRate;
        for (int i = 0; i < numSamples; ++i)
            left[i] = static_cast<float> (spec.amplitude * std::sin (step * i));
    }
    else if (spec.kind == "noise")
    {
        juce::Random random (spec.seed);
        for (int i = 0; i < numSamples; ++i)
            left[i] = static_cast<float> (spec.amplitude * (2.0 * random.nextDouble() - 1.0));
    }
    else if (spec.kind == "impulse" && numSamples > 0)
    {
        left[0] = static_cast<float> (spec.amplitude);
    }

    audio.copyFrom (1, 0, audio, 0, 0, numSamples);
    return audio;
}

std::optional<LoadedAudio> readWav (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "cannot read " + file.getFullPathName() + ": no such file";
        return std::nullopt;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
    {
        error = "cannot read " + file.getFullPathName() + ": not a WAV file";
        return std::nullopt;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = "cannot read " + file.getFullPathName() + ": only mono and stereo files are supported";
        return std::nullopt;
    }
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "cannot read " + file.getFullPathName() + ": file too long";
        return std::nullopt;
    }

    const auto length = static_cast<int> (reader->lengthInSamples);
    LoadedAudio loaded { juce::AudioBuffer<float> (2, length), reader->sampleRate };
    reader->read (&loaded.audio, 0, length, 0, true, true);
    if (reader->numChannels == 1)
        loaded.audio.copyFrom (1, 0, loaded.audio, 0, 0, length);
    return loaded;
}

juce::Result writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    juce::TemporaryFile temporary (file);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return juce::Result::fail ("cannot write " + file.getFullPathName());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 32, {}, 0));
        if (writer == nullptr)
            return juce::Result::fail ("cannot write a WAV file at " + juce::String (sampleRate) + " Hz");
        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
            return juce::Result::fail ("cannot write " + file.getFullPathName());
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + file.getFullPathName());
    return juce::Result::ok();
}

juce::Result writeFileAtomically (const juce::File& file, const void* data, size_t numBytes)
{
    juce::TemporaryFile temporary (file);
    if (! temporary.getFile().replaceWithData (data, numBytes) || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + file.getFullPathName());
    return juce::Result::ok();
}

} // namespace kestrum::host
