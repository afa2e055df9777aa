#include "Commands.h"
#include "Session.h"

#include "tools/host/OutputFile.h"
#include "tools/host/ProgressLine.h"
#include "tools/host/ResponsePlot.h"

#include <iostream>

namespace kestrum::cli
{

int runResponse (const CommandLine& commandLine)
{
    if (! commandLine.has ("csv") && ! commandLine.has ("png"))
        throw UsageError { "response needs --csv FILE, --png FILE or both" };
    std::vector<Output> outputs;
    if (commandLine.has ("csv"))
        outputs.push_back ({ "--csv", commandLine.file ("csv"), host::FileKind::csv });
    if (commandLine.has ("png"))
        outputs.push_back ({ "--png", commandLine.file ("png"), host::FileKind::png });
    std::vector<std::pair<juce::String, juce::File>> inputs;
    if (commandLine.has ("load"))
        inputs.emplace_back ("--load", commandLine.file ("load"));
    checkOutputs (commandLine, outputs, inputs);

    host::ResponseSettings settings;
    settings.amplitude = commandLine.number ("amplitude", settings.amplitude, 1.0e-6, 1.0);
    settings.pointsPerOctave = commandLine.integer ("points-per-octave", settings.pointsPerOctave, 1, 96);
    // Up to 22 kHz, or at lower rates to just under the Nyquist frequency.
    const double rate = commandLine.number ("rate", 48000.0, 8000.0, 384000.0);
    settings.highestFrequency = juce::jmin (settings.highestFrequency, 0.475 * rate);

    auto session = Session::open (commandLine, commandLine.has ("load") ? commandLine.file ("load") : juce::File());
    session.prepare();
    std::vector<host::ResponsePoint> points;
    {
        host::ProgressLine progress ("measuring", true);
        points = host::measureResponse (*session.instance, session.sampleRate, session.blockSize, settings,
                                        [&] (double done) { progress.update (done); });
    }
    session.instance->releaseResources();

    const auto write = [] (const juce::File& file, const void* data, size_t size) {
        if (const auto result = host::OutputFile::write (file, data, size); result.failed())
            throw RuntimeError { result.getErrorMessage() };
        std::cout << "wrote " << file.getFullPathName() << "\n";
    };

    if (commandLine.has ("csv"))
    {
        const auto csv = host::responseCsv (points);
        write (commandLine.file ("csv"), csv.toRawUTF8(), csv.getNumBytesAsUTF8());
    }

    if (commandLine.has ("png"))
    {
        auto caption = commandLine.all ("set").isEmpty() ? juce::String ("default settings") : commandLine.all ("set").joinIntoString ("  ");
        caption << "   (" << juce::String (session.sampleRate / 1000.0, 1) << " kHz, sine at "
                << juce::String (20.0 * std::log10 (settings.amplitude), 0) << " dBFS)";
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (host::drawResponsePlot (points, caption), png);
        write (commandLine.file ("png"), png.getData(), png.getDataSize());
    }
    return 0;
}

} // namespace kestrum::cli
