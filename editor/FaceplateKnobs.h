#pragma once

#include "knobs/RotaryKnob.h"

#include <memory>

namespace kestrum
{

// The faceplate knob for one of the twelve continuous parameters, with its
// look from the faceplate's table, its step and unit from the parameter
// table and the shared artwork.
// Message thread only (the artwork is decoded on first use).
std::unique_ptr<RotaryKnob> makeFaceplateKnob (juce::AudioParameterFloat& parameter);

} // namespace kestrum
