/*
 * Creates the processor's parameters from the two constant tables and gives access to them by
 * table place, by named field and by id. Registration fills the two table-order arrays first, and
 * the named fields are then looked up in them, so the arrays have to be complete before any
 * binding. The id lookups and the settings snapshot walk the same arrays and dereference each
 * entry unchecked, so they need a set that came from createAndRegister, not a default-constructed
 * one.
 */
#include "ParameterSet.h"

#include "GuardedFloatParameter.h"

namespace kestrum
{
namespace
{
    // The parameter whose row feeds `setting`.
    template <class Parameter, size_t count, class Row, class Setting>
    Parameter* feeding (const std::array<Parameter*, count>& parameters, const std::array<Row, count>& rows, Setting setting) noexcept
    {
        // Index i means the same parameter in both arrays, and the shared `count` makes arrays of
        // different lengths fail to compile. Rows are told apart by comparing accessor function
        // pointers.
        for (size_t i = 0; i < count; ++i)
            if (rows[i].setting == setting)
                return parameters[i];
        return nullptr;
    }
} // namespace

ParameterSet ParameterSet::createAndRegister (juce::AudioProcessor& processor)
{
    ParameterSet set;
    for (size_t i = 0; i < continuousParameters.size(); ++i)
    {
        const auto& row = continuousParameters[i];
        auto* parameter = new GuardedFloatParameter (juce::ParameterID { row.id, parameterVersionHint }, row.name,
                                                     row.minimum, row.maximum, row.defaultValue);
        // The processor takes ownership here, so the raw pointer kept in the set is valid only as
        // long as the processor keeps its parameters. The order of these calls becomes the host's
        // parameter index.
        processor.addParameter (parameter);
        set.continuousInTableOrder[i] = parameter;
    }
    // Switches are registered after all continuous parameters, so the first switch gets host index
    // 12 when the processor had no parameters before.
    for (size_t i = 0; i < switchParameters.size(); ++i)
    {
        const auto& row = switchParameters[i];
        auto* parameter = new juce::AudioParameterBool (juce::ParameterID { row.id, parameterVersionHint }, row.name, false);
        processor.addParameter (parameter);
        set.switchesInTableOrder[i] = parameter;
    }

    // Each field by the block setting its parameter feeds, never by its
    // place in the table or a second copy of its id: reordering the table
    // can then change only the host order, never what a field means.
    namespace fields = parameter_fields;
    // For example, bellGain<1> matches the row at index 4, "midbellgain", so midBellGain becomes
    // continuousInTableOrder[4].
    const auto continuous = [&set] (float& (*setting) (ChainSettings&) noexcept) {
        return feeding (set.continuousInTableOrder, continuousParameters, setting);
    };
    const auto toggle = [&set] (bool& (*setting) (ChainSettings&) noexcept) {
        return feeding (set.switchesInTableOrder, switchParameters, setting);
    };
    set.lowBellFrequency = continuous (fields::bellFrequency<0>);
    set.lowBellGain = continuous (fields::bellGain<0>);
    set.lowBellBandwidth = continuous (fields::bellBandwidth<0>);
    set.midBellFrequency = continuous (fields::bellFrequency<1>);
    set.midBellGain = continuous (fields::bellGain<1>);
    set.midBellBandwidth = continuous (fields::bellBandwidth<1>);
    set.highBellFrequency = continuous (fields::bellFrequency<2>);
    set.highBellGain = continuous (fields::bellGain<2>);
    set.highBellBandwidth = continuous (fields::bellBandwidth<2>);
    set.highPassCutoff = continuous (fields::highPassCutoff);
    set.lowPassCutoff = continuous (fields::lowPassCutoff);
    set.tiltGain = continuous (fields::tilt);
    set.lowBellBypass = toggle (fields::bellBypassed<0>);
    set.midBellBypass = toggle (fields::bellBypassed<1>);
    set.highBellBypass = toggle (fields::bellBypassed<2>);
    set.toneBypass = toggle (fields::toneBypassed);
    set.gainStageOn = toggle (fields::gainStageOn);
    // A field is null here if no table row carries its accessor. The assertion reports that in
    // debug builds.
    for (const auto* bound : { set.lowBellFrequency, set.lowBellGain, set.lowBellBandwidth, set.midBellFrequency, set.midBellGain,
                               set.midBellBandwidth, set.highBellFrequency, set.highBellGain, set.highBellBandwidth,
                               set.highPassCutoff, set.lowPassCutoff, set.tiltGain })
        jassertquiet (bound != nullptr);
    for (const auto* bound : { set.lowBellBypass, set.midBellBypass, set.highBellBypass, set.toneBypass, set.gainStageOn })
        jassertquiet (bound != nullptr);
    return set;
}

juce::AudioParameterFloat* ParameterSet::continuous (juce::StringRef id) const
{
    for (auto* parameter : continuousInTableOrder)
        if (parameter->getParameterID() == id)
            return parameter;
    return nullptr;
}

juce::AudioParameterBool* ParameterSet::toggle (juce::StringRef id) const
{
    for (auto* parameter : switchesInTableOrder)
        if (parameter->getParameterID() == id)
            return parameter;
    return nullptr;
}

ChainSettings ParameterSet::settings() const noexcept
{
    ChainSettings settings;
    // Each row's accessor returns a reference into the local `settings`, so a new row needs no
    // change here. The values are read one by one, so a change made during the loop may show in
    // some fields and not in others.
    for (size_t i = 0; i < continuousParameters.size(); ++i)
        continuousParameters[i].setting (settings) = continuousInTableOrder[i]->get();
    for (size_t i = 0; i < switchParameters.size(); ++i)
        switchParameters[i].setting (settings) = switchesInTableOrder[i]->get();
    return settings;
}

} // namespace kestrum
