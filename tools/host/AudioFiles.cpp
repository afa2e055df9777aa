/*
 * Supplies the audio a render reads and writes audio out as 32-bit float WAV. Synthesised signals
 * and decoded files both come out as a SignalSource that keeps its own position, so successive
 * read() calls continue where the last one stopped. openWav() has scanWav() check the chunks
 * before it picks a decoder, and WavOutput::finish() runs the same scan over the file just written
 * before the target is replaced. A WavOutput must be used in order: open(), then the write()
 * calls, then finish().
 */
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
            // The position moves on even past the end, where next() is no longer called. With a
            // total of 100 samples, a second block of 64 gets 36 from the signal and 28 zeros.
            for (int i = 0; i < numSamples; ++i, ++position)
                left[i] = position < total ? next() : 0.0f;
            for (int ch = 1; ch < block.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, block, 0, 0, numSamples);
        }

    private:
        float next()
        {
            // The phase is computed from the absolute position, not accumulated, so rounding
            // errors do not build up over a long render. At 1000 Hz and 48000 Hz the step is about
            // 0.1309 radians, and sample 12 lands on a quarter turn, the positive peak.
            if (spec.kind == "sine")
                return static_cast<float> (spec.amplitude * std::sin (step * static_cast<double> (position)));
            // nextDouble() lies in 0 to 1 with 1 excluded, so this spans -amplitude up to just
            // below +amplitude: a draw of 0.75 at amplitude 0.5 gives 0.25.
            if (spec.kind == "noise")
                return static_cast<float> (spec.amplitude * (2.0 * random.nextDouble() - 1.0));
            if (spec.kind == "impulse" && position == 0)
                return static_cast<float> (spec.amplitude);
            // Silence, the impulse after its first sample and an unrecognised kind all end here;
            // an unknown kind raises no error, so callers have isKnownSignal() to check it
            // beforehand.
            return 0.0f;
        }

        const SignalSpec spec;
        const double rate;
        const juce::int64 total;
        // Seeded once and drawn from once per noise sample, so the same seed repeats the same
        // noise however the render is split into blocks.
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
        // The next frame to ask the reader for. It advances by the full block size, including
        // whatever part lies past the end.
        juce::int64 position = 0;
    };

    // 64-bit float WAV, which the framework's reader does not take: frames
    // of little-endian doubles read straight from the data chunk.
    class Float64WavSignal final : public SignalSource
    {
    public:
        Float64WavSignal (std::unique_ptr<juce::InputStream> in, int channelCount, double rate, juce::int64 dataStart, juce::int64 frames)
            : stream (std::move (in)), channels (channelCount), sampleRateHz (rate), start (dataStart), total (frames) {}

        int numChannels() const override { return channels; }
        juce::int64 length() const override { return total; }
        double sampleRate() const override { return sampleRateHz; }

        void read (juce::AudioBuffer<float>& block, int numSamples) override
        {
            // Clearing first means that whatever is not filled below, past the end or after a
            // short read, stays silent.
            block.clear (0, numSamples);
            // Limited at both ends, because position can run beyond total: with 1000 frames in
            // all, a block of 256 at position 900 reads 100, and one at position 1156 reads none.
            const auto available = static_cast<int> (juce::jlimit<juce::int64> (0, numSamples, total - position));
            frame.resize (static_cast<size_t> (channels) * 8);
            // Seeks by absolute byte offset, so it does not matter where the scan or an earlier
            // read left the stream. Frame 100 of a stereo file starts 1600 bytes after the first.
            stream->setPosition (start + position * channels * 8);
            for (int i = 0; i < available; ++i)
            {
                if (stream->read (frame.data(), static_cast<int> (frame.size())) != static_cast<int> (frame.size()))
                    break;
                for (int ch = 0; ch < channels && ch < block.getNumChannels(); ++ch)
                {
                    // The bytes are put into host order as an integer, then copied into the double
                    // with memcpy, since reading them through a cast pointer would break the
                    // aliasing rules.
                    const auto bits = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt64 (frame.data() + 8 * ch));
                    double value;
                    std::memcpy (&value, &bits, sizeof (value));
                    block.setSample (ch, i, static_cast<float> (value));
                }
            }
            position += numSamples;
        }

    private:
        std::unique_ptr<juce::InputStream> stream;
        const int channels;
        const double sampleRateHz;
        // start is a byte offset into the file, while total and position count frames.
        const juce::int64 start, total;
        juce::int64 position = 0;
        // Holds one interleaved frame; it is a member so that its storage is reused from block to
        // block.
        std::vector<char> frame;
    };

    // What the RIFF (or RF64) chunks say, every size checked against the
    // file's real size before anything trusts it: a chunk that claims more
    // than the file holds would otherwise make a reader allocate what it
    // claims, or render for as long as it says.
    struct WavLayout
    {
        // Tells "not a WAV file" apart from "a WAV file with a problem". A layout is usable only
        // when this is true and problem is empty.
        bool isWave = false;
        juce::String problem;    // why the file cannot be read, when it cannot
        int formatTag = 0;       // 1 PCM, 3 float (extensible files give their sub-format's)
        int channels = 0;
        double rate = 0.0;
        int bitsPerSample = 0;
        // Stays at -1 until a data chunk is found, which is how the end of the scan recognises
        // that there was none.
        juce::int64 dataStart = -1;
        juce::uint64 dataBytes = 0;
    };

    // Expects the stream at its start and leaves it wherever the walk ended, so the caller must
    // seek before reading again. Chunks after the audio are checked too, because the data chunk
    // does not end the loop.
    WavLayout scanWav (juce::InputStream& in, juce::int64 fileSize)
    {
        // Zeroed so that a file too short to fill them fails the comparisons below instead of
        // comparing indeterminate bytes.
        char magic[4] {}, wave[4] {};
        in.read (magic, 4);
        in.readInt();
        in.read (wave, 4);
        const bool rf64 = std::memcmp (magic, "RF64", 4) == 0;
        WavLayout layout;
        if ((! rf64 && std::memcmp (magic, "RIFF", 4) != 0) || std::memcmp (wave, "WAVE", 4) != 0)
            return layout;
        layout.isWave = true;

        const auto fail = [&layout] (const juce::String& why) { layout.problem = why; return layout; };
        juce::uint64 ds64DataSize = 0;
        bool haveDs64 = false, haveFormat = false;
        // A chunk header takes 8 bytes, so a shorter remainder ends the walk. This also keeps the
        // body position within the file, and the unsigned subtraction below from wrapping.
        while (in.getPosition() + 8 <= fileSize)
        {
            char id[4] {};
            in.read (id, 4);
            // readInt() is signed; without the cast, a chunk of 2 GiB or more would appear
            // negative.
            const auto size = static_cast<juce::uint32> (in.readInt());
            const auto body = in.getPosition();
            const auto left = static_cast<juce::uint64> (fileSize - body);
            // The identifier comes from the file and ends up in an error message, so only letters,
            // digits and spaces are kept.
            const auto name = juce::String (juce::CharPointer_ASCII (id), 4).retainCharacters (
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");

            // Handled ahead of the general size check because an RF64 file may put 0xffffffff here
            // as a placeholder, with the real 64-bit size in its ds64 chunk.
            if (std::memcmp (id, "data", 4) == 0)
            {
                if (! haveFormat)
                    return fail ("its audio data comes before its format chunk");
                const bool placeholder = rf64 && size == 0xffffffffu;
                if (rf64 && haveDs64 && ! placeholder && size != ds64DataSize)
                    return fail ("its data chunk's size (" + juce::String (size) + ") disagrees with its ds64 chunk's ("
                                 + juce::String (ds64DataSize) + ")");
                layout.dataStart = body;
                layout.dataBytes = placeholder ? ds64DataSize : size;
                if (layout.dataBytes > left)
                    return fail ("the file is truncated: its header declares " + juce::String (layout.dataBytes)
                                 + " bytes of audio but only " + juce::String (left) + " follow");
                // Chunks are padded to an even length, so 5 bytes of audio move the position by 6.
                // The check against the remaining bytes has to come first: it bounds the value
                // before the signed cast.
                if (! in.setPosition (body + static_cast<juce::int64> (layout.dataBytes + (layout.dataBytes & 1u))))
                    break;
                continue;
            }

            if (size > left)
                return fail ("its '" + name.trim() + "' chunk claims " + juce::String (size) + " bytes but only "
                             + juce::String (left) + " follow");

            if (std::memcmp (id, "ds64", 4) == 0 && size >= 16)
            {
                in.readInt64(); // the RIFF size
                ds64DataSize = static_cast<juce::uint64> (in.readInt64());
                haveDs64 = true;
            }
            else if (std::memcmp (id, "fmt ", 4) == 0 && size >= 16)
            {
                layout.formatTag = static_cast<juce::uint16> (in.readShort());
                layout.channels = in.readShort();
                layout.rate = static_cast<juce::uint32> (in.readInt());
                in.readInt();   // bytes per second
                in.readShort(); // block alignment
                layout.bitsPerSample = in.readShort();
                // The extensible layout needs 40 bytes: the 16 read so far, 8 skipped here and a
                // 16-byte sub-format identifier.
                if (layout.formatTag == 0xfffe && size >= 40)
                {
                    in.skipNextBytes (8); // extension size, valid bits, channel mask
                    layout.formatTag = static_cast<juce::uint16> (in.readShort()); // the sub-format's first two bytes
                }
                haveFormat = true;
            }
            // Seeks from the start of the body, so it makes no difference how many of the chunk's
            // bytes were parsed above.
            if (! in.setPosition (body + size + (size & 1u)))
                break;
        }
        if (layout.dataStart < 0)
            return fail (haveFormat && fileSize > 0 ? "it holds no audio data" : "the file is truncated: it ends before its audio data");
        return layout;
    }
} // namespace

bool isKnownSignal (const juce::String& kind)
{
    // Has to stay in step with the kinds GeneratedSignal::next() handles; the comparison is
    // case-sensitive.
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

    // Tested before existsAsFile(), which is false for a directory too and would report it as
    // missing.
    if (file.isDirectory())
        return refuse ("it is a directory");
    if (! file.existsAsFile())
        return refuse ("no such file");

    auto stream = file.createInputStream();
    if (stream == nullptr)
        return refuse ("cannot open it");

    const auto layout = scanWav (*stream, file.getSize());
    if (! layout.isWave)
        return refuse ("not a WAV file");
    if (layout.problem.isNotEmpty())
        return refuse (layout.problem);
    if (layout.channels < 1 || layout.channels > 2)
        return refuse ("only mono and stereo files are supported, not " + juce::String (layout.channels) + " channels");
    if (layout.rate < lowestRate || layout.rate > highestRate)
        return refuse ("its rate of " + juce::String (layout.rate) + " Hz is outside " + juce::String (lowestRate)
                       + " to " + juce::String (highestRate) + " Hz");

    // The lower limit of 1 prevents a division by zero when the header gives fewer than 8 bits.
    // For 24-bit stereo a frame is 6 bytes, so 1000 bytes hold 166 frames and the 4 left over are
    // dropped.
    const auto bytesPerFrame = static_cast<juce::uint64> (layout.channels * juce::jmax (1, layout.bitsPerSample / 8));
    const auto frames = static_cast<juce::int64> (layout.dataBytes / bytesPerFrame);
    if (frames == 0)
        return refuse ("it holds no audio data");

    if (layout.formatTag == 3 && layout.bitsPerSample == 64)
        return std::make_unique<Float64WavSignal> (std::move (stream), layout.channels, layout.rate, layout.dataStart, frames);

    // The scan has moved the stream, and the framework's reader parses the header again from the
    // beginning.
    stream->setPosition (0);
    juce::WavAudioFormat wav;
    // release() hands the stream over for good: the true argument makes the format delete it if no
    // reader can be created.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return refuse ("not a WAV file the tool can read (" + juce::String (layout.bitsPerSample) + "-bit "
                       + (layout.formatTag == 3 ? "float" : "integer") + ")");
    // The reader parses the header by itself, so its length is compared with the frame count that
    // was checked against the real file size.
    if (reader->lengthInSamples > frames)
        return refuse ("its header declares more audio than the file holds");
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
    // Passes get() and not release(), because the writer takes ownership only on success; on
    // failure, output still deletes the stream. At 32 bits this format writes floats, hence the 4
    // bytes per sample finish() expects.
    writer.reset (wav.createWriterFor (output.get(), rate, static_cast<unsigned int> (channels), 32, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail ("cannot write a WAV file at " + juce::String (rate) + " Hz");
    stream = output.release(); // the writer owns it now
    return juce::Result::ok();
}

juce::Result WavOutput::write (const juce::AudioBuffer<float>& audio, int startSample, int numSamples)
{
    // Needs a successful open(), since writer and stream are null before it. The stream's own
    // status is checked as well as the writer's result.
    if (! writer->writeFromAudioSampleBuffer (audio, startSample, numSamples) || stream->getStatus().failed())
        return failure (stream->getStatus().getErrorMessage());
    framesWritten += numSamples;
    return juce::Result::ok();
}

juce::Result WavOutput::failure (const juce::String& reason) const
{
    // The framework's stream does not always keep the system's reason.
    return juce::Result::fail ("cannot write " + file.target.getFullPathName() + ": "
                               + (reason.isNotEmpty() ? reason : juce::String ("the system refused the write (is the disk full?)")));
}

juce::Result WavOutput::finish()
{
    // Flushing while the stream still exists brings out write errors that can be reported. The
    // status is copied before the reset, which destroys the stream along with the writer.
    const bool flushed = writer->flush();
    const auto status = stream->getStatus();
    writer.reset(); // writes the final header and closes the file
    stream = nullptr;
    if (! flushed || status.failed())
        return failure (status.getErrorMessage());

    // The final header and the last buffered bytes are written as the file
    // closes, where no error reaches the caller: the file is read back, and
    // replaces the target only when it holds every sample.
    const auto written = file.temporaryFile();
    // 1000 stereo frames, for example, must come back as 8000 bytes of audio.
    const auto expected = static_cast<juce::uint64> (framesWritten) * static_cast<juce::uint64> (channels) * 4;
    std::unique_ptr<juce::InputStream> in (written.createInputStream());
    // If the file cannot be reopened, the empty layout has isWave false and takes the same failure
    // path as a damaged file.
    const auto layout = in != nullptr ? scanWav (*in, written.getSize()) : WavLayout {};
    if (! layout.isWave || layout.problem.isNotEmpty() || layout.dataBytes != expected)
        return failure ("the file came out " + juce::String (written.getSize()) + " bytes long, without all of its "
                        + juce::String (expected) + " bytes of audio (is the disk full?)");
    return file.commit();
}

juce::Result writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    WavOutput output (file, sampleRate, audio.getNumChannels());
    // An early return here or after the write skips finish(), and with it the commit that replaces
    // the target.
    if (auto opened = output.open(); opened.failed())
        return opened;
    if (auto written = output.write (audio, 0, audio.getNumSamples()); written.failed())
        return written;
    return output.finish();
}

} // namespace kestrum::host
