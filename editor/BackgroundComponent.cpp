#include "BackgroundComponent.h"

namespace kestrum
{

BackgroundComponent::BackgroundComponent (juce::Image faceplate) : backgroundImage (std::move (faceplate)) {}

BackgroundComponent::~BackgroundComponent() = default;

void BackgroundComponent::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

} // namespace kestrum
