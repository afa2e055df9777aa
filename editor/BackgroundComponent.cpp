/*
 * Paints one of two prepared pictures across the component, choosing at each repaint by pixel
 * density and size.
 */
#include "BackgroundComponent.h"

namespace kestrum
{

BackgroundComponent::BackgroundComponent (juce::Image faceplate, juce::Image faceplateAtEditorSize)
    : backgroundImage (std::move (faceplate)), editorSizeImage (std::move (faceplateAtEditorSize))
{
}

BackgroundComponent::~BackgroundComponent() = default;

void BackgroundComponent::paint (juce::Graphics& g)
{
    // A missing smaller picture has empty bounds, fails the comparison and leaves the full one to
    // be drawn.
    const bool ordinaryScreen = g.getInternalContext().getPhysicalPixelScaleFactor() <= 1.0f
                             && editorSizeImage.getBounds() == getLocalBounds();
    const auto& image = ordinaryScreen ? editorSizeImage : backgroundImage;
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

} // namespace kestrum
