#include "Commands.h"
#include "Session.h"

#include "tools/host/AudioFiles.h"
#include "tools/host/ResponsePlot.h"

#include <iostream>

namespace kestrum::cli
{

int runResponse (const CommandLine& commandLine)
{
    commandLine.allowOnly ({ "plugin", "rate", "block", "set", "load", "csv", "png", "amplitude", "points-per-octave" });
    if (! commandLine.has ("csv") && ! commandLine.has ("png"))
        throw UsageError { "response needs --csv FILE, --png FILE or both" };

    host::ResponseSettings settings;
    settings.amplitude = commandLine.number ("amplitude", settings.amplitude, 1.0e-6, 1.0);
    settings.pointsPerOctave = commandLine.integer ("points-per-octave", settings.pointsPerOctave, 1, 96);

    juce::File stateToLoad;
    if (commandLine.has ("load"))
        stateToLoad = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.text ("load"));

    auto session = Session::open (commandLine, stateToLoad);
    if (session.sampleRate < 2.0 * settings.highestFrequency)
        throw UsageError { "--rate must be at least 44000 Hz to measure up to 22 kHz" };
    session.prepare();
    const auto points = host::measureResponse (*session.instance, session.sampleRate, session.blockSize, settings);
    session.instance->releaseResources();

    if (commandLine.has ("csv"))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.text ("csv"));
        const auto csv = host::responseCsv (points);
        const auto result = host::writeFileAtomically (file, csv.toRawUTF8(), csv.getNumBytesAsUTF8());
        if (result.failed())
            throw RuntimeError { result.getErrorMessage() };
        std::cout << "wrote " << file.getFullPathName() << "\n";
    }

    if (commandLine.has ("png"))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.text ("png"));
        auto caption = commandLine.settings().isEmpty() ? juce::String ("default settings")
                                                        : commandLine.settings().joinIntoString ("  ");
        caption << "   (" << juce::String (session.sampleRate / 1000.0, 1) << " kHz, sine at "
                << juce::String (20.0 * std::log10 (settings.amplitude), 0) << " dBFS)";
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (host::drawResponsePlot (points, caption), png);
        const auto result = host::writeFileAtomically (file, png.getData(), png.getDataSize());
        if (result.failed())
            throw RuntimeError { result.getErrorMessage() };
        std::cout << "wrote " << file.getFullPathName() << "\n";
    }
    return 0;
}

} // namespace kestrum::cli
