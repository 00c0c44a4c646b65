#include "platform/FileWorker.h"

namespace sorvane
{
void FileWorker::Progress::begin (int total) noexcept
{
    stepsDone.store (0);
    stepsTotal.store (juce::jmax (0, total));
}

void FileWorker::Progress::advance() noexcept
{
    stepsDone.fetch_add (1);
}

/** The worker thread: it sleeps until a job is posted, runs it and tells the message thread it is done. It owns
    neither the job nor its progress: both stay with the FileWorker, which outlives every job it posts. */
class FileWorker::Thread : public juce::Thread
{
public:
    explicit Thread (FileWorker& ownerToTell) : juce::Thread (ownerToTell.worker + " file work"), owner (ownerToTell) {}

    void post (const std::function<HandBack (Progress&)>* work, std::shared_ptr<Progress> progress)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            pending = work;
            pendingProgress = std::move (progress);
        }
        wake.signal();
    }

    HandBack takeHandBack()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::move (handBack);
    }

    void run() override
    {
        while (!threadShouldExit())
        {
            wake.wait (-1);

            const std::function<HandBack (Progress&)>* work = nullptr;
            std::shared_ptr<Progress> progress;
            {
                const std::lock_guard<std::mutex> guard (lock);
                std::swap (work, pending);
                std::swap (progress, pendingProgress);
            }
            if (work == nullptr || progress == nullptr)
                continue;

            auto done = (*work) (*progress);
            {
                const std::lock_guard<std::mutex> guard (lock);
                handBack = std::move (done);
            }
            owner.triggerAsyncUpdate();
        }
    }

    juce::WaitableEvent wake;

private:
    FileWorker& owner;
    std::mutex lock;
    const std::function<HandBack (Progress&)>* pending = nullptr;
    std::shared_ptr<Progress> pendingProgress;
    HandBack handBack;
};

FileWorker::FileWorker (juce::String whoWorks) : worker (std::move (whoWorks)) {}

FileWorker::~FileWorker()
{
    stopAndWait();
}

juce::String FileWorker::start (Job job)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (busy)
        return busySentence();

    if (thread == nullptr)
        thread = std::make_unique<Thread> (*this);
    if (!thread->isThreadRunning() && !thread->startThread())
        return worker + " could not start the work: the system would not start a thread for it.";

    busy = true;
    current = std::move (job);
    startedAt = juce::Time::getMillisecondCounter();
    progress = std::make_shared<Progress>();
    thread->post (&current.work, progress);
    return {};
}

juce::String FileWorker::busySentence() const
{
    return busy ? worker + " is still " + current.doing + ". Try again when that has finished." : juce::String();
}

FileWorker::Status FileWorker::status() const
{
    Status shown;
    if (!busy || progress == nullptr)
        return shown;

    shown.running = true;
    shown.cancellable = current.cancellable;
    shown.verb = current.verb;
    shown.things = current.things;
    shown.done = progress->done();
    shown.total = progress->total();
    shown.seconds = (double)(juce::Time::getMillisecondCounter() - startedAt) / 1000.0;
    return shown;
}

bool FileWorker::cancel()
{
    if (!busy || !current.cancellable || progress == nullptr || progress->stopRequested())
        return false;
    progress->requestStop();
    return true;
}

void FileWorker::stopAndWait()
{
    if (progress != nullptr)
        progress->requestStop();

    if (thread != nullptr)
    {
        thread->signalThreadShouldExit();
        thread->wake.signal();
        // The job looks at its stop flag between files; a file being written is finished first.
        thread->stopThread (-1);
        // What the job left for the message thread is let go of here, on the message thread, without being run.
        thread->takeHandBack();
        thread.reset();
    }

    cancelPendingUpdate();
    busy = false;
    current = {};
    progress.reset();
}

void FileWorker::handleAsyncUpdate()
{
    if (!busy || thread == nullptr)
        return;

    auto handBack = thread->takeHandBack();
    busy = false;
    current = {};
    progress.reset();

    // Run last, when a new job may already be started from it.
    if (handBack != nullptr)
        handBack();
}
} // namespace sorvane
