#include "editor/SorvaneContent.h"

#include "patches/PackInstall.h"
#include "platform/CountText.h"
#include "patches/UserPatches.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
/** A job shows its count once it has run this long: shorter work ends before a line could be read. */
constexpr double secondsBeforeCount = 0.5;

/** Whether an outcome's error is that of a job the musician stopped. */
bool wasStopped (const FileWorker::Outcome& outcome)
{
    return outcome.error == mirrow::presets::cancelledInstallSentence ||
           outcome.error == UserPatches::cancelledExportSentence;
}
} // namespace

juce::String SorvaneContent::fileWorkLine (const FileWorker::Status& status)
{
    if (!status.running || status.seconds < secondsBeforeCount)
        return {};

    auto line = status.total > 0 ? status.verb + " " + countText (juce::jmin (status.done, status.total)) +
                                       " of " + countText (status.total) + " " + status.things + "."
                                 : status.verb + " " + status.things + ".";
    if (status.cancellable)
        line << " Press Escape to stop.";
    return line;
}

void SorvaneContent::followFileWork()
{
    // A scan made while the editor was not looking (a migration's end, an install's end while it was closed) rebuilds
    // the lists; they are built again only when the library really changed. The construction built them from the
    // scan it found.
    if (followedLibrarySerial < 0)
        followedLibrarySerial = processor.librarySerial;
    if (processor.librarySerial != followedLibrarySerial)
    {
        followedLibrarySerial = processor.librarySerial;
        refreshPatchLists();
    }

    const auto line = fileWorkLine (processor.fileWork.status());
    if (line.isEmpty())
    {
        endFileWorkLine();
        return;
    }

    // Shown as a file's outcome is: a hover shows over it, and a press takes it away until the count next moves.
    if (line != shownWorkLine)
    {
        shownWorkLine = line;
        showFileMessage (line);
    }
}

void SorvaneContent::endFileWorkLine()
{
    if (shownWorkLine.isEmpty())
        return;
    if (fileMessage == shownWorkLine)
        dropFileMessage();
    shownWorkLine.clear();
}

bool SorvaneContent::stopFileWork()
{
    return processor.fileWork.cancel();
}

void SorvaneContent::packInstalled (const FileWorker::Outcome& outcome)
{
    endFileWorkLine();
    followedLibrarySerial = processor.librarySerial;
    refreshPatchLists();

    if (outcome.file != juce::File())
        return;
    if (wasStopped (outcome))
    {
        showFileMessage (outcome.error);
        return;
    }
    desktop.showMessage (outcome.title.isNotEmpty() ? outcome.title : juce::String (installRefusedTitle),
                         outcome.error.isNotEmpty()
                             ? outcome.error
                             : juce::String ("The pack could not be written into your presets folder."));
}

void SorvaneContent::packExported (const FileWorker::Outcome& outcome)
{
    endFileWorkLine();
    if (outcome.file != juce::File())
        return;
    if (wasStopped (outcome))
        showFileMessage (outcome.error);
    else
        desktop.showMessage (exportRefusedTitle, outcome.error);
}
} // namespace sorvane
