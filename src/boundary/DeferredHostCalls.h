#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sorvane::boundary
{
/** What a plug-in tells its host from the message thread, in the order it happened: change gestures, values and
    restarts. They reach the host from a flush of their own on a thread of the host's, never from inside the
    notification that caused them: a host may hold a lock of its own in these callbacks, and set the same parameter
    from another thread while holding it, which waits for the listener lock the notification holds.

    A value is told once a flush, at the place of its latest change: a value that changed again before the flush is
    never told, nor one the host set itself since it was queued, so the host never hears an older value after the
    plug-in's copy moved on (a host that sees a value differ from that copy writes it back into the plug-in). The check
    is made under the lock just before each call; a value the host sets while that very call is being made races the
    call itself. A value queued again unchanged keeps its place, inside the gesture it was told in. Gestures keep their
    order around the values.

    Whether a gesture is told is decided once, when it begins: its end is told exactly when its begin was, whatever
    changed between the two (a restore, say), and an end without a begin is never told. Every gesture the host hears
    begun it hears ended, unless the plug-in lets go of the host first.

    The lock guards the queue alone and is never held while calling the host; the flush opens the message gate
    (MessageGate) for its length. close() shuts the queue: a flush under way checks before each call, so nothing
    reaches the host once the plug-in let go of it, even should the plug-in be opened again meanwhile.

    When the host hears them: the VST3 has the plug-in call the host on its user-interface thread, and a host may
    hold a lock of its own there and on its other threads (a save on a worker, say), or handle one callback by calling
    the plug-in again (a restart by reading every value). So the host is told only on its user-interface thread (the
    thread that opened the queue, which initialises the controller) and never from inside one of its calls that the
    telling could re-enter: while an editor is in the host's run loop, from that loop alone (flush(), from the
    subclass's flushWanted); otherwise at the end of those of the host's calls on that thread that change the
    plug-in (flushAfterHostCall(): a value or a state set, a message), never at the end of a query or a save. Values
    the plug-in changes on a thread of its own go out of process() instead, as the VST3 has it.

    A subclass tells the host (tellBegin and the others, called by flush()) and arranges for flush() to be called on
    one of the host's threads when asked (flushWanted): from the host's run loop once an editor is there. */
class DeferredHostCalls
{
public:
    DeferredHostCalls() = default;
    virtual ~DeferredHostCalls() = default;

    /** A gesture begins; `toldToHost` decides, once, whether the host hears of it and of its end. Any thread. */
    void beginEdit (std::uint32_t id, bool toldToHost);
    /** A value changed. Any thread. */
    void performEdit (std::uint32_t id, double value);
    /** The newest gesture on `id` ends: told when its begin was. Any thread. */
    void endEdit (std::uint32_t id);
    /** Restart flags for the host, told after the edits queued before them. Lock-free, from any thread. */
    void restart (std::int32_t flags);

    /** The plug-in's values were replaced whole (a restore): no value queued before, nor one a flush under way has
        still to tell, reaches the host, which reads them all again. Gestures are still told, paired. */
    void valuesReplaced();

    /** The host set the value of `id` (its own copy, and the plug-in's, hold it now): no value of `id` queued before,
        nor one a flush under way has still to tell, reaches the host, but one equal to `value` (a host that hands
        back the plug-in's own change, as from process()'s output, still hears it told: the framework's hosting, for
        one, updates its own view of the value from that call alone). Any thread; called before the copy changes. */
    void valueSetByHost (std::uint32_t id, std::optional<double> value = std::nullopt);

    /** The plug-in holds the host: calls reach it again. Called on the host's user-interface thread (the controller's
        initialise), the only one the host is told on from the end of its calls. */
    void open();
    /** The plug-in let go of the host: nothing queued, nothing left of a flush under way and no gesture begun before
        is told. */
    void close();

    /** Tells the host what is queued, on one of the host's threads: the plug-in's own message thread never calls
        the host (OwnLoopThread), and there nothing is told and the calls wait for the next flush. Lets go of the
        message gate while it runs. One flush at a time: one asked for while another runs, on another thread or from
        inside a call to the host, returns at once, and what was queued meanwhile waits for the next: a flush tells
        what was queued as it began, so that the host's call it ends returns after bounded work. The host may close or
        release the plug-in from inside a call: the subclass keeps itself alive around a flush. */
    void flush();

    /** The end of one of the host's calls that changed the plug-in: flushes when this is the host's user-interface
        thread and no editor is in the host's run loop (from where the host hears the plug-in then). */
    void flushAfterHostCall();

    /** An editor joined the host's run loop (true) or left it (false): while one is there, the host is told from that
        loop alone. Joining asks for a flush there. Any thread. */
    void tellFromRunLoop (bool joined);

protected:
    virtual void flushWanted() = 0;
    virtual void tellBegin (std::uint32_t id) = 0;
    virtual void tellPerform (std::uint32_t id, double value) = 0;
    virtual void tellEnd (std::uint32_t id) = 0;
    virtual void tellRestart (std::int32_t flags) = 0;

private:
    enum class Kind { begin, perform, end, superseded };

    struct Call
    {
        Kind kind;
        std::uint32_t id;
        double value;
    };

    void add (const Call& call);
    void tellQueued();
    bool setByHostOtherwise (const Call& call) const;
    bool stillOpen (std::uint64_t flushSession);
    bool hasQueued();

    std::mutex lock;
    std::vector<Call> pending;
    std::map<std::uint32_t, std::size_t> latestValue; // where each parameter's value waits in pending
    std::map<std::uint32_t, std::optional<double>> setByHost; // what the host set since the last flush took its calls
    std::map<std::uint32_t, std::vector<bool>> gestures; // per parameter, whether each open gesture was told
    bool isOpen = true;
    std::uint64_t session = 0; // counts the closes: a flush tells only the session it took its calls in
    std::uint64_t valuesEpoch = 0; // counts the replacements: a flush tells only values queued since the last
    std::thread::id hostThread; // the host's user-interface thread, where open() was called
    int editorsInRunLoop = 0;
    std::atomic<std::int32_t> restartFlags { 0 };
    std::atomic<bool> flushing { false };
};
} // namespace sorvane::boundary
