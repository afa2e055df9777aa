// Adds the factory presets to the built LV2 bundle, from the VST3 preset
// files: each preset's component state goes through the processor's own
// state handling, and what the processor then saves is stored as LV2 state,
// as the framework's LV2 layer stores it (its text form, under the plug-in's
// "StateString" key), with every parameter's port value beside it, for hosts
// that set a preset's ports and those that restore its state. The
// framework's manifest lists one preset per program; ours has a single empty
// program, so that entry is replaced by the factory presets.
//
//   kestrum-lv2-presets BUNDLE_FOLDER PRESET.vstpreset...

#include "processor/GainProcessor.h"
#include "tools/host/PresetFile.h"

#include <iostream>

namespace
{
    const juce::String pluginUri (JucePlugin_LV2URI);

    juce::String turtleString (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    // "Vocal Presence" -> <plug-in URI>/presets/vocal-presence
    juce::String presetUri (const juce::String& name)
    {
        juce::String slug;
        for (auto c : name.toLowerCase())
            slug << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("-"));
        return pluginUri + "/presets/" + slug;
    }

    // The manifest without the framework's program presets.
    juce::String manifestWithoutPresets (const juce::String& manifest)
    {
        juce::StringArray kept;
        for (auto& block : juce::StringArray::fromTokens (manifest.replace ("\r\n", "\n").replace ("\n\n", "\x01"), "\x01", ""))
            if (! block.contains ("a pset:Preset"))
                kept.add (block.trimEnd());
        kept.removeEmptyStrings();
        return kept.joinIntoString ("\n\n") + "\n";
    }

    // A port value as Turtle reads a decimal.
    juce::String decimal (float value)
    {
        const juce::String text (value);
        return text.containsAnyOf (".e") ? text : text + ".0";
    }

    // Each parameter's port, by its id, with the value it has.
    juce::String portValuesOf (const juce::AudioProcessor& processor)
    {
        juce::StringArray ports;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
                ports.add ("\t\tlv2:symbol \"" + ranged->getParameterID() + "\" ;\n\t\tpset:value "
                           + decimal (ranged->convertFrom0to1 (ranged->getValue())) + " ;\n");
        return "\tlv2:port [\n" + ports.joinIntoString ("\t] , [\n") + "\t] ;\n";
    }

    juce::Result stateOf (const juce::File& presetFile, juce::String& stateText, juce::String& portValues)
    {
        juce::MemoryBlock preset, component;
        if (! presetFile.loadFileAsData (preset))
            return juce::Result::fail ("cannot read " + presetFile.getFullPathName());
        if (auto read = kestrum::host::componentChunkOf (preset, component); read.failed())
            return juce::Result::fail (presetFile.getFullPathName() + ": " + read.getErrorMessage());

        kestrum::GainProcessor processor;
        processor.setStateInformation (component.getData(), (int) component.getSize());
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        stateText = state.toBase64Encoding();
        portValues = portValuesOf (processor);
        return juce::Result::ok();
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: kestrum-lv2-presets BUNDLE_FOLDER PRESET.vstpreset...\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");

    juce::String manifest = manifestWithoutPresets (manifestFile.loadFileAsString());
    juce::String presets = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";

    for (int i = 2; i < argc; ++i)
    {
        const juce::File presetFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
        juce::String stateText, portValues;
        if (auto made = stateOf (presetFile, stateText, portValues); made.failed())
        {
            std::cerr << made.getErrorMessage() << "\n";
            return 1;
        }

        const auto name = presetFile.getFileNameWithoutExtension();
        const auto uri = "<" + presetUri (name) + ">";
        manifest << "\n" << uri << "\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                 << "\trdfs:label " << turtleString (name) << " ;\n"
                 << "\trdfs:seeAlso <presets.ttl> .\n";
        presets << "\n" << uri << "\n"
                << "\ta pset:Preset ;\n"
                << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                << "\trdfs:label " << turtleString (name) << " ;\n"
                << portValues
                << "\tstate:state [\n"
                << "\t\t<" << pluginUri << ":StateString> " << turtleString (stateText) << "\n"
                << "\t] .\n";
    }

    if (! manifestFile.replaceWithText (manifest) || ! bundle.getChildFile ("presets.ttl").replaceWithText (presets))
    {
        std::cerr << "cannot write the presets into " << bundle.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
