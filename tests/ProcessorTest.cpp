/*
 * Checks what GainProcessor tells a host before any audio is prepared: the channel layouts it
 * accepts, its buses, fixed properties, single program, latency and program state. Layouts are
 * judged through a table feeding one parameterised test, a row per layout. Each test builds its
 * own processor, so none depends on another or on the order they run in.
 */
#include "TestSupport.h"

namespace kestrum::test
{
namespace
{
    const auto disabled = juce::AudioChannelSet::disabled();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
} // namespace

struct LayoutCase
{
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    juce::AudioChannelSet input, output;
    bool supported;
};

class BusLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P (BusLayout, AcceptsEqualNonEmptyPairsOnly)
{
    GainProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    // The framework turns down a layout whose bus counts differ from the processor's, so a
    // disabled side still goes in as a bus, one with no channels. That way the refusal comes from
    // the processor's own rule.
    layout.inputBuses.add (GetParam().input);
    layout.outputBuses.add (GetParam().output);
    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), GetParam().supported);
}

// Equal sets alone are not enough: DisabledToDisabled is an equal pair and is still refused,
// because it has no channels.
INSTANTIATE_TEST_SUITE_P (Table, BusLayout, testing::Values (
    LayoutCase { "StereoToStereo", stereo, stereo, true },
    LayoutCase { "MonoToMono", mono, mono, true },
    LayoutCase { "FiveOneToFiveOne", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), true },
    LayoutCase { "MonoToStereo", mono, stereo, false },
    LayoutCase { "StereoToMono", stereo, mono, false },
    LayoutCase { "DisabledToStereo", disabled, stereo, false },
    LayoutCase { "DisabledToDisabled", disabled, disabled, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Processor, StartsWithStereoBusesNamedInputAndOutput)
{
    GainProcessor processor;
    // getBus gives null for a bus that does not exist, so the counts are asserted before the names
    // are read through it.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canRemoveBus (false));
}

TEST (Processor, AnswersTheHostsQueries)
{
    GainProcessor processor;
    EXPECT_EQ (processor.getName(), "Gain PlugIn");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_GE (processor.getTailLengthSeconds(), 0.75); // the slowest ring, as RawHostTail measures it
    EXPECT_LE (processor.getTailLengthSeconds(), 1.5);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST (Processor, HasOneProgramCalledNone)
{
    GainProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // There is no program 3, so the request must leave program 0 current.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.changeProgramName (0, "Mine");
    for (int index : { 0, 1, 7, -1 })
        EXPECT_EQ (processor.getProgramName (index), "None");
}

TEST (Processor, ReportsNoLatencyBeforeTheFirstPrepare)
{
    GainProcessor processor;
    EXPECT_EQ (processor.getLatencySamples(), 0);
    // Releasing without an earlier prepare must be harmless and leave the latency at 0.
    processor.releaseResources();
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST (Processor, ProgramStateCallsAreTheStateCalls)
{
    GainProcessor processor;
    *processor.parameters.midBellGain = 4.0f;
    juce::MemoryBlock state, programState;
    processor.getStateInformation (state);
    processor.getCurrentProgramStateInformation (programState);
    EXPECT_EQ (state, programState);

    GainProcessor restored;
    // The gain of 4 differs from a new instance's 0, so a call that restored nothing would fail
    // here.
    restored.setCurrentProgramStateInformation (programState.getData(), static_cast<int> (programState.getSize()));
    EXPECT_FLOAT_EQ (restored.parameters.midBellGain->get(), 4.0f);
}

} // namespace kestrum::test
