// The command-line host as a user runs it: real process, real files.

#include "TestSupport.h"

#include "tools/host/AudioFiles.h"

namespace kestrum::test
{
namespace
{
    ProcessRun runTool (juce::StringArray arguments, bool withBundle = true)
    {
        if (withBundle)
            arguments.insert (0, "--plugin=" + builtBundle().getFullPathName());
        arguments.insert (0, hostTool().getFullPathName());
        return runProcess (arguments);
    }

    class HostTool : public testing::Test
    {
    protected:
        juce::File file (const juce::String& name) const { return directory.getChildFile (name); }
        juce::File directory = juce::File::createTempFile ("kestrum-host-test");

        void SetUp() override { directory.createDirectory(); }
        void TearDown() override { directory.deleteRecursively(); }
    };
} // namespace

TEST_F (HostTool, InfoReportsTheModuleAsJson)
{
    const auto run = runTool ({ "info", "--json", "--rate", "44100", "--block", "256" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto report = juce::JSON::parse (run.output);
    EXPECT_EQ (report["factory"]["vendor"].toString(), "Corvane Plugins");
    EXPECT_EQ (static_cast<int> (report["factory"]["flags"]), 16);
    EXPECT_EQ (report["classes"][0]["classId"].toString(), "AB CD EF 01 91 82 FA EB 43 72 76 6E 4B 73 74 72");
    ASSERT_EQ (report["parameters"].size(), 18);
    EXPECT_EQ (report["parameters"][0]["name"].toString(), "Low Filter Frequency");
    EXPECT_EQ (report["parameters"][0]["defaultText"].toString(), "85.00");
    EXPECT_EQ (static_cast<juce::int64> (report["parameters"][16]["hostNumber"]), 2039520542);
    EXPECT_EQ (static_cast<int> (report["parameters"][16]["steps"]), 2);
    EXPECT_EQ (static_cast<double> (report["latency"]["sampleRate"]), 44100.0);
    EXPECT_TRUE (report["latency"]["samples"].isInt());
}

TEST_F (HostTool, RendersThirtyTwoBitFloatWav)
{
    const auto out = file ("noise.wav");
    const auto run = runTool ({ "render", "--signal", "noise", "--seed", "3", "--samples", "4800",
                                "--rate", "48000", "--block", "100", "--out", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 4800);
    EXPECT_EQ (reader->sampleRate, 48000.0);
}

TEST_F (HostTool, StateSavedWithSettingsLoadsBackTheSameBytes)
{
    const auto saved = file ("a.state");
    const auto again = file ("b.state");
    ASSERT_EQ (runTool ({ "state", "save", saved.getFullPathName(), "--set", "midbellgain=-3",
                          "--set", "lowbellBypass=on" }).exitCode, 0);
    const auto run = runTool ({ "state", "load", saved.getFullPathName(), "--save", again.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::MemoryBlock first, second;
    ASSERT_TRUE (saved.loadFileAsData (first));
    ASSERT_TRUE (again.loadFileAsData (second));
    EXPECT_EQ (first, second);
    const float minusThree = -3.0f;
    EXPECT_EQ (std::memcmp (first.begin() + 12, &minusThree, 4), 0);
    EXPECT_EQ (first[49], 1);
}

struct BadCommand
{
    const char* name;
    std::vector<const char*> arguments;
    const char* messagePart;
    bool withBundle = true;
};

class HostToolErrors : public HostTool, public testing::WithParamInterface<BadCommand> {};

// Every failure is one line naming the problem, a non-zero exit, and no
// output file left behind.
TEST_P (HostToolErrors, FailWithOneLineAndNoOutput)
{
    const auto out = file ("out.wav");
    juce::StringArray arguments;
    for (const auto* argument : GetParam().arguments)
        arguments.add (juce::String (argument).replace ("OUT", out.getFullPathName()).replace ("DIR", directory.getFullPathName()));

    const auto run = runTool (arguments, GetParam().withBundle);
    EXPECT_NE (run.exitCode, 0);
    EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
    EXPECT_TRUE (run.output.contains (GetParam().messagePart)) << run.output;
    EXPECT_FALSE (out.exists());
}

INSTANTIATE_TEST_SUITE_P (Table, HostToolErrors, testing::Values (
    BadCommand { "UnknownCommand", { "frobnicate" }, "unknown command" },
    BadCommand { "UnknownOption", { "render", "--out", "OUT", "--colour", "red" }, "unknown option --colour" },
    BadCommand { "MissingValue", { "render", "--out" }, "needs a value" },
    BadCommand { "NoOutput", { "render", "--signal", "sine" }, "--out" },
    BadCommand { "BadNumber", { "render", "--out", "OUT", "--rate", "fast" }, "not a number" },
    BadCommand { "RateOutOfRange", { "render", "--out", "OUT", "--rate", "100" }, "outside" },
    BadCommand { "BlockZero", { "render", "--out", "OUT", "--block", "0" }, "outside" },
    BadCommand { "UnknownSignal", { "render", "--out", "OUT", "--signal", "square" }, "square" },
    BadCommand { "UnknownParameter", { "render", "--out", "OUT", "--set", "volume=3" }, "volume" },
    BadCommand { "ParameterValueNotANumber", { "render", "--out", "OUT", "--set", "lowbellgain=loud" }, "not a number" },
    BadCommand { "SwitchValueNotOnOrOff", { "render", "--out", "OUT", "--set", "gainstageOn=maybe" }, "on or off" },
    BadCommand { "MissingInputFile", { "render", "--out", "OUT", "--in", "DIR/none.wav" }, "none.wav" },
    BadCommand { "InputNotAWav", { "render", "--out", "OUT", "--in", "/etc/hostname" }, "not a WAV" },
    BadCommand { "UnwritableOutput", { "render", "--samples", "10", "--out", "DIR/missing/dir/out.wav" }, "cannot write" },
    BadCommand { "MissingStateFile", { "state", "load", "DIR/none.state", "--out", "OUT" }, "none.state" },
    BadCommand { "StateWithoutVerb", { "state" }, "state save FILE" },
    BadCommand { "NoBundle", { "--plugin", "DIR/nothing.vst3", "render", "--out", "OUT" }, "nothing.vst3", false },
    BadCommand { "NotAModule", { "--plugin", "/etc", "info" }, "/etc", false }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace kestrum::test
