#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrum
{

// The faceplate picture over the whole editor: the full picture on dense
// screens, the one made at the editor's size on ordinary ones (drawn pixel
// for pixel, not shrunk at every repaint). It takes the mouse and ignores
// it, which keeps everything beneath it out of reach.
class BackgroundComponent : public juce::Component
{
public:
    BackgroundComponent (juce::Image faceplate, juce::Image faceplateAtEditorSize);
    ~BackgroundComponent() override;
    void paint (juce::Graphics& g) override;

    juce::Image backgroundImage;
    juce::Image editorSizeImage;
};

} // namespace kestrum
