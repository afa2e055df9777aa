#include "AudioFiles.h"

namespace kestrum::host
{
namespace
{
    class GeneratedSignal final : public SignalSource
    {
    public:
        GeneratedSignal (const SignalSpec& s, double sampleRate, juce::int64 numSamples)
            : spec (s), rate (sampleRate), total (numSamples), random (s.seed),
              step (juce::MathConstants<double>::twoPi * s.frequency / sampleRate) {}

        int numChannels() const override { return 2; }
        juce::int64 length() const override { return total; }
        double sampleRate() const override { return rate; }

        void read (juce::AudioBuffer<float>& block, int numSamples) override
        {
            auto* left = block.getWritePointer (0);
            for (int i = 0; i < numSamples; ++i, ++position)
                left[i] = position < total ? next() : 0.0f;
            for (int ch = 1; ch < block.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, block, 0, 0, numSamples);
        }

    private:
        float next()
        {
            if (spec.kind == "sine")
                return static_cast<float> (spec.amplitude * std::sin (step * static_cast<double> (position)));
            if (spec.kind == "noise")
                return static_cast<float> (spec.amplitude * (2.0 * random.nextDouble() - 1.0));
            if (spec.kind == "impulse" && position == 0)
                return static_cast<float> (spec.amplitude);
            return 0.0f;
        }

        const SignalSpec spec;
        const double rate;
        const juce::int64 total;
        juce::Random random;
        const double step;
        juce::int64 position = 0;
    };

    class WavSignal final : public SignalSource
    {
    public:
        explicit WavSignal (std::unique_ptr<juce::AudioFormatReader> r) : reader (std::move (r)) {}

        int numChannels() const override { return static_cast<int> (reader->numChannels); }
        juce::int64 length() const override { return reader->lengthInSamples; }
        double sampleRate() const override { return reader->sampleRate; }

        void read (juce::AudioBuffer<float>& block, int numSamples) override
        {
            reader->read (&block, 0, numSamples, position, true, true);
            position += numSamples;
        }

    private:
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::int64 position = 0;
    };

    struct DataChunk
    {
        bool isWave = false;
        juce::int64 start = -1;    // file offset of the first sample byte, -1 when none was found
        juce::uint64 declared = 0; // the byte count the header promises
    };

    // Walks the RIFF (or RF64) chunks to the data chunk. RF64 keeps the real
    // data size in its ds64 chunk and writes a placeholder in the data header.
    DataChunk findDataChunk (juce::InputStream& in)
    {
        char magic[4] {}, wave[4] {};
        in.read (magic, 4);
        in.readInt();
        in.read (wave, 4);
        const bool rf64 = std::memcmp (magic, "RF64", 4) == 0;
        if ((! rf64 && std::memcmp (magic, "RIFF", 4) != 0) || std::memcmp (wave, "WAVE", 4) != 0)
            return {};

        DataChunk chunk { true };
        juce::uint64 ds64DataSize = 0;
        while (! in.isExhausted())
        {
            char id[4] {};
            if (in.read (id, 4) != 4)
                break;
            const auto size = static_cast<juce::uint32> (in.readInt());
            const auto body = in.getPosition();
            if (std::memcmp (id, "ds64", 4) == 0)
            {
                in.readInt64(); // the RIFF size
                ds64DataSize = static_cast<juce::uint64> (in.readInt64());
            }
            if (std::memcmp (id, "data", 4) == 0)
            {
                chunk.start = body;
                chunk.declared = rf64 && size == 0xffffffffu ? ds64DataSize : size;
                break;
            }
            if (! in.setPosition (body + size + (size & 1u)))
                break;
        }
        return chunk;
    }
} // namespace

bool isKnownSignal (const juce::String& kind)
{
    return kind == "sine" || kind == "noise" || kind == "impulse" || kind == "silence";
}

std::unique_ptr<SignalSource> generatedSignal (const SignalSpec& spec, double sampleRate, juce::int64 numSamples)
{
    return std::make_unique<GeneratedSignal> (spec, sampleRate, numSamples);
}

juce::AudioBuffer<float> generateSignal (const SignalSpec& spec, double sampleRate, int numSamples)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    generatedSignal (spec, sampleRate, numSamples)->read (audio, numSamples);
    return audio;
}

std::unique_ptr<SignalSource> openWav (const juce::File& file, juce::String& error)
{
    const auto name = file.getFullPathName();
    const auto refuse = [&] (const juce::String& why) -> std::unique_ptr<SignalSource> {
        error = "cannot read " + name + ": " + why;
        return nullptr;
    };

    if (file.isDirectory())
        return refuse ("it is a directory");
    if (! file.existsAsFile())
        return refuse ("no such file");

    auto stream = file.createInputStream();
    if (stream == nullptr)
        return refuse ("cannot open it");

    const auto chunk = findDataChunk (*stream);
    stream->setPosition (0);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (chunk.isWave && chunk.start < 0)
        return refuse ("the file is truncated: it ends before its audio data");
    if (reader == nullptr || chunk.start < 0)
        return refuse ("not a WAV file");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return refuse ("only mono and stereo files are supported, not " + juce::String (reader->numChannels) + " channels");
    if (reader->sampleRate < lowestRate || reader->sampleRate > highestRate)
        return refuse ("its rate of " + juce::String (reader->sampleRate) + " Hz is outside " + juce::String (lowestRate)
                       + " to " + juce::String (highestRate) + " Hz");

    const auto available = static_cast<juce::uint64> (juce::jmax<juce::int64> (0, file.getSize() - chunk.start));
    if (available < chunk.declared)
        return refuse ("the file is truncated: its header declares " + juce::String (chunk.declared)
                       + " bytes of audio but only " + juce::String (available) + " follow");
    return std::make_unique<WavSignal> (std::move (reader));
}

WavOutput::WavOutput (const juce::File& target, double sampleRate, int numChannels)
    : file (target), rate (sampleRate), channels (numChannels) {}

WavOutput::~WavOutput() = default;

juce::Result WavOutput::open()
{
    juce::String error;
    auto output = file.open (error);
    if (output == nullptr)
        return juce::Result::fail (error);

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (output.get(), rate, static_cast<unsigned int> (channels), 32, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail ("cannot write a WAV file at " + juce::String (rate) + " Hz");
    stream = output.release(); // the writer owns it now
    return juce::Result::ok();
}

juce::Result WavOutput::write (const juce::AudioBuffer<float>& audio, int startSample, int numSamples)
{
    if (! writer->writeFromAudioSampleBuffer (audio, startSample, numSamples) || stream->getStatus().failed())
        return juce::Result::fail ("cannot write " + file.target.getFullPathName() + ": " + stream->getStatus().getErrorMessage());
    return juce::Result::ok();
}

juce::Result WavOutput::finish()
{
    const bool flushed = writer->flush();
    const auto status = stream->getStatus();
    writer.reset(); // writes the final header and closes the file
    stream = nullptr;
    if (! flushed || status.failed())
        return juce::Result::fail ("cannot write " + file.target.getFullPathName() + ": " + status.getErrorMessage());
    return file.commit();
}

juce::Result writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    WavOutput output (file, sampleRate, audio.getNumChannels());
    if (auto opened = output.open(); opened.failed())
        return opened;
    if (auto written = output.write (audio, 0, audio.getNumSamples()); written.failed())
        return written;
    return output.finish();
}

} // namespace kestrum::host
