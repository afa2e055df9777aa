#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrum::host
{

// A hosted editor in a plain window at the screen's top left, as the host
// tool shows it: no title bar, black around the editor, shown at once.
class EditorWindow final : public juce::DocumentWindow
{
public:
    explicit EditorWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("Corvane Kestrum", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }

    ~EditorWindow() override { clearContentComponent(); }
};

} // namespace kestrum::host
