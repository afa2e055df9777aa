// kestrum-host: a command-line VST3 host for the plug-in. It loads the bundle
// through the framework's own VST3 hosting, exactly as a DAW does.

#include "CommandLine.h"
#include "Commands.h"

#include "tools/host/OutputFile.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
using namespace kestrum::cli;

// Ends at "commands:" because printOverview appends an entry for each row of the command table, so
// a new row appears here without an edit to this text. The exit codes it promises are the ones
// main returns from its two handlers; change them together.
constexpr auto overview = R"(usage: kestrum-host [--plugin BUNDLE] COMMAND [options]
       kestrum-host help [COMMAND] | --help | --version

BUNDLE defaults to the installed Corvane Kestrum.vst3 hosts find first: in
~/.vst3, /usr/lib/vst3 or /usr/local/lib/vst3 (Windows: Common Files\VST3).
VALUE is in the parameter's own units (Hz, dB, Q; on/off for switches);
'kestrum-host info' lists them. Every error is one line on stderr with a
non-zero exit (2 for bad usage, 1 when the plug-in or a file fails), and no
output file is ever left half-written.

commands:
)";

void printOverview()
{
    std::cout << overview;
    // A synopsis may span several lines; the replacement gives its continuation lines the same
    // two-space indent as the first.
    for (const auto& command : commandTable())
        std::cout << "  " << juce::String (command.synopsis).replace ("\n", "\n  ") << "\n";
}

void printCommandHelp (const CommandSpec& command)
{
    const juce::String prefix ("usage: kestrum-host [--plugin BUNDLE] ");
    // Continuation lines are padded by the width of the prefix, so they line up under the start of
    // the synopsis.
    std::cout << prefix << juce::String (command.synopsis).replace ("\n", "\n" + juce::String::repeatedString (" ", prefix.length())) << "\n\n"
              << command.description << "\n";
}

// Returns the process exit code. Bad usage leaves by throwing UsageError, which main turns into
// one line on stderr and exit code 2.
int dispatch (const juce::StringArray& arguments)
{
    // The command is the first word; --plugin may stand anywhere.
    int commandIndex = -1;
    // Stops at the first word that is not an option, so --help and --version are handled here only
    // when they come before the command; "info --help" gets as far as the command's own help flag
    // below.
    for (int i = 0; i < arguments.size() && commandIndex < 0; ++i)
    {
        const auto& argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            return printOverview(), 0;
        if (argument == "--version")
            return std::cout << "kestrum-host " << KESTRUM_VERSION << "\n", 0;
        // Steps over the bundle path so it is not taken for the command: in "--plugin X.vst3 info"
        // index 1 is skipped and commandIndex becomes 2. The "--plugin=X.vst3" form is a single
        // argument and needs no skip.
        if (argument == "--plugin")
            ++i;
        else if (argument.startsWith ("-") && ! argument.startsWith ("--plugin="))
            throw UsageError { "unknown option " + argument.upToFirstOccurrenceOf ("=", false, false) + " (try 'kestrum-host --help')" };
        else if (! argument.startsWith ("-"))
            commandIndex = i;
    }
    if (commandIndex < 0)
        throw UsageError { "no command given (try 'kestrum-host --help')" };

    const auto name = arguments[commandIndex];
    juce::StringArray rest (arguments);
    // Only the command word goes; options placed before it stay in the list, so a leading --plugin
    // still reaches the parser.
    rest.remove (commandIndex);

    if (name == "help")
    {
        const auto words = CommandLine (rest, { { "plugin" } }, "help").words();
        if (words.isEmpty())
            return printOverview(), 0;
        const auto* command = findCommand (words[0]);
        if (command == nullptr || words.size() > 1)
            throw UsageError { "no command '" + words.joinIntoString (" ") + "' (try 'kestrum-host --help')" };
        return printCommandHelp (*command), 0;
    }

    const auto* command = findCommand (name);
    // Tested only after the lookup has failed, so a build whose table has snapshot runs it like
    // the rest.
    if (command == nullptr && name == "snapshot")
        throw UsageError { "snapshot reads the editor's pixels from an X server: only the Linux build has it" };
    if (command == nullptr)
        throw UsageError { "unknown command '" + name + "' (try 'kestrum-host --help')" };

    // A copy, so the two options shared by all commands are not added to the table's own entry.
    auto options = command->options;
    options.push_back ({ "plugin" });
    options.push_back ({ "help", false });
    const CommandLine commandLine (rest, options, name);
    // Checked before run, so asking for help never starts the command.
    if (commandLine.hasFlag ("help"))
        return printCommandHelp (*command), 0;
    return command->run (commandLine);
}
} // namespace

int main (int argc, char* argv[])
{
    // An interrupted run removes its unfinished output before it ends.
    kestrum::host::OutputFile::removeUnfinishedOnSignals();

    // Declared outside the try block, so the framework outlives everything dispatch creates, also
    // when an exception unwinds it.
    const juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return dispatch (arguments);
    }
    catch (const UsageError& e)
    {
        std::cerr << "kestrum-host: " << e.message << "\n";
        return 2;
    }
    catch (const RuntimeError& e)
    {
        std::cerr << "kestrum-host: " << e.message << "\n";
        return 1;
    }
}
