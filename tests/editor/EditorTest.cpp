// The editor and its controls, on the processor's classes directly.

#include "tests/TestSupport.h"

#include "GestureLog.h"

#include "editor/ArtworkStore.h"
#include "editor/KestrumEditor.h"
#include "knobs/RotaryKnob.h"

namespace kestrum::test
{
namespace
{

    void click (juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto time = juce::Time::getCurrentTime();
        const juce::MouseEvent down (source, at.toFloat(), mods.withFlags (juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0,
                                     &target, &target, time, at.toFloat(), time, clicks, false);
        target.mouseDown (down);
        const juce::MouseEvent up (source, at.toFloat(), mods, 1.0f, 0, 0, 0, 0, &target, &target, time, at.toFloat(), time, clicks, false);
        target.mouseUp (up);
        if (clicks == 2)
            target.mouseDoubleClick (up);
    }

    class Editor : public testing::Test
    {
    protected:
        // The size a user chooses holds for the whole process: each test
        // leaves it at 800 x 600 for the next, however it ends.
        void TearDown() override
        {
            if (auto editor = open())
                editor->setSize (800, 600);
        }

        std::unique_ptr<KestrumEditor> open()
        {
            return std::unique_ptr<KestrumEditor> (dynamic_cast<KestrumEditor*> (processor.createEditor()));
        }
        GainProcessor processor;
    };
} // namespace

// The window opens at 800 x 600 (or the size last chosen), sizes between 75 %
// and 200 % at 4:3, and scales the whole faceplate with it; the host's
// content scale is applied on top and changes nothing the user chose.
TEST_F (Editor, ScalesAsOneBetweenThreeQuartersAndTwiceItsSize)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
    EXPECT_TRUE (editor->isResizable());
    ASSERT_NE (editor->resizableCorner, nullptr);
    EXPECT_EQ (editor->getIndexOfChildComponent (editor->resizableCorner.get()), editor->getNumChildComponents() - 1); // on top

    struct Asked
    {
        juce::Rectangle<int> asked, got;
    };
    const Asked sizes[] = { { { 0, 0, 1200, 900 }, { 0, 0, 1200, 900 } }, { { 0, 0, 1000, 700 }, { 0, 0, 1000, 750 } },
                            { { 0, 0, 5000, 4000 }, { 0, 0, 1600, 1200 } }, { { 0, 0, 100, 100 }, { 0, 0, 600, 450 } } };
    for (const auto& size : sizes)
    {
        editor->setBoundsConstrained (size.asked);
        EXPECT_EQ (editor->getBounds(), size.got) << size.asked.toString();
        // The tone knob's bottom-right corner lands where the scale puts it.
        auto& tone = *editor->getKnobs()[11];
        const auto corner = editor->getLocalPoint (&tone, juce::Point<float> (120.0f, 120.0f));
        EXPECT_NEAR (corner.x, 702.0f * static_cast<float> (size.got.getWidth()) / 800.0f, 0.01f) << size.asked.toString();
    }

    editor->setSize (1200, 900);
    editor->setScaleFactor (1.5f); // the host's content scale
    EXPECT_EQ (editor->getWidth(), 1200);
    EXPECT_EQ (KestrumEditor::lastChosenWidth(), 1200);
    EXPECT_EQ (open()->getBounds(), juce::Rectangle<int> (0, 0, 1200, 900)); // a new editor opens at the chosen size

}

// A host may force a window of another shape: the whole plate shows, as
// large as the smaller side allows, centred along the other.
TEST_F (Editor, AWindowOfAnotherShapeShowsTheWholePlateCentred)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    struct Forced
    {
        int width, height;
        juce::Rectangle<float> plate; // where the 800 x 600 plate lands
    };
    const Forced shapes[] = { { 1000, 600, { 100.0f, 0.0f, 800.0f, 600.0f } }, { 800, 900, { 0.0f, 150.0f, 800.0f, 600.0f } },
                              { 1600, 900, { 200.0f, 0.0f, 1200.0f, 900.0f } }, { 600, 1200, { 0.0f, 375.0f, 600.0f, 450.0f } } };
    for (const auto& shape : shapes)
    {
        editor->setSize (shape.width, shape.height); // as the host sets it, past the editor's own limits
        const auto topLeft = editor->getLocalPoint (&editor->getFaceplate(), juce::Point<float> (0.0f, 0.0f));
        const auto bottomRight = editor->getLocalPoint (&editor->getFaceplate(), juce::Point<float> (800.0f, 600.0f));
        const auto name = std::to_string (shape.width) + " x " + std::to_string (shape.height);
        EXPECT_NEAR (topLeft.x, shape.plate.getX(), 0.01f) << name;
        EXPECT_NEAR (topLeft.y, shape.plate.getY(), 0.01f) << name;
        EXPECT_NEAR (bottomRight.x, shape.plate.getRight(), 0.01f) << name;
        EXPECT_NEAR (bottomRight.y, shape.plate.getBottom(), 0.01f) << name;
    }
}

// Every control on the faceplate, bottom-most first: the plate, each knob
// with its readout, the lit buttons, the version.
TEST_F (Editor, PlacesEveryChildOnTheFaceplateInOrder)
{
    auto editor = open();
    const auto& knobs = editor->getKnobs();
    ASSERT_EQ (knobs.size(), 12u);

    std::vector<juce::Component*> expected { &editor->getBackground() };
    for (const auto& knob : knobs)
    {
        expected.push_back (knob.get());
        expected.push_back (&knob->valueLabel);
    }
    for (auto* led : std::initializer_list<juce::Component*> { &processor.lowBellLED, &processor.midBellLED, &processor.highBellLED,
                                                               &processor.toneLED, &processor.gainStageLED })
        expected.push_back (led);
    expected.push_back (&processor.versionLabel);

    // The generic parameter list, the faceplate over it, the corner to drag.
    ASSERT_EQ (editor->getNumChildComponents(), 3);
    EXPECT_EQ (editor->getChildComponent (0)->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (editor->getChildComponent (1), &editor->getFaceplate());
    EXPECT_EQ (editor->getChildComponent (2), editor->resizableCorner.get());

    auto& faceplate = editor->getFaceplate();
    ASSERT_EQ (faceplate.getNumChildComponents(), static_cast<int> (expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (faceplate.getChildComponent (static_cast<int> (i)), expected[i]) << i;
        EXPECT_TRUE (expected[i]->isVisible()) << i;
        EXPECT_TRUE (faceplate.getLocalBounds().contains (expected[i]->getBounds())) << i;
    }
    EXPECT_EQ (editor->getBackground().getBounds(), faceplate.getLocalBounds());

    EXPECT_EQ (processor.versionLabel.getText(), "version: 1.0");
    EXPECT_EQ (knobs[1]->valueLabel.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (knobs[0]->valueLabel.getJustificationType(), juce::Label().getJustificationType());
    EXPECT_TRUE (editor->getBackground().backgroundImage.isValid());
    // Twice the editor's size, for 2x displays.
    EXPECT_EQ (editor->getBackground().backgroundImage.getWidth(), 1600);
    EXPECT_EQ (editor->getBackground().backgroundImage.getHeight(), 1200);
}

namespace
{
    // How far from `centre` the printed plate (light metal) starts, walking
    // the artwork in `direction`; -1 if it does not within `limit`.
    int distanceToPlate (const juce::Image& plate, juce::Point<int> centre, juce::Point<int> direction, int limit)
    {
        for (int d = 0; d <= limit; ++d)
        {
            const auto at = centre + direction * d;
            if (! plate.getBounds().contains (at))
                return -1;
            const auto colour = plate.getPixelAt (at.x, at.y);
            if (colour.getBrightness() > 0.55f && colour.getSaturation() < 0.25f) // light and grey: the metal, not a lamp
                return d;
        }
        return -1;
    }

    // How far the printed feature under a control (a knob's well, a
    // readout's window, a button's disc) reaches from the control's centre
    // in each of `directions`: the artwork is dark under the centre and
    // turns to plate on every way out. Features may touch their neighbours
    // (a readout meets its knob's well), so each control is walked only
    // where the plate lies beyond its feature.
    std::vector<int> reachOfItsFeature (const juce::Image& plate, const juce::Component& control,
                                        std::initializer_list<juce::Point<int>> directions, const std::string& what)
    {
        const auto centre = control.getBounds().getCentre();
        EXPECT_LT (plate.getPixelAt (centre.x, centre.y).getBrightness(), 0.55f) << what << ": no printed feature under its centre";
        std::vector<int> reach;
        for (const auto direction : directions)
        {
            reach.push_back (distanceToPlate (plate, centre, direction, juce::jmax (control.getWidth(), control.getHeight())));
            EXPECT_GT (reach.back(), 0) << what << " towards " << direction.toString();
        }
        return reach;
    }
} // namespace

// The controls sit on what the faceplate's artwork prints for them: each
// knob centred on its well (as wide as the knob's body), each readout on its
// window, each button on its disc. Measured on the artwork the editor paints.
TEST_F (Editor, EveryControlSitsOnWhatThePlatePrintsForIt)
{
    auto editor = open();
    const auto& plate = ArtworkStore::getInstance()->faceplateAtEditorSize();
    ASSERT_EQ (plate.getWidth(), editor->getFaceplate().getWidth());
    const juce::Point<int> up { 0, -1 }, down { 0, 1 }, left { -1, 0 }, right { 1, 0 }, upLeft { -1, -1 }, upRight { 1, -1 };

    for (const auto& knob : editor->getKnobs())
    {
        const auto name = knob->getName().toStdString();
        // The well: round, just wider than the knob's body, centred on it.
        const auto well = reachOfItsFeature (plate, *knob, { up, down, upLeft, upRight }, name);
        EXPECT_NEAR (well[0], well[1], 3) << name << " sits off its well up or down";
        EXPECT_NEAR (well[2], well[3], 3) << name << " sits off its well sideways";
        EXPECT_NEAR ((well[0] + well[1]) / 2, knob->getWidth() / 2 - 5, 4) << name;

        // The window: inside the readout, as far above its centre as below,
        // and on the side away from the knob as far as the readout's edge.
        const auto& readout = knob->valueLabel;
        const bool knobToTheRight = knob->getBounds().getCentreX() > readout.getBounds().getCentreX();
        const auto window = reachOfItsFeature (plate, readout, { up, down, knobToTheRight ? left : right }, name + " readout");
        EXPECT_NEAR (window[0], window[1], 2) << name << " readout sits off its window up or down";
        EXPECT_LE (window[0] + window[1], readout.getHeight()) << name;
        // (The window is printed 4 pixels inside the readout, its light edge
        // and the smoothing take 2 of them back.)
        EXPECT_NEAR (window[2], readout.getWidth() / 2 - 2, 1) << name << " readout sits off its window sideways";
    }
    for (auto* led : std::initializer_list<juce::Component*> { &processor.lowBellLED, &processor.midBellLED, &processor.highBellLED,
                                                               &processor.toneLED, &processor.gainStageLED })
    {
        const auto name = led->getTitle().toStdString();
        const auto disc = reachOfItsFeature (plate, *led, { up, down, left, right }, name);
        EXPECT_NEAR (disc[0], disc[1], 2) << name << " sits off its disc up or down";
        EXPECT_NEAR (disc[2], disc[3], 2) << name << " sits off its disc sideways";
        EXPECT_NEAR (disc[2] + disc[3], led->getWidth(), 8) << name;
    }
}

TEST_F (Editor, OpeningWritesNothingAndShowsEveryReadout)
{
    *processor.parameters.highPassCutoff = 10.0f;
    *processor.parameters.lowBellGain = -15.0f;
    GestureLog log (processor);
    auto editor = open();
    editor->followParameters();
    EXPECT_TRUE (log.events.empty());

    const char* readouts[] = { "85", "-15.0", "3", "2500", "0.0", "3", "15000", "0.0", "3", "22000", "10", "0.0" };
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ (editor->getKnobs()[i]->valueLabel.getText(), readouts[i]) << i;
}

TEST_F (Editor, FreshButtonsShowEveryBandWorkingAndTheStageOff)
{
    auto editor = open();
    for (auto* led : { &processor.lowBellLED, &processor.midBellLED, &processor.highBellLED, &processor.toneLED })
        EXPECT_TRUE (led->isLit());
    EXPECT_FALSE (processor.gainStageLED.isLit());
    for (auto* sw : { processor.parameters.lowBellBypass, processor.parameters.midBellBypass, processor.parameters.highBellBypass,
                      processor.parameters.toneBypass, processor.parameters.gainStageOn })
        EXPECT_FALSE (sw->get());

    // Lit on its first paint: a lit button draws orange-red.
    *processor.parameters.gainStageOn = true;
    editor->followParameters();
    const auto snapshot = processor.gainStageLED.createComponentSnapshot (processor.gainStageLED.getLocalBounds());
    EXPECT_GT (snapshot.getPixelAt (11, 11).getRed(), 200);
}

// One click flips its switch exactly once, inside a gesture, however often
// the editor was closed and opened again.
TEST_F (Editor, AClickFlipsItsSwitchOnceAfterReopening)
{
    for (int i = 0; i < 3; ++i)
        open().reset();
    auto editor = open();
    GestureLog log (processor);

    click (processor.lowBellLED, { 17, 17 });
    EXPECT_TRUE (processor.parameters.lowBellBypass->get());
    EXPECT_FALSE (processor.lowBellLED.isLit()); // dark: the band is out
    EXPECT_EQ (log.events, (std::vector<std::string> { "begin 12", "change 12", "end 12" }));

    click (processor.gainStageLED, { 11, 11 });
    EXPECT_TRUE (processor.parameters.gainStageOn->get());
    EXPECT_TRUE (processor.gainStageLED.isLit());
    EXPECT_FALSE (processor.gainStageLED.getToggleState());

    click (processor.lowBellLED, { 17, 17 });
    EXPECT_FALSE (processor.parameters.lowBellBypass->get());
    EXPECT_TRUE (processor.lowBellLED.isLit());
}

// A click on the bare faceplate goes where the editor's hit test sends it,
// as a real click does: to whatever is topmost there, which must be the
// faceplate itself and nothing it covers.
TEST_F (Editor, ClickingTheFaceplateChangesNothing)
{
    auto editor = open();
    editor->setVisible (true);
    juce::MemoryBlock before, after;
    processor.getStateInformation (before);
    for (const auto at : { juce::Point<int> (20, 60), juce::Point<int> (400, 560), juce::Point<int> (740, 300) })
    {
        auto* target = editor->getComponentAt (at);
        ASSERT_NE (target, nullptr);
        EXPECT_EQ (target, &editor->getBackground()) << at.toString();
        click (*target, target->getLocalPoint (editor.get(), at), {}, 2);
    }
    processor.getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_EQ (editor->getComponentAt (400, 560), &editor->getBackground());
}

// Host automation, a loaded state, another editor: the open faceplate shows
// the new values, without writing anything back.
TEST_F (Editor, FollowsParameterChangesMadeElsewhere)
{
    auto editor = open();
    GestureLog log (processor);
    processor.parameters.midBellGain->setValueNotifyingHost (processor.parameters.midBellGain->convertTo0to1 (6.5f));
    processor.parameters.midBellBypass->setValueNotifyingHost (1.0f);
    processor.parameters.gainStageOn->setValueNotifyingHost (1.0f);
    const auto changes = log.events.size();

    editor->followParameters();
    auto& knob = *editor->getKnobs()[4];
    EXPECT_EQ (knob.valueLabel.getText(), "6.5");
    EXPECT_FLOAT_EQ (knob.rotationAngle, RotaryKnob::sweepAngle (6.5, -15.0f, 15.0f));
    EXPECT_FALSE (processor.midBellLED.isLit());
    EXPECT_TRUE (processor.gainStageLED.isLit());
    EXPECT_EQ (log.events.size(), changes);
}

} // namespace kestrum::test

namespace kestrum::test
{
namespace
{
    // The knob's invisible value box, as a click on the knob's bottom
    // centre opens it.
    juce::Label& valueBoxOf (RotaryKnob& knob)
    {
        for (auto* child : knob.knobSlider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                return *box;
        throw std::logic_error ("the slider has no value box");
    }

    struct Typed
    {
        const char* name;
        size_t knob; // in the editor's order
        const char* text;
        float expected;
    };

    constexpr size_t lowGain = 1, lowQ = 2, midFrequency = 3, lowPass = 9;

    // An open editor and the knob the table's row names.
    template <typename Row>
    class KnobTable : public testing::TestWithParam<Row>
    {
    protected:
        KestrumEditor& editor() { return dynamic_cast<KestrumEditor&> (*window); }
        RotaryKnob& knob() { return *editor().getKnobs()[this->GetParam().knob]; }
        void reopen() { window.reset (processor.createEditor()); }

        GainProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> window { processor.createEditor() };
    };
} // namespace

class TypedEntry : public KnobTable<Typed>
{
};

// What people type, committed as Return or a lost focus commits it: a
// number in the knob's unit sets it (clamped and snapped to the knob's
// step); anything else leaves the value as it was.
TEST_P (TypedEntry, SetsOnlyWhatReadsAsAValue)
{
    auto& box = valueBoxOf (knob());

    box.showEditor();
    auto* field = box.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    field->setText (GetParam().text);
    box.hideEditor (false);

    EXPECT_FLOAT_EQ (knob().targetParameter->get(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Table, TypedEntry, testing::Values (
    Typed { "Empty", lowPass, "", 22000.0f },
    Typed { "LoneSpace", lowPass, " ", 22000.0f },
    Typed { "Word", lowPass, "abc", 22000.0f },
    Typed { "NaN", lowPass, "nan", 22000.0f },
    Typed { "Infinity", lowPass, "inf", 22000.0f },
    Typed { "WrongUnit", lowPass, "3000 dB", 22000.0f },
    Typed { "KiloSuffix", lowPass, "2.5k", 2500.0f },
    Typed { "KiloHertz", lowPass, "5 kHz", 5000.0f },
    Typed { "Hertz", lowPass, "12000Hz", 12000.0f },
    Typed { "Exponent", midFrequency, "1e3", 1000.0f },
    Typed { "BelowTheRange", lowPass, "100", 2000.0f },
    Typed { "SignAndDecibels", lowGain, "+3 dB", 3.0f },
    Typed { "AboveTheRange", lowGain, "40", 15.0f },
    Typed { "SnappedToTheStep", lowGain, "-2.46", -2.5f },
    Typed { "QSnapped", lowQ, " 3.27 ", 3.3f },
    Typed { "KiloOnAQ", lowQ, "2k", 3.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

// Tab walks the faceplate as it reads (the gain stage at the top, then each
// column down to its bypass button) and nothing else: never the generic
// parameter list hidden beneath the faceplate, nor a knob's undrawn slider.
TEST_F (Editor, TabWalksEveryControlInFaceplateOrder)
{
    auto editor = open();
    const auto& knobs = editor->getKnobs();
    std::vector<juce::Component*> expected { &processor.gainStageLED };
    juce::Component* columnButtons[] = { &processor.lowBellLED, &processor.midBellLED, &processor.highBellLED, &processor.toneLED };
    for (size_t column = 0; column < 4; ++column)
    {
        for (size_t row = 0; row < 3; ++row)
            expected.push_back (knobs[3 * column + row].get());
        expected.push_back (columnButtons[column]);
    }

    auto traverser = editor->createKeyboardFocusTraverser();
    std::vector<juce::Component*> focusable;
    for (auto* component : traverser->getAllComponents (editor.get()))
        if (component->getWantsKeyboardFocus())
            focusable.push_back (component);
    EXPECT_EQ (focusable, expected);

    std::vector<juce::Component*> walked { &processor.gainStageLED };
    while (walked.size() < 40)
        if (auto* next = traverser->getNextComponent (walked.back()); next != nullptr)
            walked.push_back (next);
        else
            break;
    EXPECT_EQ (walked, expected);
}

// Closing the window in the middle of a drag ends the gesture the drag
// began, so the host does not wait for it for ever.
TEST_F (Editor, ClosingDuringADragEndsItsGesture)
{
    auto editor = open();
    GestureLog log (processor);
    auto& slider = editor->getKnobs()[4]->knobSlider; // mid gain
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const auto event = [&] (float y) {
        return juce::MouseEvent (source, { 60.0f, y }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0,
                                 &slider, &slider, now, { 60.0f, 60.0f }, now, 1, false);
    };
    slider.mouseDown (event (60.0f));
    slider.mouseDrag (event (20.0f));
    ASSERT_FALSE (log.events.empty());
    EXPECT_EQ (log.events.front(), "begin 4");

    editor.reset();
    EXPECT_EQ (log.events.back(), "end 4");
    EXPECT_EQ (std::count (log.events.begin(), log.events.end(), "begin 4"), std::count (log.events.begin(), log.events.end(), "end 4"));
}

struct HostValue
{
    const char* name;
    size_t knob;
    float value;
    const char* shown;
};

class HostReadout : public KnobTable<HostValue>
{
};

// A value the host sets shows as the parameter holds it, as far as the
// readout window allows, and never as a negative zero.
TEST_P (HostReadout, ShowsTheParametersOwnValue)
{
    auto& parameter = *knob().targetParameter;
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (GetParam().value));
    editor().followParameters();
    EXPECT_EQ (knob().valueLabel.getText(), GetParam().shown);

    // A new editor shows the same from the start.
    reopen();
    EXPECT_EQ (knob().valueLabel.getText(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P (Table, HostReadout, testing::Values (
    HostValue { "SmallNegativeGain", lowGain, -0.04f, "-0.04" },
    HostValue { "GainJustBelowTheTop", lowGain, 14.96f, "14.96" },
    HostValue { "GainOnTheStep", lowGain, 6.5f, "6.5" },
    HostValue { "GainAtZero", lowGain, -0.001f, "0.0" },
    HostValue { "ToneNegative", 11, -2.75f, "-2.75" },
    HostValue { "QBetweenSteps", lowQ, 3.57f, "3.57" },
    HostValue { "QWhole", lowQ, 4.0f, "4" },
    HostValue { "FrequencyWithAFraction", midFrequency, 2500.5f, "2500.5" },
    HostValue { "LowPassTooWideForTwoDecimals", lowPass, 21999.99f, "22000" }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace kestrum::test
