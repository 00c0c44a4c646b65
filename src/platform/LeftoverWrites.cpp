#include "platform/LeftoverWrites.h"

#include <atomic>
#include <cerrno>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane::platform
{
namespace
{
const juce::String prefix (".saving-");
constexpr int pidDigits = 8, startDigits = 16, tagDigits = 8, olderTagDigits = 12;
/** How long an older-style leftover must have stood unchanged before it is taken for abandoned. */
constexpr std::time_t olderLeftoverAge = 60 * 60;

bool isHex (const juce::String& text, int digits)
{
    return text.length() == digits && text.containsOnly ("0123456789abcdef");
}
} // namespace

std::optional<std::uint64_t> processStartTime (pid_t id)
{
    // Field 22 of /proc/<id>/stat.
    const auto path = "/proc/" + std::to_string (id) + "/stat";
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char line[1024];
    ssize_t length = 0;
    do
        length = ::read (fd, line, sizeof (line) - 1);
    while (length < 0 && errno == EINTR);
    ::close (fd);
    if (length <= 0)
        return std::nullopt;
    line[length] = 0;

    // The command's name (field 2) is in brackets and may hold blanks and brackets: the fields after it count from
    // its last closing bracket. A blank follows the bracket, so the fields are taken from the first one after it.
    const std::string text (line, (size_t)length);
    const auto close = text.rfind (')');
    if (close == std::string::npos)
        return std::nullopt;
    const auto fields = juce::StringArray::fromTokens (juce::String (text.substr (close + 1)).trim(), " ", "");
    constexpr int startField = 22 - 3; // field 3 is the first after the bracket
    if (fields.size() <= startField || fields[startField].isEmpty() || !fields[startField].containsOnly ("0123456789"))
        return std::nullopt;
    return (std::uint64_t)fields[startField].getLargeIntValue();
}

namespace
{
/** Read each time: a process made by fork without exec has an id and a start of its own. */
std::uint64_t ownStartTime()
{
    // Read once per process (a child made by fork reads its own): a write names its writer with it, and a pack's
    // install makes a thousand writes.
    static std::atomic<pid_t> readFor { 0 };
    static std::atomic<std::uint64_t> readStart { 0 };
    const auto id = ::getpid();
    if (readFor.load() == id)
        return readStart.load();
    const auto start = processStartTime (id).value_or (0);
    readStart.store (start);
    readFor.store (id);
    return start;
}

/** Whether the process that wrote a file of this id and start time may still run (another user's counts too). The
    asking process's own files are kept while it runs; one of an earlier process that had its id is not. A start of 0
    is one the writer could not read (earlier builds read the wrong field of /proc and named every file so): such a
    file is taken to be its writer's while a process of its id runs. */
bool writerMayRun (pid_t id, std::uint64_t start)
{
    if (::kill (id, 0) != 0 && errno != EPERM)
        return false;
    if (start == 0)
        return true;
    if (id == ::getpid())
        return start == ownStartTime();
    // The id runs: the same process only when it started when the name says. One whose start cannot be read (another
    // user's, a system that hides processes) is taken to be the writer.
    const auto running = processStartTime (id);
    return !running.has_value() || *running == start;
}
} // namespace

juce::String hiddenWriteName (juce::Random& random)
{
    const auto hex = [] (std::uint64_t value, int digits)
    { return juce::String::toHexString ((juce::int64)value).paddedLeft ('0', digits).getLastCharacters (digits); };
    return prefix + hex ((std::uint64_t)::getpid(), pidDigits) + "-" + hex (ownStartTime(), startDigits) + "-" +
           hex ((std::uint64_t) (std::uint32_t)random.nextInt(), tagDigits);
}

Leftover judgeLeftover (const juce::String& name, bool ordinaryFile, std::time_t modified, std::time_t now)
{
    if (!ordinaryFile || !name.startsWith (prefix))
        return Leftover::notOurs;
    const auto rest = name.substring (prefix.length());

    if (isHex (rest, olderTagDigits))
        return now - modified >= olderLeftoverAge ? Leftover::stale : Leftover::live;

    const auto parts = juce::StringArray::fromTokens (rest, "-", "");
    if (parts.size() != 3 || !isHex (parts[0], pidDigits) || !isHex (parts[1], startDigits) ||
        !isHex (parts[2], tagDigits))
        return Leftover::notOurs;
    const auto id = (pid_t)parts[0].getHexValue64();
    const auto start = (std::uint64_t)parts[1].getHexValue64();
    if (id <= 0)
        return Leftover::notOurs;
    return writerMayRun (id, start) ? Leftover::live : Leftover::stale;
}

int sweepLeftoverWrites (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return 0;
    const int folderFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    // The listing has a descriptor of its own; looks and removals go through the folder's, by name, never a path.
    const int listingFd = ::dup (folderFd);
    DIR* listing = listingFd >= 0 ? ::fdopendir (listingFd) : nullptr;
    if (listing == nullptr)
    {
        if (listingFd >= 0)
            ::close (listingFd);
        ::close (folderFd);
        return 0;
    }

    juce::StringArray stale;
    const auto now = std::time (nullptr);
    while (const auto* entry = ::readdir (listing))
    {
        const juce::String name (juce::CharPointer_UTF8 (entry->d_name));
        if (!name.startsWith (prefix))
            continue;
        struct stat info
        {
        };
        if (::fstatat (folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (judgeLeftover (name, S_ISREG (info.st_mode), info.st_mtime, now) == Leftover::stale)
            stale.add (name);
    }
    ::closedir (listing);

    int removed = 0;
    for (const auto& name : stale)
    {
        // Looked at again just before: something put in its place since the listing is not removed.
        struct stat info
        {
        };
        if (::fstatat (folderFd, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode) &&
            ::unlinkat (folderFd, name.toRawUTF8(), 0) == 0)
            ++removed;
    }
    ::close (folderFd);
    return removed;
}
} // namespace sorvane::platform
