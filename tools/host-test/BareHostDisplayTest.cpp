// The bare host without a display, and with one whose server goes away while the plug-in lives. Each case runs in a
// process of its own (this program again, one test chosen), since the plug-in's module is loaded once at the start of
// a process with the environment it then has.
//
// What the plug-in connects to is seen where it happens: this program defines connect() (exported, so the libraries
// the plug-in loads reach it before the C library's) and counts every attempt to reach an X server's local socket.

#include "BareHostFixture.h"
#include "BareHostEventList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
std::atomic<int> xServerConnects { 0 };
} // namespace

extern "C" int connect (int fd, const struct sockaddr* address, socklen_t length)
{
    constexpr auto pathAt = offsetof (sockaddr_un, sun_path);
    if (address != nullptr && address->sa_family == AF_UNIX && length > pathAt)
    {
        // A path, or an abstract name (a leading zero byte): an X server listens on both under .X11-unix.
        const std::string_view name (reinterpret_cast<const sockaddr_un*> (address)->sun_path, length - pathAt);
        if (name.find (".X11-unix") != std::string_view::npos)
            ++xServerConnects;
    }
    return (int) ::syscall (SYS_connect, fd, address, length);
}

namespace
{
using namespace torvikhost;
namespace vst = Steinberg::Vst;

constexpr const char* childVariable = "TORVIK_BARE_HOST_DISPLAY_CASE";

/** The case this process runs as a child, or empty in the parent. */
std::string childCase()
{
    const auto* value = std::getenv (childVariable);
    return value != nullptr ? value : "";
}

/** Runs this program again with only `test`, as the case `name`, with the environment changed as given (an empty value
    removes the variable); its process ID, or -1. */
pid_t startChild (const std::string& test, const std::string& name, const std::vector<std::pair<std::string, std::string>>& changes)
{
    std::vector<std::string> environment;
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        auto changed = text.rfind (std::string (childVariable) + "=", 0) == 0;
        for (const auto& [key, value] : changes)
            changed = changed || text.rfind (key + "=", 0) == 0;
        if (! changed)
            environment.push_back (text);
    }
    environment.push_back (std::string (childVariable) + "=" + name);
    for (const auto& [key, value] : changes)
        if (! value.empty())
            environment.push_back (key + "=" + value);

    std::vector<char*> env;
    for (auto& e : environment)
        env.push_back (e.data());
    env.push_back (nullptr);
    std::string program = "/proc/self/exe", filter = "--gtest_filter=" + test;
    char* argv[] = { program.data(), filter.data(), nullptr };
    pid_t pid = -1;
    return ::posix_spawn (&pid, "/proc/self/exe", nullptr, nullptr, argv, env.data()) == 0 ? pid : -1;
}

/** The child's exit: its code, or 128 + the signal that ended it; -1 when it could not be waited for. */
int waitFor (pid_t pid)
{
    int status = 0;
    if (::waitpid (pid, &status, 0) != pid)
        return -1;
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

/** One block of 512 samples with a note beginning in the first. */
void play (BareHostInstance& instance, int blocks)
{
    BareHostEventList events;
    for (int block = 0; block < blocks; ++block)
    {
        events.clear();
        if (block == 0)
            events.noteOn (60, 0.8f, 100);
        ASSERT_TRUE (instance.process (512, nullptr, &events));
    }
}

class BareHostDisplay : public BareHost
{
};

// With DISPLAY unset the plug-in reaches no X server (the framework once took ":0.0", anyone's), plays, and answers a
// host that asks for its editor with no view.
TEST_F (BareHostDisplay, WithNoDisplayNamedNoneIsReachedAndNoEditorOffered)
{
    if (childCase().empty())
    {
        const auto child = startChild ("BareHostDisplay.WithNoDisplayNamedNoneIsReachedAndNoEditorOffered", "none",
                                       { { "DISPLAY", "" } });
        ASSERT_GT (child, 0);
        EXPECT_EQ (waitFor (child), 0) << "the case without a display failed or ended the host (its output is above)";
        return;
    }

    ASSERT_EQ (std::getenv ("DISPLAY"), nullptr);
    make();
    ASSERT_TRUE (instance->startProcessing (512));
    play (*instance, 100);
    settle (200);
    auto* view = instance->controller->createView (vst::ViewType::kEditor);
    EXPECT_EQ (view, nullptr) << "an editor was offered with no display to show it on";
    if (view != nullptr)
        view->release();
    play (*instance, 100);
    EXPECT_EQ (xServerConnects.load(), 0) << "the plug-in reached for an X server";
}

// A display the plug-in opened whose server then goes away ends the plug-in's use of it, not the host: the host plays
// on, and a host asking for the editor afterwards gets no view; with no editor shown, and with the editor shown in a
// window of the host's (which outlives the server too), then closed.
TEST_F (BareHostDisplay, AServerGoneAwayLeavesTheHostRunning)
{
    const auto which = childCase();
    if (which.empty())
    {
        for (const auto* editor : { "plain", "editor" })
        {
            SCOPED_TRACE (editor);
            // A server of the test's own, on a display number it chooses and reports when ready.
            int ready[2];
            ASSERT_EQ (::pipe (ready), 0);
            std::string program = "Xvfb", displayFd = "-displayfd", fd = std::to_string (ready[1]),
                        noTcp = "-nolisten", tcp = "tcp", screen = "-screen", zero = "0", size = "1920x1080x24";
            char* argv[] = { program.data(), displayFd.data(), fd.data(), noTcp.data(), tcp.data(),
                             screen.data(), zero.data(), size.data(), nullptr };
            pid_t server = -1;
            if (::posix_spawnp (&server, "Xvfb", nullptr, nullptr, argv, environ) != 0)
                GTEST_SKIP() << "no Xvfb to start";
            // Stopped however the case ends.
            struct StopServer
            {
                pid_t& pid;
                ~StopServer()
                {
                    if (pid > 0)
                    {
                        ::kill (pid, SIGTERM);
                        waitFor (pid);
                    }
                }
            } stopServer { server };
            ::close (ready[1]);
            std::string number;
            char c = 0;
            while (::read (ready[0], &c, 1) == 1 && c != '\n')
                number += c;
            ::close (ready[0]);
            ASSERT_FALSE (number.empty()) << "Xvfb reported no display";

            // The child plays on that display and says so by making a file; told by another that the server is
            // gone, it carries on.
            const auto gone = std::filesystem::temp_directory_path()
                              / ("torvik-display-gone-" + std::to_string (::getpid()));
            const auto playing = std::filesystem::path (gone.string() + ".playing");
            std::filesystem::remove (gone);
            std::filesystem::remove (playing);
            const auto child = startChild ("BareHostDisplay.AServerGoneAwayLeavesTheHostRunning",
                                           std::string (editor) + ":" + gone.string(), { { "DISPLAY", ":" + number } });
            ASSERT_GT (child, 0);
            int status = 0;
            for (int i = 0; i < 1200 && ! std::filesystem::exists (playing) && ::waitpid (child, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
            EXPECT_TRUE (std::filesystem::exists (playing)) << "the child did not begin";
            ::kill (server, SIGTERM);
            waitFor (server);
            server = -1;
            { std::ofstream (gone.string()) << "gone\n"; }
            EXPECT_EQ (waitFor (child), 0) << "the host's process did not survive its display's server (its output is above)";
            std::filesystem::remove (gone);
            std::filesystem::remove (playing);
        }
        return;
    }

    const auto colon = which.find (':');
    ASSERT_NE (colon, std::string::npos);
    const auto withEditor = which.substr (0, colon) == "editor";
    const auto gone = which.substr (colon + 1);
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr);
    make();
    ASSERT_TRUE (instance->startProcessing (512));
    if (withEditor)
    {
        ASSERT_TRUE (openEditor());
        window->outliveTheServer();
    }
    play (*instance, 100);
    settle (200);
    EXPECT_GT (xServerConnects.load(), 0) << "the plug-in never reached its display: this case tests nothing";
    { std::ofstream (gone + ".playing") << "playing\n"; }
    ASSERT_TRUE (pumpUntil ([&] { return std::filesystem::exists (gone); }, 120)) << "never told the server went";

    // The plug-in's thread that reads the display (its own, or the host's with the editor in its run loop) finds
    // the connection broken at its next read; the editor is then refused.
    const auto refused = pumpUntil ([&]
    {
        play (*instance, 4);
        auto* view = instance->controller->createView (vst::ViewType::kEditor);
        if (view == nullptr)
            return true;
        view->release();
        return false;
    }, 120);
    EXPECT_TRUE (refused) << "the editor is still offered with its display gone";
    play (*instance, 100);
    if (withEditor)
        instance->closeEditor();
    settle (100);
}
} // namespace
