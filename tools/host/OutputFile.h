#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kestrum::host
{

// What a command writes, so that an existing file of another kind is not
// replaced by accident (a state saved over a recording, say).
enum class FileKind { wav, state, preset, png, csv };

// A file that appears complete or not at all. The bytes go to a hidden
// temporary beside the target, which replaces the target only on commit();
// a run that fails, throws or is interrupted by a signal leaves neither the
// temporary nor a partial target behind, and an existing target untouched.
class OutputFile
{
public:
    explicit OutputFile (const juce::File& target);
    ~OutputFile();

    // Whether `target` can be written, and if not, why: a directory, a
    // missing or unwritable folder, something that is not a regular file.
    // Commands check every output before they start processing.
    static juce::Result check (const juce::File& target);

    // Whether an existing `target` may be replaced by a file of `kind`: one
    // that is read-only, or that is not of that kind, only when the user
    // says so (`replaceAnything`, the tool's --force). A missing or empty
    // file may always be written.
    static juce::Result checkReplacing (const juce::File& target, FileKind kind, bool replaceAnything);

    // Whether two names reach the same file (through links, or as one file
    // under two paths), so a command can refuse to write over its input.
    static bool sameFile (const juce::File& a, const juce::File& b);

    // Whether writing `file` would change something inside `folder` (the
    // names resolved through links).
    static bool isWithin (const juce::File& file, const juce::File& folder);

    // A symbolic link is written through: the file it points to is replaced
    // and the link stays.
    static juce::File throughLinks (const juce::File& file);

    // Creates the temporary and returns a stream into it (owned by the
    // caller, who must destroy it before commit()), or null with `error` set.
    std::unique_ptr<juce::FileOutputStream> open (juce::String& error);

    // Where the bytes go until commit(), for reading them back.
    const juce::File& temporaryFile() const noexcept { return temporary; }

    // Moves the finished temporary over the target. A replaced file's
    // permissions and owner stay as they were (a private file stays
    // private); where the owner cannot be kept, nothing is replaced.
    juce::Result commit();

    // The whole cycle for bytes already in memory.
    static juce::Result write (const juce::File& target, const void* data, size_t numBytes);

    // Installs handlers for the signals that end a process (SIGINT, SIGTERM,
    // SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1 and the rest; not the fault
    // signals, nor one the caller ignores) that remove every open temporary,
    // then end the process by the same signal. Only SIGKILL (or a crash)
    // leaves one behind: the next output into that folder removes it.
    static void removeUnfinishedOnSignals();

    const juce::File target;

private:
    juce::Result keepModeAndOwner() const;
    // Removes our temporaries in `folder` whose process is gone.
    static void removeStaleTemporaries (const juce::File& folder);

    const juce::File destination; // the target, or the file its link points to
    juce::File temporary;
    int slot = -1;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};

} // namespace kestrum::host
