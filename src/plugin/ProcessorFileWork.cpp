#include "plugin/SorvaneProcessor.h"

#include "patches/UserPatches.h"

namespace sorvane
{
namespace
{
/** A scan of the library made on the file worker, once its job's files are in place. */
using Scan = std::shared_ptr<mirrow::presets::Contents>;

Scan scanOnWorker()
{
    return std::make_shared<mirrow::presets::Contents> (mirrow::presets::scanLibrary (UserPatches::library()));
}

/** Makes the worker's scan the processor's library, on the message thread. A scan made there since the job started
    (a patch saved meanwhile) may be newer than the worker's, which is then made again here instead. */
void takeScan (SorvaneProcessor& processor, const Scan& scan, int serialAtStart)
{
    if (scan == nullptr || processor.librarySerial != serialAtStart)
    {
        processor.refreshLibrary();
        return;
    }
    processor.library = std::move (*scan);
    processor.userPatchFiles = processor.library.presets;
    ++processor.librarySerial;
}
} // namespace

juce::String SorvaneProcessor::exportPackInBackground (const juce::File& file,
                                                       const mirrow::presets::Manifest& manifest, FileWorkDone done)
{
    FileWorker::Job job;
    job.verb = "Exporting";
    job.things = "patches";
    job.doing = "exporting your patches";
    job.cancellable = true;
    // The work reads the presets and writes the file; the parameters are only asked for their value texts.
    job.work = [this, file, manifest, done = std::move (done)] (FileWorker::Progress& progress) -> FileWorker::HandBack
    {
        FileWorkOutcome outcome;
        const auto written = UserPatches::exportPack (file, manifest, parameters, outcome.count, &progress);
        outcome.file = written.file;
        outcome.error = written.error;
        return [done, outcome]
        {
            if (done != nullptr)
                done (outcome);
        };
    };
    return fileWork.start (std::move (job));
}

juce::String SorvaneProcessor::installPackInBackground (const juce::File& file, FileWorkDone done, PackCheck check)
{
    FileWorker::Job job;
    job.verb = "Installing";
    job.things = "patches";
    job.doing = "installing a pack";
    job.cancellable = true;
    job.work = [this, file, done = std::move (done), check = std::move (check),
                serialAtStart = librarySerial] (FileWorker::Progress& progress) -> FileWorker::HandBack
    {
        auto outcome = check != nullptr ? check (file) : FileWorkOutcome();
        if (outcome.error.isEmpty())
            outcome.file = UserPatches::installPack (file, parameters, outcome.count, outcome.error, &progress);
        // The library is the message thread's: the scan of thousands of files is made here, and taken there.
        const auto scan = outcome.file != juce::File() ? scanOnWorker() : Scan();
        return [this, done, outcome, scan, serialAtStart]
        {
            takeScan (*this, scan, serialAtStart);
            if (done != nullptr)
                done (outcome);
        };
    };
    return fileWork.start (std::move (job));
}

void SorvaneProcessor::startMigration()
{
    if (!UserPatches::hasOldPresetsToCopy())
        return;

    const auto product = UserPatches::oldProductFolder().getFileName();
    FileWorker::Job job;
    job.verb = "Bringing in";
    job.things = "presets from " + product;
    job.doing = "bringing in the presets of " + product;
    // Stopped only when the processor goes: what is left is copied at a later start.
    job.cancellable = false;
    job.work = [this, serialAtStart = librarySerial] (FileWorker::Progress& progress) -> FileWorker::HandBack
    {
        UserPatches::migrateOldPresets (&progress);
        // Stopped, it is the processor going: nothing will take a scan.
        const auto scan = progress.stopRequested() ? Scan() : scanOnWorker();
        return [this, scan, serialAtStart] { takeScan (*this, scan, serialAtStart); };
    };
    fileWork.start (std::move (job));
}
} // namespace sorvane
