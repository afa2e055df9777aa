/*
 * Checks the parameters on a GainProcessor built in the test, without loading the bundle: first
 * their declared properties against the expected table, then how they take assignments and what a
 * host sends. Each test that needs a processor makes its own, so no value set in one reaches
 * another. The last test needs none and pins the numbers derived from the ids.
 */
#include "ExpectedParameters.h"
#include "TestSupport.h"

namespace kestrum::test
{
namespace
{
    // Returns a reference, so an unknown id throws, which the test framework reports as a failure
    // of that test. The id must match exactly, case included.
    juce::RangedAudioParameter& parameterWithId (GainProcessor& processor, const char* id)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged->getParameterID() == id)
                return *ranged;
        throw std::runtime_error (std::string ("no parameter ") + id);
    }
} // namespace

TEST (ParameterSet, SeventeenParametersInHostOrderWithTheirRangesAndDefaults)
{
    GainProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stops here on a wrong count, since the loop pairs the two lists by position and every later
    // row would be compared with the wrong parameter.
    ASSERT_EQ (parameters.size(), 17);

    for (size_t i = 0; i < expectedParameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().start, expected.minimum);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().end, expected.maximum);
        // The default is kept normalised, from 0 to 1, so it is converted to the plain value
        // before the comparison.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr, expected.isSwitch);
        // A switch has a step of 1 over its range of 0 to 1, so the 0.01 step is required of the
        // continuous parameters only.
        if (! expected.isSwitch)
        {
            EXPECT_FLOAT_EQ (parameter->getNormalisableRange().interval, 0.01f);
        }
    }
}

struct Assignment
{
    const char* id;
    float assigned;
    float stored;
};

class ParameterAssignment : public testing::TestWithParam<Assignment> {};

// Values snap to the 0.01 step above the minimum and clamp to the range.
TEST_P (ParameterAssignment, SnapsAndClamps)
{
    GainProcessor processor;
    auto& parameter = dynamic_cast<juce::AudioParameterFloat&> (parameterWithId (processor, GetParam().id));
    // Assignment stores the value by way of its normalised form; the trip there and back can cost
    // the last float digits, hence the small tolerance below.
    parameter = GetParam().assigned;
    EXPECT_NEAR (parameter.get(), GetParam().stored, 1.0e-5f);
}

// With a minimum of -15, 0.126 lies 1512.6 steps up and rounds to step 1513, which is 0.13. The
// huge negative value is still finite, so it clamps to the minimum instead of being ignored.
INSTANTIATE_TEST_SUITE_P (Table, ParameterAssignment, testing::Values (
    Assignment { "lowbellgain", 0.126f, 0.13f },
    Assignment { "lowbellgain", 40.0f, 15.0f },
    Assignment { "lowbellgain", -1.0e30f, -15.0f },
    Assignment { "lowbellfrequency", 5.0f, 30.0f },
    Assignment { "highpasscutoff", 0.0f, 10.0f },
    Assignment { "lowpasscutoff", 0.0f, 2000.0f },
    Assignment { "lowbellbandwith", 0.0f, 0.2f },
    Assignment { "tiltgain", 2.994f, 2.99f }));

TEST (ParameterSet, AssigningTheCurrentValueTellsTheHostNothing)
{
    GainProcessor processor;
    HostNotifications notifications (processor);

    *processor.parameters.lowBellFrequency = 85.0f;
    *processor.parameters.gainStageOn = false;
    // This holds only while 85 and false are the values a new processor starts with; a changed
    // default has to be changed here too.
    EXPECT_TRUE (notifications.changes.empty());

    *processor.parameters.lowBellFrequency = 100.0f;
    ASSERT_EQ (notifications.changes.size(), 1u);
    EXPECT_EQ (notifications.changes[0].first, 0);
}

// A host may send NaN as a normalised value, or "nan" or "inf" as text: the
// parameter keeps its value and the saved record stays finite.
TEST (ParameterSet, NonFiniteValuesFromOutsideAreIgnored)
{
    GainProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        auto* continuous = dynamic_cast<juce::AudioParameterFloat*> (parameter);
        if (continuous == nullptr)
            continue;
        // A point 37% along the range lies away from both ends, so a fall back to either would
        // show. For a range of -15 to 15 it is -3.9.
        const auto& range = continuous->range;
        *continuous = range.start + 0.37f * (range.end - range.start);
        // Read back after snapping, so the later comparison is with what was really stored.
        const float kept = continuous->get();

        // As the VST3 layer passes what the host sends.
        juce::AudioProcessorParameter& fromHost = *continuous;
        // The call goes through the base class because AudioParameterFloat keeps its own setValue
        // private.
        fromHost.setValue (std::numeric_limits<float>::quiet_NaN());
        fromHost.setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        for (const char* text : { "nan", "NaN", "inf", "-inf" })
            fromHost.setValue (fromHost.getValueForText (text));
        // A stored NaN would fail here too, as NaN equals nothing, itself included.
        EXPECT_EQ (continuous->get(), kept) << continuous->getParameterID();

        fromHost.setValue (fromHost.getValueForText ("1e30")); // finite: clamped, as before
        EXPECT_EQ (continuous->get(), range.end) << continuous->getParameterID();
    }

    juce::MemoryBlock record;
    processor.getStateInformation (record);
    // Reads the first 48 bytes of the record as twelve floats, at offsets 0 to 44. By now each
    // continuous parameter sits at the top of its range.
    for (size_t offset = 0; offset + 4 <= 48; offset += 4)
    {
        float value;
        std::memcpy (&value, record.begin() + offset, 4);
        EXPECT_TRUE (std::isfinite (value)) << offset;
    }
}

TEST (ParameterSet, HostNumbersAreTheHashOfEachId)
{
    // Stored automation depends on these exact numbers.
    EXPECT_EQ (hostNumber ("lowbellfrequency"), 1347340517u);
    EXPECT_EQ (hostNumber ("gainstageOn"), 2039520542u);
    EXPECT_EQ (host::hostNumberForId ("lowbellfrequency"), 1347340517u);
    // The id in use is the spelling without the second d. Respelling it would give another number,
    // and stored automation would no longer find the parameter.
    EXPECT_NE (hostNumber ("lowbellbandwidth"), hostNumber ("lowbellbandwith"));
}

} // namespace kestrum::test
