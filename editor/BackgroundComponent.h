#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrum
{

// The faceplate picture, stretched over the whole editor. It takes the
// mouse and ignores it, which keeps everything beneath it out of reach.
class BackgroundComponent : public juce::Component
{
public:
    explicit BackgroundComponent (juce::Image faceplate);
    ~BackgroundComponent() override;
    void paint (juce::Graphics& g) override;

    juce::Image backgroundImage;
};

} // namespace kestrum
