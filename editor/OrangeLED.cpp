#include "OrangeLED.h"

namespace kestrum
{
namespace
{
    // Hovering and pressing change nothing on screen: only the lit state.
    void paintLit (juce::Graphics& g, const juce::Component& button)
    {
        g.setColour (juce::Colours::orangered);
        g.fillEllipse (button.getLocalBounds().toFloat());
    }
} // namespace

OrangeLED2::OrangeLED2() : juce::Button ("OrangeLED")
{
    setClickingTogglesState (true);
    setToggleState (true, juce::dontSendNotification);
    setSize (34, 34);
    setAlpha (0.5f);
}

OrangeLED2::~OrangeLED2() = default;

void OrangeLED2::paintButton (juce::Graphics& g, bool, bool)
{
    if (getToggleState())
        paintLit (g, *this);
}

OrangeLED::OrangeLED() : juce::Button ("OrangeLED")
{
    setClickingTogglesState (false);
    setSize (22, 22);
    setAlpha (0.5f);
}

OrangeLED::~OrangeLED() = default;

void OrangeLED::paintButton (juce::Graphics& g, bool, bool)
{
    if (ledOn)
        paintLit (g, *this);
}

void OrangeLED::setLit (bool shouldBeLit)
{
    if (ledOn == shouldBeLit)
        return;
    ledOn = shouldBeLit;
    repaint();
}

} // namespace kestrum
