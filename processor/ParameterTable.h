#pragma once

#include "dsp/ChainSettings.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace kestrum
{

// The seventeen host-visible parameters, framework-free: the processor
// registers them from here, the block settings, the saved record and the
// faceplate's knobs are filled by looping over these rows, and the host tool
// finds the string ids behind the numbers hosts see here.
//
// The ids are a contract with stored projects: hosts file automation under a
// hash of the id, so a single changed letter orphans every saved automation
// lane. "bandwith" is spelt as hosts have always known it and stays frozen.
// The index in each table is the host's parameter order: the twelve
// continuous parameters, then the five switches.

struct ContinuousParameter
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
    const char* unit;   // what the value counts, for typed entry and readouts; hosts see no unit label
    float knobStep;     // the faceplate knob's step; the parameter itself moves in 0.01 steps
    size_t recordOffset; // the byte where its float starts in the saved record (fixed for good)
    float& (*setting) (ChainSettings&) noexcept; // where a block's settings take its value
};

struct SwitchParameter
{
    const char* id;
    const char* name;
    size_t recordByte;  // its byte in the saved record (fixed for good)
    bool& (*setting) (ChainSettings&) noexcept;
};

namespace parameter_fields
{
    template <size_t band>
    float& bellFrequency (ChainSettings& s) noexcept { return s.bells[band].frequency; }
    template <size_t band>
    float& bellGain (ChainSettings& s) noexcept { return s.bells[band].gainDb; }
    template <size_t band>
    float& bellBandwidth (ChainSettings& s) noexcept { return s.bells[band].bandwidth; }
    template <size_t band>
    bool& bellBypassed (ChainSettings& s) noexcept { return s.bells[band].bypassed; }
    inline float& highPassCutoff (ChainSettings& s) noexcept { return s.highPassCutoff; }
    inline float& lowPassCutoff (ChainSettings& s) noexcept { return s.lowPassCutoff; }
    inline float& tilt (ChainSettings& s) noexcept { return s.tiltDb; }
    inline bool& toneBypassed (ChainSettings& s) noexcept { return s.toneBypassed; }
    inline bool& gainStageOn (ChainSettings& s) noexcept { return s.gainStageOn; }
} // namespace parameter_fields

// The saved record lists each band's gain before its frequency and Q.
inline constexpr std::array<ContinuousParameter, 12> continuousParameters { {
    //  id                   name                     min      max       default   unit  step  offset  setting
    { "lowbellfrequency",  "Low Filter Frequency",   30.0f,   500.0f,   85.0f,    "Hz", 1.0f, 4,    parameter_fields::bellFrequency<0> },
    { "lowbellgain",       "Low EQ Gain",           -15.0f,   15.0f,    0.0f,     "dB", 0.1f, 0,    parameter_fields::bellGain<0> },
    { "lowbellbandwith",   "Low Q Amount",           0.2f,    10.0f,    3.0f,     "",   0.1f, 8,    parameter_fields::bellBandwidth<0> },
    { "midbellfrequency",  "Mid Filter Frequency",   200.0f,  10000.0f, 2500.0f,  "Hz", 1.0f, 16,   parameter_fields::bellFrequency<1> },
    { "midbellgain",       "Mid EQ Gain",           -15.0f,   15.0f,    0.0f,     "dB", 0.1f, 12,   parameter_fields::bellGain<1> },
    { "midbellbandwith",   "Mid Q Amount",           0.2f,    10.0f,    3.0f,     "",   0.1f, 20,   parameter_fields::bellBandwidth<1> },
    { "highbellfrequency", "High Filter Frequency",  1000.0f, 22000.0f, 15000.0f, "Hz", 1.0f, 28,   parameter_fields::bellFrequency<2> },
    { "highbellgain",      "High EQ Gain",          -15.0f,   15.0f,    0.0f,     "dB", 0.1f, 24,   parameter_fields::bellGain<2> },
    { "highbellbandwith",  "High Q Amount",          0.2f,    10.0f,    3.0f,     "",   0.1f, 32,   parameter_fields::bellBandwidth<2> },
    { "highpasscutoff",    "Highpass Frequency",     10.0f,   350.0f,   10.0f,    "Hz", 1.0f, 36,   parameter_fields::highPassCutoff },
    { "lowpasscutoff",     "Lowpass Frequency",      2000.0f, 22000.0f, 22000.0f, "Hz", 1.0f, 40,   parameter_fields::lowPassCutoff },
    { "tiltgain",          "Tilt EQ Slope",         -3.0f,    3.0f,     0.0f,     "dB", 0.1f, 44,   parameter_fields::tilt },
} };

// All five switches default to off. The gain-stage byte comes straight
// after the floats; the bypass bytes were added after it.
inline constexpr std::array<SwitchParameter, 5> switchParameters { {
    { "lowbellBypass",  "Low Band Bypass",     49, parameter_fields::bellBypassed<0> },
    { "midbellBypass",  "Mid Band Bypass",     50, parameter_fields::bellBypassed<1> },
    { "highbellBypass", "High Band Bypass",    51, parameter_fields::bellBypassed<2> },
    { "toneBypass",     "Tone Control Bypass", 52, parameter_fields::toneBypassed },
    { "gainstageOn",    "-15 Gain stage",      48, parameter_fields::gainStageOn },
} };

inline constexpr int parameterVersionHint = 1;

// The row with `id`, or null.
constexpr const ContinuousParameter* findContinuousParameter (std::string_view id) noexcept
{
    for (const auto& row : continuousParameters)
        if (id == row.id)
            return &row;
    return nullptr;
}

constexpr const SwitchParameter* findSwitchParameter (std::string_view id) noexcept
{
    for (const auto& row : switchParameters)
        if (id == row.id)
            return &row;
    return nullptr;
}

} // namespace kestrum
