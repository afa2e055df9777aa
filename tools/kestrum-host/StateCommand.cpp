#include "Commands.h"
#include "Session.h"

#include <iostream>

namespace kestrum::cli
{

// state save FILE [--set ID=VALUE]...      writes the state a host would store
// state load FILE [render options]          loads it; renders when --out is given
int runState (const CommandLine& commandLine)
{
    const auto& words = commandLine.words();
    if (words.size() != 2 || (words[0] != "save" && words[0] != "load" && words[0] != "show"))
        throw UsageError { "use: state save FILE | state load FILE | state show FILE (see 'kestrum-host help state')" };

    const auto file = CommandLine::fileFromText (words[1]);

    if (words[0] == "show")
    {
        for (const auto& [name, value] : commandLine.ordered())
            if (name != "plugin")
                throw UsageError { "state show takes no --" + name };
        auto session = Session::open (commandLine, file);
        for (const auto& id : host::parameterIds())
            if (auto* parameter = host::findParameter (*session.instance, id))
            {
                const auto unit = host::unitOf (id);
                std::cout << id << " = " << parameter->getCurrentValueAsText() << (unit.isEmpty() ? "" : " " + unit) << "\n";
            }
        return 0;
    }

    if (words[0] == "save")
    {
        for (const auto& [name, value] : commandLine.ordered())
            if (name != "rate" && name != "block" && name != "set" && name != "plugin")
                throw UsageError { "state save takes no --" + name };
        if (commandLine.hasFlag ("raw"))
            throw UsageError { "state save takes no --raw" };
        checkOutputs (commandLine, { { "state save", file, stateKindFor (file) } });
        auto session = Session::open (commandLine);
        session.saveState (file);
        std::cout << "saved state to " << file.getFullPathName() << "\n";
        return 0;
    }

    if (commandLine.has ("out"))
        return renderWith (commandLine, file);
    for (const auto& option : { "in", "signal", "frequency", "amplitude", "seed", "seconds", "samples", "raw" })
        if (commandLine.has (option) || commandLine.hasFlag (option))
            throw UsageError { "--" + juce::String (option) + " renders, and state load renders only with --out FILE" };

    if (commandLine.has ("save"))
        checkOutputs (commandLine, { { "--save", commandLine.file ("save"), stateKindFor (commandLine.file ("save")) } }, { { "state load", file } });
    auto session = Session::open (commandLine, file);
    if (commandLine.has ("save"))
        session.saveState (commandLine.file ("save"));
    std::cout << "loaded state from " << file.getFullPathName() << "\n";
    return 0;
}

} // namespace kestrum::cli
