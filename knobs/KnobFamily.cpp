/*
 * Holds the constants and artwork that set the faceplate's knobs apart, and defines their
 * constructors. Two helpers build a style from a row of numbers plus one of two picture pairs, a
 * table names one style per knob, and a macro turns each name into a constructor that hands its
 * style to RotaryKnob. The behaviour itself lives in that base class, so tuning a knob means
 * editing its row here.
 */
#include "KnobFamily.h"

#include "KestrumArtwork.h"

namespace kestrum
{
namespace
{
    // The frequency, gain and filter knobs wear the black fluted body and the
    // dark cap; the Q and tone knobs the brown disc and the bright cap.
    KnobStyle fluted (float interval, float defaultValue, bool velocity, float offset, int places, bool oneDecimal)
    {
        // Each picture goes in as a data pointer with its byte count, so replace the two together.
        return { interval, defaultValue, velocity, offset, places, oneDecimal,
                 KestrumArtwork::flutedKnob_svg, KestrumArtwork::flutedKnob_svgSize,
                 KestrumArtwork::darkCap_png, KestrumArtwork::darkCap_pngSize };
    }

    KnobStyle disc (float interval, float defaultValue, bool velocity, float offset, int places, bool oneDecimal)
    {
        return { interval, defaultValue, velocity, offset, places, oneDecimal,
                 KestrumArtwork::discKnob_svg, KestrumArtwork::discKnob_svgSize,
                 KestrumArtwork::brightCap_png, KestrumArtwork::brightCap_pngSize };
    }

    // RotaryKnob sets the slider's decimal places only when this number is zero or more, so a
    // negative one skips the call.
    constexpr int frameworkPlaces = -1;

    //                                       step   default  velocity offset places          one decimal
    const KnobStyle lowBellFreq    = fluted (1.0f,  85.0f,    true,   0.04f, 0,               false);
    // With velocity off, the offset is never passed to the slider. The last column keeps one
    // decimal, so 0 reads "0.0".
    const KnobStyle lowBellGain    = fluted (0.1f,  0.0f,     false,  0.0f,  frameworkPlaces, true);
    // The places column affects only the slider's own hidden text; the readout trims "3.00" to "3"
    // by itself.
    const KnobStyle lowBellQ       = disc   (0.1f,  3.0f,     false,  0.0f,  2,               false);
    const KnobStyle midBellFreq    = fluted (1.0f,  2500.0f,  true,   0.04f, 0,               false);
    const KnobStyle midBellGain    = fluted (0.1f,  0.0f,     false,  0.0f,  frameworkPlaces, true);
    const KnobStyle midBellQ       = disc   (0.1f,  3.0f,     false,  0.0f,  frameworkPlaces, false);
    const KnobStyle highBellFreq   = fluted (1.0f,  15000.0f, true,   0.04f, 1,               false);
    const KnobStyle highBellGain   = fluted (0.1f,  0.0f,     false,  0.0f,  0,               true);
    const KnobStyle highBellQ      = disc   (0.1f,  3.0f,     false,  0.0f,  0,               false);
    const KnobStyle lowPass        = fluted (1.0f,  22000.0f, true,   0.02f, 5,               false);
    const KnobStyle hiPass         = fluted (1.0f,  10.0f,    true,   0.02f, 0,               false);
    const KnobStyle tone           = disc   (0.1f,  0.0f,     true,   0.05f, 0,               true);
} // namespace

#define KESTRUM_DEFINE_KNOB(Name, style)                                                              \
    Name::Name (juce::AudioParameterFloat* parameter, float minimum, float maximum, float initial) \
        : RotaryKnob (style, parameter, minimum, maximum, initial) {}

// Class and style are paired by hand, and a swapped pair would still compile.
KESTRUM_DEFINE_KNOB (KnobLowBellFreq, lowBellFreq)
KESTRUM_DEFINE_KNOB (KnobLowBellGain, lowBellGain)
KESTRUM_DEFINE_KNOB (KnobLowBellQ, lowBellQ)
KESTRUM_DEFINE_KNOB (KnobMidBellFreq, midBellFreq)
KESTRUM_DEFINE_KNOB (KnobMidBellGain, midBellGain)
KESTRUM_DEFINE_KNOB (KnobMidBellQ, midBellQ)
KESTRUM_DEFINE_KNOB (KnobHighBellFreq, highBellFreq)
KESTRUM_DEFINE_KNOB (KnobHighBellGain, highBellGain)
KESTRUM_DEFINE_KNOB (KnobHighBellQ, highBellQ)
KESTRUM_DEFINE_KNOB (KnobLowPass, lowPass)
KESTRUM_DEFINE_KNOB (KnobHiPass, hiPass)
KESTRUM_DEFINE_KNOB (KnobTone, tone)

#undef KESTRUM_DEFINE_KNOB

} // namespace kestrum
