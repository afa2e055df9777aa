#pragma once

#include "knobs/RotaryKnob.h"

#include <array>
#include <memory>

namespace kestrum
{

// How each faceplate knob looks and handles, by the id of the parameter it
// turns; its range, default and unit are the parameter's own.
struct KnobLook
{
    const char* name; // the knob component's name
    enum class Body { fluted, disc } body; // fluted: black body, dark cap; disc: brown disc, bright cap
    const char* id;
    bool velocityMode;
    float velocityOffset;
    int decimalPlaces;      // for the invisible slider text; frameworkPlaces leaves it alone
    bool oneDecimalReadout;
};

inline constexpr int frameworkPlaces = -1;

// In faceplate order: the three band columns (frequency, gain, Q), then
// low-pass, high-pass and tone.
inline constexpr std::array<KnobLook, 12> knobLooks { {
    //  name               body                     id                   velocity offset places           one decimal
    { "KnobLowBellFreq",  KnobLook::Body::fluted,  "lowbellfrequency",  true,  0.04f, 0,               false },
    { "KnobLowBellGain",  KnobLook::Body::fluted,  "lowbellgain",       false, 0.0f,  frameworkPlaces, true },
    { "KnobLowBellQ",     KnobLook::Body::disc,    "lowbellbandwith",   false, 0.0f,  2,               false },
    { "KnobMidBellFreq",  KnobLook::Body::fluted,  "midbellfrequency",  true,  0.04f, 0,               false },
    { "KnobMidBellGain",  KnobLook::Body::fluted,  "midbellgain",       false, 0.0f,  frameworkPlaces, true },
    { "KnobMidBellQ",     KnobLook::Body::disc,    "midbellbandwith",   false, 0.0f,  frameworkPlaces, false },
    { "KnobHighBellFreq", KnobLook::Body::fluted,  "highbellfrequency", true,  0.04f, 1,               false },
    { "KnobHighBellGain", KnobLook::Body::fluted,  "highbellgain",      false, 0.0f,  0,               true },
    { "KnobHighBellQ",    KnobLook::Body::disc,    "highbellbandwith",  false, 0.0f,  0,               false },
    { "KnobLowPass",      KnobLook::Body::fluted,  "lowpasscutoff",     true,  0.02f, 5,               false },
    { "KnobHiPass",       KnobLook::Body::fluted,  "highpasscutoff",    true,  0.02f, 0,               false },
    { "KnobTone",         KnobLook::Body::disc,    "tiltgain",          true,  0.05f, 0,               true },
} };

// The faceplate knob for one of the twelve continuous parameters, with its
// look, its step and unit from the parameter table and the shared artwork.
// Message thread only (the artwork is decoded on first use).
std::unique_ptr<RotaryKnob> makeFaceplateKnob (juce::AudioParameterFloat& parameter);

} // namespace kestrum
