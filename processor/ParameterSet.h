#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace kestrum
{

// Non-owning pointers to the seventeen parameters, in table order and under
// the names the processor's own code uses; the processor's parameter list
// owns the objects.
struct ParameterSet
{
    std::array<juce::AudioParameterFloat*, continuousParameters.size()> continuousInTableOrder {};
    std::array<juce::AudioParameterBool*, switchParameters.size()> switchesInTableOrder {};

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

    // Creates the seventeen parameters from the table, registers them in its
    // order (the host's) and binds each field to the parameter whose block setting it names.
    static ParameterSet createAndRegister (juce::AudioProcessor& processor);

    // The parameter that carries `id`, or null.
    juce::AudioParameterFloat* continuous (juce::StringRef id) const;
    juce::AudioParameterBool* toggle (juce::StringRef id) const;

    // The parameters' current values, as one block sees them.
    ChainSettings settings() const noexcept;
};

} // namespace kestrum
