#include "platform/SafeWrite.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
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

/** The file a write lands in: the target, or the file a link at the target names. */
juce::File resolvedTarget (const juce::File& target)
{
    char resolved[PATH_MAX];
    if (target.isSymbolicLink() && ::realpath (target.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::File (juce::CharPointer_UTF8 (resolved));
    return target;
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

juce::String writeFileSafely (const juce::File& requested, const void* data, std::size_t size)
{
    if (requested.getFullPathName().isEmpty())
        return "The file has no name.";

    const auto target = resolvedTarget (requested);
    const auto path = target.getFullPathName();

    struct stat existing {};
    const bool exists = ::stat (path.toRawUTF8(), &existing) == 0;
    if (exists && ! S_ISREG (existing.st_mode))
        return writeFaultSentence (S_ISDIR (existing.st_mode) ? EISDIR : EEXIST);

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
    {
        if (folder.exists())
            return writeFaultSentence (ENOTDIR);
        if (const auto made = folder.createDirectory(); made.failed())
        {
            const auto parentWritable = folder.getParentDirectory().hasWriteAccess();
            return parentWritable ? "The folder " + folder.getFullPathName() + " could not be made."
                                  : writeFaultSentence (EACCES);
        }
    }

    Temporary temporary;
    auto& random = juce::Random::getSystemRandom();
    for (int attempt = 0; attempt < 16 && temporary.fd < 0; ++attempt)
    {
        const auto candidate = folder.getChildFile ("." + target.getFileName() + ".saving-"
                                                    + juce::String::toHexString (random.nextInt64()));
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

    // Space is often only claimed when the data reach the disk: a full disk may first show here.
    if (::fsync (temporary.fd) != 0)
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
    if (const int dir = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0)
    {
        ::fsync (dir);
        ::close (dir);
    }
    return {};
}

juce::String writeTextSafely (const juce::File& target, const juce::String& text)
{
    const auto crlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n");
    return writeFileSafely (target, crlf.toRawUTF8(), crlf.getNumBytesAsUTF8());
}
} // namespace sorvane
