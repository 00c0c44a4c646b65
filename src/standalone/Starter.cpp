// The Standalone's starter: the file a person starts (Standalone/TORVIK), which starts the Standalone's program
// (Standalone/libexec/TORVIK) in its own place, with the same arguments and environment, the same process.
//
// A signal that asks a program to end (SIGTERM, SIGINT, SIGHUP) is caught only by code of the program's own, and the
// Standalone's first code runs once the loader has mapped and linked its libraries: some milliseconds on a quiet
// machine, tens on a busy one, through which such a signal would end it as though it had no handler. The kernel resets
// the handlers at each start of a program, but keeps the signals a process holds back (blocks), and keeps them pending
// through the start. So this starter, linked statically (no loader runs before it), holds the three signals back in
// its first instruction, before the C library's own start-up, and starts the program with them held back; the program
// catches them before anything else of its own runs (platform/QuitSignals, from its pre-initialisers) and lets them
// through once its application can act on them. A signal sent at any moment from the starter's first instruction on is
// thus kept for the application; what stays is the kernel's own start of the starter (the moment between the start
// of a program and its first instruction), through which no program can catch a signal, and which the one that
// starts it could close only by holding the signals back itself. The handlers the starter finds are left as they are:
// a signal ignored by the one that started it (nohup, a script's background job) is still ignored in the program.

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef TORVIK_STANDALONE_PROGRAM
 #error "TORVIK_STANDALONE_PROGRAM names the Standalone's program, relative to the starter's folder"
#endif

#if defined(__x86_64__)
// The process's first instructions: rt_sigprocmask (SIG_BLOCK, { SIGHUP, SIGINT, SIGTERM }, nullptr, 8) as a system
// call, then the C library's entry, with the register the kernel hands it (rdx, a function to call at the end) as it
// was. The set: bits 0, 1 and 14 (signal n is bit n - 1).
static_assert (SIGHUP == 1 && SIGINT == 2 && SIGTERM == 15 && SIG_BLOCK == 0 && SYS_rt_sigprocmask == 14,
               "the entry's constants");
asm (R"(
    .text
    .globl torvikStarterEntry
    .type torvikStarterEntry, @function
torvikStarterEntry:
    mov %rdx, %r12
    mov $14, %eax
    xor %edi, %edi
    lea torvikQuitSignalSet(%rip), %rsi
    xor %edx, %edx
    mov $8, %r10d
    syscall
    mov %r12, %rdx
    jmp _start
    .size torvikStarterEntry, . - torvikStarterEntry
    .pushsection .rodata
    .balign 8
torvikQuitSignalSet:
    .quad 0x4003
    .popsection
)");
#endif

namespace
{
void holdBackQuitSignals()
{
    sigset_t set;
    sigemptyset (&set);
    sigaddset (&set, SIGTERM);
    sigaddset (&set, SIGINT);
    sigaddset (&set, SIGHUP);
    sigprocmask (SIG_BLOCK, &set, nullptr);
}

#if ! defined(__x86_64__)
// Elsewhere the earliest code of a static program: its pre-initialisers, after the C library's own start-up.
[[gnu::used, gnu::section (".preinit_array")]] void (*holdBackFirst)() = holdBackQuitSignals;
#endif
} // namespace

int main (int, char** argv)
{
    // Already held back by the entry: again here, where the entry is the C library's.
    holdBackQuitSignals();

    char program[PATH_MAX];
    auto length = readlink ("/proc/self/exe", program, sizeof (program) - 1);
    if (length < 0 && argv[0] != nullptr && std::strchr (argv[0], '/') != nullptr)
        length = (ssize_t) std::snprintf (program, sizeof (program), "%s", argv[0]);
    if (length < 0 || (size_t) length >= sizeof (program))
    {
        std::fprintf (stderr, "TORVIK could not find its own file, and so not its program: %s.\n",
                      std::strerror (length < 0 ? errno : ENAMETOOLONG));
        return 127;
    }
    program[length] = '\0';
    auto* slash = std::strrchr (program, '/');
    const auto folderLength = slash != nullptr ? (size_t) (slash - program) + 1 : 0;
    if (folderLength + std::strlen (TORVIK_STANDALONE_PROGRAM) >= sizeof (program))
    {
        std::fprintf (stderr, "TORVIK could not start its program: its folder's path is too long.\n");
        return 127;
    }
    std::strcpy (program + folderLength, TORVIK_STANDALONE_PROGRAM);

    // The arguments as given, the first one too: the program reads the name it was started by.
    execv (program, argv);
    std::fprintf (stderr, "TORVIK could not start its program %s: %s.\n", program, std::strerror (errno));
    return 127;
}
