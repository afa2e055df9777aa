// The editor of the built module opens at 800 x 600 as the host measures
// it (the size its view reports). On Linux the hosted editor test measures
// the real window on an X server instead; this one serves the Windows
// modules under Wine.

#include "TestSupport.h"

namespace kestrum::test
{

TEST (HostedEditorSize, OpensAtEightHundredBySixHundred)
{
    auto instance = loadBuiltBundle();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 600);
}

} // namespace kestrum::test
