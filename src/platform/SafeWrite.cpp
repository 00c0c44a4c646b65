#include "platform/SafeWrite.h"

#include "platform/LeftoverWrites.h"
#include "platform/MakeFolder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane
{
namespace
{
/** Closes a descriptor and removes the temporary file it wrote, unless kept. */
struct Temporary
{
    juce::String path;
    int fd = -1;
    bool keep = false;

    ~Temporary()
    {
        if (fd >= 0)
            ::close (fd);
        if (! keep && path.isNotEmpty())
            ::unlink (path.toRawUTF8());
    }
};

bool writeAll (int fd, const char* data, std::size_t size, int& error)
{
    std::size_t done = 0;
    while (done < size)
    {
        const auto n = ::write (fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write that takes nothing without saying why is a full disk.
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += (std::size_t) n;
    }
    return true;
}

/** The links a write follows before it gives up, as the system's own limit for a path. */
constexpr int mostLinksFollowed = 40;

/** The file a write lands in: the target, or the file at the end of the links that start at the target. That file
    need not exist yet: a link may be made before the file it names, and writing through it makes that file, as a
    write through a link to an existing file replaces that one; the link is never replaced by a file of its own. Empty,
    with refusal set to a whole sentence, when the links lead round in a circle or into a folder that is not there. */
juce::File landingFile (const juce::File& target, juce::String& refusal)
{
    auto path = target.getFullPathName().toStdString();
    int links = 0;
    for (;; ++links)
    {
        struct stat info {};
        if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            break;
        if (links == mostLinksFollowed)
        {
            refusal = writeFaultSentence (ELOOP);
            return {};
        }
        char named[PATH_MAX];
        const auto length = ::readlink (path.c_str(), named, sizeof (named));
        if (length <= 0 || (std::size_t) length >= sizeof (named))
        {
            refusal = writeFaultSentence (length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG);
            return {};
        }
        std::string next (named, (std::size_t) length);
        // A relative link is read from the folder it stands in.
        path = next.front() == '/' ? next : path.substr (0, path.rfind ('/') + 1) + next;
    }
    if (links == 0)
        return target;

    char resolved[PATH_MAX];
    if (::realpath (path.c_str(), resolved) != nullptr)
        return juce::File (juce::CharPointer_UTF8 (resolved));
    if (errno != ENOENT)
    {
        refusal = writeFaultSentence (errno);
        return {};
    }

    // The last link names nothing yet: its file is made in the folder the link names, which must be there.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind ('/');
    const auto name = path.substr (slash + 1);
    if (name.empty() || name == "." || name == "..")
    {
        refusal = writeFaultSentence (EISDIR);
        return {};
    }
    const auto folder = slash == 0 ? std::string ("/") : path.substr (0, slash);
    if (::realpath (folder.c_str(), resolved) == nullptr)
    {
        refusal = errno == ENOENT ? juce::String ("The file is a link into a folder that does not exist.")
                                  : writeFaultSentence (errno);
        return {};
    }
    struct stat folderInfo {};
    if (::stat (resolved, &folderInfo) != 0 || ! S_ISDIR (folderInfo.st_mode))
    {
        refusal = writeFaultSentence (ENOTDIR);
        return {};
    }
    return juce::File (juce::CharPointer_UTF8 (resolved)).getChildFile (juce::CharPointer_UTF8 (name.c_str()));
}

/** Whether size bytes would pass the process's limit on the size of a file it writes. A write past it would end the
    process by a signal where the signal is not ignored (and a plug-in leaves the host's signals as they are), so the
    bytes are measured against it before anything is written. */
bool passesFileSizeLimit (std::size_t size)
{
    rlimit limit {};
    if (::getrlimit (RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    return (rlim_t) size > limit.rlim_cur;
}

} // namespace

juce::String writeFaultSentence (int error)
{
    switch (error)
    {
        case ENOSPC:
        case EDQUOT:
            return "The disk is full.";
        case EFBIG:
            return "The file would be larger than the system allows.";
        case EACCES:
        case EPERM:
            return "The folder may not be written to.";
        case EROFS:
            return "The disk is read-only.";
        case EISDIR:
        case ENOTDIR:
        case EEXIST:
            return "Something that is not an ordinary file is in the way.";
        case ENAMETOOLONG:
            return "The file's name is too long for the system.";
        case EIO:
            return "The disk reported an error.";
        case ELOOP:
            return "The file is a link that leads round in a circle.";
        default:
            break;
    }
    return "The system refused the write (" + juce::String (std::strerror (error)) + ").";
}

juce::String notWrittenSentence (const juce::String& whatFailed, const juce::String& why)
{
    if (why.isEmpty())
        return whatFailed + ".";
    return whatFailed + ": " + why.substring (0, 1).toLowerCase() + why.substring (1);
}

juce::String writeFileSafely (const juce::File& requested, const void* data, std::size_t size, Durability durability)
{
    if (requested.getFullPathName().isEmpty())
        return "The file has no name.";

    juce::String refusal;
    const auto target = landingFile (requested, refusal);
    if (refusal.isNotEmpty())
        return refusal;
    const auto path = target.getFullPathName();

    // Measured before anything is made, so a file that may not grow so large leaves nothing behind.
    if (passesFileSizeLimit (size))
        return writeFaultSentence (EFBIG);

    struct stat existing {};
    const bool exists = ::stat (path.toRawUTF8(), &existing) == 0;
    if (exists && ! S_ISREG (existing.st_mode))
        return writeFaultSentence (S_ISDIR (existing.st_mode) ? EISDIR : EEXIST);

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
    {
        if (folder.exists())
            return writeFaultSentence (ENOTDIR);
        if (platform::makeFolder (folder) != 0)
        {
            const auto parentWritable = folder.getParentDirectory().hasWriteAccess();
            return parentWritable ? "The folder " + folder.getFullPathName() + " could not be made."
                                  : writeFaultSentence (EACCES);
        }
    }

    // What earlier writes here left when they were cut off goes first: the user's export folders are only reached
    // this way, when something is written there again. A write for later goes into a folder its caller made and
    // nothing else lists: there is nothing of anyone else's to sweep, and a listing of the growing folder for each of
    // its many files would make the caller's work grow with the square of their number.
    if (durability == Durability::now)
        platform::sweepLeftoverWrites (folder);

    // The hidden file's name is of a fixed short length, so the longest name the system takes for the target still
    // leaves room for it, and names its writer (platform/LeftoverWrites).
    Temporary temporary;
    auto& random = juce::Random::getSystemRandom();
    for (int attempt = 0; attempt < 16 && temporary.fd < 0; ++attempt)
    {
        const auto candidate = folder.getChildFile (platform::hiddenWriteName (random));
        const int fd = ::open (candidate.getFullPathName().toRawUTF8(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0)
        {
            temporary.fd = fd;
            temporary.path = candidate.getFullPathName();
        }
        else if (errno != EEXIST)
        {
            return writeFaultSentence (errno);
        }
    }
    if (temporary.fd < 0)
        return writeFaultSentence (EEXIST);

    int error = 0;
    if (! writeAll (temporary.fd, static_cast<const char*> (data), size, error))
        return writeFaultSentence (error);

    // Space is often only claimed when the data reach the disk: a full disk may first show here (or, for files
    // written to be synced later, at that sync).
    if (durability == Durability::now && ::fsync (temporary.fd) != 0)
        return writeFaultSentence (errno);

    struct stat written {};
    if (::fstat (temporary.fd, &written) != 0)
        return writeFaultSentence (errno);
    if ((std::size_t) written.st_size != size)
        return "Not every byte could be written to the disk.";

    if (exists)
        ::fchmod (temporary.fd, existing.st_mode & 07777);

    if (::close (temporary.fd) != 0)
    {
        temporary.fd = -1;
        return writeFaultSentence (errno);
    }
    temporary.fd = -1;

    if (::rename (temporary.path.toRawUTF8(), path.toRawUTF8()) != 0)
        return writeFaultSentence (errno);
    temporary.keep = true;

    // The rename itself reaches the disk with the folder.
    if (durability == Durability::now)
        syncFolder (folder);
    return {};
}

namespace
{
/** Opens a folder and hands its descriptor to sync (fsync, syncfs): empty when that succeeded, else the sentence of
    its error. */
juce::String syncThrough (const juce::File& folder, int (*sync) (int))
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return writeFaultSentence (errno);
    const auto synced = sync (fd);
    const auto error = errno;
    ::close (fd);
    return synced == 0 ? juce::String() : writeFaultSentence (error);
}
} // namespace

juce::String syncFileSystem (const juce::File& folder)
{
    // syncfs reports the errors met while the file system's data were written back (Linux 5.8 and later).
    return syncThrough (folder, ::syncfs);
}

juce::String syncFolder (const juce::File& folder)
{
    return syncThrough (folder, ::fsync);
}

juce::String writeTextSafely (const juce::File& target, const juce::String& text, Durability durability)
{
    // One pass over the bytes (a pack of many patches runs to megabytes): every LF not already after a CR gets one.
    const std::string_view utf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
    std::string crlf;
    crlf.reserve (utf8.size() + (std::size_t) std::count (utf8.begin(), utf8.end(), '\n'));
    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r'))
            crlf += '\r';
        crlf += utf8[i];
    }
    return writeFileSafely (target, crlf.data(), crlf.size(), durability);
}
} // namespace sorvane
