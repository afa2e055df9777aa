// The LV2 bundle loaded through the framework's LV2 hosting, as Linux hosts
// load it, checked against the VST3 bundle: the same parameters, latency,
// sound, state record and factory presets.

#include "ExpectedParameters.h"
#include "ReferenceSettings.h"
#include "TestSupport.h"

#include "processor/RecordLayout.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/PresetFile.h"
#include "tools/host/Render.h"

#include <cstdlib>

namespace kestrum::test
{
namespace
{
    const juce::String pluginUri (KESTRUM_TEST_LV2_URI);

    juce::File builtLv2Bundle() { return juce::File (KESTRUM_TEST_LV2_BUNDLE); }

    // The framework's LV2 host reads the user's LV2 folder first, then the
    // system's, and keeps the first bundle of a URI it finds. Each test runs
    // in a process of its own, with a home folder whose LV2 folder holds
    // only the built bundle: an installed copy (the user's, or the Debian
    // package's) can never stand in for it.
    class HostedLv2 : public testing::Test
    {
    protected:
        void SetUp() override
        {
            home = std::make_unique<juce::TemporaryFile> ("lv2home");
            const auto userFolder = home->getFile().getChildFile (".lv2");
            ASSERT_TRUE (userFolder.createDirectory());
            ASSERT_TRUE (builtLv2Bundle().createSymbolicLink (userFolder.getChildFile (builtLv2Bundle().getFileName()), false));
            ::setenv ("HOME", home->getFile().getFullPathName().toRawUTF8(), 1);
            format = std::make_unique<juce::LV2PluginFormat>();
        }

        void TearDown() override
        {
            format.reset();
            home->getFile().deleteRecursively (false);
        }

        std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 256)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, pluginUri);
            EXPECT_EQ (found.size(), 1) << pluginUri << " not found in " << builtLv2Bundle().getFullPathName();
            if (found.isEmpty())
                return nullptr;
            juce::String error;
            auto instance = format->createInstanceFromDescription (*found[0], rate, block, error);
            EXPECT_NE (instance, nullptr) << error;
            return instance;
        }

        static juce::AudioProcessorParameter* parameterOf (juce::AudioPluginInstance& instance, const juce::String& id)
        {
            for (auto* parameter : instance.getParameters())
                if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter); withId != nullptr
                    && withId->getParameterID().fromLastOccurrenceOf (":", false, false) == id)
                    return parameter;
            return nullptr;
        }

        // The plain value, as the range the module data gives maps it.
        static float plainValueOf (const juce::AudioProcessorParameter& parameter, const ExpectedParameter& expected)
        {
            return expected.minimum + parameter.getValue() * (expected.maximum - expected.minimum);
        }

        static void setPlain (juce::AudioPluginInstance& instance, const char* id, float value)
        {
            const auto& expected = expectedFor (id);
            auto* parameter = parameterOf (instance, id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost ((value - expected.minimum) / (expected.maximum - expected.minimum));
        }

        static const ExpectedParameter& expectedFor (const juce::String& id)
        {
            for (const auto& expected : expectedParameters)
                if (id == expected.id)
                    return expected;
            ADD_FAILURE() << "no expected parameter " << id;
            return expectedParameters[0];
        }

        // The record inside the host's saved LV2 state: the plug-in's state
        // string, in the framework's text form.
        static juce::MemoryBlock recordInLv2State (juce::AudioPluginInstance& instance)
        {
            juce::MemoryBlock saved;
            instance.getStateInformation (saved);
            const auto text = saved.toString();
            const auto key = "<" + pluginUri + ":StateString>";
            EXPECT_TRUE (text.contains (key)) << text;
            const auto literal = text.fromFirstOccurrenceOf (key, false, false).fromFirstOccurrenceOf ("\"", false, false)
                                     .upToFirstOccurrenceOf ("\"", false, false);
            juce::MemoryBlock record;
            EXPECT_TRUE (record.fromBase64Encoding (literal)) << literal;
            return record;
        }

        std::unique_ptr<juce::TemporaryFile> home;
        std::unique_ptr<juce::LV2PluginFormat> format;
    };

    // Runs a few blocks so the host hands over parameter changes and reads
    // the output ports (the latency among them).
    void runSilence (juce::AudioPluginInstance& instance, int block, int blocks = 4)
    {
        juce::AudioBuffer<float> audio (2, block * blocks);
        audio.clear();
        host::processInBlocks (instance, audio, block);
    }
} // namespace

TEST_F (HostedLv2, ShowsTheSeventeenParametersWithTheirNamesRangesAndDefaults)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Corvane Kestrum");
    EXPECT_EQ (instance->getPluginDescription().manufacturerName, "Corvane Plugins");
    // Beside them the host shows the module's enabled port as its bypass.
    ASSERT_EQ (instance->getParameters().size(), (int) expectedParameters.size() + 1);
    for (const auto& expected : expectedParameters)
    {
        auto* parameter = parameterOf (*instance, expected.id);
        ASSERT_NE (parameter, nullptr) << expected.id;
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_NEAR (plainValueOf (*parameter, expected), expected.defaultValue, 1.0e-4f * (expected.maximum - expected.minimum)) << expected.id;
        EXPECT_NEAR (expected.minimum + parameter->getDefaultValue() * (expected.maximum - expected.minimum), expected.defaultValue, 1.0e-3f) << expected.id;
        if (! expected.isSwitch) // the ends of the range, as the host shows them
        {
            EXPECT_NEAR (parameter->getText (0.0f, 100).getFloatValue(), expected.minimum, 1.0e-3f) << expected.id;
            EXPECT_NEAR (parameter->getText (1.0f, 100).getFloatValue(), expected.maximum, 1.0e-3f) << expected.id;
        }
    }
}

TEST_F (HostedLv2, ReportsTheLatencyThroughItsLatencyPort)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        auto instance = load (rate, 512);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (rate, 512);
        runSilence (*instance, 512);
        EXPECT_EQ (instance->getLatencySamples(), 94) << rate;

        auto vst3 = loadBuiltBundle (rate, 512);
        ASSERT_NE (vst3, nullptr);
        vst3->prepareToPlay (rate, 512);
        EXPECT_EQ (instance->getLatencySamples(), host::componentLatency (*vst3)) << rate;
    }
}

TEST_F (HostedLv2, SoundsAsTheVst3ModuleOnTheReferenceSettings)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    // The LV2 host hands the settings over in its first block, so the gain
    // stage ramps in there; both are compared once settled.
    constexpr int settleBlocks = 200;
    for (const auto* signal : { "sine", "noise" })
    {
        const auto input = host::generateSignal ({ signal, 440.0, 0.4, 21 }, rate, 9600);

        // The framework's LV2 host writes its parameters to the ports as it
        // runs, and prepareToPlay() makes a new instance from the ports, so
        // the settings come after it.
        auto lv2 = load (rate, block);
        ASSERT_NE (lv2, nullptr);
        lv2->prepareToPlay (rate, block);
        for (const auto& s : referenceSettings)
            setPlain (*lv2, s.id, s.value);
        runSilence (*lv2, block, settleBlocks);
        auto fromLv2 = input;
        host::processInBlocks (*lv2, fromLv2, block);

        auto vst3 = loadBuiltBundle (rate, block);
        ASSERT_NE (vst3, nullptr);
        for (const auto& s : referenceSettings)
            ASSERT_TRUE (host::setParameterFromText (*vst3, s.id, s.text));
        vst3->prepareToPlay (rate, block);
        runSilence (*vst3, block, settleBlocks);
        auto fromVst3 = input;
        host::processInBlocks (*vst3, fromVst3, block);

        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (fromLv2.getSample (ch, i) - fromVst3.getSample (ch, i)));
        EXPECT_LE (largest, 1.0e-6f) << signal;
        EXPECT_GT (fromLv2.getRMSLevel (0, 4800, 4800), 0.01f) << signal;
    }
}

TEST_F (HostedLv2, SavesTheSameRecordAsTheVst3ModuleAndRestoresIt)
{
    auto lv2 = load();
    ASSERT_NE (lv2, nullptr);
    lv2->prepareToPlay (48000.0, 256); // before the settings, as above
    auto vst3 = loadBuiltBundle();
    ASSERT_NE (vst3, nullptr);
    for (const auto& s : referenceSettings)
    {
        setPlain (*lv2, s.id, s.value);
        ASSERT_TRUE (host::setParameterFromText (*vst3, s.id, s.text));
    }
    setPlain (*lv2, "toneBypass", 1.0f);
    ASSERT_TRUE (host::setParameterFromText (*vst3, "toneBypass", "on"));
    runSilence (*lv2, 256);

    const auto record = recordInLv2State (*lv2);
    const auto component = host::componentState (*vst3);
    ASSERT_EQ (record.getSize(), record::size);
    ASSERT_GE (component.getSize(), record::size);
    EXPECT_EQ (std::memcmp (record.getData(), component.getData(), record::size), 0);

    juce::MemoryBlock saved;
    lv2->getStateInformation (saved);
    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (48000.0, 256);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    runSilence (*restored, 256);
    for (const auto& expected : expectedParameters)
        EXPECT_EQ (parameterOf (*restored, expected.id)->getValue(), parameterOf (*lv2, expected.id)->getValue()) << expected.id;
    EXPECT_EQ (recordInLv2State (*restored), record);
}

TEST_F (HostedLv2, OffersTheFactoryPresetsWithTheVst3PresetsValues)
{
    auto lv2 = load();
    ASSERT_NE (lv2, nullptr);
    lv2->prepareToPlay (48000.0, 256);
    const auto folder = juce::File (KESTRUM_TEST_PRESETS);
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    ASSERT_EQ (lv2->getNumPrograms(), files.size());
    ASSERT_GE (files.size(), 8);

    for (int program = 0; program < lv2->getNumPrograms(); ++program)
    {
        const auto name = lv2->getProgramName (program);
        juce::MemoryBlock preset;
        ASSERT_TRUE (folder.getChildFile (name + ".vstpreset").loadFileAsData (preset)) << name;
        auto vst3 = loadBuiltBundle();
        ASSERT_NE (vst3, nullptr);
        ASSERT_TRUE (host::loadPreset (*vst3, preset)) << name;

        lv2->setCurrentProgram (program);
        runSilence (*lv2, 256);
        for (const auto& expected : expectedParameters)
        {
            const auto* fromLv2 = parameterOf (*lv2, expected.id);
            const auto* fromVst3 = host::findParameter (*vst3, expected.id);
            EXPECT_NEAR (plainValueOf (*fromLv2, expected), plainValueOf (*fromVst3, expected),
                         1.0e-5f * (expected.maximum - expected.minimum)) << name << ": " << expected.id;
        }
    }
}

} // namespace kestrum::test
