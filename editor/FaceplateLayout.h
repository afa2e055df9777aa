#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace kestrum::layout
{

// Where everything sits on the 800 x 600 faceplate, in editor pixels. The
// artwork generator draws the knob wells, value windows and button discs
// from the same numbers, so the printed plate and the controls line up.
struct Bounds
{
    int x, y, width, height;
};

inline constexpr int editorWidth = 800;
inline constexpr int editorHeight = 600;
inline constexpr int knobSize = 120;

// Knob positions (their top-left corners) and readout windows, each under
// the id of the parameter it turns: low, mid and high band columns
// (frequency, gain, Q), then low-pass, high-pass and tone. The editor finds
// a knob's place by its parameter's id.
struct KnobPlace
{
    const char* id;
    int x, y;
    Bounds readout;
    bool centredReadout;
};

inline constexpr std::array<KnobPlace, 12> knobPlaces { {
    { "lowbellfrequency", 95, 134, { 80, 230, 50, 20 }, false },
    { "lowbellgain", 95, 278, { 68, 375, 50, 20 }, true },
    { "lowbellbandwith", 95, 415, { 70, 460, 50, 20 }, false },
    { "midbellfrequency", 258, 134, { 227, 230, 50, 20 }, false },
    { "midbellgain", 258, 278, { 224, 355, 50, 20 }, false },
    { "midbellbandwith", 258, 415, { 230, 460, 50, 20 }, false },
    { "highbellfrequency", 426, 134, { 391, 230, 50, 20 }, false },
    { "highbellgain", 426, 278, { 387, 355, 50, 20 }, false },
    { "highbellbandwith", 426, 415, { 390, 460, 50, 20 }, false },
    { "lowpasscutoff", 582, 134, { 550, 230, 50, 25 }, true },
    { "highpasscutoff", 582, 278, { 545, 357, 50, 20 }, false },
    { "tiltgain", 582, 415, { 542, 460, 50, 20 }, true },
} };

// The lit buttons, each under the id of the switch it flips: low, mid and
// high band bypass, tone bypass, gain stage.
struct ButtonPlace : Bounds
{
    const char* id;
};

inline constexpr std::array<ButtonPlace, 5> buttonBounds { {
    { { 62, 490, 34, 34 }, "lowbellBypass" },
    { { 226, 490, 34, 34 }, "midbellBypass" },
    { { 388, 490, 34, 34 }, "highbellBypass" },
    { { 546, 490, 34, 34 }, "toneBypass" },
    { { 521, 81, 22, 22 }, "gainstageOn" },
} };

template <typename Place, size_t count>
const Place* placeFor (const std::array<Place, count>& places, juce::StringRef id)
{
    for (const auto& place : places)
        if (id == juce::StringRef (place.id))
            return &place;
    return nullptr;
}

inline constexpr Bounds versionLabelBounds { 10, 10, 780, 30 };

} // namespace kestrum::layout
