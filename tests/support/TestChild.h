#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sorvane::test
{
/** How a test run in a child process ended: its exit code when it exited, the signal when one ended it, and what it
    printed. */
struct TestChildOutcome
{
    int exitCode = -1;
    int signal = 0;
    std::string output;

    bool passed() const { return exitCode == 0 && signal == 0; }
};

/** What a test child is given before it starts: extra environment variables, and a limit on the size of any file
    it writes (a write past it fails with EFBIG, and SIGXFSZ is ignored so the process lives on). */
struct TestChildSetup
{
    std::vector<std::pair<std::string, std::string>> environment;
    std::optional<rlim_t> fileSizeLimit;
};

/** Runs one test of this test program in a process of its own: the program started afresh by exec, filtered to that
    test (disabled tests included, so a test body meant only for a child is named DISABLED_...), without the
    GoogleTest settings of this run's environment (shards, filters, reports). Between the fork and the exec the child
    only sets its limits, so no lock held by another thread of this process can stop it. A child still running after
    ten minutes is ended by its alarm. Blocks until the child has ended. */
inline TestChildOutcome runTestInChild (const std::string& testName, const TestChildSetup& setup = {})
{
    TestChildOutcome outcome;

    std::error_code ignored;
    const auto program = std::filesystem::read_symlink ("/proc/self/exe", ignored).string();
    std::vector<std::string> arguments { program, "--gtest_filter=" + testName, "--gtest_also_run_disabled_tests" };

    std::vector<std::string> environment;
    for (auto** entry = environ; *entry != nullptr; ++entry)
        if (std::string (*entry).rfind ("GTEST_", 0) != 0)
            environment.emplace_back (*entry);
    for (const auto& [name, value] : setup.environment)
        environment.push_back (name + "=" + value);

    // Everything the child needs is made before the fork.
    std::vector<char*> argv, envp;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);
    for (auto& entry : environment)
        envp.push_back (entry.data());
    envp.push_back (nullptr);

    int ends[2];
    if (program.empty() || ::pipe2 (ends, O_CLOEXEC) != 0)
    {
        outcome.output = "no pipe or no program to start";
        return outcome;
    }

    const auto pid = ::fork();
    if (pid < 0)
    {
        ::close (ends[0]);
        ::close (ends[1]);
        outcome.output = "no fork";
        return outcome;
    }

    if (pid == 0)
    {
        ::dup2 (ends[1], STDOUT_FILENO);
        ::dup2 (ends[1], STDERR_FILENO);
        ::alarm (600);
        if (setup.fileSizeLimit.has_value())
        {
            ::signal (SIGXFSZ, SIG_IGN);
            const rlimit limit { *setup.fileSizeLimit, *setup.fileSizeLimit };
            if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
                ::_exit (126);
        }
        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (127);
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
        outcome.output.append (buffer, (size_t) n);
    }
    ::close (ends[0]);

    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (WIFEXITED (status))
        outcome.exitCode = WEXITSTATUS (status);
    if (WIFSIGNALED (status))
        outcome.signal = WTERMSIG (status);

    // A child that was ended had no chance to remove the home folder the test program gives itself.
    std::filesystem::remove_all (std::filesystem::temp_directory_path() / ("torvik-tests-" + std::to_string (pid)),
                                 ignored);
    return outcome;
}
} // namespace sorvane::test
