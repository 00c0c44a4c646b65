#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace torvik::testing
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
    /** A limit on the child's whole address space in bytes: an allocation past it fails, however lazily the system
        would have given the memory. Only for children started by exec, whose program starts under it. */
    std::optional<rlim_t> addressSpaceLimit;
};

/** The user and group a child drops to when it runs as root ("nobody"). */
constexpr uid_t unprivilegedUser = 65534;
constexpr gid_t unprivilegedGroup = 65534;

/** Whether permission bits hold for this process: the super-user reads and writes every file whatever they say. */
inline bool permissionsHold()
{
    return ::geteuid() != 0;
}

/** In a child process: takes limits (gives up root, then sets the file-size limit and what its signal does). Calls
    only what may be called between a fork and an exec. False when that could not be done. */
inline bool takeLimits (const ChildLimits& limits)
{
    if (limits.unprivileged && ::geteuid() == 0)
    {
        if (::setgroups (0, nullptr) != 0 || ::setgid (unprivilegedGroup) != 0 || ::setuid (unprivilegedUser) != 0)
            return false;
    }
    if (limits.fileSizeLimit.has_value())
    {
        ::signal (SIGXFSZ, limits.sizeSignalIgnored ? SIG_IGN : SIG_DFL);
        const rlimit limit { *limits.fileSizeLimit, *limits.fileSizeLimit };
        if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
            return false;
    }
    if (limits.addressSpaceLimit.has_value())
    {
        const rlimit limit { *limits.addressSpaceLimit, *limits.addressSpaceLimit };
        if (::setrlimit (RLIMIT_AS, &limit) != 0)
            return false;
    }
    return true;
}

/** Whether this program can run under an address-space limit: the sanitizers reserve terabytes of address space for
    their shadow memory at start. */
inline bool addressSpaceCanBeLimited()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return false;
    #else
    return true;
    #endif
#else
    return true;
#endif
}

/** How a child process ended. */
struct ChildEnd
{
    int status = 0;        ///< as waitpid gives it
    bool timedOut = false; ///< it was still running at its time limit, and was killed

    int exitCode() const { return WIFEXITED (status) ? WEXITSTATUS (status) : -1; }
    int signal() const { return WIFSIGNALED (status) ? WTERMSIG (status) : 0; }

    /** How it ended, in words: "" for an exit with 0. */
    std::string describe (int timeoutSeconds) const
    {
        if (timedOut)
            return "did not finish within " + std::to_string (timeoutSeconds) + " s";
        if (signal() != 0)
            return "ended by signal " + std::to_string (signal());
        if (exitCode() != 0)
            return "exited with " + std::to_string (exitCode());
        return {};
    }
};

/** Reads the pipes the child pid writes into (read ends, closed here) to their ends, each into its text, and waits for
    the child. A child still running after timeoutSeconds is killed. Reading every pipe as it fills means a child that
    writes much never waits on a full one. */
inline ChildEnd awaitChild (pid_t pid, std::vector<std::pair<int, std::string*>> pipes, int timeoutSeconds)
{
    ChildEnd end;
    std::vector<pollfd> ends;
    for (const auto& pipe : pipes)
        ends.push_back ({ pipe.first, POLLIN, 0 });
    auto open = ends.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (timeoutSeconds);
    while (open > 0)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 && ! end.timedOut)
        {
            // The pipes end once the killed child is gone.
            end.timedOut = true;
            ::kill (pid, SIGKILL);
        }
        const int ready =
            ::poll (ends.data(), ends.size(), end.timedOut ? 1000 : (int) std::max<long long> (left.count(), 1));
        if (ready < 0 && errno != EINTR)
            break;
        for (size_t i = 0; i < ends.size(); ++i)
        {
            if (ends[i].fd < 0 || ends[i].revents == 0)
                continue;
            char buffer[4096];
            const auto n = ::read (ends[i].fd, buffer, sizeof (buffer));
            if (n > 0)
            {
                pipes[i].second->append (buffer, (size_t) n);
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            ::close (ends[i].fd);
            ends[i].fd = -1;
            --open;
        }
    }
    for (const auto& e : ends)
        if (e.fd >= 0)
            ::close (e.fd);

    while (::waitpid (pid, &end.status, 0) < 0 && errno == EINTR)
    {
    }
    return end;
}

/** What came back from the child: the text its body returned, or why there is none. */
struct ChildOutcome
{
    bool finished = false; ///< the child ran its body to the end and exited normally
    std::string text;
    std::string failure;   ///< for a child that did not finish: how it ended
};

/** One forked child running body; see runInChild. */
inline ChildOutcome runInChildOnce (const ChildLimits& limits, const std::function<juce::String()>& body,
                                    int timeoutSeconds, bool& timedOut)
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
        if (! takeLimits (limits))
            ::_exit (3);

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
    const auto end = awaitChild (pid, { { ends[0], &outcome.text } }, timeoutSeconds);
    timedOut = end.timedOut;
    outcome.finished = ! end.timedOut && end.exitCode() == 0;
    outcome.failure = end.describe (timeoutSeconds);
    return outcome;
}

/** Runs body in a forked child under limits and hands back the text it returns. The child writes the text into a
    pipe and leaves with _exit, so nothing of the parent's is torn down twice; changes it makes in memory stay in the
    child. Only the calling thread lives on in the child, so body should touch files and plain data, not the message
    loop or a window on the screen.
    A child still running after timeoutSeconds is killed instead of holding the test for ever, and the body is run
    once more in a new child, twice at most. A lock another thread held at the fork stays held in the child for good
    (the sanitizers' allocators, unlike the C library's, are not made safe for a fork, and the framework's timer thread
    allocates whenever it posts): that wait is the fork's, and a later fork meets it no more. A body that hangs by
    itself hangs each time, and still fails. */
inline ChildOutcome runInChild (const ChildLimits& limits, const std::function<juce::String()>& body,
                                int timeoutSeconds = 60)
{
    ChildOutcome outcome;
    for (int run = 0; run < 3; ++run)
    {
        auto timedOut = false;
        outcome = runInChildOnce (limits, body, timeoutSeconds, timedOut);
        if (! timedOut)
            break;
    }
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
} // namespace torvik::testing
