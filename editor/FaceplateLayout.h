#pragma once

#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>

namespace kestrum::layout
{

// Where everything sits on the 800 x 600 faceplate, in editor pixels, and
// how each control looks: one row per control, for the parameter it turns
// or flips (a knob for a continuous parameter, a lit button for a switch). The artwork generator draws the knob wells, value
// windows and button discs from the same rows, so the printed plate and the
// controls line up.
struct Bounds
{
    int x, y, width, height;
};

inline constexpr int editorWidth = 800;
inline constexpr int editorHeight = 600;
inline constexpr int knobSize = 120;

inline constexpr int frameworkPlaces = -1;

// A knob's look and handling; its range, default, step and unit are the
// parameter's own.
struct KnobLook
{
    const char* name = nullptr; // the knob component's name
    enum class Body { fluted, disc } body = Body::fluted; // fluted: black body, dark cap; disc: brown disc, bright cap
    bool velocityMode = false;
    float velocityOffset = 0.0f;
    int decimalPlaces = frameworkPlaces; // for the invisible slider text; frameworkPlaces leaves it alone
    bool oneDecimalReadout = false;
    Bounds readout {};                   // its value window
    bool centredReadout = false;
};

// A control's parameter, as its row in the parameter table: the ids live
// there alone.
struct ParameterRow
{
    enum class Kind { continuous, toggle } kind;
    size_t index;
};

constexpr ParameterRow knobFor (size_t index) { return { ParameterRow::Kind::continuous, index }; }
constexpr ParameterRow buttonFor (size_t index) { return { ParameterRow::Kind::toggle, index }; }

struct Control
{
    ParameterRow parameter;
    Bounds bounds;  // a knob's square (knobSize across) or a button's disc
    int focusOrder; // Tab's order: as the plate reads, the gain stage, then each column down, its button last
    KnobLook knob;  // knobs only
    bool litWhenOn; // buttons only: the gain stage lights when on, a bypass when its stage plays
};

inline constexpr Bounds knobAt (int x, int y) { return { x, y, knobSize, knobSize }; }

// Low, mid and high band columns (frequency, gain, Q), then low-pass,
// high-pass and tone, each column's button under it; the gain stage's at
// the top. Each parameter by its row in the parameter table.
inline constexpr std::array<Control, 17> controls { {
    //  parameter     bounds                    focus  name                body                     velocity offset places           one decimal readout                  centred
    { knobFor (0),    knobAt (95, 134),          2,  { "KnobLowBellFreq",  KnobLook::Body::fluted,  true,  0.04f, 0,               false, { 80, 230, 50, 20 },  false }, false },
    { knobFor (1),    knobAt (95, 278),          3,  { "KnobLowBellGain",  KnobLook::Body::fluted,  false, 0.0f,  frameworkPlaces, true,  { 68, 375, 50, 20 },  true }, false },
    { knobFor (2),    knobAt (95, 415),          4,  { "KnobLowBellQ",     KnobLook::Body::disc,    false, 0.0f,  2,               false, { 70, 460, 50, 20 },  false }, false },
    { knobFor (3),    knobAt (258, 134),         6,  { "KnobMidBellFreq",  KnobLook::Body::fluted,  true,  0.04f, 0,               false, { 227, 230, 50, 20 }, false }, false },
    { knobFor (4),    knobAt (258, 278),         7,  { "KnobMidBellGain",  KnobLook::Body::fluted,  false, 0.0f,  frameworkPlaces, true,  { 224, 355, 50, 20 }, false }, false },
    { knobFor (5),    knobAt (258, 415),         8,  { "KnobMidBellQ",     KnobLook::Body::disc,    false, 0.0f,  frameworkPlaces, false, { 230, 460, 50, 20 }, false }, false },
    { knobFor (6),    knobAt (426, 134),         10, { "KnobHighBellFreq", KnobLook::Body::fluted,  true,  0.04f, 1,               false, { 391, 230, 50, 20 }, false }, false },
    { knobFor (7),    knobAt (426, 278),         11, { "KnobHighBellGain", KnobLook::Body::fluted,  false, 0.0f,  0,               true,  { 387, 355, 50, 20 }, false }, false },
    { knobFor (8),    knobAt (426, 415),         12, { "KnobHighBellQ",    KnobLook::Body::disc,    false, 0.0f,  0,               false, { 390, 460, 50, 20 }, false }, false },
    { knobFor (10),   knobAt (582, 134),         14, { "KnobLowPass",      KnobLook::Body::fluted,  true,  0.02f, 5,               false, { 550, 230, 50, 25 }, true }, false },
    { knobFor (9),    knobAt (582, 278),         15, { "KnobHiPass",       KnobLook::Body::fluted,  true,  0.02f, 0,               false, { 545, 357, 50, 20 }, false }, false },
    { knobFor (11),   knobAt (582, 415),         16, { "KnobTone",         KnobLook::Body::disc,    true,  0.05f, 0,               true,  { 542, 460, 50, 20 }, true }, false },
    { buttonFor (0),  { 62, 490, 34, 34 },       5,  {}, false }, // low band bypass
    { buttonFor (1),  { 226, 490, 34, 34 },      9,  {}, false }, // mid band bypass
    { buttonFor (2),  { 388, 490, 34, 34 },      13, {}, false }, // high band bypass
    { buttonFor (3),  { 546, 490, 34, 34 },      17, {}, false }, // tone bypass
    { buttonFor (4),  { 521, 81, 22, 22 },       1,  {}, true }, // gain stage
} };

constexpr bool isKnob (const Control& c) noexcept { return c.parameter.kind == ParameterRow::Kind::continuous; }

constexpr const char* idOf (const Control& c) noexcept
{
    return isKnob (c) ? continuousParameters[c.parameter.index].id : switchParameters[c.parameter.index].id;
}

// Every parameter has one control, and every knob a look.
constexpr bool everyParameterHasOneControl() noexcept
{
    for (size_t k = 0; k < 2; ++k)
    {
        const auto kind = k == 0 ? ParameterRow::Kind::continuous : ParameterRow::Kind::toggle;
        const size_t count = k == 0 ? continuousParameters.size() : switchParameters.size();
        for (size_t index = 0; index < count; ++index)
        {
            int found = 0;
            for (const auto& control : controls)
                if (control.parameter.kind == kind && control.parameter.index == index)
                    found += (kind == ParameterRow::Kind::toggle || control.knob.name != nullptr) ? 1 : 100;
            if (found != 1)
                return false;
        }
    }
    return controls.size() == continuousParameters.size() + switchParameters.size();
}
static_assert (everyParameterHasOneControl());

// Whether the button of the switch at `index` of the parameter table is lit
// when its switch is on.
constexpr bool litWhenOn (size_t index) noexcept
{
    for (const auto& control : controls)
        if (! isKnob (control) && control.parameter.index == index)
            return control.litWhenOn;
    return false;
}

// The row for the parameter `id`, or null.
inline const Control* controlFor (juce::StringRef id)
{
    for (const auto& control : controls)
        if (id == juce::StringRef (idOf (control)))
            return &control;
    return nullptr;
}

inline constexpr Bounds versionLabelBounds { 10, 10, 780, 30 };

} // namespace kestrum::layout
