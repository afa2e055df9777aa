// The unit of each parameter's LV2 control port, from the parameter table:
// hosts that show port units read "Hz" and "dB" where the faceplate does.
// The parameters themselves keep no unit label, as VST3 hosts know them.

#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>

namespace juce::lv2_client
{
String getLv2PortUnit (const AudioProcessorParameter& parameter);

String getLv2PortUnit (const AudioProcessorParameter& parameter)
{
    const auto* withId = dynamic_cast<const AudioProcessorParameterWithID*> (&parameter);
    const auto* row = withId != nullptr ? kestrum::findContinuousParameter (withId->getParameterID().toStdString()) : nullptr;
    if (row == nullptr)
        return {};
    const std::string_view unit (row->unit);
    if (unit == "Hz")
        return "units:hz";
    if (unit == "dB")
        return "units:db";
    return {};
}
} // namespace juce::lv2_client
