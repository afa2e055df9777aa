#include "Session.h"

#include "knobs/TypedValue.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/PresetFile.h"
#include "tools/host/StateFile.h"

#include <sys/stat.h>

namespace kestrum::cli
{

void checkOutputs (const CommandLine& commandLine, const std::vector<Output>& outputs,
                   const std::vector<std::pair<juce::String, juce::File>>& inputs)
{
    // The bundle this run loads is never written into, --force or not. A
    // run that finds none fails when it loads, after these checks.
    juce::File bundle;
    try
    {
        bundle = Session::bundleFrom (commandLine);
    }
    catch (const RuntimeError&)
    {
    }

    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto& output = outputs[i];
        if (bundle != juce::File() && host::OutputFile::isWithin (output.file, bundle))
            throw UsageError { output.option + " names " + output.file.getFullPathName() + ", inside the plug-in bundle this run loads ("
                               + bundle.getFullPathName() + "): refusing to write there" };
        for (const auto& [option, input] : inputs)
            if (host::OutputFile::sameFile (output.file, input))
                throw UsageError { output.option + " and " + option + " name the same file, " + output.file.getFullPathName()
                                   + ": the input would be lost" };
        for (size_t j = 0; j < i; ++j)
            if (host::OutputFile::sameFile (output.file, outputs[j].file))
                throw UsageError { outputs[j].option + " and " + output.option + " name the same file, "
                                   + output.file.getFullPathName() };
        const auto result = host::OutputFile::checkReplacing (output.file, output.kind, commandLine.hasFlag ("force"));
        if (result.failed())
            throw RuntimeError { result.getErrorMessage() };
    }
}

namespace
{
    // States are a few hundred bytes (the record, the framework's trailer,
    // a preset's chunk list); this leaves room for any a host could write.
    constexpr juce::int64 maxStateFileBytes = 1 << 20;

    bool isRegularFile (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }

    // A value in the units the faceplate's typed entry takes ("2.5k",
    // "5 kHz", "+3 dB", "3dB") as the plain number the plug-in reads;
    // anything else as given, for the plug-in's own check to answer.
    juce::String plainNumber (const juce::String& id, const juce::String& text)
    {
        if (findContinuousParameter (id.toStdString()) != nullptr)
            if (const auto value = parseTypedValue (text, host::unitOf (id)))
                return juce::String (*value, 9).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        return text;
    }
} // namespace

juce::File Session::bundleFrom (const CommandLine& commandLine)
{
    if (commandLine.has ("plugin"))
        return commandLine.file ("plugin");
    const auto installed = host::installedBundle();
    if (! installed.exists())
        throw RuntimeError { "no installed Corvane Kestrum.vst3 found (looked where hosts do: "
                             + host::installedBundleFolders().joinIntoString (", ") + "); give --plugin BUNDLE" };
    return installed;
}

Session Session::open (const CommandLine& commandLine, const juce::File& stateFile, double rate)
{
    Session session;
    session.bundle = bundleFrom (commandLine);
    session.sampleRate = rate > 0.0 ? rate : commandLine.number ("rate", 48000.0, host::lowestRate, host::highestRate);
    session.blockSize = commandLine.integer ("block", 512, 1, 65536);

    juce::MemoryBlock state;
    if (stateFile != juce::File())
    {
        const auto path = stateFile.getFullPathName();
        if (stateFile.isDirectory())
            throw RuntimeError { "cannot read state file " + path + ": it is a directory" };
        if (! stateFile.existsAsFile())
            throw RuntimeError { "cannot read state file " + path + ": no such file" };
        // A device, a pipe or a huge file is never a state: refused before
        // anything is read, so /dev/zero cannot fill the memory.
        if (! isRegularFile (stateFile))
            throw RuntimeError { "cannot read state file " + path + ": not a regular file" };
        if (stateFile.getSize() > maxStateFileBytes)
            throw RuntimeError { path + " is " + juce::String (stateFile.getSize()) + " bytes; no state or preset file is larger than "
                                 + juce::String (maxStateFileBytes) };
        if (! stateFile.loadFileAsData (state))
            throw RuntimeError { "cannot read state file " + path };
        juce::MemoryBlock component;
        if (host::looksLikePreset (state))
        {
            if (const auto chunk = host::componentChunkOf (state, component); chunk.failed())
                throw RuntimeError { stateFile.getFullPathName() + " is " + chunk.getErrorMessage() };
        }
        else
            component = state;
        if (const auto checked = host::checkComponentState (component); checked.failed())
            throw RuntimeError { stateFile.getFullPathName() + " is " + checked.getErrorMessage() };
    }

    juce::String error;
    session.instance = host::loadBundle (session.bundle, session.sampleRate, session.blockSize, error);
    if (session.instance == nullptr)
        throw RuntimeError { error };

    if (stateFile != juce::File())
    {
        if (! host::looksLikePreset (state))
            host::restoreComponentState (*session.instance, state);
        else if (! host::loadPreset (*session.instance, state))
            throw RuntimeError { "the plug-in refused the preset " + stateFile.getFullPathName() };
    }

    for (const auto& setting : commandLine.all ("set"))
    {
        if (! setting.contains ("="))
            throw UsageError { "--set takes ID=VALUE, not '" + setting + "'" };
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto result = host::setParameterFromText (*session.instance, id, plainNumber (id, setting.fromFirstOccurrenceOf ("=", false, false)));
        if (result.failed())
            throw UsageError { result.getErrorMessage() };
    }
    return session;
}

void Session::prepare (int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    instance->enableAllBuses();
    if (! instance->setBusesLayout (layout))
        throw RuntimeError { "the plug-in refused a " + set.getDescription().toLowerCase() + " layout" };
    instance->setNonRealtime (true);
    instance->prepareToPlay (sampleRate, blockSize);
}

void Session::saveState (const juce::File& file)
{
    const auto state = stateKindFor (file) == host::FileKind::preset ? host::presetOf (*instance) : host::componentState (*instance);
    if (state.isEmpty())
        throw RuntimeError { "the plug-in returned no state" };
    const auto result = host::OutputFile::write (file, state.getData(), state.getSize());
    if (result.failed())
        throw RuntimeError { result.getErrorMessage() };
}

} // namespace kestrum::cli
