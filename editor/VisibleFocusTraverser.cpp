#include "VisibleFocusTraverser.h"

#include <algorithm>

namespace kestrum
{

bool VisibleFocusTraverser::canBeSeen (const juce::Component& component) const
{
    if (&component == &covered || covered.isParentOf (&component))
        return false;

    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->getAlpha() <= 0.0f)
            return false;

    return true;
}

std::vector<juce::Component*> VisibleFocusTraverser::getAllComponents (juce::Component* parent)
{
    auto components = framework.getAllComponents (parent);
    components.erase (std::remove_if (components.begin(), components.end(),
                                      [this] (const juce::Component* c) { return ! canBeSeen (*c); }),
                      components.end());
    return components;
}

// A click on the plate asks the components under it for a default; only
// the focus container itself names one, so the click gives the editor the
// keys without putting any control in focus.
juce::Component* VisibleFocusTraverser::getDefaultComponent (juce::Component* parent)
{
    if (parent == nullptr || ! parent->isKeyboardFocusContainer())
        return nullptr;
    const auto components = getAllComponents (parent);
    return components.empty() ? nullptr : components.front();
}

// Like the framework's: the neighbour in order, or none past either end
// (the component then wraps round itself). From a component outside the
// order, such as a value box the mouse opened, the first or last is next.
juce::Component* VisibleFocusTraverser::step (juce::Component* current, int direction)
{
    auto* container = current != nullptr ? current->findKeyboardFocusContainer() : nullptr;
    if (container == nullptr)
        return nullptr;

    const auto components = getAllComponents (container);
    if (components.empty())
        return nullptr;

    const auto found = std::find (components.begin(), components.end(), current);
    if (found == components.end())
        return direction > 0 ? components.front() : components.back();

    const auto index = std::distance (components.begin(), found) + direction;
    if (index < 0 || index >= static_cast<std::ptrdiff_t> (components.size()))
        return nullptr;
    return components[static_cast<size_t> (index)];
}

juce::Component* VisibleFocusTraverser::getNextComponent (juce::Component* current) { return step (current, 1); }

juce::Component* VisibleFocusTraverser::getPreviousComponent (juce::Component* current) { return step (current, -1); }

} // namespace kestrum
