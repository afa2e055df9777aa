/*
 * Reads a VST3 preset's bytes by hand to lift out one chunk, and moves whole presets in and out of
 * a plug-in instance through JUCE's extensions visitor. The parsing works on bytes alone and needs
 * no instance. Saving and loading share one visitor, whose toLoad pointer picks the direction.
 */
#include "PresetFile.h"

namespace kestrum::host
{
namespace
{
    // The fields start at 0, 4, 8 and 40, which makes 48 bytes; neither a chunk nor the list may
    // start before that.
    constexpr size_t headerSize = 4 + 4 + 32 + 8;

    template <typename Integer>
    Integer readLittleEndian (const juce::MemoryBlock& data, size_t offset)
    {
        // Byte i is shifted up by 8 * i, whatever the machine's own byte order: 30 01 00 00 gives
        // 0x130. Nothing is bounds-checked here, so callers must do that first.
        Integer value = 0;
        for (size_t i = 0; i < sizeof (Integer); ++i)
            value |= static_cast<Integer> (static_cast<uint8_t> (data[offset + i])) << (8 * i);
        return value;
    }

    // The host's VST3 side, reached through the instance's extensions.
    struct PresetAccess final : juce::ExtensionsVisitor
    {
        // Called from within getExtensions when the instance is a VST3 one. Otherwise loaded stays
        // false and written stays empty, which is what the callers then report.
        void visitVST3Client (const VST3Client& client) override
        {
            if (toLoad != nullptr)
                loaded = client.setPreset (*toLoad);
            else
                written = client.getPreset();
        }

        const juce::MemoryBlock* toLoad = nullptr;
        bool loaded = false;
        juce::MemoryBlock written;
    };
} // namespace

bool looksLikePreset (const juce::MemoryBlock& data)
{
    return data.getSize() >= 4 && std::memcmp (data.getData(), "VST3", 4) == 0;
}

juce::Result componentChunkOf (const juce::MemoryBlock& preset, juce::MemoryBlock& component)
{
    const auto size = preset.getSize();
    if (! looksLikePreset (preset) || size < headerSize)
        return juce::Result::fail ("not a VST3 preset (it is shorter than the preset header)");
    if (readLittleEndian<int32_t> (preset, 4) != 1)
        return juce::Result::fail ("a VST3 preset of an unknown version");
    for (size_t i = 8; i < 40; ++i)
        if (! juce::CharacterFunctions::isLetterOrDigit (static_cast<juce::juce_wchar> (preset[i])))
            return juce::Result::fail ("a VST3 preset whose class id is not 32 hex characters");

    const auto listOffset = readLittleEndian<uint64_t> (preset, 40);
    // The order matters: listOffset must be known not to exceed size before the unsigned
    // subtraction, which would wrap. The 8 bytes are the list's id and count.
    if (listOffset < headerSize || listOffset > size || size - listOffset < 8 || std::memcmp (preset.begin() + listOffset, "List", 4) != 0)
        return juce::Result::fail ("a VST3 preset whose chunk list is missing or lies outside the file");
    const auto count = readLittleEndian<uint32_t> (preset, static_cast<size_t> (listOffset) + 4);
    constexpr size_t entrySize = 4 + 8 + 8;
    // Dividing the space left avoids a product that could overflow: 48 bytes from the list's start
    // hold (48 - 8) / 20 = 2 entries.
    if (count > (size - listOffset - 8) / entrySize)
        return juce::Result::fail ("a VST3 preset whose chunk list claims more entries than the file holds");

    for (uint32_t e = 0; e < count; ++e)
    {
        const auto entry = static_cast<size_t> (listOffset) + 8 + e * entrySize;
        if (std::memcmp (preset.begin() + entry, "Comp", 4) != 0)
            continue;
        const auto offset = readLittleEndian<uint64_t> (preset, entry + 4);
        const auto length = readLittleEndian<uint64_t> (preset, entry + 12);
        // Compares length with the space before the list, since offset + length could wrap. With
        // the list at 148, a chunk at 48 may have up to 100 bytes.
        if (offset < headerSize || offset > listOffset || length > listOffset - offset)
            return juce::Result::fail ("a VST3 preset whose component chunk lies outside the file");
        // The first matching entry wins, and component is left untouched on every failure.
        component.replaceAll (preset.begin() + offset, static_cast<size_t> (length));
        return juce::Result::ok();
    }
    return juce::Result::fail ("a VST3 preset without a component chunk");
}

juce::MemoryBlock presetOf (juce::AudioPluginInstance& instance)
{
    PresetAccess access;
    instance.getExtensions (access);
    return access.written;
}

bool loadPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset)
{
    PresetAccess access;
    access.toLoad = &preset;
    instance.getExtensions (access);
    if (! access.loaded)
        return false;

    // The plug-in tells its host that the values changed once the load has
    // returned, from its own message loop, which a command-line run never
    // waits for: the values are read back now, through a state round trip.
    juce::MemoryBlock loaded;
    instance.getStateInformation (loaded);
    instance.setStateInformation (loaded.getData(), static_cast<int> (loaded.getSize()));
    return true;
}

} // namespace kestrum::host
