#pragma once

#include "RotaryKnob.h"

namespace kestrum
{

// The twelve knobs of the faceplate: one implementation, each class its own
// constants and artwork. Constructed with (parameter, range minimum, range
// maximum, initial value).
#define KESTRUM_DECLARE_KNOB(Name)                                                                 \
    class Name final : public RotaryKnob                                                           \
    {                                                                                              \
    public:                                                                                        \
        Name (juce::AudioParameterFloat* parameter, float minimum, float maximum, float initial); \
    };

KESTRUM_DECLARE_KNOB (KnobLowBellFreq)
KESTRUM_DECLARE_KNOB (KnobLowBellGain)
KESTRUM_DECLARE_KNOB (KnobLowBellQ)
KESTRUM_DECLARE_KNOB (KnobMidBellFreq)
KESTRUM_DECLARE_KNOB (KnobMidBellGain)
KESTRUM_DECLARE_KNOB (KnobMidBellQ)
KESTRUM_DECLARE_KNOB (KnobHighBellFreq)
KESTRUM_DECLARE_KNOB (KnobHighBellGain)
KESTRUM_DECLARE_KNOB (KnobHighBellQ)
KESTRUM_DECLARE_KNOB (KnobLowPass)
KESTRUM_DECLARE_KNOB (KnobHiPass)
KESTRUM_DECLARE_KNOB (KnobTone)

#undef KESTRUM_DECLARE_KNOB

} // namespace kestrum
