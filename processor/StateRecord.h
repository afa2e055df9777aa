#pragma once

#include "ParameterSet.h"

namespace kestrum
{

// The saved state has no header or length field; the order alone defines it.
// It is 53 bytes: twelve little-endian floats (each bell band's gain before
// its frequency and Q, then high-pass, low-pass and tilt), the gain-stage
// byte, then one byte per bypass switch (low, mid, high, tone).
//
// Builds before the bypass bytes existed wrote only the first 49 bytes, and
// they ignore everything after the 49th, so both directions stay compatible.
namespace StateRecord
{
    inline constexpr size_t floatCount = 12;
    inline constexpr size_t legacySize = floatCount * 4 + 1;
    inline constexpr size_t bypassCount = 4;
    inline constexpr size_t size = legacySize + bypassCount;

    // The fields by parameter id, in record order.
    inline constexpr std::array<const char*, floatCount> floatIdsInRecordOrder {
        "lowbellgain",  "lowbellfrequency",  "lowbellbandwith",
        "midbellgain",  "midbellfrequency",  "midbellbandwith",
        "highbellgain", "highbellfrequency", "highbellbandwith",
        "highpasscutoff", "lowpasscutoff", "tiltgain"
    };
    inline constexpr const char* gainStageId = "gainstageOn";
    inline constexpr std::array<const char*, bypassCount> bypassIdsInRecordOrder {
        "lowbellBypass", "midbellBypass", "highbellBypass", "toneBypass"
    };

    // Appends the record; never touches what the block already holds.
    void append (const ParameterSet& parameters, juce::MemoryBlock& destination);

    // Applies a record of any length and content. Missing or NaN floats count
    // as 0 (which the ranges then clamp), a missing gain-stage byte as off, and
    // missing bypass bytes leave their switch as it is. Each parameter is only
    // written when its value changes.
    void apply (const ParameterSet& parameters, const void* data, size_t numBytes);
} // namespace StateRecord

} // namespace kestrum
