#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorvane::test
{
/** What a child process is given before it runs: a limit on the size of any file it writes (a write past it is cut
    short and the next one fails with EFBIG; SIGXFSZ is ignored so the process lives on, unless sizeSignalIgnored is
    false, when the signal keeps its default and a write past the limit ends the process, as in a program that never
    touched its signals), and whether it gives up root first so that permission bits hold for it as for a musician. */
struct ChildLimits
{
    std::optional<rlim_t> fileSizeLimit;
    bool unprivileged = false;
    bool sizeSignalIgnored = true;
};

/** The user and group a child drops to when it runs as root ("nobody"). */
constexpr uid_t unprivilegedUser = 65534;
constexpr gid_t unprivilegedGroup = 65534;

/** What came back from the child: the text its body returned, or why there is none. */
struct ChildOutcome
{
    bool finished = false; ///< the child ran its body to the end and exited normally
    std::string text;
    std::string failure;   ///< for a child that did not finish: how it ended
};

/** Runs body in a forked child under limits and hands back the text it returns. The child writes the text into a
    pipe and leaves with _exit, so nothing of the parent's is torn down twice; changes it makes in memory stay in the
    child. Only the calling thread lives on in the child, so body should touch files and plain data, not the message
    loop or a window on the screen. */
inline ChildOutcome runInChild (const ChildLimits& limits, const std::function<juce::String()>& body)
{
    ChildOutcome outcome;
    int ends[2];
    if (::pipe (ends) != 0)
    {
        outcome.failure = "no pipe";
        return outcome;
    }

    const auto pid = ::fork();
    if (pid < 0)
    {
        ::close (ends[0]);
        ::close (ends[1]);
        outcome.failure = "no fork";
        return outcome;
    }

    if (pid == 0)
    {
        ::close (ends[0]);
        // A child that waits on a lock another thread held at the fork ends instead of holding the test for ever.
        ::alarm (60);
        if (limits.unprivileged && ::geteuid() == 0)
        {
            if (::setgroups (0, nullptr) != 0 || ::setgid (unprivilegedGroup) != 0 || ::setuid (unprivilegedUser) != 0)
                ::_exit (3);
        }
        if (limits.fileSizeLimit.has_value())
        {
            ::signal (SIGXFSZ, limits.sizeSignalIgnored ? SIG_IGN : SIG_DFL);
            const rlimit limit { *limits.fileSizeLimit, *limits.fileSizeLimit };
            if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
                ::_exit (4);
        }

        const auto text = body();
        const auto* bytes = text.toRawUTF8();
        auto left = text.getNumBytesAsUTF8();
        while (left > 0)
        {
            const auto n = ::write (ends[1], bytes, left);
            if (n <= 0)
                ::_exit (5);
            bytes += n;
            left -= (size_t) n;
        }
        ::close (ends[1]);
        ::_exit (0);
    }

    ::close (ends[1]);
    char buffer[4096];
    for (;;)
    {
        const auto n = ::read (ends[0], buffer, sizeof (buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        outcome.text.append (buffer, (size_t) n);
    }
    ::close (ends[0]);

    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    outcome.finished = WIFEXITED (status) && WEXITSTATUS (status) == 0;
    if (WIFSIGNALED (status))
        outcome.failure = "ended by signal " + std::to_string (WTERMSIG (status));
    else if (WIFEXITED (status) && WEXITSTATUS (status) != 0)
        outcome.failure = "exited with " + std::to_string (WEXITSTATUS (status));
    return outcome;
}

/** A file's bytes as a string ("" when it cannot be read), for comparing a file before and after. */
inline std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
        return {};
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** A file's or folder's permission bits changed for the life of the object (0555 for a read-only folder, 0000 for
    an unreadable file); a child that gives up root then meets them as a musician would. */
struct ScopedMode
{
    ScopedMode (const juce::File& f, mode_t mode) : file (f)
    {
        struct stat info {};
        if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
            old = info.st_mode & 07777;
        ::chmod (file.getFullPathName().toRawUTF8(), mode);
    }
    ~ScopedMode() { ::chmod (file.getFullPathName().toRawUTF8(), old); }

    juce::File file;
    mode_t old = 0755;
};
} // namespace sorvane::test
