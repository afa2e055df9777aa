/*
 * Turns the command line into a list of levels and a frequency, has the plug-in measured at them
 * and prints the table. Words and levels are checked before the session is opened, so a typing
 * mistake costs no plug-in load.
 */
#include "Commands.h"
#include "Session.h"

#include "tools/host/DecimalText.h"
#include "tools/host/DistortionMeasurement.h"

#include <iostream>

namespace kestrum::cli
{

int runDistortion (const CommandLine& commandLine)
{
    std::vector<std::pair<juce::String, juce::File>> inputs;
    if (commandLine.has ("load"))
        inputs.emplace_back ("--load", commandLine.file ("load"));
    checkOutputs (commandLine, {}, inputs);

    if (! commandLine.words().isEmpty())
        throw UsageError { "distortion takes no word '" + commandLine.words()[0] + "'" };

    std::vector<double> levels;
    const auto list = commandLine.text ("levels", "-40,-20,-6,0");
    for (const auto& part : juce::StringArray::fromTokens (list, ",", ""))
    {
        double level = 0.0;
        // Spaces around a level are allowed, as in "-40, -20"; a single bad entry refuses the
        // whole list.
        if (! host::parseDecimal (part.trim(), level) || level > 0.0 || level < -120.0)
            throw UsageError { "--levels takes levels in dBFS from -120 to 0, separated by commas: '" + part + "'" };
        levels.push_back (level);
    }
    // An empty list yields no tokens, so the loop has nothing to refuse.
    if (levels.empty())
        throw UsageError { "--levels takes levels in dBFS from -120 to 0, separated by commas: '" + list + "'" };

    auto session = Session::open (commandLine, commandLine.has ("load") ? commandLine.file ("load") : juce::File());
    // Read after opening because the upper limit depends on the session's rate: at 48000 Hz it is
    // 21600 Hz.
    const double frequency = commandLine.number ("frequency", 1000.0, 10.0, 0.45 * session.sampleRate);
    const auto points = host::measureDistortion (*session.instance, session.sampleRate, session.blockSize, frequency, levels);
    std::cout << host::distortionTable (points);
    return 0;
}

} // namespace kestrum::cli
