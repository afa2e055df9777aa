// The command-line host as a user runs it: real process, real files.

#include "TestSupport.h"

#include "tools/host/AudioFiles.h"

#include <csignal>
#include <optional>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program. startLongRender hands it to
// posix_spawn, so the tool it starts sees the same environment as this test process.
extern char** environ;

namespace kestrum::test
{
namespace
{
    // Runs the tool to its end and returns its exit code with what it printed. withBundle goes on
    // to hostToolCommand; tests pass false when the command needs no plug-in or when they put
    // their own --plugin among the arguments.
    ProcessRun runTool (juce::StringArray arguments, bool withBundle = true)
    {
        return runProcess (hostToolCommand (std::move (arguments), withBundle));
    }

    // ASSERT_TRUE returns from the function it stands in, which must therefore return void. A
    // failed write ends this helper and marks the test failed, but the caller goes on.
    void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes) { ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())); }

    // A count beyond the file's size gives the whole file, so a caller may ask for more than is
    // there.
    juce::MemoryBlock firstBytes (const juce::File& file, size_t count)
    {
        juce::MemoryBlock all;
        file.loadFileAsData (all);
        return { all.getData(), juce::jmin (count, all.getSize()) };
    }

    // The same WAV as RF64 (a ds64 chunk after WAVE) whose ds64 claims
    // `claimed` bytes of audio; the data chunk keeps its real size, or
    // carries the placeholder that sends readers to the ds64's.
    juce::MemoryBlock asRf64 (const juce::File& wav, juce::uint64 claimed, bool placeholder)
    {
        // The input must be a WAV with a data tag in it, because the search below finds the place
        // where the copy is split.
        juce::MemoryBlock all;
        wav.loadFileAsData (all);
        const auto* bytes = static_cast<const char*> (all.getData());
        juce::MemoryOutputStream out;
        out.write ("RF64", 4);
        // The 32-bit RIFF size is all ones, which in RF64 says that the real size stands in the
        // ds64 chunk.
        out.writeInt (-1);
        out.write ("WAVE", 4);
        out.write ("ds64", 4);
        // 28 bytes follow: three 64-bit numbers (RIFF size, data size, sample count) and the
        // 32-bit length of a table, here empty. With 1000000000 claimed, the first two are
        // 1000000100 and 1000000000.
        out.writeInt (28);
        out.writeInt64 (static_cast<juce::int64> (claimed + 100));
        out.writeInt64 (static_cast<juce::int64> (claimed));
        out.writeInt64 (0);
        out.writeInt (0);
        const char tag[] = "data";
        // Searching for tag to tag + 4 leaves out the string's terminating zero, so the four
        // letters match although a size follows them in the file.
        const auto* data = std::search (bytes, bytes + all.getSize(), tag, tag + 4);
        // Bytes 0 to 11 are RIFF, its size and WAVE, which were written anew above. The copy runs
        // from byte 12 to just before the data tag.
        out.write (bytes + 12, static_cast<size_t> (data - bytes) - 12); // fmt and the rest
        out.write ("data", 4);
        // The placeholder is 0xffffffff again. Without it the chunk's own 32-bit size is repeated,
        // so a claim other than the real size makes the file contradict itself.
        out.writeInt (placeholder ? -1 : static_cast<int> (juce::ByteOrder::littleEndianInt (data + 4)));
        out.write (data + 8, all.getSize() - static_cast<size_t> (data + 8 - bytes));
        return out.getMemoryBlock();
    }

    // Gives each test a folder of its own, so files from one test cannot meet those of another,
    // and listing() shows just what that test and the tool left there. The folder goes with
    // everything in it at the end.
    class HostTool : public testing::Test
    {
    protected:
        juce::File file (const juce::String& name) const { return directory.getChildFile (name); }
        // createTempFile picks a name that is not in use but creates nothing; SetUp makes the
        // folder.
        juce::File directory = juce::File::createTempFile ("kestrum-host-test");

        void SetUp() override { directory.createDirectory(); }
        void TearDown() override { directory.deleteRecursively(); }

        // Names of files and folders at every depth, relative to the test's folder. They are
        // sorted because the order of a directory walk is not fixed, and callers compare two
        // listings taken at different times.
        juce::StringArray listing() const
        {
            juce::StringArray names;
            for (const auto& entry : juce::RangedDirectoryIterator (directory, true, "*", juce::File::findFilesAndDirectories))
                names.add (entry.getFile().getRelativePathFrom (directory));
            names.sort (false);
            return names;
        }

        juce::File input (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate = 48000.0) const
        {
            const auto wav = file (name);
            // EXPECT and not ASSERT, since this function returns a value. A failed write is
            // recorded and the test goes on with the path.
            EXPECT_TRUE (host::writeFloatWav (wav, audio, rate));
            return wav;
        }

        // Starts a long render into long.wav, with the signals the tests send
        // at their defaults (whatever this process ignores), and waits until
        // it writes.
        pid_t startLongRender()
        {
            // Two minutes of audio, so that the render is still under way when the caller sends
            // its signal.
            const auto command = hostToolCommand ({ "render", "--signal", "noise", "--seconds", "120", "--out", file ("long.wav").getFullPathName() });
            std::vector<std::string> storage;
            for (const auto& argument : command)
                storage.push_back (argument.toStdString());
            // The pointers are taken once storage is full: adding another string could move the
            // earlier ones and leave their pointers dangling.
            std::vector<char*> argv;
            for (auto& argument : storage)
                argv.push_back (argument.data());
            // The null pointer is how posix_spawn finds the end of the arguments.
            argv.push_back (nullptr);

            posix_spawnattr_t attributes;
            posix_spawnattr_init (&attributes);
            sigset_t all;
            sigemptyset (&all);
            // A signal that the parent ignores stays ignored across exec. Under nohup, for
            // instance, the tool would ignore SIGHUP as well, and a test sending it would wait for
            // the whole render. The list must therefore hold each signal that HostToolInterrupted
            // sends.
            for (const int signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM })
                sigaddset (&all, signalNumber);
            posix_spawnattr_setsigdefault (&attributes, &all);
            // Without this flag the set given above has no effect.
            posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);
            pid_t pid = 0;
            // posix_spawn does not search PATH, so argv[0] must be a path to the tool. It returns
            // an error number instead of setting errno, hence the comparison with 0.
            const auto spawned = posix_spawn (&pid, argv[0], nullptr, &attributes, argv.data(), environ);
            posix_spawnattr_destroy (&attributes);
            EXPECT_EQ (spawned, 0);

            bool writing = false;
            // Polls up to 600 times at 50 ms, which is 30 seconds. The tool writes into a
            // temporary with "partial" in its name, so its appearance shows that output has begun;
            // a signal sent earlier would test the start-up instead.
            for (int i = 0; i < 600 && ! writing && spawned == 0; ++i)
            {
                juce::Thread::sleep (50);
                writing = directory.getNumberOfChildFiles (juce::File::findFiles, "*partial*") > 0;
            }
            EXPECT_TRUE (writing);
            return pid;
        }
    };
} // namespace

TEST_F (HostTool, InfoReportsTheModuleAsJson)
{
    // Rate and block size are given so that the latency checked at the end belongs to a known
    // setting.
    const auto run = runTool ({ "info", "--json", "--rate", "44100", "--block", "256" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto report = juce::JSON::parse (run.output);
    // Which bundle it loaded, and the module in it that runs here.
    EXPECT_EQ (juce::File (report["bundle"].toString()), juce::File (KESTRUM_TEST_BUNDLE));
    const juce::File module (report["module"].toString());
    EXPECT_TRUE (module.existsAsFile()) << module.getFullPathName();
    EXPECT_TRUE (module.isAChildOf (juce::File (KESTRUM_TEST_BUNDLE))) << module.getFullPathName();
    EXPECT_EQ (report["factory"]["vendor"].toString(), "Corvane Plugins");
    EXPECT_EQ (static_cast<int> (report["factory"]["flags"]), 16);
    EXPECT_EQ (report["classes"][0]["classId"].toString(), "AB CD EF 01 91 82 FA EB 43 72 76 6E 4B 73 74 72");
    // Seventeen parameters of the plug-in's own and, last at index 17, the host's bypass.
    ASSERT_EQ (report["parameters"].size(), 18);
    EXPECT_EQ (report["parameters"][0]["name"].toString(), "Low Filter Frequency");
    EXPECT_EQ (report["parameters"][0]["defaultText"].toString(), "85.00");
    // The id gainstageOn put through the hash described in ExpectedParameters.h. The last step,
    // for the final n, is 2559642960 * 31 + 110 = 79348931870, which wraps at 32 bits to
    // 2039520542. Its top bit is already clear.
    EXPECT_EQ (static_cast<juce::int64> (report["parameters"][16]["hostNumber"]), 2039520542);
    EXPECT_EQ (static_cast<int> (report["parameters"][16]["steps"]), 2);
    EXPECT_EQ (static_cast<double> (report["latency"]["sampleRate"]), 44100.0);
    // The same 94 samples by which RenderLinesUpWithItsInput expects --raw output to be late.
    EXPECT_EQ (static_cast<int> (report["latency"]["samples"]), 94);
}

// What --set takes, as info lists it: the id, the range in its unit and the
// default, for every parameter; the host's own bypass has no id.
TEST_F (HostTool, InfoListsWhatSetTakes)
{
    const auto run = runTool ({ "info", "--json" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto parameters = juce::JSON::parse (run.output)["parameters"];

    // Between them the rows show the forms of the range text: in Hz, in dB, without a unit, and
    // "off or on" for a switch. The number in front is the place in the tool's list.
    const std::tuple<int, const char*, const char*, const char*> rows[] = {
        { 0, "lowbellfrequency", "30 to 500 Hz", "85" },  { 2, "lowbellbandwith", "0.2 to 10", "3" },
        { 7, "highbellgain", "-15 to 15 dB", "0" },       { 10, "lowpasscutoff", "2000 to 22000 Hz", "22000" },
        { 16, "gainstageOn", "off or on", "off" },
    };
    for (const auto& [index, id, range, defaultValue] : rows)
    {
        EXPECT_EQ (parameters[index]["id"].toString(), id);
        EXPECT_EQ (parameters[index]["range"].toString(), range) << id;
        EXPECT_EQ (parameters[index]["defaultValue"].toString(), defaultValue) << id;
    }
    EXPECT_EQ (parameters[0]["unit"].toString(), "Hz");
    // A key that is missing or null reads as void, so either way of leaving the id out passes.
    EXPECT_TRUE (parameters[17]["id"].isVoid());
}

// A preset written by the tool is a VST3 preset file that the tool, and the
// render's --load, read back with the same settings; show prints them in
// their units.
TEST_F (HostTool, StateSavesShowsAndLoadsAPreset)
{
    const auto preset = file ("mine.vstpreset");
    // One gain and one switch are moved from their defaults while the low frequency is left alone,
    // so show is checked on changed and unchanged settings alike.
    const auto saved = runTool ({ "state", "save", preset.getFullPathName(), "--set", "lowbellgain=4.5", "--set", "gainstageOn=on" });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    juce::MemoryBlock bytes;
    ASSERT_TRUE (preset.loadFileAsData (bytes));
    // The header of a VST3 preset has 48 bytes: 4 for the tag, 4 for the version, 32 for the class
    // id and 8 for the offset of the chunk list.
    ASSERT_GT (bytes.getSize(), 48u);
    // The tag, then version 1 as a little-endian 32-bit number. memcmp is needed because these
    // bytes contain zeros, where a string comparison would stop.
    EXPECT_EQ (std::memcmp (bytes.getData(), "VST3\x01\0\0\0", 8), 0);

    const auto shown = runTool ({ "state", "show", preset.getFullPathName() });
    ASSERT_EQ (shown.exitCode, 0) << shown.output;
    EXPECT_TRUE (shown.output.contains ("lowbellgain = 4.50 dB\n")) << shown.output;
    EXPECT_TRUE (shown.output.contains ("lowbellfrequency = 85.00 Hz\n")) << shown.output;
    EXPECT_TRUE (shown.output.contains ("gainstageOn = On\n")) << shown.output;

    const auto state = file ("from-preset.state");
    // --load takes the preset and --save writes the bare state, so the record inside can be
    // checked by offset. The 64 samples are there because render insists on an --out.
    const auto loaded = runTool ({ "render", "--load", preset.getFullPathName(), "--samples", "64", "--out", file ("p.wav").getFullPathName(),
                                   "--save", state.getFullPathName() });
    ASSERT_EQ (loaded.exitCode, 0) << loaded.output;
    juce::MemoryBlock record;
    ASSERT_TRUE (state.loadFileAsData (record));
    // The record ends at byte 53; without this check the reads below could run past the end of a
    // short file.
    ASSERT_GE (record.getSize(), 53u);
    float lowGain = 0.0f;
    std::memcpy (&lowGain, record.getData(), sizeof (lowGain));
    // The comparison can be exact because 4.5 has an exact float form and must come through both
    // files unrounded.
    EXPECT_EQ (lowGain, 4.5f);
    EXPECT_EQ (record[48], 1); // the gain stage
}

// --set reads the units the faceplate's typed entry reads.
TEST_F (HostTool, SetTakesTheFaceplatesUnits)
{
    const auto state = file ("units.state");
    // The last minus sign is U+2212, as the README prints it.
    const auto run = runTool ({ "state", "save", state.getFullPathName(), "--set", "highbellfrequency=2.5k", "--set", "lowpasscutoff=5 kHz",
                                "--set", "lowbellgain=+3 dB", "--set", "midbellgain=-4.5dB", "--set", "tiltgain=1.5",
                                "--set", juce::CharPointer_UTF8 ("highbellgain=\xe2\x88\x92" "6 dB") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::MemoryBlock record;
    ASSERT_TRUE (state.loadFileAsData (record));
    ASSERT_GE (record.getSize(), 53u);
    // Copies four bytes out instead of casting the pointer, which avoids the rules on alignment
    // and aliasing. The offsets used below are those listed in goldenFloats.
    auto at = [&record] (size_t offset) {
        float value = 0.0f;
        std::memcpy (&value, record.begin() + offset, sizeof (value));
        return value;
    };
    EXPECT_EQ (at (0), 3.0f);      // low gain
    EXPECT_EQ (at (12), -4.5f);    // mid gain
    EXPECT_EQ (at (24), -6.0f);    // high gain
    // The setting was 2.5k without the Hz, so the k alone has to multiply by 1000.
    EXPECT_EQ (at (28), 2500.0f);  // high frequency
    EXPECT_EQ (at (40), 5000.0f);  // low-pass
    EXPECT_EQ (at (44), 1.5f);     // tilt
}

// Both ends of every range, written as info shows them, are taken.
TEST_F (HostTool, SetTakesTheEndsOfEveryRangeAsInfoShowsThem)
{
    const auto run = runTool ({ "info", "--json" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto parameters = juce::JSON::parse (run.output)["parameters"];
    // Two runs: one puts all the ranges at their lower end, the other puts them all at the upper
    // end.
    for (const auto end : { 0, 1 })
    {
        juce::StringArray arguments { "state", "save", file ("ends.state").getFullPathName(), "--force" };
        // The first twelve parameters have numeric ranges. The switches after them read "off or
        // on", which cannot be split into two ends this way.
        for (int i = 0; i < 12; ++i)
        {
            // "30 to 500 Hz" splits into 30, to, 500 and Hz, so the ends are tokens 0 and 2. "0.2
            // to 10" has no unit and gives three tokens, the fewest the check below accepts.
            const auto range = juce::StringArray::fromTokens (parameters[i]["range"].toString(), " ", "");
            ASSERT_GE (range.size(), 3) << parameters[i]["range"].toString();
            arguments.addArray ({ "--set", parameters[i]["id"].toString() + "=" + range[end == 0 ? 0 : 2] });
        }
        const auto saved = runTool (arguments);
        EXPECT_EQ (saved.exitCode, 0) << saved.output;
    }
}

// Below 44 kHz the response is measured up to just under the Nyquist
// frequency instead of refused.
TEST_F (HostTool, ResponseAtALowRateStopsBelowNyquist)
{
    const auto csv = file ("low-rate.csv");
    const auto run = runTool ({ "response", "--rate", "22050", "--points-per-octave", "2", "--csv", csv.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto lines = juce::StringArray::fromLines (csv.loadFileAsString().trim());
    ASSERT_GT (lines.size(), 2);
    // The last row is taken for the highest frequency, so the rows must come in rising order.
    const auto highest = lines[lines.size() - 1].upToFirstOccurrenceOf (",", false, false).getDoubleValue();
    // Half of 22050 is 11025. At two points an octave neighbours lie a factor of 1.41 apart, so a
    // sweep that stopped at its last regular step could end as low as about 7800 Hz. Asking for
    // more than 10000 Hz requires a point close to the limit.
    EXPECT_LT (highest, 11025.0);
    EXPECT_GT (highest, 10000.0);
}

TEST_F (HostTool, HelpAndVersionAnswerWithoutAPlugin)
{
    const auto version = runTool ({ "--version" }, false);
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_EQ (version.output.trim(), "kestrum-host 1.0.0");

    // Three ways to ask for the general help. The usage of snapshot stands for the list of
    // commands that each of them must print.
    for (const auto& arguments : { juce::StringArray { "-h" }, juce::StringArray { "--help" }, juce::StringArray { "help" } })
    {
        const auto run = runTool (arguments, false);
        EXPECT_EQ (run.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains ("snapshot --png FILE")) << run.output;
    }

    // --raw is an option of render and --csv one of response, so the two checks together show that
    // the text keeps to the command asked about.
    for (const auto& arguments : { juce::StringArray { "help", "render" }, juce::StringArray { "render", "--help" } })
    {
        const auto run = runTool (arguments, false);
        EXPECT_EQ (run.exitCode, 0);
        EXPECT_TRUE (run.output.contains ("--raw")) << run.output;
        EXPECT_FALSE (run.output.contains ("--csv")) << run.output;
    }
}

TEST_F (HostTool, RendersThirtyTwoBitFloatWav)
{
    const auto out = file ("noise.wav");
    const auto run = runTool ({ "render", "--signal", "noise", "--seed", "3", "--samples", "4800",
                                "--rate", "48000", "--block", "100", "--out", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto reader = wavReaderFor (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->numChannels, 2u);
    // lengthInSamples counts frames, so stereo does not double it.
    EXPECT_EQ (reader->lengthInSamples, 4800);
    EXPECT_EQ (reader->sampleRate, 48000.0);

    // Float data is not PCM: its format chunk is the 18-byte form (with an
    // empty extension) and a fact chunk gives the length, as readers such
    // as sox expect of it.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (out.loadFileAsData (bytes));
    // Walks the chunks from byte 12, after RIFF, its size and WAVE, and returns where the wanted
    // chunk's header starts. The loop condition keeps all eight header bytes inside the file. An
    // id that is not found gives an empty optional.
    const auto chunk = [&bytes] (const char* id) -> std::optional<size_t> {
        for (size_t at = 12; at + 8 <= bytes.getSize();)
        {
            const auto size = juce::ByteOrder::littleEndianInt (bytes.begin() + at + 4);
            if (std::memcmp (bytes.begin() + at, id, 4) == 0)
                return at;
            // Chunks start on even bytes, so an odd size is followed by a padding byte that the
            // size does not count: a chunk of 18 bytes moves the walk on by 26, one of 5 bytes by
            // 14.
            at += 8 + size + (size & 1);
        }
        return std::nullopt;
    };
    const auto fmt = chunk ("fmt ");
    ASSERT_TRUE (fmt.has_value());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes.begin() + *fmt + 4), 18u);
    // Offsets count from the chunk's header: the format tag opens the payload at 8, and the size
    // of the extension follows the 16 common bytes, at 8 + 16 = 24.
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (bytes.begin() + *fmt + 8), 3); // IEEE float
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (bytes.begin() + *fmt + 24), 0); // no extension
    const auto fact = chunk ("fact");
    ASSERT_TRUE (fact.has_value()) << "no fact chunk";
    // The fact chunk counts samples per channel, hence 4800 and not 9600 for stereo.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes.begin() + *fact + 8), 4800u);
}

// A render server or a scripted session runs with no display named: the
// tool, the framework in it and the module it loads try no X server at all
// (the framework fell back to display :0, whoever's that was, and the run
// died when that server went away).
TEST_F (HostTool, WithNoDisplayNamedConnectsToNoXServer)
{
    // env takes DISPLAY out of the child's environment. strace -f follows threads and child
    // processes too, so a connection made by the loaded module is seen as well. The trace goes to
    // standard error, so the check relies on runProcess including that in the output.
    juce::StringArray command { "env", "-u", "DISPLAY", "strace", "-f", "-qq", "-e", "trace=connect" };
    command.addArray (hostToolCommand ({ "render", "--signal", "noise", "--samples", "4800", "--out", file ("quiet.wav").getFullPathName() }));
    const auto run = runProcess (command);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Local X servers listen on a socket under /tmp/.X11-unix, so even an attempt that fails
    // leaves this path in the trace.
    EXPECT_FALSE (run.output.contains (".X11-unix")) << run.output;
}

// As a DAW's bounce: with nothing in the path that shifts phase, an impulse
// at sample P of the input is at sample P of the output, and the lengths
// agree; --raw gives the plain output, the latency late.
TEST_F (HostTool, RenderLinesUpWithItsInput)
{
    constexpr int impulseAt = 1000;
    juce::AudioBuffer<float> audio (2, 4000);
    audio.clear();
    audio.setSample (0, impulseAt, 0.5f);
    audio.setSample (1, impulseAt, 0.5f);
    const auto in = input ("impulse.wav", audio);

    // Raw output keeps the latency of 94 samples, so the impulse put in at 1000 is expected at
    // 1094.
    for (const auto& [raw, expectedAt] : { std::pair { false, impulseAt }, std::pair { true, impulseAt + 94 } })
    {
        const auto out = file (raw ? "raw.wav" : "aligned.wav");
        // The tone section is bypassed to keep its phase shift from moving the peak. The block
        // size does not divide the length: twelve blocks of 333 make 3996 of the 4000 frames.
        juce::StringArray arguments { "render", "--in", in.getFullPathName(), "--set", "toneBypass=on", "--block", "333",
                                      "--out", out.getFullPathName() };
        if (raw)
            arguments.add ("--raw");
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = readWavFile (out);
        // Holds in both modes: raw output is late by the latency but not longer for it.
        ASSERT_EQ (rendered.getNumSamples(), audio.getNumSamples());
        int peak = 0;
        // Finds the largest magnitude in the whole output. As the comparison is strict, the first
        // of equal peaks counts.
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            if (std::abs (rendered.getSample (0, i)) > std::abs (rendered.getSample (0, peak)))
                peak = i;
        EXPECT_EQ (peak, expectedAt) << (raw ? "raw" : "aligned");
    }
}

// The plug-in settles on a silent pre-roll, so the file starts as the same
// passage sounds in the middle of a song.
TEST_F (HostTool, RenderStartsSettled)
{
    const auto out = file ("sine.wav");
    const auto run = runTool ({ "render", "--signal", "sine", "--amplitude", "0.2", "--seconds", "1", "--out", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto rendered = readWavFile (out);
    // Compares the first 4800 samples with 4800 from sample 24000. The 0.05 dB allowed is about
    // 0.6 % in amplitude. If the first 94 samples were silent because the latency had been left
    // in, the start would already be about 0.09 dB low.
    const auto start = rendered.getRMSLevel (0, 0, 4800);
    const auto later = rendered.getRMSLevel (0, 24000, 4800);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (start / later), 0.0, 0.05);
}

TEST_F (HostTool, AMonoFileRendersMono)
{
    // 2205 frames at 22050 Hz are a tenth of a second. The rate differs from the 48000 that
    // input() uses by default, so an output that ignored the rate of its input would be noticed.
    juce::AudioBuffer<float> audio (1, 2205);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.3f * std::sin (0.05f * static_cast<float> (i)));
    const auto in = input ("mono.wav", audio, 22050.0);
    const auto out = file ("mono-out.wav");

    const auto run = runTool ({ "render", "--in", in.getFullPathName(), "--out", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto reader = wavReaderFor (out);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->sampleRate, 22050.0);
    EXPECT_EQ (reader->lengthInSamples, audio.getNumSamples());
    // A sine of amplitude 0.3 has an RMS of about 0.21, so a value above 0.1 shows that the sound
    // came through and the file is not silent. The first 1000 samples are left out of the
    // measurement.
    EXPECT_GT (readWavFile (out).getRMSLevel (0, 1000, 1000), 0.1f);
}

TEST_F (HostTool, StateSavedWithSettingsLoadsBackTheSameBytes)
{
    const auto saved = file ("a.state");
    const auto again = file ("b.state");
    ASSERT_EQ (runTool ({ "state", "save", saved.getFullPathName(), "--set", "midbellgain=-3",
                          "--set", "lowbellBypass=on" }).exitCode, 0);
    // This run is a new process that gets its settings from the file alone, so equal bytes mean
    // that nothing was lost on the way in or out.
    const auto run = runTool ({ "state", "load", saved.getFullPathName(), "--save", again.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::MemoryBlock first, second;
    ASSERT_TRUE (saved.loadFileAsData (first));
    ASSERT_TRUE (again.loadFileAsData (second));
    EXPECT_EQ (first, second);
    EXPECT_EQ (first.getSize(), 113u); // the 53-byte record and the framework's 60-byte trailer
    const float minusThree = -3.0f;
    // Byte 12 holds the mid gain and byte 49 the low band's bypass. Two equal files could both
    // hold the defaults; these checks show that they hold the settings asked for.
    EXPECT_EQ (std::memcmp (first.begin() + 12, &minusThree, 4), 0);
    EXPECT_EQ (first[49], 1);
}

// What hosts store from an older build (a 49-byte record before the same
// trailer) loads too, and leaves the bypasses alone.
TEST_F (HostTool, StateLoadTakesTheOlderRecord)
{
    const auto saved = file ("new.state");
    ASSERT_EQ (runTool ({ "state", "save", saved.getFullPathName(), "--set", "lowbellgain=4" }).exitCode, 0);
    juce::MemoryBlock state;
    ASSERT_TRUE (saved.loadFileAsData (state));
    // Takes out bytes 49 to 52, the four bypass switches. The twelve floats and the gain-stage
    // byte remain, 12 * 4 + 1 = 49 bytes, directly followed by the trailer. The state shrinks from
    // 113 to 109 bytes.
    state.removeSection (49, 4);
    const auto older = file ("older.state");
    writeBytes (older, state);

    const auto again = file ("again.state");
    const auto run = runTool ({ "state", "load", older.getFullPathName(), "--save", again.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::MemoryBlock reloaded;
    ASSERT_TRUE (again.loadFileAsData (reloaded));
    // The first 49 bytes mean the same in both layouts, so they can be compared directly; what
    // follows them differs.
    EXPECT_EQ (std::memcmp (reloaded.getData(), state.getData(), 49), 0);
}

// One command line that must fail. In the arguments, OUT stands for the path of out.wav in the
// test's folder and DIR for the folder itself. messagePart is a piece of the expected message,
// enough to tell this failure from another.
struct BadCommand
{
    const char* name;
    std::vector<const char*> arguments;
    const char* messagePart;
    // On by default; the rows that bring their own --plugin turn it off.
    bool withBundle = true;
};

// Fills the folder with damaged, odd and valid files before the row's command runs, and records
// the listing last, so the test can tell whether the command added or removed a name.
class HostToolErrors : public HostTool, public testing::WithParamInterface<BadCommand>
{
protected:
    // Inputs a careless user might hand the tool.
    void SetUp() override
    {
        // Must come first, because it creates the folder that all the files below go into.
        HostTool::SetUp();
        const auto sine = host::generateSignal ({ "sine", 440.0, 0.5, 1 }, 48000.0, 4800);
        const auto good = input ("good.wav", sine);
        input ("slow.wav", sine, 4000.0);
        // 4800 stereo frames of 32-bit float take 38400 bytes after the header, so a cut at 20000
        // falls in the middle of the audio.
        writeBytes (file ("truncated.wav"), firstBytes (good, 20000));
        // Everything up to and including the data chunk's header, no samples.
        auto header = firstBytes (good, 200);
        const auto* begin = static_cast<const char*> (header.getData());
        const char tag[] = "data";
        const auto* data = std::search (begin, begin + header.getSize(), tag, tag + 4);
        // The tag starts at data - begin, and 8 more bytes take in the tag and the size after it.
        // That size still promises the full audio, which is why the tool is expected to call the
        // file truncated.
        header.setSize (static_cast<size_t> (data - begin) + 8);
        writeBytes (file ("header-only.wav"), header);

        // Four bytes shorter than the header-only file: it ends after the letters of the data tag,
        // without the size.
        writeBytes (file ("cut-after-data-id.wav"), firstBytes (good, header.getSize() - 4));
        // Both files claim a billion bytes of audio in the ds64. In the first, the data chunk
        // states its own smaller size, so the two contradict each other. In the second it defers
        // to the ds64, and the claim exceeds the file.
        writeBytes (file ("rf64-sizes-disagree.wav"), asRf64 (good, 1000000000, false));
        writeBytes (file ("rf64-claims-too-much.wav"), asRf64 (good, 1000000000, true));
        {
            // RIFF, WAVE and a fmt chunk for 32-bit float stereo at 48 kHz.
            const auto head = [] {
                // 36 bytes in all: 12 up to WAVE, then 24 for the fmt chunk with its header. The
                // RIFF size stays zero in the files built on this.
                juce::MemoryOutputStream out;
                out.write ("RIFF", 4);
                out.writeInt (0);
                out.write ("WAVEfmt ", 8);
                out.writeInt (16);
                out.writeShort (3);
                out.writeShort (2);
                out.writeInt (48000);
                // A stereo frame of 32-bit floats takes 2 * 4 = 8 bytes, which gives the byte rate
                // here and the block size after it.
                out.writeInt (48000 * 8);
                out.writeShort (8);
                out.writeShort (32);
                return out.getMemoryBlock();
            }();

            // A 1 KB file whose bext chunk claims 2 GB.
            juce::MemoryOutputStream bext;
            bext << head;
            bext.write ("bext", 4);
            // 2147483392, a little under 2^31, so it stays positive even when read as a signed
            // number. The file itself has 36 + 8 + 1000 = 1044 bytes.
            bext.writeInt (0x7fffff00);
            for (int i = 0; i < 1000; ++i)
                bext.writeByte (0);
            writeBytes (file ("bext-claims-2gb.wav"), bext.getMemoryBlock());

            juce::MemoryOutputStream dataFirst;
            // RIFF to WAVE, then a data chunk of 8 bytes, and the fmt chunk after it: a reader
            // meets the audio before it knows the format.
            dataFirst.write (head.getData(), 12);
            dataFirst.write ("data", 4);
            dataFirst.writeInt (8);
            dataFirst.writeInt64 (0);
            dataFirst.write (static_cast<const char*> (head.getData()) + 12, 24); // the fmt chunk
            writeBytes (file ("data-before-fmt.wav"), dataFirst.getMemoryBlock());

            juce::MemoryOutputStream emptyChunks;
            emptyChunks << head;
            // An empty chunk is nothing but its 8-byte header. A reader has to move on although
            // the size is zero, and come to the end without having found a data chunk.
            for (int i = 0; i < 1000; ++i)
            {
                emptyChunks.write ("JUNK", 4);
                emptyChunks.writeInt (0);
            }
            writeBytes (file ("thousand-empty-chunks.wav"), emptyChunks.getMemoryBlock());
        }
        {
            // A state whose trailer nests 100 000 trees (the state check reads
            // the trailer's tree with the framework's reader).
            juce::MemoryOutputStream tree;
            // Levels 0 to 100000 make 100001 trees. Each is the type name "a" with its terminating
            // zero, no properties and one child, except the innermost, which has no child. A
            // reader that calls itself for each child would go that deep on the stack.
            for (int level = 0; level <= 100000; ++level)
            {
                tree.write ("a", 2);
                tree.writeCompressedInt (0);
                tree.writeCompressedInt (level < 100000 ? 1 : 0);
            }
            juce::MemoryOutputStream state;
            // Laid out as a saved state: 53 bytes in place of the record, eight zeros, the tree,
            // its length as a 64-bit number and the 15-character marker at the very end.
            state << juce::MemoryBlock (53 + 8, true) << tree.getMemoryBlock();
            state.writeInt64 (static_cast<juce::int64> (tree.getDataSize()));
            state.write ("JUCEPrivateData", 15);
            writeBytes (file ("nested.state"), state.getMemoryBlock());
        }
        // A genuine WAV, so the refusal can come from its mode and not from the kind of file.
        good.copyFileTo (file ("read-only.wav"));
        ::chmod (file ("read-only.wav").getFullPathName().toRawUTF8(), 0444);

        // 113 bytes is the size of a genuine state, so the size alone does not give this file
        // away. The fixed seed makes the bytes the same on every run.
        juce::MemoryBlock noise (113);
        juce::Random random (7);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        writeBytes (file ("noise.state"), noise);
        writeBytes (file ("zeros.state"), juce::MemoryBlock (10, true));
        file ("empty-folder").createDirectory();

        // A factory preset cut after its header, and one whose list claims
        // a million chunks.
        const auto factory = juce::File (KESTRUM_TEST_PRESETS).getChildFile ("Gentle Air.vstpreset");
        juce::MemoryBlock preset;
        factory.loadFileAsData (preset);
        // 60 bytes are the 48-byte header and 12 bytes of what follows, so the chunk list that the
        // header points to lies beyond the end.
        writeBytes (file ("cut.vstpreset"), firstBytes (factory, 60));
        // The offset of the list is stored little-endian from byte 40. Its two low bytes are
        // enough as long as the list starts below 65536.
        const auto listAt = static_cast<size_t> (static_cast<uint8_t> (preset[40])) | (static_cast<size_t> (static_cast<uint8_t> (preset[41])) << 8);
        auto claims = preset;
        // The number of entries follows the list's 4-byte tag, low byte first. Writing 0, 0 and 16
        // into its three low bytes makes 16 * 65536 = 1048576, provided the top byte is zero.
        claims[listAt + 4] = 0;
        claims[listAt + 5] = 0;
        claims[listAt + 6] = 16;
        writeBytes (file ("claims-a-million-chunks.vstpreset"), claims);
        // A pipe: not a regular file, and anything written into it can be
        // read back here.
        ::mkfifo (file ("pipe").getFullPathName().toRawUTF8(), 0600);
        // Without O_NONBLOCK this call would wait until someone opened the pipe for writing.
        // Holding the read end open also keeps bytes that the tool wrote readable after it has
        // exited.
        pipeReader = ::open (file ("pipe").getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        // Taken last, so that it contains all the files made above, the pipe among them.
        before = listing();
    }

    void TearDown() override
    {
        // The descriptor is -1 when the pipe was not opened, and then there is nothing to close.
        if (pipeReader >= 0)
            ::close (pipeReader);
        HostTool::TearDown();
    }

    juce::StringArray before;
    int pipeReader = -1;
};

// Every failure is one line naming the problem, a non-zero exit, and the
// folder exactly as it was: no output, no temporary, no folder replaced.
TEST_P (HostToolErrors, FailWithOneLineAndChangeNothing)
{
    juce::StringArray arguments;
    // DIR/good.wav becomes the full path of good.wav, since the replacement also works inside an
    // argument. It is case-sensitive, so the option --out stays as it is.
    for (const auto* argument : GetParam().arguments)
        arguments.add (juce::String (argument).replace ("OUT", file ("out.wav").getFullPathName()).replace ("DIR", directory.getFullPathName()));

    const auto run = runTool (arguments, GetParam().withBundle);
    EXPECT_NE (run.exitCode, 0);
    // trimEnd drops the closing newline, so a newline still found would mean a second line.
    EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
    EXPECT_TRUE (run.output.contains (GetParam().messagePart)) << run.output;
    // The listing goes to every depth, so an extra temporary and a file that has gone both show.
    EXPECT_EQ (listing(), before);
    EXPECT_TRUE (file ("empty-folder").isDirectory());
    ASSERT_GE (pipeReader, 0);
    char byte;
    // An empty pipe gives 0, or -1 while some process holds it open for writing. A positive result
    // means that the tool put a byte into it.
    EXPECT_LE (::read (pipeReader, &byte, 1), 0) << "something was written into the pipe";
}

// Each row becomes a test named after its first field, so these names must differ and may hold
// just letters, digits and underscores. Where a row names OUT, the unchanged listing shows that
// the failure left no output there.
INSTANTIATE_TEST_SUITE_P (Table, HostToolErrors, testing::Values (
    BadCommand { "UnknownCommand", { "frobnicate" }, "unknown command" },
    BadCommand { "UnknownOption", { "render", "--out", "OUT", "--colour", "red" }, "unknown option --colour" },
    BadCommand { "UnknownOptionLast", { "render", "--out", "OUT", "--colour" }, "unknown option --colour" },
    BadCommand { "FlagWithAValue", { "render", "--out", "OUT", "--raw=yes" }, "--raw takes no value" },
    BadCommand { "NoCommand", { "--plugin", "DIR" }, "no command", false },
    BadCommand { "MissingValue", { "render", "--out" }, "needs a value" },
    BadCommand { "NoOutput", { "render", "--signal", "sine" }, "--out" },
    BadCommand { "InputWithSignalOptions", { "render", "--out", "OUT", "--in", "DIR/good.wav", "--frequency", "100" }, "do not go together" },
    BadCommand { "BadNumber", { "render", "--out", "OUT", "--rate", "fast" }, "not a number" },
    BadCommand { "RateOutOfRange", { "render", "--out", "OUT", "--rate", "100" }, "outside" },
    BadCommand { "BlockZero", { "render", "--out", "OUT", "--block", "0" }, "outside" },
    BadCommand { "UnknownSignal", { "render", "--out", "OUT", "--signal", "square" }, "square" },
    BadCommand { "UnknownParameter", { "render", "--out", "OUT", "--set", "volume=3" }, "the ids are lowbellfrequency, lowbellgain" },
    BadCommand { "ParameterValueNotANumber", { "render", "--out", "OUT", "--set", "lowbellgain=loud" }, "not a number" },
    BadCommand { "MisspeltParameter", { "render", "--out", "OUT", "--set", "lowbellbandwidth=3" }, "did you mean 'lowbellbandwith'?" },
    BadCommand { "AnotherParametersUnit", { "render", "--out", "OUT", "--set", "lowbellgain=3Hz" }, "'3Hz' is not a number" },
    BadCommand { "ParameterValueInHex", { "render", "--out", "OUT", "--set", "lowbellgain=0x5" }, "'0x5' is not a number" },
    BadCommand { "ParameterValueOutOfRange", { "render", "--out", "OUT", "--set", "lowbellgain=20" }, "20 is outside -15 to 15 dB" },
    BadCommand { "SwitchValueNotOnOrOff", { "render", "--out", "OUT", "--set", "gainstageOn=maybe" }, "on or off" },
    BadCommand { "MissingInputFile", { "render", "--out", "OUT", "--in", "DIR/none.wav" }, "none.wav: no such file" },
    BadCommand { "InputNotAWav", { "render", "--out", "OUT", "--in", "/etc/hostname" }, "not a WAV" },
    BadCommand { "TruncatedInput", { "render", "--out", "OUT", "--in", "DIR/truncated.wav" }, "truncated" },
    BadCommand { "HeaderOnlyInput", { "render", "--out", "OUT", "--in", "DIR/header-only.wav" }, "truncated" },
    BadCommand { "InputRateOutOfRange", { "render", "--out", "OUT", "--in", "DIR/slow.wav" }, "4000 Hz is outside 8000" },
    BadCommand { "InputCutAfterTheDataId", { "render", "--out", "OUT", "--in", "DIR/cut-after-data-id.wav" }, "no audio" },
    BadCommand { "DataBeforeFormat", { "render", "--out", "OUT", "--in", "DIR/data-before-fmt.wav" }, "before its format" },
    BadCommand { "AThousandEmptyChunks", { "render", "--out", "OUT", "--in", "DIR/thousand-empty-chunks.wav" }, "no audio" },
    BadCommand { "Rf64SizesDisagree", { "render", "--out", "OUT", "--in", "DIR/rf64-sizes-disagree.wav" }, "disagrees" },
    BadCommand { "Rf64ClaimsMoreThanTheFile", { "render", "--out", "OUT", "--in", "DIR/rf64-claims-too-much.wav" }, "truncated" },
    BadCommand { "BextClaims2GB", { "render", "--out", "OUT", "--in", "DIR/bext-claims-2gb.wav" }, "'bext' chunk claims" },
    BadCommand { "OutputIsTheInput", { "render", "--out", "DIR/good.wav", "--in", "DIR/good.wav" }, "name the same file" },
    BadCommand { "OutputIsTheStateLoaded", { "state", "load", "DIR/noise.state", "--out", "DIR/noise.state" }, "name the same file" },
    BadCommand { "OutAndSaveTheSame", { "render", "--samples", "10", "--out", "OUT", "--save", "OUT" }, "name the same file" },
    BadCommand { "StateSavedOverAWav", { "state", "save", "DIR/good.wav" }, "not a state file (--force" },
    BadCommand { "WavWrittenOverAState", { "render", "--samples", "10", "--out", "DIR/noise.state" }, "not a WAV file (--force" },
    BadCommand { "ReadOnlyOutput", { "render", "--samples", "10", "--out", "DIR/read-only.wav" }, "read-only (--force" },
    BadCommand { "OutputInAMissingFolder", { "render", "--samples", "10", "--out", "DIR/missing/dir/out.wav" }, "no such directory" },
    BadCommand { "OutputIsAFolder", { "render", "--samples", "10", "--out", "DIR/empty-folder" }, "is a directory" },
    BadCommand { "SaveIsAFolder", { "render", "--samples", "10", "--out", "OUT", "--save", "DIR/empty-folder" }, "is a directory" },
    BadCommand { "StateSaveToAFolder", { "state", "save", "DIR/empty-folder" }, "is a directory" },
    BadCommand { "CsvIsAFolder", { "response", "--csv", "DIR/empty-folder" }, "is a directory" },
    BadCommand { "PngIsAFolder", { "response", "--csv", "OUT", "--png", "DIR/empty-folder" }, "is a directory" },
    BadCommand { "OutputIsAPipe", { "render", "--samples", "10", "--out", "DIR/pipe" }, "not a regular file" },
    BadCommand { "MissingStateFile", { "state", "load", "DIR/none.state", "--out", "OUT" }, "none.state" },
    BadCommand { "StateOfRandomBytes", { "state", "load", "DIR/noise.state", "--out", "OUT" }, "not a Corvane Kestrum state" },
    BadCommand { "StateOfTenZeros", { "state", "load", "DIR/zeros.state" }, "not a Corvane Kestrum state" },
    BadCommand { "StateOfNestedTrees", { "state", "load", "DIR/nested.state" }, "holds no framework data" },
    BadCommand { "StateThatIsAWav", { "render", "--load", "DIR/good.wav", "--out", "OUT" }, "not a Corvane Kestrum state" },
    BadCommand { "StateLoadWithRenderOptionsButNoOut", { "state", "load", "DIR/zeros.state", "--signal", "noise" }, "only with --out" },
    BadCommand { "StateWithoutVerb", { "state" }, "state save FILE" },
    BadCommand { "StateFromAnEndlessDevice", { "state", "show", "/dev/zero" }, "not a regular file" },
    BadCommand { "StateFromAPipe", { "render", "--load", "DIR/pipe", "--out", "OUT" }, "not a regular file" },
    BadCommand { "PresetCutShort", { "state", "show", "DIR/cut.vstpreset" }, "chunk list is missing" },
    BadCommand { "PresetClaimingAMillionChunks", { "render", "--load", "DIR/claims-a-million-chunks.vstpreset", "--out", "OUT" }, "more entries than the file holds" },
    BadCommand { "ShowTakesNoOptions", { "state", "show", "DIR/zeros.state", "--set", "lowbellgain=3" }, "state show takes no --set" },
    BadCommand { "DistortionLevelAboveFullScale", { "distortion", "--levels", "-6,3" }, "from -120 to 0" },
    BadCommand { "DistortionLevelNotANumber", { "distortion", "--levels", "loud" }, "from -120 to 0" },
    BadCommand { "DistortionWithoutLevels", { "distortion", "--levels=" }, "from -120 to 0" },
    BadCommand { "DistortionWithAStrayWord", { "distortion", "extra" }, "takes no word 'extra'" },
    BadCommand { "NoBundle", { "--plugin", "DIR/nothing.vst3", "render", "--out", "OUT" }, "no such bundle: ", false },
    BadCommand { "NotAModule", { "--plugin", "/etc", "info" }, "/etc", false }),
    [] (const auto& info) { return std::string (info.param.name); });

// The level table a user reads: the fundamental's gain and the harmonics at
// each level, the saturators' +0.9 dB each at low level (four of them) and
// more distortion the louder the sine.
TEST_F (HostTool, DistortionPrintsGainAndHarmonicsPerLevel)
{
    // At -40 dBFS the saturators act almost as a plain gain; at -6 dBFS the sine is loud enough
    // for their distortion to show.
    const auto run = runTool ({ "distortion", "--levels", "-40,-6", "--frequency", "1000" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto lines = juce::StringArray::fromLines (run.output.trim());
    // The header and one line for each of the two levels.
    ASSERT_EQ (lines.size(), 3) << run.output;
    EXPECT_EQ (lines[0], "input dBFS,output dBFS,gain dB,THD %");
    const auto quiet = juce::StringArray::fromTokens (lines[1], ",", "");
    const auto loud = juce::StringArray::fromTokens (lines[2], ",", "");
    ASSERT_EQ (quiet.size(), 4);
    ASSERT_EQ (loud.size(), 4);
    // 20 * log10 (4 * 0.277) is 0.89 dB for one stage, so the four together give 3.56 dB, from
    // which the table may differ by 0.3 dB.
    EXPECT_NEAR (quiet[2].getDoubleValue(), 4.0 * 20.0 * std::log10 (4.0 * 0.277), 0.3);
    EXPECT_LT (quiet[3].getDoubleValue(), 1.0);
    EXPECT_GT (loud[3].getDoubleValue(), 5.0 * quiet[3].getDoubleValue());
    EXPECT_LT (loud[2].getDoubleValue(), quiet[2].getDoubleValue()); // louder is squeezed
}

// 64-bit float input, plain and extensible, renders as the same samples in
// 32-bit float do.
TEST_F (HostTool, ReadsSixtyFourBitFloatInput)
{
    // The generated samples are floats, and a float widened to double keeps its value exactly.
    // Both files therefore hold the same audio, and the two renders can be compared byte for byte.
    const auto audio = host::generateSignal ({ "noise", 0.0, 0.3, 5 }, 48000.0, 3000);
    const auto reference = input ("float32.wav", audio);
    for (const bool extensible : { false, true })
    {
        juce::MemoryOutputStream fmt;
        // 0xfffe marks the extensible form, in which a 16-byte id at the end of the chunk gives
        // the sample type; 3 is plain IEEE float.
        fmt.writeShort (static_cast<short> (extensible ? 0xfffe : 3));
        fmt.writeShort (2);
        fmt.writeInt (48000);
        // Two samples of 8 bytes make a frame of 16, used for the byte rate here and for the block
        // size next.
        fmt.writeInt (48000 * 16);
        fmt.writeShort (16);
        fmt.writeShort (64);
        if (extensible)
        {
            // 22 more bytes follow: the valid bits (2), the speaker mask (4) and the id of the
            // sample type (16). With this 2-byte count the chunk grows from 16 to 40 bytes.
            fmt.writeShort (22);
            fmt.writeShort (64);
            fmt.writeInt (3); // front left and right
            const unsigned char floatFormat[16] = { 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
            fmt.write (floatFormat, sizeof (floatFormat));
        }
        juce::MemoryOutputStream wav;
        wav.write ("RIFF", 4);
        // The RIFF size leaves out its own tag and size field. In the plain case 4 for WAVE, 8 +
        // 16 for fmt and 8 + 48000 for data make 48036; the extensible chunk brings it to 48060.
        wav.writeInt (static_cast<int> (4 + 8 + fmt.getDataSize() + 8 + 16 * 3000));
        wav.write ("WAVEfmt ", 8);
        wav.writeInt (static_cast<int> (fmt.getDataSize()));
        wav << fmt.getMemoryBlock();
        wav.write ("data", 4);
        wav.writeInt (16 * 3000);
        // WAV interleaves the channels: both samples of frame 0, then both of frame 1, so the
        // frame loop is the outer one.
        for (int i = 0; i < 3000; ++i)
            for (int ch = 0; ch < 2; ++ch)
                wav.writeDouble (static_cast<double> (audio.getSample (ch, i)));
        const auto name = extensible ? "float64-extensible.wav" : "float64.wav";
        writeBytes (file (name), wav.getMemoryBlock());

        const auto fromDoubles = runTool ({ "render", "--in", file (name).getFullPathName(), "--out", file ("a.wav").getFullPathName() });
        ASSERT_EQ (fromDoubles.exitCode, 0) << fromDoubles.output;
        const auto fromFloats = runTool ({ "render", "--in", reference.getFullPathName(), "--out", file ("b.wav").getFullPathName() });
        ASSERT_EQ (fromFloats.exitCode, 0) << fromFloats.output;
        EXPECT_TRUE (file ("a.wav").hasIdenticalContentTo (file ("b.wav"))) << name;
    }
}

// An output named through a link is written through it; --force replaces a
// read-only file or one of another kind.
TEST_F (HostTool, LinksAreWrittenThroughAndForceReplaces)
{
    const auto target = input ("target.wav", host::generateSignal ({ "sine", 440.0, 0.5, 1 }, 48000.0, 100));
    const auto link = file ("link.wav");
    ASSERT_TRUE (target.createSymbolicLink (link, false));
    ASSERT_EQ (runTool ({ "render", "--samples", "4800", "--out", link.getFullPathName() }).exitCode, 0);
    // A tool that renamed a temporary onto the path it was given would put a plain file in the
    // link's place, so the link itself is checked as well as the target.
    EXPECT_TRUE (link.isSymbolicLink());
    // The tool's WAV header takes 104 bytes and a stereo frame of 32-bit floats 8, so 4800 frames
    // make 38504 bytes.
    EXPECT_EQ (target.getSize(), 104 + 4800 * 8);

    ::chmod (target.getFullPathName().toRawUTF8(), 0444);
    // The target is read-only by now, so this run is refused and the next one, with --force, goes
    // through. The size checked after them, 104 + 80 = 184 bytes, shows that the second run did
    // write.
    EXPECT_EQ (runTool ({ "render", "--samples", "10", "--out", target.getFullPathName() }).exitCode, 1);
    EXPECT_EQ (runTool ({ "render", "--samples", "10", "--out", target.getFullPathName(), "--force" }).exitCode, 0);
    EXPECT_EQ (target.getSize(), 104 + 10 * 8);
    // Putting a state where a WAV was is the other case that needs --force. The 113 bytes are
    // those of a saved state.
    const auto run = runTool ({ "state", "save", target.getFullPathName(), "--force" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (target.getSize(), 113);
}

// A disk that fills as the render ends (here a file-size limit, at several
// points up to the file's last bytes): the tool says why, keeps the old
// output and leaves nothing behind.
TEST_F (HostTool, AWriteThatFailsAtTheEndKeepsTheOldFile)
{
    // The old file holds 100 frames, 904 bytes, which cannot be confused with the 384104 of the
    // new one.
    const auto output = input ("out.wav", host::generateSignal ({ "sine", 440.0, 0.5, 1 }, 48000.0, 100));
    const auto before = listing();
    constexpr int fullSize = 104 + 48000 * 8; // 384 104 bytes
    // ulimit -f counts in units of 1024 bytes here. 384104 / 1024 is 375 in whole numbers, and 375
    // * 1024 = 384000 stops the write just 104 bytes before the end; 200 and 370 stop it earlier.
    for (const int limitKilobytes : { 200, 370, fullSize / 1024 })
    {
        auto command = hostToolCommand ({ "render", "--samples", "48000", "--out", output.getFullPathName() });
        // Going over the limit raises SIGXFSZ, which would end the process. Ignoring it, a state
        // that exec passes on to the tool, turns the overrun into a write error that the tool can
        // report. exec also makes the exit code the tool's own.
        juce::String line = "trap '' XFSZ; ulimit -f " + juce::String (limitKilobytes) + "; exec";
        // Single quotes keep a word with spaces in one piece; the words must not contain a single
        // quote themselves.
        for (const auto& word : command)
            line << " '" << word << "'";
        const auto run = runProcess ({ "bash", "-c", line });
        EXPECT_EQ (run.exitCode, 1) << limitKilobytes << " KB: " << run.output;
        EXPECT_TRUE (run.output.contains ("cannot write " + output.getFullPathName() + ": ")) << run.output;
        // The reason comes after the path and a colon, so a colon and a space right before the
        // newline would mean that the reason is empty.
        EXPECT_FALSE (run.output.contains (": \n")) << "a reason is given: " << run.output;
        EXPECT_EQ (output.getSize(), 104 + 100 * 8) << "the old output stays";
        EXPECT_EQ (listing(), before) << "no temporary left";
    }
}

// A write the system refuses says why. Root may write anywhere, so the tool
// then runs as the unprivileged user.
TEST_F (HostTool, AWriteRefusedBySystemSaysWhy)
{
    const auto locked = file ("locked");
    ASSERT_TRUE (locked.createDirectory());
    // Mode 0555 lets anyone list and enter the folder but not create files in it. The fixture can
    // still remove it while it is empty, since that takes write permission on the parent.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);

    juce::StringArray command = hostToolCommand ({ "render", "--samples", "10", "--out", locked.getChildFile ("out.wav").getFullPathName() });
    if (::geteuid() == 0)
    {
        // setpriv switches user and group to 65534, drops the supplementary groups and then runs
        // the rest of the line. The groups matter because one left over from root could still
        // grant access.
        juce::StringArray unprivileged { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
        unprivileged.addArray (command);
        command = unprivileged;
        // If that user cannot read the build tree, the tool would fail for another reason than the
        // one tested. This probe tries the bundle as the same user, and the test is skipped when
        // it fails.
        if (runProcess ({ "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "test", "-r", builtBundle().getFullPathName() }).exitCode != 0)
            GTEST_SKIP() << "the unprivileged user cannot reach the build tree";
    }
    const auto run = runProcess (command);
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("Permission denied")) << run.output;
    EXPECT_EQ (locked.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// The parameter is the number of the signal to send.
class HostToolInterrupted : public HostTool, public testing::WithParamInterface<int> {};

// A signal in the middle of a render takes the unfinished output with it,
// and the process ends by that signal as a shell expects.
TEST_P (HostToolInterrupted, LeavesNoFileBehind)
{
    const auto pid = startLongRender();
    ::kill (pid, GetParam());

    // The status tells how the process ended. A tool that caught the signal, cleaned up and called
    // exit would not count as signalled; the signal itself has to end it after the cleaning.
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == GetParam()) << status;
    // The folder was empty before the render, so anything listed now comes from the tool.
    EXPECT_TRUE (listing().isEmpty()) << listing().joinIntoString (", ");
}

// sigabbrev_np gives the name without its prefix, INT for SIGINT, so the tests are called SIGINT,
// SIGTERM and so on. A signal added here belongs in the set in startLongRender too.
INSTANTIATE_TEST_SUITE_P (Signals, HostToolInterrupted, testing::Values (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM),
                          [] (const auto& info) { return std::string ("SIG") + sigabbrev_np (info.param); });

// SIGKILL cannot be caught: the unfinished output stays until the next run
// into that folder, which removes it. A temporary whose writer still runs,
// and a file that only looks like one, stay.
TEST_F (HostTool, AFileLeftByAKilledRenderGoesWithTheNextRun)
{
    const auto pid = startLongRender();
    ::kill (pid, SIGKILL);
    int status = 0;
    // Until it is waited for, a killed child keeps its process id, and the next run could take the
    // temporary's writer to be still alive.
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    const auto left = directory.findChildFiles (juce::File::findFiles, false, "*partial*");
    ASSERT_EQ (left.size(), 1) << listing().joinIntoString (", ");

    // Shaped like one of the tool's temporaries and carrying the id of this test process, which is
    // certain to be running while the tool looks.
    const auto live = file (".other.wav.partial-" + juce::String (::getpid()) + "-1f");
    // Has the word partial in its name but no process id, so it has to be taken for a user's own
    // file.
    const auto lookalike = file (".notes.partial-draft");
    ASSERT_TRUE (live.replaceWithText ("a render still running") && lookalike.replaceWithText ("mine"));
    const auto run = runTool ({ "render", "--samples", "480", "--out", file ("next.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (left[0].exists());
    EXPECT_TRUE (live.existsAsFile());
    EXPECT_TRUE (lookalike.existsAsFile());
}

// Replacing an output keeps its permissions (a private file stays private)
// and, where the tool runs as root, its owner. Where the owner cannot be
// kept (an unprivileged run replacing another user's file in a folder it
// may write), nothing is replaced.
TEST_F (HostTool, AReplacedOutputKeepsItsModeAndOwner)
{
    const auto target = input ("private.wav", host::generateSignal ({ "sine", 440.0, 0.5, 1 }, 48000.0, 100));
    // getFullPathName returns a reference to the string held by target, so this pointer stays good
    // as long as target does.
    const auto* path = target.getFullPathName().toRawUTF8();
    ASSERT_EQ (::chmod (path, 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root)
    {
        // With root running the tool, a new file would belong to root. Giving the old one to
        // another user makes a lost owner visible.
        ASSERT_EQ (::chown (path, 65534, 65534), 0);
    }
    const auto run = runTool ({ "render", "--samples", "480", "--out", target.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    struct stat info {};
    ASSERT_EQ (::stat (path, &info), 0);
    EXPECT_EQ (info.st_size, 104 + 480 * 8);
    // st_mode also holds the file type; the mask leaves just the permission bits.
    EXPECT_EQ (info.st_mode & 07777, 0600u);
    // Size and mode have been checked by this point for any user. The owner part needs root,
    // because the file could not have been given away above without it.
    if (! root)
        GTEST_SKIP() << "only root can give a file to another user";
    EXPECT_EQ (info.st_uid, 65534u);
    EXPECT_EQ (info.st_gid, 65534u);

    // Root's file in a folder the unprivileged user may write.
    const auto shared = file ("shared");
    ASSERT_TRUE (shared.createDirectory());
    // Anyone may create and rename files in this folder, and the file itself is made writable for
    // all below. That leaves the owner as the one thing standing in the way of the replacement.
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0777), 0);
    const auto roots = shared.getChildFile ("roots.wav");
    ASSERT_TRUE (host::writeFloatWav (roots, host::generateSignal ({ "sine", 440.0, 0.5, 1 }, 48000.0, 100), 48000.0));
    ASSERT_EQ (::chmod (roots.getFullPathName().toRawUTF8(), 0666), 0);
    // Without access to the bundle the refusal would have another cause, so the test stops here
    // after checking as the unprivileged user.
    if (runProcess ({ "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "test", "-r", builtBundle().getFullPathName() }).exitCode != 0)
        GTEST_SKIP() << "the unprivileged user cannot reach the build tree";
    juce::StringArray unprivileged { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
    unprivileged.addArray (hostToolCommand ({ "render", "--samples", "480", "--out", roots.getFullPathName() }));
    const auto refused = runProcess (unprivileged);
    EXPECT_EQ (refused.exitCode, 1) << refused.output;
    EXPECT_TRUE (refused.output.contains ("its owner cannot be kept")) << refused.output;
    // 904 bytes, the 100 frames written above; the refused render would have left 3944.
    EXPECT_EQ (roots.getSize(), 104 + 100 * 8) << "the file stays as it was";
    EXPECT_EQ (shared.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary left";
}

// The bundle the run loaded is never written into, --force or not: the
// module, a file beside it, and the module through a link.
TEST_F (HostTool, NeverWritesIntoTheBundleItLoaded)
{
    // Works on a copy, so a tool that did write would damage the copy and not the built bundle
    // that other tests load.
    const auto bundle = file ("Copy.vst3");
    ASSERT_TRUE (builtBundle().copyDirectoryTo (bundle));
    const auto module = bundle.getChildFile ("Contents/x86_64-linux/Corvane Kestrum.so");
    ASSERT_TRUE (module.existsAsFile());
    juce::MemoryBlock before;
    ASSERT_TRUE (module.loadFileAsData (before));
    // The link lies outside the bundle and has the name of a WAV, so the tool must follow it to
    // find out where the write would go.
    const auto link = file ("module-link.wav");
    ASSERT_TRUE (module.createSymbolicLink (link, false));

    // Three paths with two commands make six runs. --force is given in all of them, so the
    // refusals it can lift do not hide the one tested here.
    for (const auto& out : { module, module.getSiblingFile ("render.wav"), link })
        for (const auto& command : { juce::StringArray { "render", "--samples", "480", "--out", out.getFullPathName(), "--force" },
                                     juce::StringArray { "state", "save", out.getFullPathName(), "--force" } })
        {
            auto arguments = command;
            // The copy has to be the bundle that the run loads, since that is the one under
            // protection; runTool therefore gets false for withBundle.
            arguments.add ("--plugin=" + bundle.getFullPathName());
            const auto run = runTool (arguments, false);
            // The code is 2 here, where a write that the system refuses gives 1.
            EXPECT_EQ (run.exitCode, 2) << out.getFullPathName() << ": " << run.output;
            EXPECT_TRUE (run.output.contains ("inside the plug-in bundle this run loads")) << run.output;
        }
    // Compares the module's whole content, so a change that kept its size would show too.
    juce::MemoryBlock after;
    ASSERT_TRUE (module.loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_FALSE (module.getSiblingFile ("render.wav").exists());
}

// Long work shows its progress on a terminal, and only there.
TEST_F (HostTool, ShowsProgressOnlyOnATerminal)
{
    const auto command = hostToolCommand ({ "render", "--signal", "noise", "--seconds", "6", "--out", file ("p.wav").getFullPathName() });
    // script hands its command to a shell as one string, so each word is quoted to come out of the
    // shell's splitting unchanged.
    juce::StringArray quoted;
    for (const auto& argument : command)
        quoted.add (argument.quoted ('\''));

    // script runs the command on a pseudo-terminal, so the tool finds a terminal at its output. -e
    // passes on the command's exit code, -q leaves out script's own messages, and the recording
    // goes to /dev/null.
    const auto onTerminal = runProcess ({ "script", "-qec", quoted.joinIntoString (" "), "/dev/null" });
    EXPECT_EQ (onTerminal.exitCode, 0) << onTerminal.output;
    EXPECT_TRUE (onTerminal.output.contains ("rendering 100 %")) << onTerminal.output;

    // The same render with its output captured directly and no terminal in between, so a percent
    // sign would mean that progress was shown all the same.
    const auto piped = runProcess (command);
    EXPECT_EQ (piped.exitCode, 0);
    EXPECT_FALSE (piped.output.contains ("%")) << piped.output;
}

} // namespace kestrum::test
