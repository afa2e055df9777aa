#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrum
{

// Tab order over what the user can see. The faceplate covers the generic
// parameter list, and each knob's value box sits inside a slider that is
// never drawn; the framework's traverser would stop on both and send keys
// to controls nobody can see. This one passes over anything inside the
// covered component or inside a fully transparent one.
class VisibleFocusTraverser : public juce::ComponentTraverser
{
public:
    explicit VisibleFocusTraverser (const juce::Component& covered) : covered (covered) {}

    juce::Component* getDefaultComponent (juce::Component* parent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;

private:
    bool canBeSeen (const juce::Component& component) const;
    juce::Component* step (juce::Component* current, int direction);

    const juce::Component& covered;
    juce::KeyboardFocusTraverser framework;
};

} // namespace kestrum
