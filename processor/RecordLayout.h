#pragma once

#include "ParameterTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <optional>

namespace kestrum::record
{

// The saved state has no header or length field; the places alone define
// it. It is 53 bytes: twelve little-endian floats (each bell band's gain
// before its frequency and Q, then high-pass, low-pass and tilt) at bytes 0
// to 47, the gain-stage byte at 48, then one byte per bypass switch (low,
// mid, high, tone) at 49 to 52. Each parameter's byte offset is in its table
// row, fixed for good.
//
// Builds before the bypass bytes existed wrote only the first 49 bytes, and
// they ignore everything after the 49th, so both directions stay compatible.
// Fields are added the same way: a new field takes the bytes after the last
// one (53 on) and the record grows by it. Every loader reads each field it
// knows where the bytes reach it and ignores the rest, so a longer record
// loads in this build as its first 53 bytes do, and a record that ends
// before a field leaves it as for empty data.
inline constexpr size_t legacySize = 49;
inline constexpr size_t size = 53;

// What a record of any length and content holds, by table row: a field the
// bytes end before is empty.
struct Fields
{
    std::array<std::optional<float>, continuousParameters.size()> floats {};
    std::array<std::optional<uint8_t>, switchParameters.size()> switches {};
};

// Whether the bytes are a record the plug-in writes: 53 or 49 bytes, every
// float finite and inside its parameter's range, every switch byte 0 or 1.
// The first thing wrong, if anything is.
struct Problem
{
    enum class Kind { none, size, floatOutsideRange, switchByte } kind = Kind::none;
    size_t numBytes = 0;                               // for size
    const ContinuousParameter* parameter = nullptr;    // for floatOutsideRange
    float value = 0.0f;
    size_t byteIndex = 0;                              // for switchByte
    uint8_t byte = 0;

    explicit operator bool() const noexcept { return kind != Kind::none; }
};

namespace detail
{
    // Every byte of the record belongs to exactly one field, and every field
    // lies inside it.
    constexpr bool recordPlacesAreDistinct()
    {
        std::array<bool, size> taken {};
        for (const auto& row : continuousParameters)
            for (size_t b = 0; b < 4; ++b)
            {
                if (row.recordOffset + b >= size || taken[row.recordOffset + b])
                    return false;
                taken[row.recordOffset + b] = true;
            }
        for (const auto& row : switchParameters)
        {
            if (row.recordByte >= size || taken[row.recordByte])
                return false;
            taken[row.recordByte] = true;
        }
        for (const bool t : taken)
            if (! t)
                return false;
        return true;
    }
    static_assert (recordPlacesAreDistinct(), "every record byte belongs to exactly one parameter");

    // The fields a 49-byte record holds: the floats and the gain-stage byte.
    constexpr bool legacyFieldsComeFirst()
    {
        for (const auto& row : continuousParameters)
            if (row.recordOffset + 4 > legacySize)
                return false;
        return true;
    }
    static_assert (legacyFieldsComeFirst(), "a 49-byte record holds every float");

    inline float floatAt (const uint8_t* bytes) noexcept
    {
        uint32_t bits = 0;
        for (int b = 3; b >= 0; --b)
            bits = (bits << 8) | bytes[b];
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }
} // namespace detail

// Reads a record of any length and content.
inline Fields read (const void* data, size_t numBytes) noexcept
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (bytes == nullptr)
        numBytes = 0;

    Fields fields;
    for (size_t i = 0; i < continuousParameters.size(); ++i)
        if (const auto offset = continuousParameters[i].recordOffset; offset + 4 <= numBytes)
            fields.floats[i] = detail::floatAt (bytes + offset);
    for (size_t i = 0; i < switchParameters.size(); ++i)
        if (const auto offset = switchParameters[i].recordByte; offset < numBytes)
            fields.switches[i] = bytes[offset];
    return fields;
}

// The record for these values, each given by table row.
inline std::array<uint8_t, size> write (const std::array<float, continuousParameters.size()>& floats,
                                 const std::array<bool, switchParameters.size()>& switches) noexcept
{
    std::array<uint8_t, size> bytes {};
    for (size_t i = 0; i < continuousParameters.size(); ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, &floats[i], sizeof (bits));
        for (size_t b = 0; b < 4; ++b)
            bytes[continuousParameters[i].recordOffset + b] = static_cast<uint8_t> (bits >> (8 * b));
    }
    for (size_t i = 0; i < switchParameters.size(); ++i)
        bytes[switchParameters[i].recordByte] = switches[i] ? 1 : 0;
    return bytes;
}

// Whether the bytes are a record the plug-in writes (see Problem).
inline Problem check (const void* data, size_t numBytes) noexcept
{
    Problem problem;
    if (data == nullptr || (numBytes != size && numBytes != legacySize))
    {
        problem.kind = Problem::Kind::size;
        problem.numBytes = data == nullptr ? 0 : numBytes;
        return problem;
    }

    // In record order, so the first field wrong is the first one reported.
    const auto fields = read (data, numBytes);
    for (size_t offset = 0; offset < size; ++offset)
        for (size_t i = 0; i < continuousParameters.size(); ++i)
        {
            const auto& row = continuousParameters[i];
            const float value = *fields.floats[i];
            if (row.recordOffset == offset && ! (std::isfinite (value) && value >= row.minimum && value <= row.maximum))
            {
                problem.kind = Problem::Kind::floatOutsideRange;
                problem.parameter = &row;
                problem.value = value;
                return problem;
            }
        }

    const auto* bytes = static_cast<const uint8_t*> (data);
    // The switch bytes in record order too.
    for (size_t index = 0; index < numBytes; ++index)
        if (std::any_of (switchParameters.begin(), switchParameters.end(), [index] (const auto& row) { return row.recordByte == index; })
            && bytes[index] > 1)
        {
            problem.kind = Problem::Kind::switchByte;
            problem.byteIndex = index;
            problem.byte = bytes[index];
            return problem;
        }
    return problem;
}

} // namespace kestrum::record
