#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace sorvane
{
/** The one thread the instrument starts of its own: long work over many files (a pack's export or install, the
    migration of an older product's presets) runs on it, one job at a time, so that the message thread keeps painting
    and answering. A job's progress is read from the message thread, and what it leaves to be done there (updating
    the library, telling the editor) is handed back through the message queue. The thread is made when the first job
    starts. Built, used and destroyed on the message thread; the destructor stops the running job and waits for it,
    and a hand-back that has not run yet is dropped. */
class FileWorker : private juce::AsyncUpdater
{
public:
    /** whoWorks names the program in the thread's name and in the sentences a refusal reads: "<whoWorks> is still
        installing a pack". */
    explicit FileWorker (juce::String whoWorks);
    ~FileWorker() override;

    /** What a job sees of itself while it runs: the count it reports and whether it should stop. Worker thread,
        except where noted. */
    class Progress
    {
    public:
        /** Starts a count of total steps, none done. */
        void begin (int total) noexcept;
        /** One more step done. */
        void advance() noexcept;
        /** True once the job was asked to stop (a cancel, or the owner going away): the job then undoes what it did
            and returns. */
        bool stopRequested() const noexcept { return stop.load(); }

        /** Asks the job to stop at its next look. Any thread. */
        void requestStop() noexcept { stop.store (true); }

        /** The steps done and the steps in all. Any thread. */
        int done() const noexcept { return stepsDone.load(); }
        int total() const noexcept { return stepsTotal.load(); }

    private:
        std::atomic<int> stepsDone { 0 }, stepsTotal { 0 };
        std::atomic<bool> stop { false };
    };

    /** What a job over files ended with, for the editor: the file made (a pack's folder, an exported file; empty
        when nothing was made), a whole sentence when it failed or was stopped (empty otherwise), the things it
        counted, and the title a refusal is shown under (empty for the work's own outcome). */
    struct Outcome
    {
        juce::File file;
        juce::String error;
        int count = 0;
        juce::String title;
    };

    /** What the job leaves to the message thread; may be empty. */
    using HandBack = std::function<void()>;

    /** A job: what it is called in the editor's lines, whether the musician may stop it, and its work, which runs
        on the worker thread and returns what is then done on the message thread. */
    struct Job
    {
        /** The progress line's verb and object: "Installing" and "patches" read "Installing 412 of 1,000 patches". */
        juce::String verb, things;
        /** Completes "<whoWorks> is still ..." when a second job is refused: "installing a pack". */
        juce::String doing;
        /** Whether the musician may stop it: only a job that leaves everything as it was when stopped. */
        bool cancellable = false;
        std::function<HandBack (Progress&)> work;
    };

    /** Starts a job. Returns empty when it started; otherwise (another job runs) a whole sentence saying why not,
        and nothing is started. Message thread. */
    juce::String start (Job job);

    /** What the message thread shows while a job runs. */
    struct Status
    {
        bool running = false;
        bool cancellable = false;
        juce::String verb, things;
        int done = 0, total = 0;
        /** Seconds since the job started. */
        double seconds = 0.0;
    };

    /** The running job's status; not running once its hand-back has run. Message thread. */
    Status status() const;

    /** While a job runs, the whole sentence that refuses a second one ("TORVIK is still installing a pack. ..."); empty
        otherwise. Message thread. */
    juce::String busySentence() const;

    /** True from start until the job's hand-back has run on the message thread. Message thread. */
    bool isBusy() const noexcept { return busy; }

    /** Asks the running job to stop, when the musician may stop it; true when one was asked. Message thread. */
    bool cancel();

    /** Stops the running job, whether the musician may stop it or not, and waits until the worker thread has left
        it; its hand-back is dropped. Nothing runs afterwards. Message thread (the owner's destructor). */
    void stopAndWait();

private:
    class Thread;

    void handleAsyncUpdate() override;

    const juce::String worker;
    std::unique_ptr<Thread> thread;
    bool busy = false;
    Job current;
    juce::uint32 startedAt = 0;

    /** The progress of the current job, shared with the worker thread for as long as either holds it. */
    std::shared_ptr<Progress> progress;

    JUCE_DECLARE_NON_COPYABLE (FileWorker)
};
} // namespace sorvane
