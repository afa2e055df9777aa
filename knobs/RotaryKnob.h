#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrum
{

// What tells the knobs apart beyond their parameter: the slider step, the
// mouse behaviour, the readout format and the unit typed values and screen
// readers use.
struct KnobStyle
{
    float interval;          // the slider step, a single-precision value widened
    bool velocityMode;
    float velocityOffset;
    int decimalPlaces;       // for the slider's own (invisible) text; -1 leaves the framework's choice
    bool oneDecimalReadout;  // at least one decimal ("0.0", "-15.0"), else no trailing zeros ("3", "2500")
    juce::String unit;       // "Hz", "dB", or empty
};

// The knob's pictures, decoded by whoever builds it and shared between
// knobs: a vector body turned with the value and a raster cap drawn over it.
struct KnobArtwork
{
    const juce::Drawable* body = nullptr;
    juce::Image cap;
};

// A 120 x 120 rotary knob: vector body artwork turned with the value under a
// fixed raster cap, a transparent slider over the whole knob that takes the
// mouse, and a readout label that the editor places on the faceplate.
//
// Only the user's own gestures write the parameter, each wrapped in a change
// gesture so hosts record it (a gesture still open when the knob goes away
// is ended); changes from the host are shown by followParameter() and never
// written back. Typed text that is not a value leaves the value alone. The
// range, the opening value and the double-click value are the parameter's.
class RotaryKnob : public juce::Component,
                   public juce::Slider::Listener
{
public:
    RotaryKnob (const KnobStyle& style, const KnobArtwork& artwork, juce::AudioParameterFloat& targetParameter);
    ~RotaryKnob() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // With the focus: Up/Right and Down/Left to the next hundredth of the
    // knob's travel, Page Up/Down to the next tenth (with Shift, one of the
    // knob's steps and ten), Home/End the ends of the range, Delete or
    // Backspace the parameter's default; each key is one complete change
    // gesture.
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

    // Screen readers see a slider titled with the parameter's name, its
    // value as the readout with its unit, settable as a number or as text.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The readout with the parameter's unit ("85 Hz", "-3.5 dB", "3").
    juce::String valueWithUnit() const;

    // Sets the parameter as the user's own change: one gesture, and the knob
    // shows it.
    void setValueAsUser (double value);
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    // Shows the parameter's current value, unless the user is holding the
    // knob. Never notifies the host.
    void followParameter();

    // 0 is straight up; the range sweeps 300 degrees, +-150 at the ends.
    static float sweepAngle (double value, float rangeMinimum, float rangeMaximum) noexcept;

    // The readout for a value: as precise as the parameter holds it (two
    // decimals at most) and the readout window shows it, without trailing
    // zeros (one decimal kept on the gain and tone knobs) or a negative zero.
    juce::String readoutText (double value) const;

    // Every readout window on the faceplate is this wide.
    static constexpr int readoutWidth = 50;

    // Where double-click, alt-click, Delete and Backspace return.
    double defaultValue() const;

    juce::Label valueLabel;
    const juce::Drawable* bodyDrawable = nullptr; // shared, owned by whoever decoded it
    juce::Slider knobSlider;
    float rotationAngle = 0.0f;
    juce::Image capImage;
    juce::AudioParameterFloat* const targetParameter;
    const float rangeMinimum;
    const float rangeMaximum;

private:
    void show (double sliderValue, float parameterValue);
    // The value a fraction of the knob's travel away, on its step.
    double travelledBy (double fractionOfSweep, int direction);

    const KnobStyle style;
    bool gestureInProgress = false;
    float shownParameterValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryKnob)
};

} // namespace kestrum
