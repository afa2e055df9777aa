#include "GainProcessor.h"

#include "StateRecord.h"

#include "editor/FaceplateLayout.h"
#include "editor/KestrumEditor.h"

#include <algorithm>

namespace kestrum
{

GainProcessor::BusesProperties GainProcessor::stereoInAndOut()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

// The parameters are registered last, so nothing constructed before them can
// reach one (the buttons among them); their registration order is the
// host's parameter order.
GainProcessor::GainProcessor()
    : juce::AudioProcessor (stereoInAndOut()),
      parameters (ParameterSet::createAndRegister (*this))
{
}

GainProcessor::~GainProcessor() = default;

const juce::String GainProcessor::getName() const { return "Gain PlugIn"; }

void GainProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    setLatencySamples (chain.prepare (sampleRate,
                                      maximumExpectedSamplesPerBlock,
                                      getTotalNumOutputChannels(),
                                      parameters.gainStageOn->get()));
}

// Everything stays prepared until the next prepareToPlay.
void GainProcessor::releaseResources() {}

ChainSettings GainProcessor::currentSettings() const noexcept
{
    return parameters.settings();
}

void GainProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    chain.process (buffer, currentSettings());
}

void GainProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    chain.process (buffer, currentSettings(), true);
}

double GainProcessor::getTailLengthSeconds() const { return ProcessingChain::tailSeconds; }
bool GainProcessor::acceptsMidi() const { return false; }
bool GainProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* GainProcessor::createEditor()
{
    return new KestrumEditor (*this);
}

bool GainProcessor::hasEditor() const { return true; }

// A single, unnamed-by-the-user program: hosts that list programs show "None".
int GainProcessor::getNumPrograms() { return 1; }
int GainProcessor::getCurrentProgram() { return 0; }
void GainProcessor::setCurrentProgram (int) {}
const juce::String GainProcessor::getProgramName (int) { return "None"; }
void GainProcessor::changeProgramName (int, const juce::String&) {}

void GainProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StateRecord::append (parameters, destData);
}

void GainProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    getStateInformation (destData);
}

void GainProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    StateRecord::apply (parameters, data, static_cast<size_t> (juce::jmax (0, sizeInBytes)));
}

void GainProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}

// Any equal, non-empty input and output pair: stereo, mono, or wider.
bool GainProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto input = layout.getMainInputChannelSet();
    return input == layout.getMainOutputChannelSet() && input.size() > 0;
}

// A click inverts the button's switch inside a change gesture, so hosts
// record it. The audio thread follows the gain stage by itself.
std::array<std::pair<juce::Button*, juce::AudioParameterBool*>, 5> GainProcessor::litButtonSwitches()
{
    return { { { &lowBellLED, parameters.lowBellBypass },
               { &midBellLED, parameters.midBellBypass },
               { &highBellLED, parameters.highBellBypass },
               { &toneLED, parameters.toneBypass },
               { &gainStageLED, parameters.gainStageOn } } };
}

void GainProcessor::buttonClicked (juce::Button* button)
{
    for (const auto& [candidate, parameter] : litButtonSwitches())
        if (button == candidate)
        {
            parameter->beginChangeGesture();
            *parameter = ! parameter->get();
            parameter->endChangeGesture();
        }

    updateButtonLights();
}

// Each light as the faceplate's table says: the gain stage's lit when on,
// a bypass button's while its stage plays.
void GainProcessor::updateButtonLights()
{
    const auto& table = parameters.switchesInTableOrder;
    for (const auto& [button, parameter] : litButtonSwitches())
        if (auto* lit = dynamic_cast<LitButton*> (button))
        {
            const auto index = static_cast<size_t> (std::find (table.begin(), table.end(), parameter) - table.begin());
            lit->setLit (parameter->get() == layout::litWhenOn (index));
        }
}

} // namespace kestrum

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new kestrum::GainProcessor();
}
