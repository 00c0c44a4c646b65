#pragma once

// Hostile things a folder may hold where a reader expects a file, for the tests of every file reader.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostile
{
/** What stands where a reader expects a file. */
enum class Hostile
{
    deepArrays,   ///< a million "[" (JSON readers)
    deepObjects,  ///< two hundred thousand {"a": (JSON readers)
    deepElements, ///< three hundred thousand <a> (XML readers)
    namedPipe,    ///< a named pipe nobody writes to
    zeroLink,     ///< a link to /dev/zero
    overLimit     ///< a sparse file of 4 GiB
};

/** The kind as a trace line names it. */
inline const char* hostileName (Hostile kind)
{
    switch (kind)
    {
        case Hostile::deepArrays: return "deep arrays";
        case Hostile::deepObjects: return "deep objects";
        case Hostile::deepElements: return "deep elements";
        case Hostile::namedPipe: return "named pipe";
        case Hostile::zeroLink: return "link to /dev/zero";
        case Hostile::overLimit: return "4 GiB sparse file";
    }
    return "?";
}

/** Puts the hostile thing at file's path, replacing whatever is there. */
inline void plant (const juce::File& file, Hostile kind)
{
    file.getParentDirectory().createDirectory();
    file.deleteRecursively();
    const auto path = file.getFullPathName().toStdString();
    const auto writeText = [&file] (const juce::String& text) { ASSERT_TRUE (file.replaceWithText (text, false, false)); };

    switch (kind)
    {
        case Hostile::deepArrays: writeText (juce::String::repeatedString ("[", 1000000)); break;
        case Hostile::deepObjects: writeText (juce::String::repeatedString ("{\"a\":", 200000)); break;
        case Hostile::deepElements:
            writeText ("<?xml version=\"1.0\"?>\n<SORVANE name=\"Deep\">" + juce::String::repeatedString ("<a>", 300000));
            break;
        case Hostile::namedPipe: ASSERT_EQ (::mkfifo (path.c_str(), 0644), 0); break;
        case Hostile::zeroLink: ASSERT_EQ (::symlink ("/dev/zero", path.c_str()), 0); break;
        case Hostile::overLimit:
        {
            const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE (fd, 0);
            ASSERT_EQ (::ftruncate (fd, (off_t) 4 << 30), 0);
            ::close (fd);
            break;
        }
    }
}

/** Opens a named pipe for writing and closes it again, which ends the wait of a reader blocked in opening it. */
inline void releasePipeReader (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close (fd);
}

/** Runs read on a thread of its own and returns what it returned. A reader that hangs fails the test instead of
    blocking the suite: the named pipe at file, which it may wait on, is then opened for writing and closed, which
    ends the wait; a reader still not done after that ends the test run. */
inline juce::String readWatched (const std::function<juce::String()>& read, const juce::File& file,
                                 const juce::String& what)
{
    auto done = std::make_shared<std::promise<juce::String>>();
    auto result = done->get_future();
    std::thread ([read, done] { done->set_value (read()); }).detach();

    if (result.wait_for (std::chrono::seconds (10)) == std::future_status::ready)
        return result.get();

    ADD_FAILURE() << what << ": the reader did not finish within ten seconds";
    releasePipeReader (file);
    if (result.wait_for (std::chrono::seconds (10)) == std::future_status::ready)
        return result.get();

    std::fprintf (stderr, "%s: the reader hangs for good; the test run ends here.\n", what.toRawUTF8());
    std::_Exit (1);
}
} // namespace hostile
