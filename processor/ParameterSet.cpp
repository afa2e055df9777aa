#include "ParameterSet.h"

namespace kestrum
{

ParameterSet ParameterSet::createAndRegister (juce::AudioProcessor& processor)
{
    std::array<juce::AudioParameterFloat*, continuousParameterSpecs.size()> continuous {};
    for (size_t i = 0; i < continuousParameterSpecs.size(); ++i)
    {
        const auto& spec = continuousParameterSpecs[i];
        auto parameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { spec.id, parameterVersionHint },
                                                                      spec.name,
                                                                      spec.minimum,
                                                                      spec.maximum,
                                                                      spec.defaultValue);
        continuous[i] = parameter.get();
        processor.addParameter (parameter.release());
    }

    std::array<juce::AudioParameterBool*, switchParameterSpecs.size()> switches {};
    for (size_t i = 0; i < switchParameterSpecs.size(); ++i)
    {
        const auto& spec = switchParameterSpecs[i];
        auto parameter = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { spec.id, parameterVersionHint },
                                                                     spec.name,
                                                                     false);
        switches[i] = parameter.get();
        processor.addParameter (parameter.release());
    }

    return { continuous[0], continuous[1], continuous[2], continuous[3], continuous[4], continuous[5],
             continuous[6], continuous[7], continuous[8], continuous[9], continuous[10], continuous[11],
             switches[0],   switches[1],   switches[2],   switches[3],   switches[4] };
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
