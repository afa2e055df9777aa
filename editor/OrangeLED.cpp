#include "OrangeLED.h"

namespace kestrum
{

LitButton::LitButton (int diameter) : juce::Button ("OrangeLED")
{
    setClickingTogglesState (false);
    setMouseClickGrabsKeyboardFocus (false); // from Tab only: a click leaves the keys to the host
    setSize (diameter, diameter);
    setAlpha (0.5f);
}

LitButton::~LitButton() = default;

void LitButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (ledOn)
    {
        g.setColour (juce::Colours::orangered);
        g.fillEllipse (getLocalBounds().toFloat());
    }
    if (hasKeyboardFocus (false))
    {
        // The focus: an amber ring round the lamp (the button is drawn at
        // half opacity, so the ring is drawn at full strength).
        g.setColour (juce::Colour (0xffffc040));
        g.drawEllipse (getLocalBounds().toFloat().reduced (1.5f), 3.0f);
    }
}

bool LitButton::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    const bool plain = ! (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown());
    if (isEnabled() && plain && (key.getKeyCode() == juce::KeyPress::spaceKey || key.getKeyCode() == juce::KeyPress::returnKey))
    {
        triggerClick();
        return true;
    }
    return false;
}

namespace
{
    class LitButtonAccessibility final : public juce::AccessibilityHandler
    {
    public:
        explicit LitButtonAccessibility (LitButton& b)
            : juce::AccessibilityHandler (b, juce::AccessibilityRole::toggleButton,
                                          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                                  [&b] { b.triggerClick(); })),
              button (b)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
            return button.switchIsOn() ? state.withChecked() : state;
        }

    private:
        LitButton& button;
    };
} // namespace

std::unique_ptr<juce::AccessibilityHandler> LitButton::createAccessibilityHandler()
{
    return std::make_unique<LitButtonAccessibility> (*this);
}

void LitButton::setLit (bool shouldBeLit)
{
    if (ledOn == shouldBeLit)
        return;
    ledOn = shouldBeLit;
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

} // namespace kestrum
