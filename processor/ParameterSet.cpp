#include "ParameterSet.h"

#include "GuardedFloatParameter.h"

namespace kestrum
{

ParameterSet ParameterSet::createAndRegister (juce::AudioProcessor& processor)
{
    for (const auto& spec : continuousParameterSpecs)
        processor.addParameter (new GuardedFloatParameter (juce::ParameterID { spec.id, parameterVersionHint }, spec.name,
                                                           spec.minimum, spec.maximum, spec.defaultValue));
    for (const auto& spec : switchParameterSpecs)
        processor.addParameter (new juce::AudioParameterBool (juce::ParameterID { spec.id, parameterVersionHint }, spec.name, false));

    // Each field by its id, never by its place in the table: reordering the
    // table can then change only the host order, never what a field means.
    ParameterSet set;
    auto withId = [&processor] (auto* kind, const char* id) {
        using Parameter = std::remove_pointer_t<decltype (kind)>;
        for (auto* parameter : processor.getParameters())
            if (auto* typed = dynamic_cast<Parameter*> (parameter); typed != nullptr && typed->getParameterID() == id)
                return typed;
        jassertfalse;
        return static_cast<Parameter*> (nullptr);
    };
    auto floatWithId = [&withId] (const char* id) { return withId (static_cast<juce::AudioParameterFloat*> (nullptr), id); };
    auto switchWithId = [&withId] (const char* id) { return withId (static_cast<juce::AudioParameterBool*> (nullptr), id); };
    set.lowBellFrequency = floatWithId ("lowbellfrequency");
    set.lowBellGain = floatWithId ("lowbellgain");
    set.lowBellBandwidth = floatWithId ("lowbellbandwith");
    set.midBellFrequency = floatWithId ("midbellfrequency");
    set.midBellGain = floatWithId ("midbellgain");
    set.midBellBandwidth = floatWithId ("midbellbandwith");
    set.highBellFrequency = floatWithId ("highbellfrequency");
    set.highBellGain = floatWithId ("highbellgain");
    set.highBellBandwidth = floatWithId ("highbellbandwith");
    set.highPassCutoff = floatWithId ("highpasscutoff");
    set.lowPassCutoff = floatWithId ("lowpasscutoff");
    set.tiltGain = floatWithId ("tiltgain");
    set.lowBellBypass = switchWithId ("lowbellBypass");
    set.midBellBypass = switchWithId ("midbellBypass");
    set.highBellBypass = switchWithId ("highbellBypass");
    set.toneBypass = switchWithId ("toneBypass");
    set.gainStageOn = switchWithId ("gainstageOn");
    return set;
}

juce::AudioParameterFloat* ParameterSet::continuous (juce::StringRef id) const
{
    for (auto* parameter : { lowBellFrequency, lowBellGain, lowBellBandwidth, midBellFrequency, midBellGain, midBellBandwidth,
                             highBellFrequency, highBellGain, highBellBandwidth, highPassCutoff, lowPassCutoff, tiltGain })
        if (parameter->getParameterID() == id)
            return parameter;
    return nullptr;
}

juce::AudioParameterBool* ParameterSet::toggle (juce::StringRef id) const
{
    for (auto* parameter : { lowBellBypass, midBellBypass, highBellBypass, toneBypass, gainStageOn })
        if (parameter->getParameterID() == id)
            return parameter;
    return nullptr;
}

} // namespace kestrum
