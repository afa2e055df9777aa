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

    // Every control from its row of the faceplate's table: a knob for a
    // continuous parameter, the processor's lit button for a switch.
    const auto switches = processor.litButtonSwitches();
    for (const auto& control : layout::controls)
    {
        if (layout::isKnob (control))
        {
            auto* parameter = processor.parameters.continuousInTableOrder[control.parameter.index];
            auto knob = parameter != nullptr ? makeFaceplateKnob (*parameter) : nullptr;
            jassert (knob != nullptr);
            if (knob == nullptr)
                continue;
            knob->setTopLeftPosition (control.bounds.x, control.bounds.y);
            knob->setExplicitFocusOrder (control.focusOrder);
            faceplate.addAndMakeVisible (*knob);
            const auto& readout = control.knob.readout;
            knob->valueLabel.setBounds (readout.x, readout.y, readout.width, readout.height);
            faceplate.addAndMakeVisible (knob->valueLabel);
            if (control.knob.centredReadout)
                knob->valueLabel.setJustificationType (juce::Justification::centred);
            knobs.push_back (std::move (knob));
            continue;
        }

        auto* toggle = processor.parameters.switchesInTableOrder[control.parameter.index];
        const auto found = std::find_if (switches.begin(), switches.end(), [toggle] (const auto& s) { return s.second == toggle; });
        jassert (found != switches.end());
        if (found == switches.end())
            continue;
        auto* button = found->first;
        button->setTopLeftPosition (control.bounds.x, control.bounds.y);
        button->setExplicitFocusOrder (control.focusOrder);
        button->removeListener (&processor); // never registered twice
        button->addListener (&processor);
        button->setTitle (toggle->getName (64));
        if (auto* lit = dynamic_cast<LitButton*> (button))
            lit->setSwitch (toggle);
        faceplate.addAndMakeVisible (*button);
    }
    jassert (knobs.size() == continuousParameters.size());
    processor.updateButtonLights();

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
