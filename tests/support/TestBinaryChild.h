#pragma once

// One test of this test program run in a child process started afresh: the program itself is started again with a
// filter naming the test, and an environment that tells it what to do and under which limits. Unlike a fork, the child
// holds no copy of another thread's lock, so it cannot wait on one for ever; it builds its own fixture on the files
// the parent left in the same home folder.

#include "support/ChildProcess.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sorvane::test
{
/** Set in a child only: what its test is to do. The test program keeps the parent's home folder when it is set. */
constexpr const char* childTaskVariable = "TORVIK_TEST_CHILD_TASK";
/** Set in a child under a file-size limit: the limit in bytes. */
constexpr const char* childFileSizeLimitVariable = "TORVIK_TEST_CHILD_FILE_SIZE_LIMIT";
/** Set in a child under a file-size limit whose signal keeps its default. */
constexpr const char* childSizeSignalVariable = "TORVIK_TEST_CHILD_SIZE_SIGNAL";
/** Set in a child that gives up root before its task. */
constexpr const char* childUnprivilegedVariable = "TORVIK_TEST_CHILD_UNPRIVILEGED";
/** The descriptor a child hands its outcome back through. */
constexpr int childReportDescriptor = 3;
/** What a child's report starts with, so that a child that ran no test (its filter named none) is not taken for one
    that reported nothing. */
constexpr const char* childReportHead = "report:";

/** In a child: its task; none in a process that is no child. */
inline std::optional<std::string> childTask()
{
    if (const char* task = std::getenv (childTaskVariable))
        return std::string (task);
    return std::nullopt;
}

/** In a child, just before its task: gives up root and takes the file-size limit as the parent asked. False when that
    could not be done. */
inline bool applyChildLimits()
{
    if (std::getenv (childUnprivilegedVariable) != nullptr && ::geteuid() == 0)
    {
        if (::setgroups (0, nullptr) != 0 || ::setgid (unprivilegedGroup) != 0 || ::setuid (unprivilegedUser) != 0)
            return false;
    }
    if (const char* limitText = std::getenv (childFileSizeLimitVariable))
    {
        ::signal (SIGXFSZ, std::getenv (childSizeSignalVariable) != nullptr ? SIG_DFL : SIG_IGN);
        const auto bytes = (rlim_t) std::strtoull (limitText, nullptr, 10);
        const rlimit limit { bytes, bytes };
        if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
            return false;
    }
    return true;
}

/** In a child: hands text back to the parent (once). */
inline bool reportToParent (const juce::String& text)
{
    const auto report = childReportHead + text;
    const auto* bytes = report.toRawUTF8();
    auto left = report.getNumBytesAsUTF8();
    while (left > 0)
    {
        const auto n = ::write (childReportDescriptor, bytes, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        left -= (size_t) n;
    }
    return ::close (childReportDescriptor) == 0;
}

/** Runs the test named test ("Suite.Name") of this program in a child started afresh with task and limits, and waits
    for it at most timeoutSeconds (a child still running then is killed). The outcome's text is what the child handed
    back; a child that did not finish names how it ended, followed by what it printed. */
inline ChildOutcome runTestInChild (const std::string& test, const std::string& task, const ChildLimits& limits,
                                    int timeoutSeconds = 60)
{
    ChildOutcome outcome;

    char program[PATH_MAX] {};
    const auto length = ::readlink ("/proc/self/exe", program, sizeof (program) - 1);
    if (length <= 0)
    {
        outcome.failure = "this program could not be found";
        return outcome;
    }

    std::vector<std::string> arguments { program, "--gtest_filter=" + test };

    // The parent's environment without the test runner's own settings (a shard index would leave the one test out),
    // and the child's task and limits.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable (*entry);
        if (variable.rfind ("GTEST_", 0) != 0 && variable.rfind ("TORVIK_TEST_CHILD_", 0) != 0)
            environment.push_back (variable);
    }
    environment.push_back (std::string (childTaskVariable) + "=" + task);
    if (limits.fileSizeLimit.has_value())
    {
        environment.push_back (std::string (childFileSizeLimitVariable) + "=" + std::to_string (*limits.fileSizeLimit));
        if (! limits.sizeSignalIgnored)
            environment.push_back (std::string (childSizeSignalVariable) + "=default");
    }
    if (limits.unprivileged)
        environment.push_back (std::string (childUnprivilegedVariable) + "=1");

    const auto pointers = [] (std::vector<std::string>& texts)
    {
        std::vector<char*> result;
        for (auto& text : texts)
            result.push_back (text.data());
        result.push_back (nullptr);
        return result;
    };
    auto argv = pointers (arguments);
    auto envp = pointers (environment);

    int printed[2], report[2];
    if (::pipe2 (printed, O_CLOEXEC) != 0)
    {
        outcome.failure = "no pipe";
        return outcome;
    }
    if (::pipe2 (report, O_CLOEXEC) != 0)
    {
        ::close (printed[0]);
        ::close (printed[1]);
        outcome.failure = "no pipe";
        return outcome;
    }

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init (&actions);
    ::posix_spawn_file_actions_adddup2 (&actions, printed[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2 (&actions, printed[1], STDERR_FILENO);
    ::posix_spawn_file_actions_adddup2 (&actions, report[1], childReportDescriptor);
    pid_t pid = -1;
    const int spawned = ::posix_spawn (&pid, program, &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy (&actions);
    ::close (printed[1]);
    ::close (report[1]);
    if (spawned != 0)
    {
        ::close (printed[0]);
        ::close (report[0]);
        outcome.failure = "the child could not be started (" + std::string (std::strerror (spawned)) + ")";
        return outcome;
    }

    // Both pipes are read to their ends, so a child that prints much never waits on a full pipe.
    std::string output;
    pollfd ends[2] { { printed[0], POLLIN, 0 }, { report[0], POLLIN, 0 } };
    std::string* into[2] { &output, &outcome.text };
    int open = 2;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (timeoutSeconds);
    while (open > 0)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline
                                                                                 - std::chrono::steady_clock::now());
        if (left.count() <= 0 && ! timedOut)
        {
            // The pipes end once the killed child is gone.
            timedOut = true;
            ::kill (pid, SIGKILL);
        }
        const int ready = ::poll (ends, 2, timedOut ? 1000 : (int) std::max<long long> (left.count(), 1));
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i)
        {
            if (ends[i].fd < 0 || ends[i].revents == 0)
                continue;
            char buffer[4096];
            const auto n = ::read (ends[i].fd, buffer, sizeof (buffer));
            if (n > 0)
            {
                into[i]->append (buffer, (size_t) n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            ::close (ends[i].fd);
            ends[i].fd = -1;
            --open;
        }
    }
    for (const auto& end : ends)
        if (end.fd >= 0)
            ::close (end.fd);

    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    const bool reported = outcome.text.rfind (childReportHead, 0) == 0;
    if (reported)
        outcome.text.erase (0, std::strlen (childReportHead));
    outcome.finished = ! timedOut && WIFEXITED (status) && WEXITSTATUS (status) == 0 && reported;
    if (timedOut)
        outcome.failure = "did not finish within " + std::to_string (timeoutSeconds) + " s";
    else if (WIFSIGNALED (status))
        outcome.failure = "ended by signal " + std::to_string (WTERMSIG (status));
    else if (WIFEXITED (status) && WEXITSTATUS (status) != 0)
        outcome.failure = "exited with " + std::to_string (WEXITSTATUS (status));
    else if (! reported)
        outcome.failure = "handed nothing back";
    if (! outcome.finished)
        outcome.failure += "; it printed:\n" + output;
    return outcome;
}
} // namespace sorvane::test
