// Knob geometry, readouts, steps and gestures.

#include "tests/TestSupport.h"

#include "tests/ExpectedParameters.h"

#include "editor/FaceplateKnobs.h"

namespace kestrum::test
{
namespace
{
    // Keeps three totals and no order, for tests where the number of changes inside a gesture may
    // vary. It listens from construction to destruction, so the processor must outlive it.
    struct GestureCount final : juce::AudioProcessorListener
    {
        explicit GestureCount (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~GestureCount() override { processor.removeListener (this); }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
        juce::AudioProcessor& processor;
        int changes = 0, begins = 0, ends = 0;
    };

    // The pointer is dereferenced unchecked, so callers that look a parameter up must rule out
    // null first.
    std::unique_ptr<RotaryKnob> knobFor (juce::AudioParameterFloat* parameter)
    {
        return makeFaceplateKnob (*parameter);
    }
} // namespace

TEST (Knob, SweepsThreeHundredDegreesAroundStraightUp)
{
    // The ends lie 150 degrees either side of straight up, and 150 degrees is 2.617994 radians.
    // 265 is the midpoint of 30 and 500, hence angle zero.
    EXPECT_FLOAT_EQ (RotaryKnob::sweepAngle (30.0, 30.0f, 500.0f), -2.617994f);
    EXPECT_FLOAT_EQ (RotaryKnob::sweepAngle (500.0, 30.0f, 500.0f), 2.617994f);
    EXPECT_NEAR (RotaryKnob::sweepAngle (265.0, 30.0f, 500.0f), 0.0f, 1.0e-6f);

    GainProcessor processor;
    const auto lowFrequency = knobFor (processor.parameters.lowBellFrequency);
    // The default of 85 Hz lies 55/470 of the way up the range: 0.117 * 300 - 150 gives about
    // -114.9 degrees.
    EXPECT_NEAR (juce::radiansToDegrees (lowFrequency->rotationAngle), (85.0 - 30.0) / 470.0 * 300.0 - 150.0, 1.0e-3);
    EXPECT_NEAR (juce::radiansToDegrees (lowFrequency->rotationAngle), -115.0, 0.5);
    // These two parameters start at opposite ends of their ranges, so fresh knobs already stand at
    // the two stops.
    EXPECT_FLOAT_EQ (knobFor (processor.parameters.lowPassCutoff)->rotationAngle, 2.617994f);
    EXPECT_FLOAT_EQ (knobFor (processor.parameters.highPassCutoff)->rotationAngle, -2.617994f);

    // A value outside the range is clamped by the slider.
    const auto outside = knobFor (processor.parameters.highPassCutoff);
    // 1000 is held at the range's top, 350, and the synchronous notification carries that held
    // value to the angle and the parameter before the checks below run.
    outside->knobSlider.setValue (1000.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (outside->rotationAngle, 2.617994f);
    EXPECT_EQ (processor.parameters.highPassCutoff->get(), 350.0f);
}

struct Readout
{
    const char* name;
    // A function rather than a finished knob, because the table is built before any test has a
    // processor, and each knob needs a parameter of its own test's processor.
    std::function<std::unique_ptr<RotaryKnob> (GainProcessor&)> make;
    double value;
    const char* text;
};

class KnobReadout : public testing::TestWithParam<Readout> {};

TEST_P (KnobReadout, ShowsTheValueInItsFormat)
{
    GainProcessor processor;
    auto knob = GetParam().make (processor);
    // The synchronous notification updates the label before the next line reads it. A value the
    // slider already holds sends none, so such a row checks the text set when the knob was made.
    knob->knobSlider.setValue (GetParam().value, juce::sendNotificationSync);
    EXPECT_EQ (knob->valueLabel.getText(), GetParam().text);
}

// Gain rows keep one decimal even for whole numbers (0.0, -15.0). Frequency and Q rows show whole
// numbers bare (85, 3) and a decimal only where there is one (0.2).
INSTANTIATE_TEST_SUITE_P (Table, KnobReadout, testing::Values (
    Readout { "LowFrequency85", [] (GainProcessor& p) { return knobFor (p.parameters.lowBellFrequency); }, 85.0, "85" },
    Readout { "HighQAtBottom", [] (GainProcessor& p) { return knobFor (p.parameters.highBellBandwidth); }, 0.2, "0.2" },
    Readout { "LowPassAtTop", [] (GainProcessor& p) { return knobFor (p.parameters.lowPassCutoff); }, 22000.0, "22000" },
    Readout { "MidQAtThree", [] (GainProcessor& p) { return knobFor (p.parameters.midBellBandwidth); }, 3.0, "3" },
    Readout { "MidGainCentre", [] (GainProcessor& p) { return knobFor (p.parameters.midBellGain); }, 0.0, "0.0" },
    Readout { "MidGain3point5", [] (GainProcessor& p) { return knobFor (p.parameters.midBellGain); }, 3.5, "3.5" },
    Readout { "LowGainBottom", [] (GainProcessor& p) { return knobFor (p.parameters.lowBellGain); }, -15.0, "-15.0" },
    Readout { "ToneBottom", [] (GainProcessor& p) { return knobFor (p.parameters.tiltGain); }, -3.0, "-3.0" }),
    [] (const auto& info) { return std::string (info.param.name); });

// The slider's steps are the single-precision step widened; the parameter
// then lands exactly on its own grid.
TEST (Knob, SnapsToItsStepAndTheParameterToItsOwn)
{
    GainProcessor processor;
    auto gain = knobFor (processor.parameters.highBellGain);
    gain->knobSlider.setValue (0.0, juce::sendNotificationSync);
    // The step is 0.1f, which widens to 0.10000000149. Zero is 150 steps above -15, and 150 times
    // that excess leaves about 2.2e-07 instead of 0.
    EXPECT_EQ (gain->knobSlider.getValue(), 2.2351741790771484e-07);
    EXPECT_EQ (processor.parameters.highBellGain->get(), 0.0f);

    auto q = knobFor (processor.parameters.lowBellBandwidth);
    // The knob starts at 3, so it goes to 5 first to make the return to 3 a real move.
    q->knobSlider.setValue (5.0, juce::sendNotificationSync);
    q->knobSlider.setValue (3.0, juce::sendNotificationSync);
    // The minimum 0.2f plus 28 steps of 0.1f, both widened to double: 0.20000000298 +
    // 2.80000004172.
    EXPECT_EQ (q->knobSlider.getValue(), 3.0000000447034836);
    EXPECT_EQ (processor.parameters.lowBellBandwidth->get(), 3.0f);

    // Zero is below the range and is held at the minimum, which is 0.2f widened, not the double
    // 0.2.
    q->knobSlider.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (q->knobSlider.getValue(), 0.20000000298023224);
}

struct UserChange
{
    const char* name;
    // Acts on a knob that stands at 7000 Hz, so an expected value must differ from 7000 to prove
    // anything.
    std::function<void (RotaryKnob&)> perform;
    float expected; // the parameter afterwards; NaN: anything but the start value
};

class KnobGesture : public testing::TestWithParam<UserChange> {};

// Every kind of user change reaches the parameter as one gesture that the
// host can record, the very first change included.
TEST_P (KnobGesture, WritesTheParameterInsideOneGesture)
{
    GainProcessor processor;
    *processor.parameters.midBellFrequency = 7000.0f;
    auto knob = knobFor (processor.parameters.midBellFrequency);
    // Registered after the parameter was set to 7000 and the knob was built, so the totals hold
    // only what the user change causes.
    GestureCount gestures (processor);

    GetParam().perform (*knob);

    const auto value = processor.parameters.midBellFrequency->get();
    // NaN compares unequal even to itself, so the marker has to be found with isnan; EXPECT_EQ
    // against it would fail for every value.
    if (std::isnan (GetParam().expected))
    {
        EXPECT_NE (value, 7000.0f);
    }
    else
    {
        EXPECT_EQ (value, GetParam().expected);
    }
    // Compared with the parameter's actual value, so the rows without a fixed result check the
    // readout too.
    EXPECT_EQ (knob->valueLabel.getText(), juce::String (static_cast<double> (value)));
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    // A wheel move or drag may send several changes, but they must all share the single begin and
    // end counted above.
    EXPECT_GE (gestures.changes, 1);
}

namespace
{
    // Builds an event without a window. The press position is set to the current position, so a
    // drag's start is known to the slider only from an earlier mouseDown call.
    juce::MouseEvent mouseAt (juce::Slider& slider, juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
    {
        // Fetched on the first call, when a test is running, and not during static initialisation,
        // when the desktop may not be ready to be asked.
        static auto source = juce::Desktop::getInstance().getMainMouseSource();
        return { source, at, mods, 1.0f, 0, 0, 0, 0, &slider, &slider, juce::Time::getCurrentTime(), at,
                 juce::Time::getCurrentTime(), clicks, false };
    }

    const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
} // namespace

INSTANTIATE_TEST_SUITE_P (Table, KnobGesture, testing::Values (
    UserChange { "DoubleClick", [] (RotaryKnob& k) { k.knobSlider.mouseDoubleClick (mouseAt (k.knobSlider, { 60, 60 }, {}, 2)); }, 2500.0f },
    UserChange { "AltClick", [] (RotaryKnob& k) {
                     // The press alone resets the value and must also close the gesture, as no
                     // mouseUp follows here.
                     k.knobSlider.mouseDown (mouseAt (k.knobSlider, { 60, 60 }, leftButton.withFlags (juce::ModifierKeys::altModifier)));
                 }, 2500.0f },
    UserChange { "Wheel", [] (RotaryKnob& k) {
                     // Half a unit of vertical wheel movement. How far that moves the value is
                     // left to the slider, so the row only asks for a change.
                     juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };
                     k.knobSlider.mouseWheelMove (mouseAt (k.knobSlider, { 60, 60 }, {}), wheel);
                 }, std::numeric_limits<float>::quiet_NaN() },
    UserChange { "TypedValue", [] (RotaryKnob& k) {
                     // The slider's text box is a child Label; setting its text with a
                     // notification stands for a finished edit. Were there no such child, the
                     // value would stay at 7000 and the row would fail.
                     for (auto* child : k.knobSlider.getChildren())
                         if (auto* box = dynamic_cast<juce::Label*> (child))
                             box->setText ("1234", juce::sendNotificationSync);
                 }, 1234.0f },
    UserChange { "Drag", [] (RotaryKnob& k) {
                     // Holding ctrl swaps velocity mode for plain dragging.
                     const auto mods = leftButton.withFlags (juce::ModifierKeys::ctrlModifier);
                     // The order matters: the press opens the gesture and fixes the starting
                     // point, the drag goes 30 pixels up, and the release closes the gesture.
                     k.knobSlider.mouseDown (mouseAt (k.knobSlider, { 60, 60 }, mods));
                     k.knobSlider.mouseDrag (mouseAt (k.knobSlider, { 60, 30 }, mods));
                     k.knobSlider.mouseUp (mouseAt (k.knobSlider, { 60, 30 }, mods.withoutMouseButtons()));
                 }, std::numeric_limits<float>::quiet_NaN() }),
    [] (const auto& info) { return std::string (info.param.name); });

// While the user holds a knob, the host cannot move it from under the mouse.
TEST (Knob, IsNotMovedFromOutsideDuringAGesture)
{
    GainProcessor processor;
    auto knob = knobFor (processor.parameters.lowBellGain);
    // The drag callbacks are called directly, so the knob counts as held without any mouse event.
    knob->sliderDragStarted (&knob->knobSlider);
    // The host's call takes a normalised value: 9 dB in a range of -15 to 15 is (9 + 15) / 30 =
    // 0.8.
    processor.parameters.lowBellGain->setValueNotifyingHost (processor.parameters.lowBellGain->convertTo0to1 (9.0f));
    knob->followParameter();
    EXPECT_EQ (knob->valueLabel.getText(), "0.0");

    // Letting go must not write the old 0.0 back: the parameter still holds 9, and the next
    // followParameter shows it.
    knob->sliderDragEnded (&knob->knobSlider);
    knob->followParameter();
    EXPECT_EQ (knob->valueLabel.getText(), "9.0");
}

// Double-click, alt-click and Delete all return a knob to its parameter's
// default, as the independent contract gives it, from either end.
TEST (Knob, EveryKnobReturnsToItsParametersDefault)
{
    GainProcessor processor;
    for (const auto& expected : expectedParameters)
    {
        // Switches have no knob, so only the continuous parameters are tried.
        if (expected.isSwitch)
            continue;
        auto* parameter = processor.parameters.continuous (expected.id);
        ASSERT_NE (parameter, nullptr) << expected.id;
        auto knob = knobFor (parameter);
        ASSERT_NE (knob, nullptr) << expected.id;
        // Both ends are needed because a default can itself be an end, as with the low-pass at
        // 22000; from there a reset that did nothing would pass unnoticed.
        for (const float from : { expected.minimum, expected.maximum })
        {
            // Repeated before each way of resetting, since the one before has already left the
            // knob at its default.
            knob->setValueAsUser (static_cast<double> (from));
            knob->knobSlider.mouseDoubleClick (mouseAt (knob->knobSlider, { 60, 60 }, {}, 2));
            EXPECT_EQ (parameter->get(), expected.defaultValue) << expected.id << " double-click from " << from;

            knob->setValueAsUser (static_cast<double> (from));
            knob->knobSlider.mouseDown (mouseAt (knob->knobSlider, { 60, 60 }, leftButton.withFlags (juce::ModifierKeys::altModifier)));
            // Releasing the button must leave the default in place, so the value is read only
            // after it.
            knob->knobSlider.mouseUp (mouseAt (knob->knobSlider, { 60, 60 }, {}));
            EXPECT_EQ (parameter->get(), expected.defaultValue) << expected.id << " alt-click from " << from;

            knob->setValueAsUser (static_cast<double> (from));
            knob->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
            EXPECT_EQ (parameter->get(), expected.defaultValue) << expected.id << " Delete from " << from;
        }
    }
}

TEST (Knob, ArtworkDecodesAndDrawsTheCapOverTheBody)
{
    GainProcessor processor;
    auto fluted = knobFor (processor.parameters.lowBellGain);
    auto disc = knobFor (processor.parameters.tiltGain);
    for (auto* knob : { static_cast<RotaryKnob*> (fluted.get()), static_cast<RotaryKnob*> (disc.get()) })
    {
        ASSERT_NE (knob->bodyDrawable, nullptr);
        ASSERT_TRUE (knob->capImage.isValid());
        EXPECT_EQ (knob->capImage.getWidth(), 240); // twice the knob, for 2x faceplates
        // The image's centre is (120, 120); this pixel, halfway to the top edge, is nearly opaque
        // cap. The corner below must be fully transparent so that the body shows through.
        EXPECT_EQ (knob->capImage.getPixelAt (120, 120 - 60).getAlpha(), 252);
        EXPECT_EQ (knob->capImage.getPixelAt (2, 2).getAlpha(), 0);
    }

    // At its centre the gain knob's white pointer shows straight up, in the
    // ring of black body outside the cap; the brown disc shows round the cap.
    const auto flutedImage = fluted->createComponentSnapshot (fluted->getLocalBounds());
    // The snapshot is at single size, 120 pixels across with its centre at (60, 60). The gain
    // starts at 0 dB, mid-range, so the pointer is looked for 47 pixels straight above the centre.
    EXPECT_GT (flutedImage.getPixelAt (60, 60 - 47).getBrightness(), 0.9f);
    EXPECT_LT (flutedImage.getPixelAt (60 + 50, 60).getBrightness(), 0.1f);
    const auto discImage = disc->createComponentSnapshot (disc->getLocalBounds());
    // Ten pixels in from the left edge, outside the cap, so the colour read here comes from the
    // body.
    const auto brown = discImage.getPixelAt (60 - 50, 60);
    EXPECT_EQ (brown.getRed(), 96);
    EXPECT_EQ (brown.getGreen(), 52);
    EXPECT_EQ (brown.getBlue(), 28);
}

} // namespace kestrum::test
