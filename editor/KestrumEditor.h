#pragma once

#include "BackgroundComponent.h"

#include "knobs/RotaryKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrum
{

class GainProcessor;

// The plug-in window: the framework's generic parameter editor at the
// bottom, covered by the faceplate: the 800 x 600 plate, the twelve knobs
// with their readouts, the processor's five lit buttons and its version
// line, laid out at 800 x 600 and scaled as one to the window, which the
// host or the user's corner drag sizes between 75 % and 200 % at 4:3. While
// open it shows the truth: a message-thread timer has the knobs, readouts
// and buttons follow the parameters whoever changed them.
class KestrumEditor : public juce::GenericAudioProcessorEditor,
                      private juce::Timer
{
public:
    explicit KestrumEditor (GainProcessor& processor);
    ~KestrumEditor() override;

    BackgroundComponent& getBackground() { return *background; }
    juce::Component& getFaceplate() { return faceplate; }

    static constexpr int minimumWidth = 600, maximumWidth = 1600;

    // The width the user last gave an editor; new editors open at it.
    static int lastChosenWidth() noexcept;

    void resized() override;

    // Tab or shift-Tab while nothing on the faceplate has the focus (after a
    // click on the plate, say) starts the walk at its first or last control.
    bool keyPressed (const juce::KeyPress& key) override;
    const std::vector<std::unique_ptr<RotaryKnob>>& getKnobs() const { return knobs; }

    // Brings every control up to date with its parameter now.
    void followParameters();

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    void timerCallback() override { followParameters(); }

    GainProcessor& gainProcessor;
    juce::Component faceplate;
    bool sizedByUser = false; // from the end of construction on, a new size is the user's
    std::unique_ptr<BackgroundComponent> background;
    std::vector<std::unique_ptr<RotaryKnob>> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrumEditor)
};

} // namespace kestrum
