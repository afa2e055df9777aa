#pragma once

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

// Knob positions (their top-left corners) and readout windows, in the
// editor's child order: low, mid and high band columns (frequency, gain, Q),
// then low-pass, high-pass and tone.
struct KnobPlace
{
    int x, y;
    Bounds readout;
    bool centredReadout;
};

inline constexpr std::array<KnobPlace, 12> knobPlaces { {
    { 95, 134, { 80, 230, 50, 20 }, false },
    { 95, 278, { 68, 375, 50, 20 }, true },
    { 95, 415, { 70, 460, 50, 20 }, false },
    { 258, 134, { 227, 230, 50, 20 }, false },
    { 258, 278, { 224, 355, 50, 20 }, false },
    { 258, 415, { 230, 460, 50, 20 }, false },
    { 426, 134, { 391, 230, 50, 20 }, false },
    { 426, 278, { 387, 355, 50, 20 }, false },
    { 426, 415, { 390, 460, 50, 20 }, false },
    { 582, 134, { 550, 230, 50, 25 }, true },
    { 582, 278, { 545, 357, 50, 20 }, false },
    { 582, 415, { 542, 460, 50, 20 }, true },
} };

// The lit buttons: low, mid and high band bypass, tone bypass, gain stage.
inline constexpr std::array<Bounds, 5> buttonBounds { {
    { 62, 490, 34, 34 },
    { 226, 490, 34, 34 },
    { 388, 490, 34, 34 },
    { 546, 490, 34, 34 },
    { 521, 81, 22, 22 },
} };

inline constexpr Bounds versionLabelBounds { 10, 10, 780, 30 };

} // namespace kestrum::layout
