/*
 * Loads the plug-in through JUCE's VST3 hosting and works with the running instance in the
 * plug-in's own terms: ids, units and decimal text. loadBundle() yields the instance that the
 * parameter, state and latency functions take. Hosted parameters carry numbers, not ids, so an id
 * is hashed and matched against those numbers. Text for a continuous parameter passes
 * parseDecimal(), the range and a read-back before it is set. State travels inside the XML wrapper
 * of JUCE's host, while latency is asked of the VST3 component itself.
 */
#include "BundleLoader.h"

#include "DecimalText.h"
#include "FactoryReader.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cmath>
#include <cstdlib>

namespace kestrum::host
{
namespace
{
    // These names must match the elements JUCE's VST3 host writes and reads; under another name
    // componentState() finds no child and returns an empty block.
    constexpr auto hostStateTag = "VST3PluginState";
    constexpr auto componentStateTag = "IComponent";

    struct ComponentAccess final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    // getExtensions() calls the visit method that fits the instance's format, so the result is
    // null for one that is not VST3. The pointer is borrowed and must not outlive the instance.
    Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
    {
        ComponentAccess access;
        instance.getExtensions (access);
        return access.component;
    }

    // queryInterface() hands over a reference already counted for the caller; owned() takes it
    // without adding another, so the IPtr releases it once. A null object or a refused interface
    // gives null.
    template <typename Interface>
    Steinberg::IPtr<Interface> queryFrom (Steinberg::FUnknown* object)
    {
        Interface* result = nullptr;
        if (object != nullptr && object->queryInterface (Interface::iid, reinterpret_cast<void**> (&result)) == Steinberg::kResultOk)
            return Steinberg::owned (result);
        return nullptr;
    }
} // namespace

namespace
{
    // Where hosts look, in their order: the user's folder (the README's
    // install step), then the system's (the Debian package, or a manual copy).
    juce::Array<juce::File> bundleFolders()
    {
       #if JUCE_WINDOWS
        return { juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory).getChildFile ("Common Files/VST3") };
       #else
        return { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"),
                 juce::File ("/usr/lib/vst3"),
                 juce::File ("/usr/local/lib/vst3") };
       #endif
    }
} // namespace

juce::StringArray installedBundleFolders()
{
    juce::StringArray paths;
    for (const auto& folder : bundleFolders())
        paths.add (folder.getFullPathName());
    return paths;
}

juce::File installedBundle()
{
    const auto folders = bundleFolders();
    for (const auto& folder : folders)
        if (const auto bundle = folder.getChildFile ("Corvane Kestrum.vst3"); bundle.exists())
            return bundle;
    // This path does not exist, so loadBundle() refuses it with a message that names it.
    return folders.getFirst().getChildFile ("Corvane Kestrum.vst3");
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no such bundle: " + bundle.getFullPathName();
        return nullptr;
    }

    // The framework finds the module inside a bundle folder on Linux only;
    // on Windows it wants the module itself, as hosts there find it.
   #if JUCE_WINDOWS
    const auto module = bundle.isDirectory() ? moduleBinaryOf (bundle) : bundle;
   #else
    const auto& module = bundle;
   #endif

    juce::VST3PluginFormat format;
    // The array owns the descriptions and must live until the instance is made. A module can
    // describe several types; the first one found is created.
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, module.getFullPathName());

    if (found.isEmpty())
    {
        error = "not a loadable VST3 module: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::String message;
    auto instance = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, message);

    if (instance == nullptr)
        error = "the plug-in did not instantiate: " + (message.isNotEmpty() ? message : bundle.getFullPathName());

    return instance;
}

// The cast comes before the mask so that a negative hash keeps its bits: -1 becomes 0xffffffff,
// then 0x7fffffff. Both steps must match the plug-in's side, or findParameter() finds nothing.
uint32_t hostNumberForId (const juce::String& parameterId)
{
    return static_cast<uint32_t> (parameterId.hashCode()) & 0x7fffffffu;
}

uint32_t hostNumberOf (const juce::AudioProcessorParameter& parameter)
{
    // The hosted id is the number as decimal text. The 64-bit read also holds numbers above
    // 2147483647, which an int cannot.
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        return static_cast<uint32_t> (hosted->getParameterID().getLargeIntValue());
    return 0;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& parameterId)
{
    const auto wanted = hostNumberForId (parameterId);
    for (auto* parameter : instance.getParameters())
        if (hostNumberOf (*parameter) == wanted)
            return parameter;
    return nullptr;
}

juce::StringArray parameterIds()
{
    juce::StringArray ids;
    for (const auto& row : continuousParameters)
        ids.add (row.id);
    for (const auto& row : switchParameters)
        ids.add (row.id);
    return ids;
}

juce::String unitOf (const juce::String& parameterId)
{
    const auto* row = findContinuousParameter (parameterId.toStdString());
    return row != nullptr ? juce::String (row->unit) : juce::String();
}

std::optional<PlainRange> plainRangeOf (const juce::AudioProcessorParameter& parameter)
{
    if (parameter.isBoolean() || parameter.getNumSteps() == 2)
        return std::nullopt;
    PlainRange range;
    // Both ends are turned into text and back into numbers, so "30" and "500" give 30 to 500,
    // rounded as the display rounds them.
    if (! parseDecimal (parameter.getText (0.0f, 64).trim(), range.minimum)
        || ! parseDecimal (parameter.getText (1.0f, 64).trim(), range.maximum))
        return std::nullopt;
    return range;
}

juce::String rangeText (const PlainRange& range, const juce::String& unit)
{
    // As floats, which the parameters are: "0.2", not "0.2000000029".
    return juce::String (static_cast<float> (range.minimum)) + " to " + juce::String (static_cast<float> (range.maximum))
         + (unit.isNotEmpty() ? " " + unit : juce::String());
}

juce::String nearestId (const juce::String& misspelt)
{
    // Edits (insertions, deletions, changes) between two ids, letters
    // compared without case.
    auto distance = [] (const juce::String& a, const juce::String& b) {
        const auto x = a.toLowerCase(), y = b.toLowerCase();
        // One row of the edit-distance table is enough: before step i, row[j] is the cost of
        // turning the first i - 1 letters of x into the first j letters of y. It starts as 0, 1, 2
        // and so on, the cost of inserting j letters into nothing.
        std::vector<int> row (static_cast<size_t> (y.length()) + 1);
        for (size_t j = 0; j < row.size(); ++j)
            row[j] = static_cast<int> (j);
        for (int i = 1; i <= x.length(); ++i)
        {
            int diagonal = row[0];
            row[0] = i;
            for (int j = 1; j <= y.length(); ++j)
            {
                const int above = row[static_cast<size_t> (j)];
                // The choices are dropping a letter of x, adding one of y, or keeping or changing
                // one. For "gan" against "gain" the row ends in 1, the added letter.
                row[static_cast<size_t> (j)] = std::min ({ above + 1, row[static_cast<size_t> (j - 1)] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1) });
                diagonal = above;
            }
        }
        return row.back();
    };
    juce::String nearest;
    int best = 4; // further than three edits is another word
    // The comparison is strict, so of two ids equally near, the first in parameterIds() order is
    // kept.
    for (const auto& id : parameterIds())
        if (const int d = distance (misspelt, id); d < best)
        {
            best = d;
            nearest = id;
        }
    return nearest;
}

juce::Result setParameterFromText (juce::AudioPluginInstance& instance,
                                   const juce::String& parameterId,
                                   const juce::String& valueText)
{
    auto* parameter = findParameter (instance, parameterId);
    if (parameter == nullptr)
    {
        const auto nearest = nearestId (parameterId);
        return juce::Result::fail ("unknown parameter id '" + parameterId + "' ("
                                   + (nearest.isNotEmpty() ? "did you mean '" + nearest + "'? " : juce::String())
                                   + "the ids are " + parameterIds().joinIntoString (", ") + ")");
    }

    const auto text = valueText.trim();

    // Switches are two-step parameters: on and off, or 1 and 0.
    if (parameter->getNumSteps() == 2)
    {
        const auto lower = text.toLowerCase();
        const bool on = lower == "on" || lower == "true" || lower == "1";
        if (! on && lower != "off" && lower != "false" && lower != "0")
            return juce::Result::fail ("'" + valueText + "' is not on or off for " + parameterId);
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
        return juce::Result::ok();
    }

    double value = 0.0;
    if (! parseDecimal (text, value))
        return juce::Result::fail ("'" + valueText + "' is not a number for " + parameterId);
    // The range is the parameter's float one: its ends as typed (0.2) are in it.
    const auto asFloat = static_cast<float> (value);
    // A parameter whose end texts are not numbers has no range and skips this check; the read-back
    // below still applies.
    if (const auto range = plainRangeOf (*parameter);
        range.has_value() && (asFloat < static_cast<float> (range->minimum) || asFloat > static_cast<float> (range->maximum)))
        return juce::Result::fail (parameterId + ": " + text + " is outside " + rangeText (*range, unitOf (parameterId)));

    // The plug-in reads the text itself; what it shows back must be the
    // number given, to the precision it shows (it snaps to its own step).
    const auto normalised = parameter->getValueForText (text);
    const auto shown = parameter->getText (normalised, 64).trim();
    double readBack = 0.0;
    // Half a unit of the last shown digit is allowed: "85.0" has one decimal, so the tolerance is
    // about 0.05, and 84.97 passes while 84.9 does not. The small relative term absorbs binary
    // rounding in large values.
    const auto decimals = shown.containsChar ('.') ? shown.fromLastOccurrenceOf (".", false, false).length() : 0;
    const auto tolerance = 0.5 * std::pow (10.0, -decimals) + 1.0e-9 * std::abs (value);
    if (! parseDecimal (shown, readBack) || std::abs (readBack - value) > tolerance)
        return juce::Result::fail ("the plug-in reads '" + text + "' as " + shown + " for " + parameterId);

    parameter->setValueNotifyingHost (normalised);
    return juce::Result::ok();
}

// The framework's host wraps the component's and the controller's states in
// an XML element, each base64-encoded; the component's is what VST3 hosts
// store in their projects.
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    juce::MemoryBlock state;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (auto* component = xml->getChildByName (componentStateTag))
            state.fromBase64Encoding (component->getAllSubText());
    return state;
}

void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    // Only the component's element is written, none for the controller. MemoryBlock's base64 form
    // is JUCE's own, so toBase64Encoding() here and fromBase64Encoding() in componentState()
    // cannot be swapped for standard routines.
    juce::XmlElement xml (hostStateTag);
    xml.createNewChildElement (componentStateTag)->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    instance.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
}

int componentLatency (juce::AudioPluginInstance& instance)
{
    // Without a component that offers IAudioProcessor, the answer is the figure the host instance
    // holds.
    if (auto processor = queryFrom<Steinberg::Vst::IAudioProcessor> (componentOf (instance)))
        return static_cast<int> (processor->getLatencySamples());
    return instance.getLatencySamples();
}

} // namespace kestrum::host
