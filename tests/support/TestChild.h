#pragma once

// One test of this test program run again in a child process: the program itself is started afresh by exec (from its
// file, opened beforehand, so that a child which gives up root needs no way through the folders above it), with a
// filter naming that one test, and an environment that tells it what to do and under which limits. Unlike a plain
// fork, the child holds no copy of another thread's lock, so it cannot wait on one for ever; it builds its own fixture,
// on the files its parent left where the parent told it.

#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace torvik::testing
{
/** Set in a child only: what its test is to do. The test program keeps the parent's home folder when it is set. */
constexpr const char* childTaskVariable = "TORVIK_TEST_CHILD_TASK";
/** Set in a child that takes its limits itself (see applyChildLimits): the file-size limit in bytes. */
constexpr const char* childFileSizeLimitVariable = "TORVIK_TEST_CHILD_FILE_SIZE_LIMIT";
/** Set in a child that takes its limits itself, under a file-size limit whose signal keeps its default. */
constexpr const char* childSizeSignalVariable = "TORVIK_TEST_CHILD_SIZE_SIGNAL";
/** Set in a child that takes its limits itself and gives up root with them. */
constexpr const char* childUnprivilegedVariable = "TORVIK_TEST_CHILD_UNPRIVILEGED";
/** The descriptor a child hands text back to its parent through. */
constexpr int childReportDescriptor = 3;

/** A run of one test of this program in a child process. */
struct TestChild
{
    /** The one test the child runs ("Suite.Name"). A test meant only for children may be named DISABLED_..., so that
        no other run picks it up. */
    std::string test;
    /** What the child is to do, which its test reads with childTask(). A child with a task works in its parent's home
        folder (the parent's files are what it works on); one without makes a home of its own, which is removed after
        it even when it was killed. */
    std::optional<std::string> task;
    /** More variables for the child's environment. */
    std::vector<std::pair<std::string, std::string>> environment;
    /** The limits the child runs under. */
    ChildLimits limits;
    /** Whether the limits are taken before the child's program starts, so that all of it runs under them; one that
        gives up root then goes without the screen, whose key only root may read. When false, the child's test takes
        them itself with applyChildLimits, once its fixture is built. */
    bool limitsFromStart = true;
    /** A child still running after this long has hung, and is killed. */
    int timeoutSeconds = 300;
};

/** How a child's run of its test went. */
struct TestChildOutcome
{
    bool ran = false;      ///< the child started the test (a filter that names no test runs nothing and exits with 0)
    bool passed = false;   ///< it ran the test, the test passed and the child exited with 0
    bool timedOut = false; ///< it was still running at its time limit, and was killed
    int exitCode = -1;     ///< its exit code, when it exited
    int signal = 0;        ///< the signal that ended it, when one did
    std::string report;    ///< what its test handed back with reportToParent
    std::string output;    ///< everything it printed
    std::string failure;   ///< for a child that did not pass: why, followed by what it printed
};

/** In a child: its task; none in a process that is no child or a child without one. */
inline std::optional<std::string> childTask()
{
    if (const char* task = std::getenv (childTaskVariable))
        return std::string (task);
    return std::nullopt;
}

/** In a child whose limits are not taken from its start, just before the work they are meant for: takes them (gives up
    root, sets the file-size limit). True when there are none. False when they could not be taken. */
inline bool applyChildLimits()
{
    ChildLimits limits;
    limits.unprivileged = std::getenv (childUnprivilegedVariable) != nullptr;
    if (const char* limitText = std::getenv (childFileSizeLimitVariable))
    {
        limits.fileSizeLimit = (rlim_t) std::strtoull (limitText, nullptr, 10);
        limits.sizeSignalIgnored = std::getenv (childSizeSignalVariable) == nullptr;
    }
    return takeLimits (limits);
}

/** In a child: hands text back to the parent (once). */
inline bool reportToParent (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    auto left = text.getNumBytesAsUTF8();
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

/** This program's file, opened to start children from (see runTestInChild); closed with the object. */
struct ProgramDescriptor
{
    int fd = -1;
    int error = 0;
    mode_t mode = 0;

    static ProgramDescriptor open (const char* path)
    {
        ProgramDescriptor result;
        result.fd = ::open (path, O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (result.fd < 0 || ::fstat (result.fd, &info) != 0)
            result.error = errno;
        else
            result.mode = info.st_mode & 07777;
        return result;
    }

    ProgramDescriptor() = default;
    ProgramDescriptor (ProgramDescriptor&& other) noexcept : fd (std::exchange (other.fd, -1)), error (other.error),
                                                              mode (other.mode) {}
    ProgramDescriptor (const ProgramDescriptor&) = delete;
    ProgramDescriptor& operator= (const ProgramDescriptor&) = delete;
    ProgramDescriptor& operator= (ProgramDescriptor&&) = delete;
    ~ProgramDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool isOpen() const { return fd >= 0 && error == 0; }
    /** Whether a user who neither owns the file nor is in its group may run it ("nobody" is neither). */
    bool othersMayRun() const { return (mode & S_IXOTH) != 0; }
    std::string modeText() const
    {
        char text[8] {};
        std::snprintf (text, sizeof (text), "%04o", (unsigned) mode);
        return text;
    }
};

/** The files the sanitizers' options name (their suppressions), opened for a child that gives up root before it
    starts: the sanitizers read them as the child's program starts, as "nobody", who may not pass the private folders
    that lead to them (a clone under /root). Each option then names its file by the descriptor, which the child
    keeps open through its exec; the descriptors are closed with the object. */
class SanitizerFiles
{
public:
    SanitizerFiles() = default;
    SanitizerFiles (const SanitizerFiles&) = delete;
    SanitizerFiles& operator= (const SanitizerFiles&) = delete;
    ~SanitizerFiles()
    {
        for (const auto fd : descriptors)
            ::close (fd);
    }

    /** variable ("NAME=value") as the child is to have it: a sanitizer's options with each "suppressions=" path
        replaced by its opened descriptor's. Other variables, and paths that cannot be opened, are left as they are:
        the sanitizer then says which file it could not read. */
    std::string reachable (const std::string& variable)
    {
        constexpr std::string_view options = "SAN_OPTIONS"; // ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS, TSAN_OPTIONS
        const auto equals = variable.find ('=');
        if (equals == std::string::npos || equals <= options.size()
            || std::string_view (variable).substr (equals - options.size(), options.size()) != options)
            return variable;
        std::string result = variable.substr (0, equals + 1);
        std::size_t start = equals + 1;
        while (start <= variable.size())
        {
            const auto end = std::min (variable.find (':', start), variable.size());
            auto option = variable.substr (start, end - start);
            constexpr std::string_view key = "suppressions=";
            if (option.rfind (key, 0) == 0)
            {
                const auto path = option.substr (key.size());
                const auto opened = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
                // Above the descriptors the child's standard streams and report take.
                const auto fd = opened < 0 ? -1 : ::fcntl (opened, F_DUPFD_CLOEXEC, 10);
                if (opened >= 0)
                    ::close (opened);
                if (fd >= 0)
                {
                    descriptors.push_back (fd);
                    option = std::string (key) + "/proc/self/fd/" + std::to_string (fd);
                }
            }
            result += (start > equals + 1 ? ":" : "") + option;
            start = end + 1;
        }
        return result;
    }

    /** In the child between fork and exec: keeps the descriptors open through the exec. Allocates nothing. */
    bool keepThroughExec() const
    {
        for (const auto fd : descriptors)
            if (::fcntl (fd, F_SETFD, 0) != 0)
                return false;
        return true;
    }

private:
    std::vector<int> descriptors;
};

/** The line a child whose exec failed prints before it exits with 127, followed by the errno in decimal. */
constexpr const char* childStartFailureLine = "torvik-test-child-exec-errno=";

/** In a child between fork and exec: prints childStartFailureLine with error. Allocates nothing. */
inline void reportStartFailure (int error)
{
    char line[64] {};
    std::size_t length = 0;
    for (const char* c = childStartFailureLine; *c != 0; ++c)
        line[length++] = *c;
    char digits[16] {};
    int count = 0;
    auto value = (unsigned) error;
    do
    {
        digits[count++] = (char) ('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < (int) sizeof (digits));
    while (count > 0)
        line[length++] = digits[--count];
    line[length++] = '\n';
    [[maybe_unused]] const auto written = ::write (STDOUT_FILENO, line, length);
}

/** Why a child's exec failed, from what it printed (see reportStartFailure): ": " and the system's words, or "". */
inline std::string startFailureReason (const std::string& output)
{
    const auto at = output.find (childStartFailureLine);
    if (at == std::string::npos)
        return {};
    const int error = std::atoi (output.c_str() + at + std::strlen (childStartFailureLine));
    return ": " + std::string (std::strerror (error));
}

/** Runs child.test in a child process as child asks, and waits for it to end (at most child.timeoutSeconds). The
    child's environment is this one's without the test runner's settings (a shard index or a filter of this run would
    leave the one test out), with the child's task, limits and variables. */
inline TestChildOutcome runTestInChild (const TestChild& child)
{
    TestChildOutcome outcome;

    char program[PATH_MAX] {};
    if (::readlink ("/proc/self/exe", program, sizeof (program) - 1) <= 0)
    {
        outcome.failure = "this program could not be found";
        return outcome;
    }

    // The child starts from this descriptor, not from the program's path: a child that gives up root first may not be
    // allowed into the folders that lead to the program (a clone under /root, or in a folder made by mktemp -d, is
    // private), yet it may run the program's file itself, opened here while this process may still reach it.
    const auto programFile = ProgramDescriptor::open (program);
    if (! programFile.isOpen())
    {
        outcome.failure = "this program (" + std::string (program) + ") could not be opened to start a child: "
                          + std::strerror (programFile.error);
        return outcome;
    }

    std::vector<std::string> arguments { program, "--gtest_filter=" + child.test, "--gtest_also_run_disabled_tests",
                                         "--gtest_color=no", "--gtest_brief=0" };

    const bool startsUnprivileged = child.limitsFromStart && child.limits.unprivileged && ::geteuid() == 0;
    if (startsUnprivileged && ! programFile.othersMayRun())
    {
        outcome.failure = "the child cannot run as the user \"nobody\": only its owner may run " + std::string (program)
                          + " (mode " + programFile.modeText() + "); build with a umask that lets others run it";
        return outcome;
    }
    std::vector<std::string> environment;
    SanitizerFiles sanitizerFiles;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable (*entry);
        const auto has = [&] (const char* start) { return variable.rfind (start, 0) == 0; };
        if (has ("GTEST_") || has ("TORVIK_TEST_CHILD_")
            || (startsUnprivileged && (has ("DISPLAY=") || has ("XAUTHORITY="))))
            continue;
        environment.push_back (startsUnprivileged ? sanitizerFiles.reachable (variable) : variable);
    }
    // A child that starts as nobody runs without a screen. With no DISPLAY at all the framework would open ":0.0",
    // which may be another test's virtual screen, gone when that test ends: a name without a colon names no server.
    if (startsUnprivileged)
        environment.push_back ("DISPLAY=none");
    if (child.task.has_value())
        environment.push_back (std::string (childTaskVariable) + "=" + *child.task);
    for (const auto& [name, value] : child.environment)
        environment.push_back (name + "=" + value);
    if (! child.limitsFromStart)
    {
        if (child.limits.fileSizeLimit.has_value())
        {
            environment.push_back (std::string (childFileSizeLimitVariable) + "="
                                   + std::to_string (*child.limits.fileSizeLimit));
            if (! child.limits.sizeSignalIgnored)
                environment.push_back (std::string (childSizeSignalVariable) + "=default");
        }
        if (child.limits.unprivileged)
            environment.push_back (std::string (childUnprivilegedVariable) + "=1");
    }

    // Everything the child needs is made before the fork: between it and the exec, only calls that allocate nothing.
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

    const auto pid = ::fork();
    if (pid == 0)
    {
        // A descriptor moved onto itself keeps its close-on-exec flag, which is cleared instead.
        const auto moveTo = [] (int from, int to)
        { return from == to ? ::fcntl (to, F_SETFD, 0) == 0 : ::dup2 (from, to) == to; };
        if (! moveTo (printed[1], STDOUT_FILENO) || ! moveTo (printed[1], STDERR_FILENO)
            || ! moveTo (report[1], childReportDescriptor))
            ::_exit (126);
        if (! sanitizerFiles.keepThroughExec())
            ::_exit (126);
        if (child.limitsFromStart && ! takeLimits (child.limits))
            ::_exit (125);
        // The folder this process works in may be closed to a child that gave up root.
        if (startsUnprivileged && ::chdir ("/") != 0)
            ::_exit (126);
        ::syscall (SYS_execveat, programFile.fd, "", argv.data(), envp.data(), AT_EMPTY_PATH);
        reportStartFailure (errno);
        ::_exit (127);
    }
    ::close (printed[1]);
    ::close (report[1]);
    if (pid < 0)
    {
        ::close (printed[0]);
        ::close (report[0]);
        outcome.failure = "no fork";
        return outcome;
    }

    const auto end = awaitChild (pid, { { printed[0], &outcome.output }, { report[0], &outcome.report } },
                                 child.timeoutSeconds);
    outcome.timedOut = end.timedOut;
    outcome.exitCode = end.exitCode();
    outcome.signal = end.signal();

    // A child that was ended had no chance to remove the home folder the test program gives itself.
    if (! child.task.has_value())
    {
        std::error_code ignored;
        removeEverything (std::filesystem::temp_directory_path (ignored) / ("torvik-tests-" + std::to_string (pid)));
    }

    // A filter that names no test runs nothing and passes: the child must have run exactly this one test.
    const auto printedLine = [&] (const std::string& line) { return outcome.output.find (line) != std::string::npos; };
    outcome.ran = printedLine ("[ RUN      ] " + child.test + "\n");
    outcome.passed = outcome.ran && ! end.timedOut && outcome.exitCode == 0
                     && printedLine ("[       OK ] " + child.test + " (") && printedLine ("[  PASSED  ] 1 test.");
    if (outcome.passed)
        return outcome;
    if (outcome.exitCode == 125)
        outcome.failure = "the child could not take its limits";
    else if (outcome.exitCode == 127)
        outcome.failure = "the child could not start " + std::string (program)
                          + (startsUnprivileged ? " as the user \"nobody\"" : "") + startFailureReason (outcome.output);
    else if (! end.timedOut && outcome.exitCode == 0 && ! outcome.ran)
        outcome.failure = "the child ran no test named " + child.test;
    else if (! end.timedOut && outcome.exitCode == 0)
        outcome.failure = "the child did not pass " + child.test;
    else
        outcome.failure = "the child " + end.describe (child.timeoutSeconds);
    outcome.failure += "; it printed:\n" + outcome.output;
    return outcome;
}

/** Runs the current test once more in a child that starts as the unprivileged user "nobody", in a home of its own,
    for a test whose rows need permission bits that hold: called from its body where they do not (see
    permissionsHold), so that as root (as CI runs) the rows are run as a musician would meet them. */
inline TestChildOutcome runThisTestUnprivileged()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr)
    {
        TestChildOutcome outcome;
        outcome.failure = "no test is running";
        return outcome;
    }
    TestChild child;
    child.test = std::string (info->test_suite_name()) + "." + info->name();
    child.limits.unprivileged = true;
    return runTestInChild (child);
}
} // namespace torvik::testing
