#pragma once

#include "ParameterSet.h"
#include "RecordLayout.h"

namespace kestrum::StateRecord
{

// Appends the record (its layout is in RecordLayout.h); never touches what
// the block already holds.
void append (const ParameterSet& parameters, juce::MemoryBlock& destination);

// Applies a record of any length and content. Missing or NaN floats count
// as 0 (which the ranges then clamp), a missing gain-stage byte as off, and
// missing bypass bytes leave their switch as it is. Each parameter is only
// written when its value changes.
void apply (const ParameterSet& parameters, const void* data, size_t numBytes);

} // namespace kestrum::StateRecord
