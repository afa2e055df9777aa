#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrum
{

// A lit push-button: a half-transparent orange-red disc over the orange
// button printed on the faceplate (the focus ring, when the keyboard is on
// it, at full strength). Hovering and pressing change nothing on
// screen; only the lit state does, which the processor sets from the
// button's switch.
//
// The lit state is a plain member rather than the framework's toggle state:
// the toggle state is a Value whose change is delivered asynchronously, and
// hosts construct the processor (and so these buttons) on a thread other
// than the plug-in's message thread.
class LitButton : public juce::Button
{
public:
    explicit LitButton (int diameter);
    ~LitButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Lights or darkens the button, repainting only when that changes.
    void setLit (bool shouldBeLit);
    bool isLit() const noexcept { return ledOn; }

    // With the focus, Space and Return press the button as a click does.
    bool keyPressed (const juce::KeyPress& key) override;

    // Screen readers see a toggle titled with its switch's name, checked
    // while the switch is on, pressed as a click presses it.
    void setSwitch (const juce::AudioParameterBool* switchParameter) noexcept { flipped = switchParameter; }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool switchIsOn() const { return flipped != nullptr && flipped->get(); }

private:
    bool ledOn = false;
    const juce::AudioParameterBool* flipped = nullptr;
};

// The four bypass buttons, lit while their band or the tone section works.
class OrangeLED2 : public LitButton
{
public:
    OrangeLED2() : LitButton (34) { setLit (true); }
};

// The smaller gain-stage button, lit while the stage is on.
class OrangeLED : public LitButton
{
public:
    OrangeLED() : LitButton (22) {}
};

} // namespace kestrum
