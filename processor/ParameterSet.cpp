#include "ParameterSet.h"

#include "GuardedFloatParameter.h"

namespace kestrum
{

ParameterSet ParameterSet::createAndRegister (juce::AudioProcessor& processor)
{
    ParameterSet set;
    for (size_t i = 0; i < continuousParameters.size(); ++i)
    {
        const auto& row = continuousParameters[i];
        auto* parameter = new GuardedFloatParameter (juce::ParameterID { row.id, parameterVersionHint }, row.name,
                                                     row.minimum, row.maximum, row.defaultValue);
        processor.addParameter (parameter);
        set.continuousInTableOrder[i] = parameter;
    }
    for (size_t i = 0; i < switchParameters.size(); ++i)
    {
        const auto& row = switchParameters[i];
        auto* parameter = new juce::AudioParameterBool (juce::ParameterID { row.id, parameterVersionHint }, row.name, false);
        processor.addParameter (parameter);
        set.switchesInTableOrder[i] = parameter;
    }

    // Each field by its id, never by its place in the table: reordering the
    // table can then change only the host order, never what a field means.
    set.lowBellFrequency = set.continuous ("lowbellfrequency");
    set.lowBellGain = set.continuous ("lowbellgain");
    set.lowBellBandwidth = set.continuous ("lowbellbandwith");
    set.midBellFrequency = set.continuous ("midbellfrequency");
    set.midBellGain = set.continuous ("midbellgain");
    set.midBellBandwidth = set.continuous ("midbellbandwith");
    set.highBellFrequency = set.continuous ("highbellfrequency");
    set.highBellGain = set.continuous ("highbellgain");
    set.highBellBandwidth = set.continuous ("highbellbandwith");
    set.highPassCutoff = set.continuous ("highpasscutoff");
    set.lowPassCutoff = set.continuous ("lowpasscutoff");
    set.tiltGain = set.continuous ("tiltgain");
    set.lowBellBypass = set.toggle ("lowbellBypass");
    set.midBellBypass = set.toggle ("midbellBypass");
    set.highBellBypass = set.toggle ("highbellBypass");
    set.toneBypass = set.toggle ("toneBypass");
    set.gainStageOn = set.toggle ("gainstageOn");
    for (const auto* bound : { set.lowBellFrequency, set.lowBellGain, set.lowBellBandwidth, set.midBellFrequency, set.midBellGain,
                               set.midBellBandwidth, set.highBellFrequency, set.highBellGain, set.highBellBandwidth,
                               set.highPassCutoff, set.lowPassCutoff, set.tiltGain })
        jassertquiet (bound != nullptr);
    for (const auto* bound : { set.lowBellBypass, set.midBellBypass, set.highBellBypass, set.toneBypass, set.gainStageOn })
        jassertquiet (bound != nullptr);
    return set;
}

juce::AudioParameterFloat* ParameterSet::continuous (juce::StringRef id) const
{
    for (auto* parameter : continuousInTableOrder)
        if (parameter->getParameterID() == id)
            return parameter;
    return nullptr;
}

juce::AudioParameterBool* ParameterSet::toggle (juce::StringRef id) const
{
    for (auto* parameter : switchesInTableOrder)
        if (parameter->getParameterID() == id)
            return parameter;
    return nullptr;
}

ChainSettings ParameterSet::settings() const noexcept
{
    ChainSettings settings;
    for (size_t i = 0; i < continuousParameters.size(); ++i)
        continuousParameters[i].setting (settings) = continuousInTableOrder[i]->get();
    for (size_t i = 0; i < switchParameters.size(); ++i)
        switchParameters[i].setting (settings) = switchesInTableOrder[i]->get();
    return settings;
}

} // namespace kestrum
