#pragma once

#include <juce_core/juce_core.h>

namespace kestrum::host
{

// What `state load` accepts: a component state exactly as `state save`
// writes it and as a VST3 host stores it in a project. That is the
// plug-in's record (53 bytes, or the 49 of older builds) followed by the
// framework's trailer: eight zero bytes, its private value tree, the tree's
// size as a 64-bit little-endian number and the text "JUCEPrivateData".
// The record's floats must be finite and inside their parameters' ranges,
// its switch bytes 0 or 1. The message says what is wrong.
juce::Result checkComponentState (const juce::MemoryBlock& state);

} // namespace kestrum::host
