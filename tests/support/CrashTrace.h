#pragma once

#include <csignal>
#include <cstring>

#include <execinfo.h>
#include <unistd.h>

namespace torvik::testing
{
/** Prints the stack of a crashing test program to standard error (each frame as module(+offset), for addr2line) and
    then lets the signal end the program as before, so that a crash seen once in a test run leaves something to go
    on. Install once, early in main. */
inline void printStackOnCrash()
{
    static constexpr int signals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
    for (auto signal : signals)
    {
        struct sigaction action {};
        action.sa_handler = [] (int caught)
        {
            static constexpr char heading[] = "\n*** crashed; the stack, innermost first:\n";
            (void) ::write (STDERR_FILENO, heading, sizeof (heading) - 1);
            void* frames[64];
            const auto count = ::backtrace (frames, 64);
            ::backtrace_symbols_fd (frames, count, STDERR_FILENO);
            std::signal (caught, SIG_DFL);
            std::raise (caught);
        };
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction (signal, &action, nullptr);
    }
}
} // namespace torvik::testing
