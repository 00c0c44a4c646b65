#include "sky/Dataset.h"

#include "platform/AppDataFolder.h"
#include "platform/CountText.h"
#include "platform/FileGuards.h"
#include "platform/JsonReader.h"
#include "platform/MakeFolder.h"
#include "platform/SafeWrite.h"
#include "platform/TextFromBytes.h"
#include "sky/Calendar.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <vector>

#include <unistd.h>

namespace ostvel
{
namespace
{
    constexpr int readableFormat = 1;
    constexpr int maximumNumberedName = 99;

    /** A whole number from the file (a format version, a count), held to the range of an int. A number past int64
        reads as a double, and the framework's cast of such a double to a whole number is undefined (on this
        processor it comes out as the lowest number there is), so a version of 1e30 would pass for an old one. */
    int wholeNumberOf (const juce::var& value)
    {
        constexpr auto lowest = (double) std::numeric_limits<int>::min(), highest = (double) std::numeric_limits<int>::max();
        if (value.isDouble())
        {
            const auto number = (double) value;
            return std::isnan (number) ? 0 : (int) std::clamp (std::trunc (number), lowest, highest);
        }
        return (int) std::clamp ((juce::int64) value, (juce::int64) lowest, (juce::int64) highest);
    }

    /** Why a week file that is there cannot be read, as the end of a sentence. */
    juce::String whyUnreadable (const juce::File& file, sorvane::ReadFault fault)
    {
        if (fault == sorvane::ReadFault::notAFile)
            return "it is not an ordinary file but a named pipe, a device or a socket.";

        errno = 0;
        if (::access (file.getFullPathName().toRawUTF8(), R_OK) != 0)
        {
            if (errno == EACCES)
                return "you are not allowed to read it.";
            if (errno == ELOOP)
                return "it is a link that leads round in a circle.";
        }
        return "the system reported an error while reading it.";
    }

    /** The folders that making folder would create: folder and each missing folder above it, deepest first. */
    std::vector<juce::File> foldersToMake (const juce::File& folder)
    {
        std::vector<juce::File> missing;
        for (auto f = folder; f != juce::File() && ! f.exists() && ! f.isSymbolicLink() && f != f.getParentDirectory();
             f = f.getParentDirectory())
            missing.push_back (f);
        return missing;
    }

    /** Reads a week file whole, once, through the file guard: only a regular file, opened without waiting, and never
        more than one byte past the size limit. Fills check.error on refusal; otherwise bytes holds the file and check
        the result of checking their text. */
    void readAndCheck (const juce::File& file, DatasetCheck& check, juce::MemoryBlock& bytes)
    {
        const auto path = file.getFullPathName();
        const auto fault = sorvane::readSmallFile (file, maximumDatasetBytes, bytes);

        if (fault == sorvane::ReadFault::missing || (fault == sorvane::ReadFault::notAFile && file.isDirectory()))
        {
            check.error = "There is no file at " + path + ".";
            return;
        }

        if (fault == sorvane::ReadFault::tooLarge)
        {
            // The size on disk, or more than the limit when the file grew while it was read.
            const auto size = juce::jmax (file.getSize(), (juce::int64) maximumDatasetBytes + 1);
            check.error = "That file is " + juce::File::descriptionOfSizeInBytes (size)
                          + ". A week of close approaches is a few tens of kilobytes, so that is not one.";
            return;
        }

        if (fault != sorvane::ReadFault::none)
        {
            check.error = "The file at " + path + " cannot be read: " + whyUnreadable (file, fault);
            return;
        }

        const auto text = sorvane::textFromBytes (bytes.getData(), bytes.getSize());
        check = checkDataset (text, file.getFileNameWithoutExtension());
    }

    /** The file name stem for a week title: the framework's legal-name rule, and no leading "~", which the file system
        layer would read as the home folder. */
    juce::String installName (const DatasetCheck& check)
    {
        auto name = juce::File::createLegalFileName (check.title).trimCharactersAtStart ("~");
        if (name.trim().isEmpty())
            name = juce::File::createLegalFileName ("Week of " + check.firstDay);
        return name;
    }

    bool isInside (const juce::File& folder, const juce::File& target)
    {
        return target.getParentDirectory() == folder && target.getFileName().isNotEmpty();
    }
} // namespace

DatasetCheck checkDataset (const juce::String& text, const juce::String& defaultTitle)
{
    DatasetCheck check;
    check.text = text;
    check.title = defaultTitle.trim();

    if (text.trim().isEmpty())
    {
        check.error = "That file is empty.";
        return check;
    }

    auto read = sorvane::readJson (text, maximumFeedDepth);
    if (read.error.isNotEmpty())
    {
        check.error = "That is not a readable JSON file. " + read.error;
        return check;
    }
    const auto root = std::move (read.value);

    const auto& header = root["mirrow"];
    if (header.isObject())
    {
        check.schema = wholeNumberOf (header["schema"]);
        if (check.schema > readableFormat)
        {
            check.error = "That dataset was published for a newer version of this instrument. It asks for format "
                          + juce::String (check.schema) + " and this one reads " + juce::String (readableFormat) + ".";
            return check;
        }

        const auto title = header["title"].toString().trim();
        const auto note = header["note"].toString().trim();
        if (title.isNotEmpty())
            check.title = title;
        if (note.isNotEmpty())
            check.note = note;
    }

    const auto& days = root["near_earth_objects"];
    auto* dayObject = days.getDynamicObject();
    if (dayObject == nullptr || days.isArray())
    {
        check.error = "That file has no near_earth_objects in it, so it is not a NASA close-approach feed.";
        return check;
    }

    std::vector<juce::String> keys;
    std::int64_t objects = 0;
    for (const auto& day : dayObject->getProperties())
    {
        const auto key = day.name.toString();
        std::int32_t ignored = 0;
        if (! dayNumber (key, ignored))
        {
            check.error = "\"" + key + "\" is not a calendar date, so that file is not laid out by day the way a feed is.";
            return check;
        }
        const auto* list = day.value.getArray();
        if (list == nullptr)
        {
            check.error = "The entry for " + key + " is not a list of objects.";
            return check;
        }
        objects += list->size();
        keys.push_back (key);
    }

    if (keys.empty())
    {
        check.error = "That file covers no days at all.";
        return check;
    }

    std::sort (keys.begin(), keys.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
    check.firstDay = keys.front();
    check.lastDay = keys.back();
    check.dayCount = (std::int32_t) keys.size();

    std::int32_t first = 0, last = 0;
    dayNumber (check.firstDay, first);
    dayNumber (check.lastDay, last);
    const auto span = (std::int64_t) last - first + 1;
    if (span > 7)
    {
        check.error = "That file covers " + sorvane::countText (span) + " days, from " + check.firstDay + " to " + check.lastDay
                      + ". One week at a time is what the instrument plays.";
        return check;
    }

    if (auto* rootObject = root.getDynamicObject(); rootObject != nullptr && rootObject->hasProperty ("element_count"))
    {
        const auto& claimed = root["element_count"];
        if (! claimed.isVoid() && wholeNumberOf (claimed) != objects)
        {
            check.error = "That file says it holds " + claimed.toString() + " objects but contains "
                          + sorvane::countText (objects) + ". It looks truncated.";
            return check;
        }
    }

    check.objectCount = (std::int32_t) objects;

    check.feed = feedFromJson (root);
    if (check.feed.error.isNotEmpty())
    {
        check.error = check.feed.error;
        return check;
    }

    const auto& approaches = check.feed.approaches;
    check.usableCount = (std::int32_t) std::count_if (approaches.begin(), approaches.end(), [] (const Approach& a)
                                                      { return a.missKm > 0.0 && a.speedKmS > 0.0 && a.time != 0.0; });
    if (check.usableCount == 0)
    {
        check.error = "None of the objects in that file carry a distance, a speed and a time of closest approach, so "
                      "there is nothing in it to play.";
        return check;
    }

    if (approaches.size() >= 2 && ! (approaches.front().time < approaches.back().time))
    {
        check.error = "Every object in that file is timed to the same instant, so the week has no length for them to "
                      "pass through.";
        return check;
    }

    check.monthLabel = ostvel::monthLabel (check.firstDay);
    if (check.title.isEmpty())
        check.title = "Week of " + check.firstDay;

    return check;
}

DatasetCheck checkDatasetFile (const juce::File& file)
{
    DatasetCheck check;
    juce::MemoryBlock bytes;
    readAndCheck (file, check, bytes);
    return check;
}

juce::File installDataset (const juce::File& datasetsFolder, const juce::File& source, juce::String& error,
                           bool* notAWeek)
{
    error = {};

    DatasetCheck check;
    juce::MemoryBlock bytes;
    readAndCheck (source, check, bytes);
    if (notAWeek != nullptr)
        *notAWeek = check.error.isNotEmpty();
    if (check.error.isNotEmpty())
    {
        error = check.error;
        return {};
    }

    // A refusal from here on takes away again the folders this install made, as long as they are empty.
    const auto made = foldersToMake (datasetsFolder);
    const auto refuse = [&made, &error] (const juce::String& why)
    {
        error = why;
        for (const auto& folder : made)
            folder.deleteFile();
        return juce::File();
    };

    if (sorvane::platform::makeFolder (datasetsFolder) != 0)
        return refuse ("Could not make the datasets folder at " + datasetsFolder.getFullPathName() + ".");

    const auto name = installName (check);
    auto target = datasetsFolder.getChildFile (name + ".json");
    // The search stops at the source itself, so re-installing an installed week copies nothing.
    for (int i = 2; target.existsAsFile() && target != source && i <= maximumNumberedName; ++i)
        target = datasetsFolder.getChildFile (name + " " + juce::String (i) + ".json");

    if (! isInside (datasetsFolder, target) || target.isDirectory())
        return refuse ("Could not write " + target.getFileName() + " into the datasets folder.");

    if (target == source)
        return target;

    // Every numbered name is taken: refuse rather than replace a week the user already installed.
    if (target.existsAsFile())
        return refuse ("The datasets folder already holds " + sorvane::countText (maximumNumberedName) + " weeks named "
                       + name + ", so this one was not installed.");

    // Written beside the target and moved into place, so a failed write leaves no half-installed week.
    if (const auto why = sorvane::writeFileSafely (target, bytes.getData(), bytes.getSize()); why.isNotEmpty())
        return refuse (sorvane::notWrittenSentence ("Could not write " + target.getFileName()
                                                        + " into the datasets folder",
                                                    why));

    return target;
}
} // namespace ostvel

namespace sorvane
{
juce::File datasetsFolder()
{
    return platform::productFolder().getChildFile ("Datasets");
}
} // namespace sorvane
