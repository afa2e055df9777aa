#pragma once

#include "BackgroundComponent.h"

#include "knobs/RotaryKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrum
{

class GainProcessor;

// The plug-in window: the framework's generic parameter editor at the
// bottom, covered by the 800 x 600 faceplate, the twelve knobs with their
// readouts, the processor's five lit buttons and its version line. While
// open it shows the truth: a message-thread timer has the knobs, readouts
// and buttons follow the parameters whoever changed them.
class KestrumEditor : public juce::GenericAudioProcessorEditor,
                      private juce::Timer
{
public:
    explicit KestrumEditor (GainProcessor& processor);
    ~KestrumEditor() override;

    BackgroundComponent& getBackground() { return *background; }
    const std::vector<std::unique_ptr<RotaryKnob>>& getKnobs() const { return knobs; }

    // Brings every control up to date with its parameter now.
    void followParameters();

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    void timerCallback() override { followParameters(); }

    GainProcessor& gainProcessor;
    std::unique_ptr<BackgroundComponent> background;
    std::vector<std::unique_ptr<RotaryKnob>> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrumEditor)
};

} // namespace kestrum
