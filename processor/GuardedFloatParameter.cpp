#include "GuardedFloatParameter.h"

namespace kestrum
{

juce::NormalisableRange<float> GuardedFloatParameter::guardedRange (float minimum, float maximum, const GuardedFloatParameter* self)
{
    // The framework's linear mapping, written out so that a NaN (which its
    // clamp lets through) can be answered with the current value.
    juce::NormalisableRange<float> range (
        minimum,
        maximum,
        [self] (float start, float end, float proportion) {
            return std::isfinite (proportion) ? start + (end - start) * proportion : self->get();
        },
        [] (float start, float end, float value) { return (value - start) / (end - start); });
    range.interval = 0.01f; // what the framework's (min, max, default) form uses
    return range;
}

GuardedFloatParameter::GuardedFloatParameter (const juce::ParameterID& id, const juce::String& name, float minimum,
                                              float maximum, float defaultValue)
    : juce::AudioParameterFloat (id, name, guardedRange (minimum, maximum, this), defaultValue,
                                 juce::AudioParameterFloatAttributes().withValueFromStringFunction ([this] (const juce::String& text) {
                                     const float typed = text.getFloatValue();
                                     return std::isfinite (typed) ? typed : get();
                                 }))
{
}

} // namespace kestrum
