#pragma once

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sorvane::test
{
/** Whether permission bits hold for this process: the super-user reads and writes every file whatever they say. */
inline bool permissionsHold()
{
    return ::geteuid() != 0;
}

/** How a test run in a child process ended. */
struct UnprivilegedRun
{
    bool passed = false; ///< the child ran the test, and the test passed
    std::string output;  ///< everything the child printed, or why it could not start
};

/** Runs the current test once more in a new process of this test program, as the unprivileged user "nobody", and
    hands back how it went. The process is started by exec with a filter that names this test alone, so it shares no
    thread, lock or memory with this one; it has no screen, and the settings of sharded or recorded runs are not
    passed on, so that it runs the test whatever shard this process runs. For a test whose rows need permission
    bits that hold, called from its body where they do not (see permissionsHold). */
inline UnprivilegedRun runTestUnprivileged()
{
    UnprivilegedRun run;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr)
    {
        run.output = "no test is running";
        return run;
    }

    char exe[PATH_MAX] {};
    const auto length = ::readlink ("/proc/self/exe", exe, sizeof (exe) - 1);
    if (length <= 0)
    {
        run.output = "this program's path is unknown";
        return run;
    }

    // Everything the child needs is made before the fork: after it, only calls that allocate nothing.
    const std::string filter = std::string ("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::vector<char*> argv { exe, const_cast<char*> (filter.c_str()), nullptr };
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "GTEST_", 6) != 0 && std::strncmp (*e, "DISPLAY=", 8) != 0
            && std::strncmp (*e, "XAUTHORITY=", 11) != 0)
            envp.push_back (*e);
    envp.push_back (nullptr);

    int ends[2];
    if (::pipe (ends) != 0)
    {
        run.output = "no pipe";
        return run;
    }

    const auto pid = ::fork();
    if (pid < 0)
    {
        ::close (ends[0]);
        ::close (ends[1]);
        run.output = "no fork";
        return run;
    }

    if (pid == 0)
    {
        ::close (ends[0]);
        if (::dup2 (ends[1], STDOUT_FILENO) < 0 || ::dup2 (ends[1], STDERR_FILENO) < 0)
            ::_exit (126);
        ::close (ends[1]);
        if (::geteuid() == 0
            && (::setgroups (0, nullptr) != 0 || ::setgid (unprivilegedGroup) != 0 || ::setuid (unprivilegedUser) != 0))
            ::_exit (125);
        ::execve (exe, argv.data(), envp.data());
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
        run.output.append (buffer, (size_t) n);
    }
    ::close (ends[0]);

    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }

    const auto exited = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    if (exited == 125)
        run.output += "\n(the child could not become the unprivileged user)";
    else if (exited == 127)
        run.output += "\n(the unprivileged user could not start " + std::string (exe) + ")";
    else if (WIFSIGNALED (status))
        run.output += "\n(the child ended by signal " + std::to_string (WTERMSIG (status)) + ")";

    // A filter that matched nothing passes too: the child must have run exactly this one test.
    run.passed = exited == 0 && run.output.find ("[  PASSED  ] 1 test.") != std::string::npos;
    return run;
}
} // namespace sorvane::test
