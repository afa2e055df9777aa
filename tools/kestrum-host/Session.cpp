#include "Session.h"

#include "tools/host/AudioFiles.h"

namespace kestrum::cli
{

juce::File Session::bundleFrom (const CommandLine& commandLine)
{
    if (commandLine.has ("plugin"))
        return juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.text ("plugin"));
    return host::installedBundle();
}

Session Session::open (const CommandLine& commandLine, const juce::File& stateFile)
{
    Session session;
    session.bundle = bundleFrom (commandLine);
    session.sampleRate = commandLine.number ("rate", 48000.0, 8000.0, 384000.0);
    session.blockSize = commandLine.integer ("block", 512, 1, 65536);

    juce::MemoryBlock state;
    if (stateFile != juce::File())
        if (! stateFile.loadFileAsData (state))
            throw RuntimeError { "cannot read state file " + stateFile.getFullPathName() };

    juce::String error;
    session.instance = host::loadBundle (session.bundle, session.sampleRate, session.blockSize, error);
    if (session.instance == nullptr)
        throw RuntimeError { error };

    if (stateFile != juce::File())
        host::restoreComponentState (*session.instance, state);

    for (const auto& setting : commandLine.settings())
    {
        if (! setting.contains ("="))
            throw UsageError { "--set takes ID=VALUE, not '" + setting + "'" };
        const auto result = host::setParameterFromText (*session.instance,
                                                        setting.upToFirstOccurrenceOf ("=", false, false).trim(),
                                                        setting.fromFirstOccurrenceOf ("=", false, false));
        if (result.failed())
            throw UsageError { result.getErrorMessage() };
    }
    return session;
}

void Session::prepare()
{
    instance->enableAllBuses();
    instance->setNonRealtime (true);
    instance->prepareToPlay (sampleRate, blockSize);
}

void Session::saveState (const juce::File& file)
{
    const auto state = host::componentState (*instance);
    if (state.isEmpty())
        throw RuntimeError { "the plug-in returned no state" };
    const auto result = host::writeFileAtomically (file, state.getData(), state.getSize());
    if (result.failed())
        throw RuntimeError { result.getErrorMessage() };
}

} // namespace kestrum::cli
