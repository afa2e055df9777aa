#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrum
{

// A lit bypass button: a half-transparent orange-red disc over the orange
// button printed on the faceplate, lit while its band or section works.
// A click flips its toggle state; its lit state is the toggle state.
class OrangeLED2 : public juce::Button
{
public:
    OrangeLED2();
    ~OrangeLED2() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

// The smaller gain-stage button: lit while the stage is on. A click never
// changes its toggle state; the processor sets `ledOn` from the parameter.
class OrangeLED : public juce::Button
{
public:
    OrangeLED();
    ~OrangeLED() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Lights or darkens the button, repainting only when that changes.
    void setLit (bool shouldBeLit);

    bool ledOn = false;
};

} // namespace kestrum
