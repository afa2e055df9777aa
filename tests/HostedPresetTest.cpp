// The factory presets, loaded through the built bundle as a host's preset
// browser loads them: each gives exactly the settings it is written down
// with, and the defaults everywhere else.

#include "TestSupport.h"

#include "tools/host/PresetFile.h"

namespace kestrum::test
{
namespace
{
    struct FactoryPreset
    {
        juce::String name;
        std::map<juce::String, juce::String> settings; // id -> value as --set takes it
    };

    std::vector<FactoryPreset> factoryPresets()
    {
        std::vector<FactoryPreset> presets;
        const auto folder = juce::File (KESTRUM_TEST_PRESETS);
        for (const auto& line : juce::StringArray::fromLines (folder.getChildFile ("factory-presets.txt").loadFileAsString()))
        {
            if (line.startsWithChar ('#') || ! line.contains ("|"))
                continue;
            FactoryPreset preset { line.upToFirstOccurrenceOf ("|", false, false).trim(), {} };
            for (const auto& setting : juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("|", false, false), " ", ""))
                if (setting.contains ("="))
                    preset.settings[setting.upToFirstOccurrenceOf ("=", false, false)] = setting.fromFirstOccurrenceOf ("=", false, false);
            presets.push_back (preset);
        }
        return presets;
    }
} // namespace

TEST (FactoryPresets, EachLoadsThroughTheBundleWithItsSettings)
{
    const auto presets = factoryPresets();
    ASSERT_GE (presets.size(), 8u);
    for (const auto& preset : presets)
    {
        auto instance = loadBuiltBundle();
        ASSERT_NE (instance, nullptr);
        auto reference = loadBuiltBundle(); // what the settings give when set one by one
        for (const auto& [id, value] : preset.settings)
            ASSERT_TRUE (host::setParameterFromText (*reference, id, value).wasOk()) << preset.name << ": " << id;

        juce::MemoryBlock file;
        ASSERT_TRUE (juce::File (KESTRUM_TEST_PRESETS).getChildFile (preset.name + ".vstpreset").loadFileAsData (file)) << preset.name;
        juce::MemoryBlock component;
        EXPECT_TRUE (host::componentChunkOf (file, component).wasOk()) << preset.name;
        ASSERT_TRUE (host::loadPreset (*instance, file)) << preset.name;

        for (const auto& id : host::parameterIds())
        {
            auto* loaded = host::findParameter (*instance, id);
            auto* expected = host::findParameter (*reference, id);
            ASSERT_NE (loaded, nullptr) << id;
            EXPECT_EQ (loaded->getValue(), expected->getValue()) << preset.name << ": " << id;
        }
        EXPECT_EQ (host::componentState (*instance), host::componentState (*reference)) << preset.name;
    }

    // Nothing in the folder that the list does not name.
    for (const auto& file : juce::File (KESTRUM_TEST_PRESETS).findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        EXPECT_TRUE (std::any_of (presets.begin(), presets.end(), [&] (const auto& p) { return p.name == file.getFileNameWithoutExtension(); }))
            << file.getFileName();
}

// A damaged preset gets an answer, never a read outside the file: every cut
// of a factory preset and a thousand random corruptions of it.
TEST (FactoryPresets, DamagedPresetsAreReadWithinTheirBytes)
{
    juce::MemoryBlock preset;
    ASSERT_TRUE (juce::File (KESTRUM_TEST_PRESETS).getChildFile ("Gentle Air.vstpreset").loadFileAsData (preset));
    juce::MemoryBlock component;
    ASSERT_TRUE (host::componentChunkOf (preset, component).wasOk());
    EXPECT_EQ (component.getSize(), 113u);

    const auto listAt = static_cast<size_t> (static_cast<uint8_t> (preset[40]));
    for (size_t length = 0; length < preset.getSize(); ++length)
    {
        juce::MemoryBlock cut (preset.getData(), length), chunk;
        // Cut inside the list the preset is refused; cut after the
        // component chunk's entry, it may still be read, but only from
        // within the bytes there are.
        const auto result = host::componentChunkOf (cut, chunk);
        EXPECT_TRUE (result.failed() || (length > listAt && chunk.getSize() <= length)) << length;
    }

    juce::Random random (5);
    for (int round = 0; round < 1000; ++round)
    {
        auto damaged = preset;
        for (int flips = 0; flips < 4; ++flips)
            damaged[static_cast<size_t> (random.nextInt (static_cast<int> (damaged.getSize())))] = static_cast<char> (random.nextInt (256));
        juce::MemoryBlock chunk;
        const bool read = host::componentChunkOf (damaged, chunk).wasOk();
        EXPECT_TRUE (! read || chunk.getSize() <= damaged.getSize());
    }
}

} // namespace kestrum::test
