/*
 * Ties each command name to its help text, its accepted options and the function that runs it. The
 * table is built on the first call of commandTable() and lives until the process ends, so pointers
 * from findCommand() stay valid. Option sets that commands have in common are put together by
 * small helpers, so render and state cannot drift apart by accident. The help texts are written by
 * hand and do not follow from the option lists: whoever adds or removes an option has to change
 * both.
 */
#include "Commands.h"

namespace kestrum::cli
{
namespace
{
    // Takes a value and may be repeated, so one run can set several parameters. Sharing the
    // constant keeps that the same for each command that lists it.
    const OptionSpec set { "set", true, true };
    // A flag: the false says that no value follows, so "--json=1" is refused by the parser.
    const OptionSpec json { "json", false };
    const OptionSpec force { "force", false }; // replace a read-only file, or one of another kind

    std::vector<OptionSpec> renderOptions()
    {
        // An entry with just a name uses the defaults of OptionSpec: it takes a value and may be
        // given once. So "rate" needs a number after it, while "raw" with its false is a flag.
        return { { "rate" }, { "block" }, set, { "in" }, { "signal" }, { "frequency" }, { "amplitude" }, { "seed" },
                 { "samples" }, { "seconds" }, { "out" }, { "load" }, { "save" }, { "raw", false }, force };
    }

    // State load can go on to render, so this starts from render's options and an option added
    // there reaches state as well.
    std::vector<OptionSpec> stateOptions()
    {
        auto options = renderOptions();
        // The state to load is a plain word after "state load", so --load would name a second one.
        // Without it in the list the parser reports it as unknown. The name is wrapped in a
        // juce::String because comparing two char pointers would compare addresses, not text.
        options.erase (std::remove_if (options.begin(), options.end(), [] (const OptionSpec& o) { return juce::String (o.name) == "load"; }),
                       options.end());
        return options;
    }
} // namespace

const std::vector<CommandSpec>& commandTable()
{
    // The fields of an entry follow the order in CommandSpec: name, synopsis, description,
    // options, function. State has one entry for save, load and show, so the parser accepts the
    // same options for all three, and any difference between them is left to runState. The
    // snapshot entry exists just in builds with KESTRUM_HAS_SNAPSHOT; elsewhere its name is
    // unknown like any other. Its actions are marked as repeatable, and their order across
    // different options can be had from CommandLine::ordered().
    static const std::vector<CommandSpec> table {
        { "info",
          "info [--rate HZ] [--block N] [--json]",
          "Reads the module's factory and classes, then loads an instance and lists its\n"
          "parameters (id, range, unit and default, as --set takes them) and the latency\n"
          "it reports at the given rate and block size.",
          { { "rate" }, { "block" }, json },
          runInfo },
        { "render",
          "render --out FILE [--in FILE | --signal sine|noise|impulse|silence]\n"
          "       [--frequency HZ] [--amplitude A] [--seed N] [--seconds S | --samples N]\n"
          "       [--rate HZ] [--block N] [--set ID=VALUE]... [--load FILE] [--save FILE] [--raw] [--force]",
          "Runs a signal or a WAV file through the plug-in and writes 32-bit float WAV.\n"
          "As a DAW's bounce does, the output lines up with the input: the plug-in settles\n"
          "on a short silent pre-roll, its latency (94 samples, the oversampler's delay)\n"
          "is trimmed at the start and the end is flushed through, so the output has the\n"
          "input's length. --raw gives the plain output instead (no pre-roll, no\n"
          "alignment: 94 samples late). A mono file renders through a mono\n"
          "layout and comes out mono. --save writes the state after the render.\n"
          "An output is never an input of the same run; an existing output that is\n"
          "read-only or not of the kind written (a WAV for --out, a state for --save)\n"
          "is replaced only with --force. A symbolic link is written through.",
          renderOptions(),
          runRender },
        { "state",
          "state save FILE [--rate HZ] [--block N] [--set ID=VALUE]...\n"
          "state load FILE [render options]\n"
          "state show FILE",
          "Writes the component state exactly as a VST3 host stores it in a project (the\n"
          "plug-in's record followed by the framework's trailer), or loads such a file,\n"
          "refusing anything else; with --out, load renders as the render command does.\n"
          "A FILE named *.vstpreset is a VST3 preset (as hosts' preset browsers keep\n"
          "them), written and read as well; --load takes one too. show prints the\n"
          "parameters a state or preset file holds, in their units.",
          stateOptions(),
          runState },
        { "response",
          "response --csv FILE and/or --png FILE [--set ID=VALUE]... [--load FILE]\n"
          "         [--rate HZ] [--block N] [--amplitude A] [--points-per-octave N]",
          "Measures the magnitude response with a stepped sine (12 points per octave,\n"
          "10 Hz to 22 kHz, -40 dBFS by default) and writes it as CSV and/or a plot. Each\n"
          "tone is measured once it has passed the plug-in's 94-sample latency and settled.",
          { { "rate" }, { "block" }, set, { "load" }, { "csv" }, { "png" }, { "amplitude" }, { "points-per-octave" }, force },
          runResponse },
        { "distortion",
          "distortion [--frequency HZ] [--levels DB,DB,...] [--set ID=VALUE]... [--load FILE]\n"
          "           [--rate HZ] [--block N]",
          "Plays a sine (1 kHz by default) at each level (-40,-20,-6,0 dBFS by default)\n"
          "through the plug-in and prints, as CSV, the level of the output's fundamental,\n"
          "the gain, and the total harmonic distortion (harmonics 2 to 10 below the\n"
          "Nyquist frequency, against the fundamental).",
          { { "rate" }, { "block" }, set, { "load" }, { "frequency" }, { "levels" } },
          runDistortion },
#if KESTRUM_HAS_SNAPSHOT // the editor's pixels come from the X server
        { "snapshot",
          "snapshot --png FILE [--set ID=VALUE]... [--load FILE] [--save FILE] [--json]\n"
          "         [--click X,Y] [--double-click X,Y] [--drag X1,Y1,X2,Y2] [--resize W,H]\n"
          "         [--type TEXT] [--key NAME]...",
          "Opens the editor in a real window (it needs an X display: run it under\n"
          "xvfb-run), performs the actions in order at editor coordinates through XTest\n"
          "(--type types text, --key presses a key such as Tab, Return, Escape or space; shift+Tab holds Shift)\n"
          "and saves what the X server shows as a PNG. --save writes the state afterwards.",
          { { "rate" }, { "block" }, set, { "load" }, { "save" }, { "png" }, json, force,
            { "click", true, true }, { "double-click", true, true }, { "drag", true, true },
            { "resize", true, true }, { "type", true, true }, { "key", true, true } },
          runSnapshot },
#endif
    };
    return table;
}

// Matches the whole name with case, so "Info" or "rend" finds nothing. The result is null for an
// unknown name, which the caller has to test before using it.
const CommandSpec* findCommand (const juce::String& name)
{
    for (const auto& command : commandTable())
        if (name == command.name)
            return &command;
    return nullptr;
}

} // namespace kestrum::cli
