#include "OrangeLED.h"

namespace kestrum
{

LitButton::LitButton (int diameter) : juce::Button ("OrangeLED")
{
    setClickingTogglesState (false);
    setMouseClickGrabsKeyboardFocus (false); // from Tab only: a click leaves the keys to the host
    setSize (diameter, diameter);
}

LitButton::~LitButton() = default;

void LitButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The lamp is a half-transparent disc over the button printed on the
    // plate.
    const auto disc = getLocalBounds().toFloat();
    if (ledOn)
    {
        g.setColour (juce::Colours::orangered.withAlpha (0.5f));
        g.fillEllipse (disc);
    }
    if (hasKeyboardFocus (false))
    {
        // The focus: an amber ring inside a dark rim, so it reads on the
        // orange of a lit lamp and on the dark one alike.
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (disc.reduced (1.0f), 2.0f);
        g.setColour (juce::Colour (0xffffc040));
        g.drawEllipse (disc.reduced (3.0f), 2.5f);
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
