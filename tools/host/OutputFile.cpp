/*
 * Writes output files so that a target is either replaced whole or left as it was. open() hands
 * out a stream to a hidden temporary beside the destination, and commit() renames it into place
 * once the caller has closed the stream. An object destroyed without a commit deletes its
 * temporary, and a signal handler does the same for an interrupted process through a fixed table
 * of paths. The checks can run beforehand: check() asks whether the place is writable, and
 * checkReplacing() whether the existing file is of the kind about to be written.
 */
#include "OutputFile.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <cstdlib>
#include <csignal>
#include <cstring>

#include <sys/stat.h>
#ifdef _WIN32
 #include <io.h>
 #include <process.h>
 #include <windows.h>
#else
 #include <unistd.h>
#endif

namespace kestrum::host
{
namespace
{
    // The temporaries a signal handler must remove. A handler may only call
    // async-signal-safe functions, so the paths live in fixed buffers and
    // each slot is published through an atomic flag.
    constexpr int maximumOpen = 8;
    char temporaryPaths[maximumOpen][4096];
    // slotTaken reserves a slot for one writer; slotReady says its path is complete. The handler
    // looks at slotReady alone, so it cannot pick up a path that is half copied.
    std::atomic<bool> slotTaken[maximumOpen];
    std::atomic<bool> slotReady[maximumOpen];

    // Returns the slot, or -1 when all eight are in use or the path does not fit. The byte count
    // leaves out the terminator, so 4095 bytes is the longest path accepted.
    int registerTemporary (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        if (static_cast<size_t> (path.getNumBytesAsUTF8()) >= sizeof (temporaryPaths[0]))
            return -1;
        for (int i = 0; i < maximumOpen; ++i)
        {
            bool expected = false;
            if (slotTaken[i].compare_exchange_strong (expected, true))
            {
                std::strcpy (temporaryPaths[i], path.toRawUTF8());
                slotReady[i] = true;
                return i;
            }
        }
        return -1;
    }

    void unregisterTemporary (int slot)
    {
        if (slot < 0)
            return;
        // The reverse of registering: the path is withdrawn from the handler before the slot is
        // free for another writer to overwrite.
        slotReady[slot] = false;
        slotTaken[slot] = false;
    }

    // After the clean-up the default action is restored and the signal raised again, so the parent
    // process sees an end by that signal and not an ordinary exit.
    extern "C" void removeTemporariesAndExit (int signalNumber)
    {
        for (int i = 0; i < maximumOpen; ++i)
            if (slotReady[i])
                ::unlink (temporaryPaths[i]);
        ::signal (signalNumber, SIG_DFL);
        ::raise (signalNumber);
    }

    // Must run before another call can change errno.
    juce::String reasonFromErrno() { return juce::String (std::strerror (errno)); }

    // The few calls that differ between POSIX and Windows.
    int processId()
    {
       #ifdef _WIN32
        return ::_getpid();
       #else
        return ::getpid();
       #endif
    }

    bool canCreateFilesIn (const juce::File& folder)
    {
       #ifdef _WIN32
        errno = EACCES;
        return folder.hasWriteAccess();
       #else
        // Adding a name to a folder takes write permission and search permission on it, hence both
        // bits.
        return ::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) == 0;
       #endif
    }

    // Replaces the target in one step, as rename() does on POSIX systems
    // (Windows' rename() refuses an existing target).
    bool replaceWith (const juce::File& temporary, const juce::File& target)
    {
       #ifdef _WIN32
        if (::MoveFileExW (temporary.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                           MOVEFILE_REPLACE_EXISTING))
            return true;
        errno = EACCES;
        return false;
       #else
        return std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
       #endif
    }
} // namespace

// target keeps the name as given, for messages. destination is the file behind a link, so the
// rename replaces that file and the link itself stays.
OutputFile::OutputFile (const juce::File& targetFile) : target (targetFile), destination (throughLinks (targetFile)) {}

namespace
{
    // The name with every link in it resolved, or nothing where the name
    // does not exist (or the system resolves no links).
    std::optional<juce::File> realPathOf (const juce::File& file)
    {
       #ifndef _WIN32
        // realpath() allocates the result with malloc(), so it is copied and then released with
        // free().
        if (char* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr))
        {
            const juce::File real (juce::String::fromUTF8 (resolved));
            std::free (resolved);
            return real;
        }
       #endif
        juce::ignoreUnused (file);
        return std::nullopt;
    }
} // namespace

// Only a link in the last part of the path is followed here; links among the parent folders
// remain, and isWithin() resolves those itself.
juce::File OutputFile::throughLinks (const juce::File& file)
{
    if (file.isSymbolicLink())
        return realPathOf (file).value_or (file.getLinkedTarget()); // a link to a file not made yet
    return file;
}

// The file need not exist, so its parent is resolved and the name added back. If /tmp/link points
// to /data/lib, then /tmp/link/a.wav counts as within /data/lib. The folder itself counts too.
bool OutputFile::isWithin (const juce::File& file, const juce::File& folder)
{
    const auto written = throughLinks (file);
    const auto parent = written.getParentDirectory();
    const auto where = realPathOf (parent).value_or (parent).getChildFile (written.getFileName());
    const auto inside = realPathOf (folder).value_or (folder);
    return where == inside || where.isAChildOf (inside);
}

bool OutputFile::sameFile (const juce::File& a, const juce::File& b)
{
   #ifdef _WIN32
    return a == b; // no inode numbers to compare
   #endif
    // stat() follows links, so two hard links or a link and its file compare equal by device and
    // inode. If either file is missing, the resolved names are compared instead.
    struct stat first {}, second {};
    if (::stat (a.getFullPathName().toRawUTF8(), &first) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return throughLinks (a) == throughLinks (b);
}

namespace
{
    const char* kindName (FileKind kind)
    {
        switch (kind)
        {
            case FileKind::wav: return "a WAV file";
            case FileKind::state: return "a state file";
            case FileKind::preset: return "a VST3 preset";
            case FileKind::png: return "a PNG image";
            case FileKind::csv: return "a text file";
        }
        return "";
    }

    // Judges by content, not by the file's suffix. A file that cannot be opened is of no kind, so
    // checkReplacing() refuses it.
    bool isOfKind (const juce::File& file, FileKind kind)
    {
        juce::FileInputStream in (file);
        if (in.failedToOpen())
            return false;
        char head[16] {};
        const auto headSize = in.read (head, sizeof (head));
        switch (kind)
        {
            case FileKind::wav:
                return headSize >= 12 && (std::memcmp (head, "RIFF", 4) == 0 || std::memcmp (head, "RF64", 4) == 0)
                    && std::memcmp (head + 8, "WAVE", 4) == 0;
            case FileKind::preset:
                return headSize >= 4 && std::memcmp (head, "VST3", 4) == 0;
            case FileKind::png:
                return headSize >= 8 && std::memcmp (head, "\x89PNG\r\n\x1a\n", 8) == 0;
            case FileKind::state:
            {
                // This marker is looked for at the end of the file, not the start. sizeof counts
                // the terminator, so the tail is 15 bytes, not 16.
                constexpr char magic[] = "JUCEPrivateData";
                char tail[sizeof (magic) - 1] {};
                return in.setPosition (in.getTotalLength() - static_cast<juce::int64> (sizeof (tail)))
                    && in.read (tail, sizeof (tail)) == static_cast<int> (sizeof (tail))
                    && std::memcmp (tail, magic, sizeof (tail)) == 0;
            }
            case FileKind::csv:
            {
                char text[4096];
                // The 16 bytes read for the head have moved the position, so it goes back to the
                // start. Text here means no zero byte in the first 4096.
                in.setPosition (0);
                const auto n = in.read (text, sizeof (text));
                return std::find (text, text + juce::jmax (0, n), '\0') == text + juce::jmax (0, n);
            }
        }
        return false;
    }
} // namespace

juce::Result OutputFile::checkReplacing (const juce::File& file, FileKind kind, bool replaceAnything)
{
    if (const auto basic = check (file); basic.failed())
        return basic;
    const auto existing = throughLinks (file);
    struct stat info {};
    // stat() failing or a size of zero means there is no content to lose, so neither the
    // permissions nor the kind matter.
    if (replaceAnything || ::stat (existing.getFullPathName().toRawUTF8(), &info) != 0 || info.st_size == 0)
        return juce::Result::ok();

    const auto name = file.getFullPathName();
    // A rename needs permission on the folder, not on the file, so the system would let a
    // read-only target be replaced. Mode 0444 has none of the 0222 bits and is refused; 0644
    // passes.
    if ((info.st_mode & 0222) == 0)
        return juce::Result::fail ("refusing to replace " + name + ": it is read-only (--force replaces it)");
    if (! isOfKind (existing, kind))
        return juce::Result::fail ("refusing to replace " + name + ": it is not " + juce::String (kindName (kind))
                                   + " (--force replaces it)");
    return juce::Result::ok();
}

OutputFile::~OutputFile()
{
    // The file goes before its slot is given up, so a signal between the two steps still finds the
    // path. A temporary that was never named compares equal to an empty File.
    if (! committed && temporary != juce::File())
        temporary.deleteFile();
    unregisterTemporary (slot);
}

juce::Result OutputFile::check (const juce::File& given)
{
    const auto name = given.getFullPathName();
    const auto file = throughLinks (given);
    if (file.isDirectory())
        return juce::Result::fail ("cannot write " + name + ": it is a directory");

    struct stat info {};
    // Renaming over a device or a pipe would put an ordinary file in its place, so these are
    // refused. A missing target passes, as stat() fails for it.
    if (::stat (name.toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
        return juce::Result::fail ("cannot write " + name + ": it is not a regular file");

    const auto folder = file.getParentDirectory();
    if (! folder.exists())
        return juce::Result::fail ("cannot write " + name + ": no such directory " + folder.getFullPathName());
    if (! folder.isDirectory())
        return juce::Result::fail ("cannot write " + name + ": " + folder.getFullPathName() + " is not a directory");
    if (! canCreateFilesIn (folder))
        return juce::Result::fail ("cannot write " + name + ": " + reasonFromErrno());
    return juce::Result::ok();
}

std::unique_ptr<juce::FileOutputStream> OutputFile::open (juce::String& error)
{
    if (const auto checked = check (destination); checked.failed())
    {
        error = checked.getErrorMessage();
        return nullptr;
    }

    removeStaleTemporaries (destination.getParentDirectory());
    // For out.wav and process 1234 the name looks like ".out.wav.partial-1234-1f". It must be in
    // the destination's folder, because rename() does not cross file systems, and
    // removeStaleTemporaries() depends on this exact form.
    temporary = destination.getSiblingFile ("." + destination.getFileName() + ".partial-" + juce::String (processId()) + "-"
                                       + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));
    // Registered before the file is created, so no signal can fall between the two and leave it
    // behind.
    slot = registerTemporary (temporary);
    if (slot < 0)
    {
        error = "cannot write " + target.getFullPathName() + ": too many outputs at once";
        return nullptr;
    }

    auto stream = std::make_unique<juce::FileOutputStream> (temporary);
    if (stream->failedToOpen())
    {
        error = "cannot write " + target.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
        return nullptr;
    }
    return stream;
}

// Signal 0 delivers nothing and only tests whether the process exists. ESRCH alone counts as gone;
// a refusal such as EPERM means the process is there, and its file stays.
void OutputFile::removeStaleTemporaries (const juce::File& folder)
{
   #ifndef _WIN32
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*.partial-*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto name = file.getFileName();
        // ".NAME.partial-PID-HEX", as open() names them.
        const auto suffix = name.fromLastOccurrenceOf (".partial-", false, false);
        const auto pid = suffix.upToFirstOccurrenceOf ("-", false, false);
        const auto hex = suffix.fromFirstOccurrenceOf ("-", false, false);
        // The pattern above is loose, so the parts are checked before anything is removed:
        // "1234-1f" splits into 1234 and 1f. Nine digits fit an int, and eight hex digits are all
        // that a 32-bit number can have.
        if (! name.startsWithChar ('.') || pid.isEmpty() || ! pid.containsOnly ("0123456789") || pid.length() > 9
            || hex.isEmpty() || hex.length() > 8 || ! hex.containsOnly ("0123456789abcdef"))
            continue;
        struct stat info {};
        // lstat() looks at the entry itself, so a link with a matching name is skipped, as is a
        // file of another user.
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_uid != ::geteuid())
            continue;
        // Its writer is gone (killed beyond cleaning up, by SIGKILL or a
        // power cut); a live process of that number keeps the file.
        if (::kill (static_cast<pid_t> (pid.getIntValue()), 0) != 0 && errno == ESRCH)
            ::unlink (file.getFullPathName().toRawUTF8());
    }
   #else
    juce::ignoreUnused (folder);
   #endif
}

juce::Result OutputFile::commit()
{
    // Mode and owner are set while the file still has its temporary name, so the target never
    // appears with the wrong ones. On failure the old target is untouched and the destructor
    // removes the temporary.
    if (const auto kept = keepModeAndOwner(); kept.failed())
        return kept;
    if (! replaceWith (temporary, destination))
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + reasonFromErrno());
    committed = true;
    return juce::Result::ok();
}

juce::Result OutputFile::keepModeAndOwner() const
{
   #ifndef _WIN32
    struct stat existing {}, made {};
    if (::stat (destination.getFullPathName().toRawUTF8(), &existing) != 0)
        return juce::Result::ok(); // a new file: the user's umask decides
    const auto* path = temporary.getFullPathName().toRawUTF8();
    if (::stat (path, &made) != 0)
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + reasonFromErrno());
    // The owner first: changing it clears the set-id bits the mode restores.
    if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) && ::chown (path, existing.st_uid, existing.st_gid) != 0)
        return juce::Result::fail ("refusing to replace " + target.getFullPathName() + ": its owner cannot be kept (" + reasonFromErrno() + ")");
    // The mask drops the file-type bits and keeps permissions, set-id and sticky bits: 0100644
    // becomes 0644.
    if (::chmod (path, existing.st_mode & 07777) != 0)
        return juce::Result::fail ("refusing to replace " + target.getFullPathName() + ": its permissions cannot be kept (" + reasonFromErrno() + ")");
   #endif
    return juce::Result::ok();
}

juce::Result OutputFile::write (const juce::File& target, const void* data, size_t numBytes)
{
    OutputFile output (target);
    juce::String error;
    {
        auto stream = output.open (error);
        if (stream == nullptr)
            return juce::Result::fail (error);
        const bool written = stream->write (data, numBytes);
        // The stream buffers, so a full disk may show only at the flush; the status is therefore
        // read after it. Leaving this block closes the stream, which has to happen before commit()
        // renames the file.
        stream->flush();
        if (! written || stream->getStatus().failed())
            return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + stream->getStatus().getErrorMessage());
    }
    return output.commit();
}

void OutputFile::removeUnfinishedOnSignals()
{
   #ifdef _WIN32
    for (const int signalNumber : { SIGINT, SIGTERM, SIGBREAK })
        std::signal (signalNumber, removeTemporariesAndExit);
   #else
    // The zeroed flags leave the signal blocked while its handler runs, so the one raised there
    // arrives when the handler returns and ends the process.
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndExit;
    sigemptyset (&action.sa_mask);
    // Every signal whose default ends the process, but those that report a
    // fault (the sanitizers' handlers read those) and those the caller
    // ignores (nohup's SIGHUP, a shell's trap '' XFSZ stay ignored).
    for (const int signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                                    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL })
    {
        struct sigaction current {};
        if (sigaction (signalNumber, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaction (signalNumber, &action, nullptr);
    }
   #endif
}

} // namespace kestrum::host
