#include "KestrumEditor.h"

#include "FaceplateLayout.h"

#include "ArtworkStore.h"
#include "FaceplateKnobs.h"
#include "VisibleFocusTraverser.h"
#include "processor/GainProcessor.h"

#include <array>
#include <atomic>

namespace kestrum
{
namespace
{
    // The processor's buttons, in the editor's child order.
    std::array<juce::Button*, 5> litButtons (GainProcessor& p)
    {
        std::array<juce::Button*, 5> buttons {};
        const auto switches = p.litButtonSwitches();
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i] = switches[i].first;
        return buttons;
    }
} // namespace

namespace
{
    std::atomic<int> chosenWidth { layout::editorWidth };
}

int KestrumEditor::lastChosenWidth() noexcept { return chosenWidth.load(); }

KestrumEditor::KestrumEditor (GainProcessor& processor)
    : juce::GenericAudioProcessorEditor (processor), gainProcessor (processor)
{
    const int openingWidth = juce::jlimit (minimumWidth, maximumWidth, lastChosenWidth());

    // Decoded once per process: the next editor opens without decoding.
    auto* artwork = ArtworkStore::getInstance();
    background = std::make_unique<BackgroundComponent> (artwork->faceplate(), artwork->faceplateAtEditorSize());
    background->setSize (layout::editorWidth, layout::editorHeight);
    background->setOpaque (true); // nothing beneath it is ever painted
    faceplate.addAndMakeVisible (*background);
    faceplate.setSize (layout::editorWidth, layout::editorHeight);
    faceplate.setOpaque (true);
    addAndMakeVisible (faceplate);

    // The generic parameter list stays beneath the faceplate, out of reach of
    // the keyboard too: Tab moves only among what the user can see, and no
    // key reaches a switch nobody can see.
    getChildComponent (0)->setEnabled (false);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setWantsKeyboardFocus (true); // a click on the plate gives the editor the keys, for Tab
    setTitle ("Corvane Kestrum");

    for (const auto& look : knobLooks)
        if (auto* parameter = processor.parameters.continuous (look.id))
            if (auto knob = makeFaceplateKnob (*parameter))
                knobs.push_back (std::move (knob));
    jassert (knobs.size() == knobLooks.size());

    for (auto& knobPointer : knobs)
    {
        auto& knob = *knobPointer;
        const auto* found = layout::placeFor (layout::knobPlaces, knob.targetParameter->getParameterID());
        jassert (found != nullptr);
        const auto& place = found != nullptr ? *found : layout::knobPlaces[0];
        knob.setTopLeftPosition (place.x, place.y);
        faceplate.addAndMakeVisible (knob);
        knob.valueLabel.setBounds (place.readout.x, place.readout.y, place.readout.width, place.readout.height);
        faceplate.addAndMakeVisible (knob.valueLabel);
        if (place.centredReadout)
            knob.valueLabel.setJustificationType (juce::Justification::centred);
    }

    for (const auto& [button, toggle] : processor.litButtonSwitches())
    {
        const auto* place = layout::placeFor (layout::buttonBounds, toggle->getParameterID());
        jassert (place != nullptr);
        if (place != nullptr)
            button->setTopLeftPosition (place->x, place->y);
        button->removeListener (&processor); // never registered twice
        button->addListener (&processor);
        button->setTitle (toggle->getName (64));
        if (auto* lit = dynamic_cast<LitButton*> (button))
            lit->setSwitch (toggle);
        faceplate.addAndMakeVisible (*button);
    }
    processor.updateButtonLights();

    // Tab walks the faceplate as it reads: the gain stage at the top, then
    // each column from top to bottom, its bypass button last.
    int order = 0;
    processor.gainStageLED.setExplicitFocusOrder (++order);
    juce::Button* columnButtons[] = { &processor.lowBellLED, &processor.midBellLED, &processor.highBellLED, &processor.toneLED };
    for (size_t column = 0; column < 4; ++column)
    {
        for (size_t row = 0; row < 3 && 3 * column + row < knobs.size(); ++row)
            knobs[3 * column + row]->setExplicitFocusOrder (++order);
        columnButtons[column]->setExplicitFocusOrder (++order);
    }

    faceplate.addAndMakeVisible (processor.versionLabel);
    // The project's version as the modules announce it (major.minor: "1.0").
    processor.versionLabel.setText ("version: " + juce::String (JucePlugin_VersionString), juce::dontSendNotification);
    processor.versionLabel.setBounds (layout::versionLabelBounds.x, layout::versionLabelBounds.y,
                                      layout::versionLabelBounds.width, layout::versionLabelBounds.height);

    // The host's content scale (a transform the framework puts on the whole
    // editor) stays apart from this size, the user's own.
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumWidth * 3 / 4, maximumWidth, maximumWidth * 3 / 4);
    getConstrainer()->setFixedAspectRatio (4.0 / 3.0);
    setSize (openingWidth, openingWidth * 3 / 4);
    sizedByUser = true;

    startTimerHz (30);
}

// The faceplate keeps its 800 x 600 layout and is scaled to the window: the
// plate, the knobs' vector bodies, the text and the buttons are drawn at the
// window's own resolution. A host that forces another shape gets the whole
// plate, centred.
void KestrumEditor::resized()
{
    juce::GenericAudioProcessorEditor::resized();
    const float scale = juce::jmin (static_cast<float> (getWidth()) / static_cast<float> (layout::editorWidth),
                                    static_cast<float> (getHeight()) / static_cast<float> (layout::editorHeight));
    faceplate.setTransform (juce::AffineTransform::scale (scale).translated (
        0.5f * (static_cast<float> (getWidth()) - scale * static_cast<float> (layout::editorWidth)),
        0.5f * (static_cast<float> (getHeight()) - scale * static_cast<float> (layout::editorHeight))));
    if (sizedByUser && getWidth() >= minimumWidth && getWidth() <= maximumWidth)
        chosenWidth = getWidth();
}

KestrumEditor::~KestrumEditor()
{
    stopTimer();
    // The buttons and the version line belong to the processor and outlive us.
    for (auto* button : litButtons (gainProcessor))
        faceplate.removeChildComponent (button);
    faceplate.removeChildComponent (&gainProcessor.versionLabel);
}

bool KestrumEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::tabKey || ! hasKeyboardFocus (false))
        return false;
    const auto controls = createKeyboardFocusTraverser()->getAllComponents (this);
    if (controls.empty())
        return false;
    (key.getModifiers().isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
    return true;
}

std::unique_ptr<juce::ComponentTraverser> KestrumEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<VisibleFocusTraverser> (*getChildComponent (0));
}

void KestrumEditor::followParameters()
{
    for (auto& knob : knobs)
        knob->followParameter();
    gainProcessor.updateButtonLights();
}

} // namespace kestrum
