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
    if (words.size() != 3 || (words[1] != "save" && words[1] != "load"))
        throw UsageError { "use: state save FILE | state load FILE" };

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (words[2]);

    if (words[1] == "save")
    {
        commandLine.allowOnly ({ "plugin", "rate", "block", "set" });
        auto session = Session::open (commandLine);
        session.saveState (file);
        std::cout << "saved state to " << file.getFullPathName() << "\n";
        return 0;
    }

    commandLine.allowOnly (renderOptions);
    if (commandLine.has ("load"))
        throw UsageError { "state load takes its file as a word, not --load" };
    if (commandLine.has ("out"))
        return renderWith (commandLine, file);

    auto session = Session::open (commandLine, file);
    if (commandLine.has ("save"))
        session.saveState (juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.text ("save")));
    std::cout << "loaded state from " << file.getFullPathName() << "\n";
    return 0;
}

} // namespace kestrum::cli
