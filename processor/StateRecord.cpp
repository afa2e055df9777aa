#include "StateRecord.h"

#include <cmath>
#include <cstring>

namespace kestrum::StateRecord
{
namespace
{
    std::array<juce::AudioParameterFloat*, floatCount> floatsInRecordOrder (const ParameterSet& p)
    {
        std::array<juce::AudioParameterFloat*, floatCount> result {};
        for (size_t i = 0; i < floatCount; ++i)
            result[i] = p.continuous (floatIdsInRecordOrder[i]);
        return result;
    }

    std::array<juce::AudioParameterBool*, bypassCount> bypassesInRecordOrder (const ParameterSet& p)
    {
        std::array<juce::AudioParameterBool*, bypassCount> result {};
        for (size_t i = 0; i < bypassCount; ++i)
            result[i] = p.toggle (bypassIdsInRecordOrder[i]);
        return result;
    }

    void setSwitch (juce::AudioParameterBool& parameter, bool on)
    {
        if (parameter.get() != on)
            parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    // Reads forward through the record; a read past the end consumes what is
    // left and reports the value as missing.
    class RecordReader
    {
    public:
        RecordReader (const void* data, size_t numBytes)
            : bytes (static_cast<const uint8_t*> (data)), remaining (data != nullptr ? numBytes : 0) {}

        float readFloatOrZero()
        {
            if (remaining < 4)
            {
                skip (remaining);
                return 0.0f;
            }

            const auto bits = juce::ByteOrder::littleEndianInt (bytes);
            skip (4);
            float value;
            std::memcpy (&value, &bits, sizeof (value));
            return std::isnan (value) ? 0.0f : value;
        }

        bool hasByte() const noexcept { return remaining > 0; }

        uint8_t readByte()
        {
            const auto value = *bytes;
            skip (1);
            return value;
        }

    private:
        void skip (size_t count) noexcept
        {
            bytes += count;
            remaining -= count;
        }

        const uint8_t* bytes;
        size_t remaining;
    };
} // namespace

void append (const ParameterSet& parameters, juce::MemoryBlock& destination)
{
    std::array<uint8_t, size> record {};
    auto* out = record.data();

    for (const auto* parameter : floatsInRecordOrder (parameters))
    {
        const float value = parameter->get();
        uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        for (int shift = 0; shift < 32; shift += 8)
            *out++ = static_cast<uint8_t> (bits >> shift);
    }

    *out++ = parameters.toggle (gainStageId)->get() ? 1 : 0;

    for (const auto* parameter : bypassesInRecordOrder (parameters))
        *out++ = parameter->get() ? 1 : 0;

    destination.append (record.data(), record.size());
}

void apply (const ParameterSet& parameters, const void* data, size_t numBytes)
{
    RecordReader reader (data, numBytes);

    for (auto* parameter : floatsInRecordOrder (parameters))
        *parameter = reader.readFloatOrZero();

    setSwitch (*parameters.toggle (gainStageId), reader.hasByte() && reader.readByte() != 0);

    for (auto* parameter : bypassesInRecordOrder (parameters))
        if (reader.hasByte())
            setSwitch (*parameter, reader.readByte() != 0);
}

} // namespace kestrum::StateRecord
