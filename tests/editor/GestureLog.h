/*
 * Registers with a processor for its own lifetime and appends each gesture begin, value change and
 * gesture end to one vector in arrival order, so a test can compare a whole sequence at once. The
 * processor must outlive it.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace kestrum::test
{

// Counts gestures and value changes as a host sees them.
struct GestureLog final : juce::AudioProcessorListener
{
    explicit GestureLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureLog() override { processor.removeListener (this); }
    // The new value is dropped: a change of parameter 3 leaves "change 3".
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ("change " + std::to_string (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ("begin " + std::to_string (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ("end " + std::to_string (index)); }
    juce::AudioProcessor& processor;
    std::vector<std::string> events;
};

} // namespace kestrum::test
