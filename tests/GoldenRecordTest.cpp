// Every place a parameter is bound, checked under its id with a value no
// other field has: the record written and read, the fields the chain reads,
// through the classes.

#include "GoldenRecord.h"
#include "TestSupport.h"

namespace kestrum::test
{
namespace
{
    // The cast passes over parameters of other types. An unknown id throws instead of returning
    // null, so a misspelt id fails the test by name and callers can use the reference unchecked.
    juce::RangedAudioParameter& withId (GainProcessor& processor, const char* id)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
                return *ranged;
        throw std::runtime_error (std::string ("no parameter ") + id);
    }

    // Writes all twelve floats and all five switches on each call, so a second call with another
    // id also turns off the switch that the first one turned on.
    void setGolden (GainProcessor& processor, const char* onSwitch)
    {
        for (const auto& field : goldenFloats)
        {
            // The host interface takes values on a 0 to 1 scale, so the golden value first goes
            // through the parameter's own range.
            auto& parameter = withId (processor, field.id);
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (field.value));
        }
        for (const auto& toggle : goldenSwitches)
            withId (processor, toggle.id).setValueNotifyingHost (juce::StringRef (toggle.id) == juce::StringRef (onSwitch) ? 1.0f : 0.0f);
    }

    float valueOf (GainProcessor& processor, const char* id)
    {
        auto& parameter = withId (processor, id);
        return parameter.convertFrom0to1 (parameter.getValue());
    }
} // namespace

TEST (GoldenRecord, EachFieldIsWrittenAtItsOffset)
{
    for (const auto& on : goldenSwitches)
    {
        // A fresh processor for each round, so no switch stays on from the one before.
        GainProcessor processor;
        setGolden (processor, on.id);
        juce::MemoryBlock record;
        processor.getStateInformation (record);
        ASSERT_EQ (record.getSize(), 53u);
        // Near 12345 neighbouring floats lie about 0.001 apart, so there a tolerance of 0.0001
        // accepts the exact value alone; small values have some room for rounding in the
        // conversion.
        for (const auto& field : goldenFloats)
            EXPECT_NEAR (floatAt (record, field.offset), field.value, 1.0e-4f) << field.id;
        for (const auto& toggle : goldenSwitches)
            EXPECT_EQ (record[toggle.offset], toggle.offset == on.offset ? 1 : 0) << toggle.id << " with " << on.id << " on";
    }
}

TEST (GoldenRecord, EachOffsetIsReadIntoItsField)
{
    for (const auto& on : goldenSwitches)
    {
        GainProcessor processor;
        // Built by hand and not by getStateInformation, so a mistake made alike in writing and
        // reading cannot cancel itself out.
        const auto record = goldenRecord (on.offset);
        processor.setStateInformation (record.getData(), static_cast<int> (record.getSize()));
        for (const auto& field : goldenFloats)
            EXPECT_NEAR (valueOf (processor, field.id), field.value, 1.0e-4f) << field.id;
        for (const auto& toggle : goldenSwitches)
            EXPECT_EQ (valueOf (processor, toggle.id), toggle.offset == on.offset ? 1.0f : 0.0f) << toggle.id << " with " << on.id << " on";
    }
}

// What the audio thread reads for each band and the tone section.
TEST (GoldenRecord, TheChainReadsEachParameterWhereItBelongs)
{
    GainProcessor processor;
    setGolden (processor, "midbellBypass");
    const auto s = processor.currentSettings();

    // Each setting is compared with the parameter read back under its id. As no two golden values
    // are equal, two crossed fields cannot match by chance.
    const std::pair<const char*, float> read[] = {
        { "lowbellfrequency", s.bells[0].frequency },  { "lowbellgain", s.bells[0].gainDb },
        { "lowbellbandwith", s.bells[0].bandwidth },   { "midbellfrequency", s.bells[1].frequency },
        { "midbellgain", s.bells[1].gainDb },          { "midbellbandwith", s.bells[1].bandwidth },
        { "highbellfrequency", s.bells[2].frequency }, { "highbellgain", s.bells[2].gainDb },
        { "highbellbandwith", s.bells[2].bandwidth },  { "highpasscutoff", s.highPassCutoff },
        { "lowpasscutoff", s.lowPassCutoff },          { "tiltgain", s.tiltDb },
    };
    for (const auto& [id, value] : read)
        EXPECT_NEAR (value, valueOf (processor, id), 1.0e-4f) << id;

    EXPECT_FALSE (s.bells[0].bypassed);
    EXPECT_TRUE (s.bells[1].bypassed);
    EXPECT_FALSE (s.bells[2].bypassed);
    EXPECT_FALSE (s.toneBypassed);
    EXPECT_FALSE (s.gainStageOn);
    // This also turns the mid band's bypass off again, since setGolden writes every switch.
    setGolden (processor, "toneBypass");
    EXPECT_TRUE (processor.currentSettings().toneBypassed);
    setGolden (processor, "gainstageOn");
    EXPECT_TRUE (processor.currentSettings().gainStageOn);
}

} // namespace kestrum::test
