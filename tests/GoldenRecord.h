#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstring>

namespace kestrum::test
{

// A record with a different value in every float field, each on its
// parameter's 0.01 step, written out by byte offset independently of the
// plug-in's own tables: a field read or written under the wrong id shows as
// a value that belongs to another one.
struct GoldenFloat
{
    size_t offset;
    const char* id;
    float value;
    const char* text; // as the host shows it
};

inline constexpr std::array<GoldenFloat, 12> goldenFloats { {
    { 0, "lowbellgain", 1.25f, "1.25" },
    { 4, "lowbellfrequency", 123.0f, "123.00" },
    { 8, "lowbellbandwith", 0.75f, "0.75" },
    { 12, "midbellgain", -2.5f, "-2.50" },
    { 16, "midbellfrequency", 1234.0f, "1234.00" },
    { 20, "midbellbandwith", 4.5f, "4.50" },
    { 24, "highbellgain", 3.75f, "3.75" },
    { 28, "highbellfrequency", 12345.0f, "12345.00" },
    { 32, "highbellbandwith", 8.25f, "8.25" },
    { 36, "highpasscutoff", 55.0f, "55.00" },
    { 40, "lowpasscutoff", 15500.0f, "15500.00" },
    { 44, "tiltgain", -1.5f, "-1.50" },
} };

// The switch bytes after the floats, by offset.
struct GoldenSwitch
{
    size_t offset;
    const char* id;
};

inline constexpr std::array<GoldenSwitch, 5> goldenSwitches { {
    { 48, "gainstageOn" },
    { 49, "lowbellBypass" },
    { 50, "midbellBypass" },
    { 51, "highbellBypass" },
    { 52, "toneBypass" },
} };

// The golden floats with exactly one switch on (the one at `onOffset`), so
// that two switches crossed show as the wrong one on.
inline juce::MemoryBlock goldenRecord (size_t onOffset)
{
    juce::MemoryBlock record (53, true);
    for (const auto& field : goldenFloats)
    {
        uint32_t bits;
        std::memcpy (&bits, &field.value, 4);
        bits = juce::ByteOrder::swapIfBigEndian (bits); // stored little-endian
        std::memcpy (record.begin() + field.offset, &bits, 4);
    }
    record[onOffset] = 1;
    return record;
}

inline float floatAt (const juce::MemoryBlock& record, size_t offset)
{
    uint32_t bits;
    std::memcpy (&bits, record.begin() + offset, 4);
    bits = juce::ByteOrder::swapIfBigEndian (bits);
    float value;
    std::memcpy (&value, &bits, 4);
    return value;
}

} // namespace kestrum::test
