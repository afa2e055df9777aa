#pragma once

#include <array>
#include <cstdint>

namespace kestrum::test
{

// The parameter contract as hosts and stored projects see it, written out
// independently of the plug-in's own table.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* defaultText;
    bool isSwitch;
};

inline constexpr std::array<ExpectedParameter, 17> expectedParameters { {
    { "lowbellfrequency", "Low Filter Frequency", 30, 500, 85, "85.00", false },
    { "lowbellgain", "Low EQ Gain", -15, 15, 0, "0.00", false },
    { "lowbellbandwith", "Low Q Amount", 0.2f, 10, 3, "3.00", false },
    { "midbellfrequency", "Mid Filter Frequency", 200, 10000, 2500, "2500.00", false },
    { "midbellgain", "Mid EQ Gain", -15, 15, 0, "0.00", false },
    { "midbellbandwith", "Mid Q Amount", 0.2f, 10, 3, "3.00", false },
    { "highbellfrequency", "High Filter Frequency", 1000, 22000, 15000, "15000.00", false },
    { "highbellgain", "High EQ Gain", -15, 15, 0, "0.00", false },
    { "highbellbandwith", "High Q Amount", 0.2f, 10, 3, "3.00", false },
    { "highpasscutoff", "Highpass Frequency", 10, 350, 10, "10.00", false },
    { "lowpasscutoff", "Lowpass Frequency", 2000, 22000, 22000, "22000.00", false },
    { "tiltgain", "Tilt EQ Slope", -3, 3, 0, "0.00", false },
    { "lowbellBypass", "Low Band Bypass", 0, 1, 0, "Off", true },
    { "midbellBypass", "Mid Band Bypass", 0, 1, 0, "Off", true },
    { "highbellBypass", "High Band Bypass", 0, 1, 0, "Off", true },
    { "toneBypass", "Tone Control Bypass", 0, 1, 0, "Off", true },
    { "gainstageOn", "-15 Gain stage", 0, 1, 0, "Off", true },
} };

// The 31-bit number the VST3 layer files each id under: multiply by 31 and
// add each character, wrapping at 32 bits, then clear the top bit.
constexpr uint32_t hostNumber (const char* id)
{
    uint32_t hash = 0;
    for (; *id != '\0'; ++id)
        hash = hash * 31u + static_cast<uint32_t> (*id);
    return hash & 0x7fffffffu;
}

} // namespace kestrum::test
