#include "plugin/SorvaneProcessor.h"

#include "patches/UserPatches.h"

namespace sorvane
{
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
    job.work = [this, file, done = std::move (done),
                check = std::move (check)] (FileWorker::Progress& progress) -> FileWorker::HandBack
    {
        auto outcome = check != nullptr ? check (file) : FileWorkOutcome();
        if (outcome.error.isEmpty())
            outcome.file = UserPatches::installPack (file, parameters, outcome.count, outcome.error, &progress);
        // The library is the message thread's: it is scanned again there, once the pack is in place.
        return [this, done, outcome]
        {
            refreshLibrary();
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
    job.work = [this] (FileWorker::Progress& progress) -> FileWorker::HandBack
    {
        UserPatches::migrateOldPresets (&progress);
        return [this] { refreshLibrary(); };
    };
    fileWork.start (std::move (job));
}
} // namespace sorvane
