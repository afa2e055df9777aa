/*
 * Builds a knob by joining two table rows found through the parameter's id: one gives step and
 * unit, the other the look.
 */
#include "FaceplateKnobs.h"

#include "ArtworkStore.h"
#include "FaceplateLayout.h"
#include "KestrumArtwork.h"

#include "processor/ParameterTable.h"

namespace kestrum
{

std::unique_ptr<RotaryKnob> makeFaceplateKnob (juce::AudioParameterFloat& parameter)
{
    const auto id = parameter.getParameterID();
    const auto* row = findContinuousParameter (id.toStdString());
    const auto* control = layout::controlFor (id);
    jassert (row != nullptr && control != nullptr && layout::isKnob (*control));
    // The assertion above is gone in release builds, so the same condition is tested again; the
    // editor skips a control whose knob comes back null.
    if (row == nullptr || control == nullptr || ! layout::isKnob (*control))
        return nullptr;
    const auto* look = &control->knob;

    // The store keys its pictures by the address of the embedded data, so all fluted knobs share
    // one drawing and one cap, as do all disc knobs.
    auto* artwork = ArtworkStore::getInstance();
    const bool fluted = look->body == layout::KnobLook::Body::fluted;
    const KnobArtwork pictures {
        fluted ? artwork->knobBody (KestrumArtwork::flutedKnob_svg, KestrumArtwork::flutedKnob_svgSize)
               : artwork->knobBody (KestrumArtwork::discKnob_svg, KestrumArtwork::discKnob_svgSize),
        fluted ? artwork->knobCap (KestrumArtwork::darkCap_png, KestrumArtwork::darkCap_pngSize)
               : artwork->knobCap (KestrumArtwork::brightCap_png, KestrumArtwork::brightCap_pngSize)
    };
    const KnobStyle style { row->knobStep, look->velocityMode, look->velocityOffset, look->decimalPlaces,
                            look->oneDecimalReadout, row->unit };
    auto knob = std::make_unique<RotaryKnob> (style, pictures, parameter);
    knob->setName (look->name);
    return knob;
}

} // namespace kestrum
