#pragma once

#include "ParameterSet.h"
#include "dsp/ProcessingChain.h"
#include "editor/OrangeLED.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <utility>

namespace kestrum
{

class GainProcessor : public juce::AudioProcessor,
                      public juce::Button::Listener
{
public:
    GainProcessor();
    ~GainProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    void buttonClicked (juce::Button* button) override;

    // The parameters' current values, as one block sees them.
    ChainSettings currentSettings() const noexcept;

    // Lights each button from its switch: a bypass button while its band or
    // section works, the gain-stage button while the stage is on.
    void updateButtonLights();

    // Each lit button with the switch it flips (the editor places a button
    // by its switch's id).
    std::array<std::pair<juce::Button*, juce::AudioParameterBool*>, 5> litButtonSwitches();

    ProcessingChain chain;

    OrangeLED2 lowBellLED;
    OrangeLED2 midBellLED;
    OrangeLED2 highBellLED;
    OrangeLED2 toneLED;
    OrangeLED gainStageLED;

    juce::Label versionLabel;

    const ParameterSet parameters;

private:
    static BusesProperties stereoInAndOut();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainProcessor)
};

} // namespace kestrum
