/*
 * Converts between the live parameters and the saved byte record. Both directions work by table
 * row, and the record functions alone map a row to its bytes, so reordering the table leaves saved
 * data readable.
 */
#include "StateRecord.h"

#include <cmath>

namespace kestrum::StateRecord
{

void append (const ParameterSet& parameters, juce::MemoryBlock& destination)
{
    std::array<float, continuousParameters.size()> floats {};
    std::array<bool, switchParameters.size()> switches {};
    for (size_t i = 0; i < floats.size(); ++i)
        floats[i] = parameters.continuousInTableOrder[i]->get();
    for (size_t i = 0; i < switches.size(); ++i)
        switches[i] = parameters.switchesInTableOrder[i]->get();

    const auto bytes = record::write (floats, switches);
    destination.append (bytes.data(), bytes.size());
}

void apply (const ParameterSet& parameters, const void* data, size_t numBytes)
{
    const auto fields = record::read (data, numBytes);

    for (size_t i = 0; i < fields.floats.size(); ++i)
    {
        // With empty data the low bell frequency gets 0, which its 30 to 500 range turns into 30,
        // not the default of 85. An infinity is not caught here and ends at a range limit.
        const float value = fields.floats[i].value_or (0.0f);
        *parameters.continuousInTableOrder[i] = std::isnan (value) ? 0.0f : value;
    }

    for (size_t i = 0; i < fields.switches.size(); ++i)
    {
        // A byte that every record has carried (the gain stage's) counts as
        // off when missing; the later bypass bytes leave their switch alone.
        const bool inEveryRecord = switchParameters[i].recordByte < record::legacySize;
        if (! fields.switches[i].has_value() && ! inEveryRecord)
            continue;
        auto& parameter = *parameters.switchesInTableOrder[i];
        // Any non-zero byte counts as on, so a 2 loads like a 1.
        const bool on = fields.switches[i].value_or (0) != 0;
        if (parameter.get() != on)
            parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
    }
}

} // namespace kestrum::StateRecord
