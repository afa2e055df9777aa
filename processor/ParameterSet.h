#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace kestrum
{

// One row of the host-visible parameter table. The ids are a contract with
// stored projects: hosts file automation under a hash of the id, so a single
// changed letter orphans every saved automation lane.
struct ContinuousParameterSpec
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
    const char* unit; // what the value counts; hosts see no unit label
};

struct SwitchParameterSpec
{
    const char* id;
    const char* name;
};

// Host order: the index in these tables is the host's parameter index.
inline constexpr std::array<ContinuousParameterSpec, 12> continuousParameterSpecs { {
    { "lowbellfrequency", "Low Filter Frequency", 30.0f, 500.0f, 85.0f, "Hz" },
    { "lowbellgain", "Low EQ Gain", -15.0f, 15.0f, 0.0f, "dB" },
    { "lowbellbandwith", "Low Q Amount", 0.2f, 10.0f, 3.0f, "" },
    { "midbellfrequency", "Mid Filter Frequency", 200.0f, 10000.0f, 2500.0f, "Hz" },
    { "midbellgain", "Mid EQ Gain", -15.0f, 15.0f, 0.0f, "dB" },
    { "midbellbandwith", "Mid Q Amount", 0.2f, 10.0f, 3.0f, "" },
    { "highbellfrequency", "High Filter Frequency", 1000.0f, 22000.0f, 15000.0f, "Hz" },
    { "highbellgain", "High EQ Gain", -15.0f, 15.0f, 0.0f, "dB" },
    { "highbellbandwith", "High Q Amount", 0.2f, 10.0f, 3.0f, "" },
    { "highpasscutoff", "Highpass Frequency", 10.0f, 350.0f, 10.0f, "Hz" },
    { "lowpasscutoff", "Lowpass Frequency", 2000.0f, 22000.0f, 22000.0f, "Hz" },
    { "tiltgain", "Tilt EQ Slope", -3.0f, 3.0f, 0.0f, "dB" },
} };

// All five switches default to off.
inline constexpr std::array<SwitchParameterSpec, 5> switchParameterSpecs { {
    { "lowbellBypass", "Low Band Bypass" },
    { "midbellBypass", "Mid Band Bypass" },
    { "highbellBypass", "High Band Bypass" },
    { "toneBypass", "Tone Control Bypass" },
    { "gainstageOn", "-15 Gain stage" },
} };

inline constexpr int parameterVersionHint = 1;

// Non-owning pointers to the seventeen parameters; the processor's parameter
// list owns the objects.
struct ParameterSet
{
    juce::AudioParameterFloat* lowBellFrequency = nullptr;
    juce::AudioParameterFloat* lowBellGain = nullptr;
    juce::AudioParameterFloat* lowBellBandwidth = nullptr;
    juce::AudioParameterFloat* midBellFrequency = nullptr;
    juce::AudioParameterFloat* midBellGain = nullptr;
    juce::AudioParameterFloat* midBellBandwidth = nullptr;
    juce::AudioParameterFloat* highBellFrequency = nullptr;
    juce::AudioParameterFloat* highBellGain = nullptr;
    juce::AudioParameterFloat* highBellBandwidth = nullptr;
    juce::AudioParameterFloat* highPassCutoff = nullptr;
    juce::AudioParameterFloat* lowPassCutoff = nullptr;
    juce::AudioParameterFloat* tiltGain = nullptr;

    juce::AudioParameterBool* lowBellBypass = nullptr;
    juce::AudioParameterBool* midBellBypass = nullptr;
    juce::AudioParameterBool* highBellBypass = nullptr;
    juce::AudioParameterBool* toneBypass = nullptr;
    juce::AudioParameterBool* gainStageOn = nullptr;

    // Creates the seventeen parameters in host order, registers them and
    // binds each field to the parameter with its id.
    static ParameterSet createAndRegister (juce::AudioProcessor& processor);

    // The parameter that carries `id`, or null.
    juce::AudioParameterFloat* continuous (juce::StringRef id) const;
    juce::AudioParameterBool* toggle (juce::StringRef id) const;
};

// The table row of a continuous parameter, or null.
inline const ContinuousParameterSpec* findContinuousSpec (juce::StringRef id)
{
    for (const auto& spec : continuousParameterSpecs)
        if (id == juce::StringRef (spec.id))
            return &spec;
    return nullptr;
}

} // namespace kestrum
