#include "OrangeLED.h"

namespace kestrum
{

LitButton::LitButton (int diameter) : juce::Button ("OrangeLED")
{
    setClickingTogglesState (false);
    setSize (diameter, diameter);
    setAlpha (0.5f);
}

LitButton::~LitButton() = default;

void LitButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (! ledOn)
        return;
    g.setColour (juce::Colours::orangered);
    g.fillEllipse (getLocalBounds().toFloat());
}

void LitButton::setLit (bool shouldBeLit)
{
    if (ledOn == shouldBeLit)
        return;
    ledOn = shouldBeLit;
    repaint();
}

} // namespace kestrum
