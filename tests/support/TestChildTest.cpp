#include "support/ScratchFolder.h"
#include "support/TestChild.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>

namespace sorvane
{
namespace
{
// A child that gives up root before it starts reads the sanitizers' suppressions through a descriptor its parent
// opened, not through the folders that lead to the file, which may be private.
TEST (SanitizerFiles, ASuppressionsFileIsNamedByADescriptorThatOutlivesTheExec)
{
    const auto folder = torvik::testing::freshScratchFolder ("torvik-sanitizer-files");
    const auto file = folder.getChildFile ("suppressions.txt");
    ASSERT_TRUE (file.replaceWithText ("signed-integer-overflow:juce_JSON.cpp\n"));
    const auto path = file.getFullPathName().toStdString();

    torvik::testing::SanitizerFiles files;
    const auto options = files.reachable ("UBSAN_OPTIONS=print_stacktrace=1:suppressions=" + path + ":halt_on_error=1");
    const std::string start = "UBSAN_OPTIONS=print_stacktrace=1:suppressions=/proc/self/fd/";
    ASSERT_EQ (options.rfind (start, 0), 0u) << options;
    const auto fd = std::stoi (options.substr (start.size()));
    EXPECT_EQ (options, start + std::to_string (fd) + ":halt_on_error=1");
    EXPECT_GE (fd, 10) << "the child's standard streams and report descriptor would take it";
    EXPECT_EQ (juce::File ("/proc/self/fd/" + std::to_string (fd)).loadFileAsString(), file.loadFileAsString());

    EXPECT_EQ (::fcntl (fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << "only the child keeps it";
    EXPECT_TRUE (files.keepThroughExec());
    EXPECT_EQ (::fcntl (fd, F_GETFD) & FD_CLOEXEC, 0);

    // What is not a sanitizer's options, or names no file that opens, is left for the child as it was.
    for (const auto& unchanged : std::vector<std::string> { "HOME=/root:suppressions=" + path, "SAN_OPTIONS=suppressions=" + path,
                                                            "ASAN_OPTIONS=suppressions=/no/such/file:detect_leaks=1",
                                                            "TSAN_OPTIONS=halt_on_error=1", "ASAN_OPTIONS=" })
        EXPECT_EQ (files.reachable (unchanged), unchanged);
}
} // namespace
} // namespace sorvane
