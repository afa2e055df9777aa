// kestrum-host: a command-line VST3 host for the plug-in. It loads the bundle
// through the framework's own VST3 hosting, exactly as a DAW does.

#include "CommandLine.h"
#include "Commands.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr auto usage = R"(usage: kestrum-host [--plugin BUNDLE] COMMAND [options]

  info     [--rate HZ] [--block N] [--json]
  render   --out FILE [--in FILE | --signal sine|noise|impulse|silence]
           [--frequency HZ] [--amplitude A] [--seed N] [--seconds S | --samples N]
           [--rate HZ] [--block N] [--set ID=VALUE]... [--load FILE] [--save FILE]
  state    save FILE [--set ID=VALUE]...
  state    load FILE [render options]     (renders when --out is given)
  response --csv FILE and/or --png FILE [--set ID=VALUE]... [--load FILE]
           [--rate HZ] [--amplitude A] [--points-per-octave N]
  snapshot --png FILE [--set ID=VALUE]... [--load FILE] [--save FILE] [--json]
           [--click X,Y] [--double-click X,Y] [--drag X1,Y1,X2,Y2] [--resize W,H]...
           opens the editor in a real window (needs DISPLAY; use xvfb-run),
           performs the mouse actions in order at editor coordinates, saves a PNG

BUNDLE defaults to ~/.vst3/Corvane Kestrum.vst3. VALUE is in the parameter's
own units (Hz, dB, Q; on/off for switches).
)";

int dispatch (const juce::StringArray& arguments)
{
    using namespace kestrum::cli;
    const CommandLine commandLine (arguments, { "json", "help" });

    if (commandLine.hasFlag ("help") || commandLine.words().isEmpty())
    {
        std::cout << usage;
        return commandLine.words().isEmpty() && ! commandLine.hasFlag ("help") ? 2 : 0;
    }

    const auto command = commandLine.words()[0];
    if (command == "info")
        return runInfo (commandLine);
    if (command == "render")
        return runRender (commandLine);
    if (command == "state")
        return runState (commandLine);
    if (command == "response")
        return runResponse (commandLine);
    if (command == "snapshot")
        return runSnapshot (commandLine);
    throw UsageError { "unknown command '" + command + "' (try --help)" };
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return dispatch (arguments);
    }
    catch (const kestrum::cli::UsageError& e)
    {
        std::cerr << "kestrum-host: " << e.message << "\n";
        return 2;
    }
    catch (const kestrum::cli::RuntimeError& e)
    {
        std::cerr << "kestrum-host: " << e.message << "\n";
        return 1;
    }
}
