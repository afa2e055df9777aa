#pragma once

#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace kestrum::host
{

// The installed bundle hosts find first: on Linux in ~/.vst3 (where the
// README's install step puts it), /usr/lib/vst3 (the Debian package) or
// /usr/local/lib/vst3; on Windows in Common Files\VST3. Where none is, the
// user's folder, for the error to name.
juce::File installedBundle();

// The folders installedBundle() looks in, in its order.
juce::StringArray installedBundleFolders();

// Loads a VST3 bundle through the framework's own VST3 hosting, exactly as a
// DAW does: scan the file, then create an instance from its description.
// Returns null and fills `error` when the bundle does not load.
std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error);

// The number the VST3 layer gives a parameter id: the framework's 32-bit
// string hash with the top bit cleared. Hosts store automation under it.
uint32_t hostNumberForId (const juce::String& parameterId);

// The hosted parameter that carries `parameterId`, or null.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance,
                                              const juce::String& parameterId);

// The hosted parameter's host number, read from the host side.
uint32_t hostNumberOf (const juce::AudioProcessorParameter& parameter);

// Every id --set takes, in host order. VST3 shows hosts only the numbers
// behind them; the ids are the plug-in's published ones.
juce::StringArray parameterIds();

// What the unit of a parameter counts ("Hz", "dB", or empty). VST3 hosts
// see no unit label, so it is the published table's.
juce::String unitOf (const juce::String& parameterId);

// A continuous parameter's plain range as the plug-in itself shows it: the
// texts it gives for the two ends of its normalised range. Empty for a
// switch, or for texts that are not numbers.
struct PlainRange
{
    double minimum = 0.0, maximum = 0.0;
};
std::optional<PlainRange> plainRangeOf (const juce::AudioProcessorParameter& parameter);

// "30 to 500 Hz": that range in the parameter's own units.
juce::String rangeText (const PlainRange& range, const juce::String& unit);

// The known id within three edits of a misspelt one ("lowbellbandwidth"
// gives "lowbellbandwith"), or empty.
juce::String nearestId (const juce::String& misspelt);

// Sets a parameter from text in its own units ("85", "-3.5", "on"), through
// the plug-in's own text conversion, as a host's parameter field does.
// Refused: an unknown id (the message lists the known ones), a value outside
// the range (the message gives it), and text the plug-in would read as
// another number than the one written (such as "0x5").
juce::Result setParameterFromText (juce::AudioPluginInstance& instance,
                                   const juce::String& parameterId,
                                   const juce::String& valueText);

// The component's state exactly as a host stores it in a project: the
// plug-in's record followed by the VST3 wrapper's trailer.
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance);

// Hands a component state to the instance through the host's own state call,
// which passes it to the component and the controller and refreshes the
// host's parameter values. That call reports nothing: what the instance
// made of the state shows only in what it holds afterwards.
void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);

// The latency the component reports right now. The framework's host copy of
// the value only catches up once its message loop has run.
int componentLatency (juce::AudioPluginInstance& instance);

} // namespace kestrum::host
