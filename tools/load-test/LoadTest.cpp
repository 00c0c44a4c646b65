// A host's scanner loads the module and asks for its factory, often for every plug-in on the system, before it
// decides to create anything. Doing so must not read the user's settings: each test here runs the scan in a child
// process whose home folder is watched.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

/** The module's shared library inside the bundle: Contents/<architecture>-linux/TORVIK.so. */
fs::path moduleLibrary()
{
    for (const auto& entry : fs::directory_iterator (fs::path (TORVIK_VST3_BUNDLE) / "Contents"))
        if (const auto library = entry.path() / "TORVIK.so"; fs::exists (library))
            return library;
    return {};
}

/** Opens the library, enters the module and asks for the factory, as a host's scan does; returns 0 when all three
    worked. Runs in the child. */
int scan (const fs::path& library)
{
    auto* handle = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return 2;
    using Entry = bool (*) (void*);
    using Factory = void* (*) ();
    auto* entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
    auto* factory = reinterpret_cast<Factory> (dlsym (handle, "GetPluginFactory"));
    if (entry == nullptr || factory == nullptr || ! entry (handle))
        return 3;
    return factory() != nullptr ? 0 : 4;
}

/** A home folder holding the product's settings, every folder on the way watched for any opening or reading. */
struct WatchedHome
{
    fs::path home = fs::temp_directory_path() / ("torvik-load-" + std::to_string (::getpid()));
    fs::path product = home / ".config" / "TORVIK";
    int watcher = inotify_init1 (IN_NONBLOCK);

    WatchedHome()
    {
        fs::remove_all (home);
        fs::create_directories (product);
        for (const auto* name : { "skin.txt", "hints.txt", "controller.txt" })
            std::ofstream (product / name) << (std::string (name) == "skin.txt" ? "BONE" : "on");
        for (const auto& folder : { home, home / ".config", product })
            inotify_add_watch (watcher, folder.c_str(), IN_OPEN | IN_ACCESS);
    }

    ~WatchedHome()
    {
        close (watcher);
        fs::remove_all (home);
    }

    /** The names of what was opened or read since the watch began ("." for a watched folder itself). */
    std::vector<std::string> touched() const
    {
        std::vector<std::string> names;
        alignas (inotify_event) char buffer[16384];
        for (;;)
        {
            const auto length = read (watcher, buffer, sizeof (buffer));
            if (length <= 0)
                break;
            for (char* p = buffer; p < buffer + length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (p);
                names.emplace_back (event->len > 0 ? event->name : ".");
                p += sizeof (inotify_event) + event->len;
            }
        }
        return names;
    }
};

/** Runs the scan in a child with this home folder; returns its exit status. */
int scanInChild (const fs::path& home)
{
    const auto library = moduleLibrary();
    const auto child = fork();
    if (child == 0)
    {
        setenv ("HOME", home.c_str(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        _exit (scan (library));
    }
    int status = 0;
    waitpid (child, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : 100 + WTERMSIG (status);
}

TEST (ModuleLoad, ScanningTheModuleReadsNoSettingAndNothingInTheHomeFolder)
{
    ASSERT_FALSE (moduleLibrary().empty()) << "no TORVIK.so in " << TORVIK_VST3_BUNDLE;
    WatchedHome watched;
    ASSERT_GE (watched.watcher, 0);

    EXPECT_EQ (scanInChild (watched.home), 0);
    const auto touched = watched.touched();
    EXPECT_TRUE (touched.empty()) << "first opened: " << touched.front();
}

TEST (ModuleLoad, ScanningWorksWithAHomeFolderThatDoesNotExist)
{
    ASSERT_FALSE (moduleLibrary().empty());
    EXPECT_EQ (scanInChild ("/nonexistent/torvik-home"), 0);
}
} // namespace
