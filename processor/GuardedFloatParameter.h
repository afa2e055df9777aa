#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrum
{

// A continuous parameter that ignores a non-finite value from outside: a
// NaN normalised value, or a text such as "nan" or "inf", leaves the
// parameter as it was instead of storing NaN (which would reach the sound
// and every saved project). Otherwise it is the framework's own float
// parameter with a linear range in steps of 0.01, to the bit. The check
// runs where the framework converts the value, on whichever thread sets
// it, without a lock.
class GuardedFloatParameter : public juce::AudioParameterFloat
{
public:
    GuardedFloatParameter (const juce::ParameterID& id, const juce::String& name, float minimum, float maximum, float defaultValue);

private:
    static juce::NormalisableRange<float> guardedRange (float minimum, float maximum, const GuardedFloatParameter* self);
};

} // namespace kestrum
