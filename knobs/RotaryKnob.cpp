#include "RotaryKnob.h"

#include <cmath>

#include "TypedValue.h"

namespace kestrum
{

RotaryKnob::RotaryKnob (const KnobStyle& knobStyle, const KnobArtwork& artwork, juce::AudioParameterFloat& parameter)
    : bodyDrawable (artwork.body),
      capImage (artwork.cap),
      targetParameter (&parameter),
      rangeMinimum (parameter.range.start),
      rangeMaximum (parameter.range.end),
      style (knobStyle)
{
    setSize (120, 120);

    valueLabel.setEditable (false, false, false);
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    valueLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (valueLabel);

    knobSlider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knobSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 20);
    knobSlider.setRange (static_cast<double> (rangeMinimum), static_cast<double> (rangeMaximum),
                         static_cast<double> (style.interval));
    // The opening value is set silently: opening the editor writes nothing.
    knobSlider.setValue (static_cast<double> (parameter.get()), juce::dontSendNotification);
    knobSlider.setDoubleClickReturnValue (true, defaultValue(), juce::ModifierKeys::altModifier);
    knobSlider.addListener (this);
    addAndMakeVisible (knobSlider);
    if (style.velocityMode)
    {
        knobSlider.setVelocityBasedMode (true);
        knobSlider.setVelocityModeParameters (1.2, 1, static_cast<double> (style.velocityOffset), true,
                                              juce::ModifierKeys::ctrlAltCommandModifiers);
    }
    knobSlider.setAlpha (0.0f); // never drawn, still takes the mouse
    if (style.decimalPlaces >= 0)
        knobSlider.setNumDecimalPlacesToDisplay (style.decimalPlaces);

    // The value box is invisible and commits when it loses focus, so a stray
    // key (a space meant for the host's transport) must not set anything.
    // The unit a typed value may carry is the parameter's own.
    knobSlider.valueFromTextFunction = [this] (const juce::String& text) {
        return parseTypedValue (text, style.unit).value_or (knobSlider.getValue());
    };

    // The knob itself takes the focus, from Tab only (a click leaves the
    // keys to the host), and speaks for the invisible slider and its
    // readout.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    knobSlider.setMouseClickGrabsKeyboardFocus (false);
    knobSlider.setWantsKeyboardFocus (false);
    knobSlider.setAccessible (false);
    valueLabel.setAccessible (false);
    setTitle (parameter.getName (64));

    // The body shows the value the slider settled on; the readout shows the
    // parameter's own value from the start (a host may have set 14.96 on a
    // knob that steps by 0.1).
    rotationAngle = sweepAngle (knobSlider.getValue(), rangeMinimum, rangeMaximum);
    shownParameterValue = parameter.get();
    valueLabel.setText (readoutText (static_cast<double> (shownParameterValue)), juce::dontSendNotification);
}

// Closing the editor in the middle of a drag must not leave the host waiting
// for the end of the gesture.
RotaryKnob::~RotaryKnob()
{
    knobSlider.removeListener (this);
    if (gestureInProgress)
        targetParameter->endChangeGesture();
}

float RotaryKnob::sweepAngle (double value, float minimum, float maximum) noexcept
{
    const auto r = static_cast<float> ((value - minimum) / (maximum - minimum));
    return r * 300.0f * 3.1415927f / 180.0f - 2.617994f;
}

juce::String RotaryKnob::readoutText (double value) const
{
    const auto font = valueLabel.getFont();
    const auto border = valueLabel.getBorderSize();
    // The label squeezes a slightly wide text to fit; more than a little
    // squeezing is hard to read, so a less precise text is preferred then.
    const auto room = static_cast<float> (readoutWidth - border.getLeftAndRight()) / 0.85f;
    const int fewestDecimals = style.oneDecimalReadout ? 1 : 0;

    juce::String text;
    for (int decimals = 2; decimals >= fewestDecimals; --decimals)
    {
        text = decimals > 0 ? juce::String (value, decimals) : juce::String (juce::roundToInt (value));
        if (decimals > fewestDecimals)
            while (text.containsChar ('.') && text.endsWithChar ('0') && text.fromLastOccurrenceOf (".", false, false).length() > fewestDecimals)
                text = text.dropLastCharacters (1);
        if (text.endsWithChar ('.'))
            text = text.dropLastCharacters (1);
        if (text.startsWithChar ('-') && text.containsOnly ("-0."))
            text = text.substring (1);
        if (font.getStringWidthFloat (text) <= room)
            break;
    }
    return text;
}

void RotaryKnob::paint (juce::Graphics& g)
{
    const auto cx = static_cast<float> (getWidth()) * 0.5f;
    const auto cy = static_cast<float> (getHeight()) * 0.5f;
    if (bodyDrawable != nullptr)
        bodyDrawable->draw (g, 1.0f, juce::AffineTransform::rotation (rotationAngle, cx, cy));
    if (capImage.isValid())
    {
        // The cap is drawn at twice the knob's size, so it stays sharp on a
        // faceplate scaled up to 2x.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (capImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    if (hasKeyboardFocus (false))
    {
        // The focus: an amber ring like a lit bezel, just outside the body.
        g.setColour (juce::Colour (0xffffa229).withAlpha (0.9f));
        g.drawEllipse (getLocalBounds().toFloat().reduced (3.0f), 2.5f);
    }
}

juce::String RotaryKnob::valueWithUnit() const
{
    const auto text = readoutText (static_cast<double> (targetParameter->get()));
    return style.unit.isEmpty() ? text : text + " " + style.unit;
}

double RotaryKnob::defaultValue() const
{
    const auto& asParameter = static_cast<const juce::AudioProcessorParameter&> (*targetParameter);
    return static_cast<double> (targetParameter->convertFrom0to1 (asParameter.getDefaultValue()));
}

void RotaryKnob::setValueAsUser (double value)
{
    knobSlider.setValue (juce::jlimit (static_cast<double> (rangeMinimum), static_cast<double> (rangeMaximum), value),
                         juce::sendNotificationSync);
}

double RotaryKnob::travelledBy (double fractionOfSweep, int direction)
{
    // To the next mark of the travel in that direction (marks every
    // fraction of the sweep, so presses never drift), on the knob's step.
    const double now = knobSlider.getValue();
    const double step = static_cast<double> (style.interval);
    const double minimum = static_cast<double> (rangeMinimum);
    // A value within half a step of a mark is at it (values sit on steps).
    const double nearlyThere = juce::jlimit (minimum, static_cast<double> (rangeMaximum), now + direction * 0.5 * step);
    const double marks = knobSlider.valueToProportionOfLength (nearlyThere) / fractionOfSweep;
    const double next = direction > 0 ? std::floor (marks) + 1.0 : std::ceil (marks) - 1.0;
    const double proportion = juce::jlimit (0.0, 1.0, next * fractionOfSweep);
    auto target = minimum + std::round ((knobSlider.proportionOfLengthToValue (proportion) - minimum) / step) * step;
    // Where the knob's step is coarser than the mark, one step.
    if ((target - now) * direction < step * 0.5)
        target = now + direction * step;
    return target;
}

bool RotaryKnob::keyPressed (const juce::KeyPress& key)
{
    // Keys with command, control or alt are the host's shortcuts.
    const auto modifiers = key.getModifiers();
    if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;
    const auto code = key.getKeyCode();
    const bool arrow = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey
                    || code == juce::KeyPress::leftKey;
    const bool page = code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey;
    if (arrow || page)
    {
        const int direction = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey || code == juce::KeyPress::pageUpKey ? 1 : -1;
        // Every knob crosses its travel in the same presses, on its own
        // curve: an arrow a hundredth, a page a tenth; with Shift, one of
        // the knob's steps and ten of them.
        if (modifiers.isShiftDown())
            setValueAsUser (knobSlider.getValue() + direction * (page ? 10.0 : 1.0) * static_cast<double> (style.interval));
        else
            setValueAsUser (travelledBy (page ? 0.1 : 0.01, direction));
        return true;
    }
    if (code == juce::KeyPress::homeKey)
        setValueAsUser (static_cast<double> (rangeMinimum));
    else if (code == juce::KeyPress::endKey)
        setValueAsUser (static_cast<double> (rangeMaximum));
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        setValueAsUser (defaultValue());
    else
        return false;
    return true;
}

namespace
{
    class KnobValue final : public juce::AccessibilityValueInterface
    {
    public:
        explicit KnobValue (RotaryKnob& k) : knob (k) {}

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return knob.knobSlider.getValue(); }
        void setValue (double value) override { knob.setValueAsUser (value); }
        juce::String getCurrentValueAsString() const override { return knob.valueWithUnit(); }
        void setValueAsString (const juce::String& text) override
        {
            setValue (knob.knobSlider.getValueFromText (text));
        }
        AccessibleValueRange getRange() const override
        {
            return { { static_cast<double> (knob.rangeMinimum), static_cast<double> (knob.rangeMaximum) }, knob.knobSlider.getInterval() };
        }

    private:
        RotaryKnob& knob;
    };
} // namespace

std::unique_ptr<juce::AccessibilityHandler> RotaryKnob::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<KnobValue> (*this) });
}

void RotaryKnob::resized()
{
    knobSlider.setBounds (getLocalBounds());
}

void RotaryKnob::show (double sliderValue, float parameterValue)
{
    rotationAngle = sweepAngle (sliderValue, rangeMinimum, rangeMaximum);
    valueLabel.setText (readoutText (static_cast<double> (parameterValue)), juce::dontSendNotification);
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

// Every user change (drag, double-click, alt-click, wheel, typed value)
// arrives between the slider's drag start and drag end.
void RotaryKnob::sliderDragStarted (juce::Slider* slider)
{
    if (slider == &knobSlider && ! gestureInProgress)
    {
        gestureInProgress = true;
        targetParameter->beginChangeGesture();
    }
}

void RotaryKnob::sliderDragEnded (juce::Slider* slider)
{
    if (slider == &knobSlider && gestureInProgress)
    {
        gestureInProgress = false;
        targetParameter->endChangeGesture();
    }
}

void RotaryKnob::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &knobSlider)
        return;

    // A change outside a gesture would be one the host cannot record.
    const bool ownGesture = ! gestureInProgress;
    if (ownGesture)
        sliderDragStarted (slider);

    *targetParameter = static_cast<float> (knobSlider.getValue());
    shownParameterValue = targetParameter->get();
    show (knobSlider.getValue(), shownParameterValue);

    if (ownGesture)
        sliderDragEnded (slider);
}

void RotaryKnob::followParameter()
{
    if (gestureInProgress || knobSlider.isMouseButtonDown())
        return;

    const auto value = targetParameter->get();
    if (value == shownParameterValue)
        return;

    shownParameterValue = value;
    knobSlider.setValue (static_cast<double> (value), juce::dontSendNotification);
    show (static_cast<double> (value), value);
}

} // namespace kestrum
