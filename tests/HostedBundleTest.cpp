// The built module as a host sees it, loaded through the framework's VST3
// hosting.

#include "ExpectedParameters.h"
#include "GoldenRecord.h"
#include "TestSupport.h"

#include "tools/host/FactoryReader.h"

namespace kestrum::test
{
namespace
{
    std::array<uint8_t, 16> classId (std::initializer_list<uint8_t> firstEight)
    {
        std::array<uint8_t, 16> id {};
        std::copy (firstEight.begin(), firstEight.end(), id.begin());
        std::memcpy (id.data() + 8, "CrvnKstr", 8);
        return id;
    }
} // namespace

TEST (HostedBundle, FactoryAnnouncesTheReleasedIdentity)
{
    juce::String error;
    const auto factory = host::readFactory (builtBundle(), error);
    ASSERT_TRUE (factory.has_value()) << error;

    EXPECT_EQ (factory->vendor, "Corvane Plugins");
    EXPECT_TRUE (factory->url.startsWith ("https://"));
    EXPECT_TRUE (factory->email.contains ("@"));
    EXPECT_EQ (factory->flags, 16);

    // This framework version's factory has no compatibility class.
    ASSERT_EQ (factory->classes.size(), 2);
    const auto& component = factory->classes.getReference (0);
    const auto& controller = factory->classes.getReference (1);
    EXPECT_EQ (component.category, "Audio Module Class");
    EXPECT_EQ (controller.category, "Component Controller Class");

   #if JUCE_WINDOWS
    // Windows stores the first words of a class id in GUID order: the first
    // least significant byte first, the second as two halves, each so.
    EXPECT_EQ (component.classId, classId ({ 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA }));
    EXPECT_EQ (controller.classId, classId ({ 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB }));
   #else
    // Linux stores each word of a class id most significant byte first.
    EXPECT_EQ (component.classId, classId ({ 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB }));
    EXPECT_EQ (controller.classId, classId ({ 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD }));
   #endif

    for (const auto& entry : factory->classes)
    {
        SCOPED_TRACE (entry.category);
        EXPECT_EQ (entry.subCategories, "Fx|EQ");
        EXPECT_EQ (entry.name, "Corvane Kestrum");
        EXPECT_EQ (entry.vendor, "Corvane Plugins");
        EXPECT_EQ (entry.version, "1.0");
        EXPECT_EQ (entry.sdkVersion, "VST 3.7.2");
        EXPECT_EQ (entry.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (entry.classFlags, 0u);
    }
}

TEST (HostedBundle, HostSeesSeventeenParametersThenBypass)
{
    auto instance = loadBuiltBundle();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Corvane Kestrum");

    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 18);

    for (size_t i = 0; i < expectedParameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        auto& parameter = *parameters[static_cast<int> (i)];
        EXPECT_EQ (host::hostNumberOf (parameter), hostNumber (expected.id));
        EXPECT_EQ (parameter.getName (100), expected.name);
        EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 100), expected.defaultText);
        EXPECT_FLOAT_EQ (parameter.getDefaultValue(),
                         (expected.defaultValue - expected.minimum) / (expected.maximum - expected.minimum));
        if (expected.isSwitch)
        {
            EXPECT_EQ (parameter.getNumSteps(), 2);
        }
    }

    auto& bypass = *parameters[17];
    EXPECT_EQ (bypass.getName (100), "Bypass");
    EXPECT_EQ (host::hostNumberOf (bypass), 0x62797073u); // "byps"
}

TEST (HostedBundle, AnswersTheHostsQueries)
{
    auto instance = loadBuiltBundle();
    ASSERT_NE (instance, nullptr);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    // The slowest ring any setting gives falls 90 dB in about 0.75 s
    // (RawHostTail measures it): the tail covers it, and not many times over.
    EXPECT_GE (instance->getTailLengthSeconds(), 0.75);
    EXPECT_LE (instance->getTailLengthSeconds(), 1.5);
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (host::componentLatency (*instance), 0);

    juce::PluginDescription description;
    instance->fillInPluginDescription (description);
    EXPECT_EQ (description.manufacturerName, "Corvane Plugins");
    EXPECT_EQ (description.version, "1.0");
    EXPECT_EQ (description.category, "Fx|EQ");
    EXPECT_FALSE (description.isInstrument);
}

TEST (HostedBundle, SnapsAndClampsWhatTheHostSends)
{
    auto instance = loadBuiltBundle();
    ASSERT_NE (instance, nullptr);
    auto* gain = host::findParameter (*instance, "lowbellgain");
    auto* frequency = host::findParameter (*instance, "lowbellfrequency");
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (frequency, nullptr);

    for (const auto& [parameter, text, shown] : { std::tuple { gain, "0.126", "0.13" },
                                                  std::tuple { gain, "40", "15.00" },
                                                  std::tuple { frequency, "5", "30.00" } })
    {
        // A host's own text field: the plug-in reads the text, out of range or not.
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String (shown)) << text;
    }
}

// What a host stores in a project: the plug-in's 53 bytes, then the VST3
// wrapper's own trailer.
TEST (HostedBundle, ComponentStateStartsWithTheRecord)
{
    auto instance = loadBuiltBundle();
    ASSERT_NE (instance, nullptr);
    const auto state = host::componentState (*instance);
    ASSERT_GT (state.getSize(), 53u);

    const uint8_t expectedStart[] = { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x42, 0x00, 0x00, 0x40, 0x40 };
    EXPECT_EQ (std::memcmp (state.getData(), expectedStart, sizeof (expectedStart)), 0);
    const uint8_t expectedSwitches[] = { 0x00, 0x00, 0x00, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (state.begin() + 48, expectedSwitches, sizeof (expectedSwitches)), 0);
}

TEST (HostedBundle, StateRoundTripsThroughTheHostsOwnCalls)
{
    auto original = loadBuiltBundle();
    ASSERT_NE (original, nullptr);
    for (const auto& [id, value] : { std::pair { "lowbellgain", "-7.5" }, std::pair { "highpasscutoff", "120" },
                                     std::pair { "gainstageOn", "on" }, std::pair { "highbellBypass", "on" } })
        ASSERT_TRUE (host::setParameterFromText (*original, id, value));

    juce::MemoryBlock saved;
    original->getStateInformation (saved);

    auto restored = loadBuiltBundle();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    juce::MemoryBlock savedAgain;
    restored->getStateInformation (savedAgain);
    EXPECT_EQ (savedAgain, saved);
    EXPECT_EQ (host::componentState (*restored), host::componentState (*original));
    EXPECT_EQ (host::findParameter (*restored, "lowbellgain")->getCurrentValueAsText(), "-7.50");
    EXPECT_EQ (host::findParameter (*restored, "highbellBypass")->getCurrentValueAsText(), "On");
}

TEST (HostedBundle, RestoresARecordWrittenByAnOlderBuild)
{
    auto instance = loadBuiltBundle();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (host::setParameterFromText (*instance, "toneBypass", "on"));

    // The 49 bytes older builds wrote, low band gain 6 dB and the stage on,
    // followed by the wrapper trailer of a fresh state.
    auto state = host::componentState (*instance);
    auto old = state;
    old.removeSection (49, 4);
    const float six = 6.0f;
    old.copyFrom (&six, 0, 4);
    old[48] = 1;

    host::restoreComponentState (*instance, old);
    EXPECT_EQ (host::findParameter (*instance, "lowbellgain")->getCurrentValueAsText(), "6.00");
    EXPECT_EQ (host::findParameter (*instance, "gainstageOn")->getCurrentValueAsText(), "On");
    EXPECT_EQ (host::findParameter (*instance, "toneBypass")->getCurrentValueAsText(), "On");
}

// A project file is outside input. A wrapper trailer whose size field claims
// more than the data holds must not send the readers outside it (the size
// arithmetic would wrap): the whole blob is then the plug-in's own record,
// read as the plug-in reads any record, and a good state still loads
// afterwards.
TEST (HostedBundle, ATrailerClaimingMoreThanTheDataIsReadAsTheRecord)
{
    auto instance = loadBuiltBundle();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (host::setParameterFromText (*instance, "lowbellgain", "4"));
    const auto good = host::componentState (*instance);
    ASSERT_GE (good.getSize(), 53u);

    auto crafted = [] (const void* prefix, size_t prefixSize, uint64_t claimedSize) {
        juce::MemoryBlock blob (prefix, prefixSize);
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (claimedSize);
        blob.append (&littleEndian, sizeof (littleEndian));
        blob.append ("JUCEPrivateData", 15);
        return blob;
    };
    const juce::MemoryBlock blobs[] = {
        crafted (nullptr, 0, ~uint64_t { 0 } - 7), // wraps to a record of 8 bytes past the start
        crafted (nullptr, 0, uint64_t { 1 } << 40),
        crafted (good.getData(), 53, 54),           // one byte more than there is
        crafted (good.getData(), 53, ~uint64_t { 0 }),
    };
    for (const auto& blob : blobs)
    {
        GainProcessor reader;
        reader.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        juce::MemoryBlock expected;
        reader.getStateInformation (expected);

        host::restoreComponentState (*instance, blob);
        const auto state = host::componentState (*instance);
        ASSERT_GE (state.getSize(), expected.getSize());
        EXPECT_EQ (juce::MemoryBlock (state.getData(), expected.getSize()), expected) << blob.getSize() << " bytes";
    }

    auto fresh = loadBuiltBundle();
    ASSERT_NE (fresh, nullptr);
    host::restoreComponentState (*fresh, good);
    EXPECT_EQ (host::findParameter (*fresh, "lowbellgain")->getCurrentValueAsText(), "4.00");
}

// The golden record through the bundle, as a host sets and stores values:
// each parameter, set by its id, lands at its offset, and each offset loads
// into the parameter with its id.
TEST (HostedBundle, TheGoldenRecordTravelsUnderTheRightIds)
{
    auto writer = loadBuiltBundle();
    ASSERT_NE (writer, nullptr);
    for (const auto& field : goldenFloats)
        ASSERT_TRUE (host::setParameterFromText (*writer, field.id, field.text)) << field.id;
    ASSERT_TRUE (host::setParameterFromText (*writer, "highbellBypass", "on"));
    const auto written = host::componentState (*writer);
    ASSERT_GE (written.getSize(), 53u);
    for (const auto& field : goldenFloats)
        EXPECT_NEAR (floatAt (written, field.offset), field.value, 1.0e-4f) << field.id;
    for (const auto& toggle : goldenSwitches)
        EXPECT_EQ (written[toggle.offset], juce::String (toggle.id) == "highbellBypass" ? 1 : 0) << toggle.id;

    for (const auto& on : goldenSwitches)
    {
        auto reader = loadBuiltBundle();
        ASSERT_NE (reader, nullptr);
        auto state = goldenRecord (on.offset);
        const auto fresh = host::componentState (*reader);
        state.append (fresh.begin() + 53, fresh.getSize() - 53); // the wrapper's trailer
        host::restoreComponentState (*reader, state);
        for (const auto& field : goldenFloats)
            EXPECT_EQ (host::findParameter (*reader, field.id)->getCurrentValueAsText(), field.text) << field.id;
        for (const auto& toggle : goldenSwitches)
            EXPECT_EQ (host::findParameter (*reader, toggle.id)->getCurrentValueAsText(), toggle.offset == on.offset ? "On" : "Off")
                << toggle.id << " with " << on.id << " on";
    }
}

} // namespace kestrum::test
