/*
 * Records parameter snapshots for undo and redo. User changes arrive as gesture callbacks: the
 * first begin takes a snapshot, and the last end pushes it if a value differs. Programmatic
 * changes go through a Transaction, which takes its checkpoint first and then suspends the gesture
 * path. step swaps the present with a stored snapshot, and restoring keeps the callbacks it causes
 * from being recorded.
 */
#include "plugin/History.h"

#include "patches/UserPatches.h"

namespace sorvane
{
History::Transaction::Transaction (History& historyToUse, Gesture gesture)
    : history (historyToUse), gestured (gesture == Gesture::wholePatch)
{
    history.checkpoint();
    // Raised before the gestures begin, since their callbacks come back to
    // parameterGestureChanged; the destructor ends them before lowering it. Being a count, it lets
    // an inner transaction end without lifting the outer one.
    ++history.suspendCount;
    if (gestured)
        history.wholePatchGesture (true);
}

History::Transaction::~Transaction()
{
    if (gestured)
        history.wholePatchGesture (false);
    --history.suspendCount;
}

History::~History()
{
    // The watched pointers are not owned, so the parameters must outlive this object.
    for (auto* parameter : watched)
        parameter->removeListener (this);
}

void History::attach (juce::AudioProcessorValueTreeState& treeToWatch)
{
    tree = &treeToWatch;
    for (const auto* id : UserPatches::patchParameterIds())
    {
        if (auto* parameter = treeToWatch.getParameter (id))
        {
            parameter->addListener (this);
            watched.push_back (parameter);
        }
    }
}

History::Snapshot History::snapshot() const
{
    Snapshot s;
    s.values.reserve (watched.size());
    for (const auto* parameter : watched)
        s.values.push_back (parameter->getValue());
    if (provider)
        s.extra = provider();
    return s;
}

void History::wholePatchGesture (bool starting)
{
    if (! onMessageThread())
        return;
    for (auto* parameter : watched)
    {
        if (starting)
            parameter->beginChangeGesture();
        else
            parameter->endChangeGesture();
    }
}

bool History::onMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

// Compares the parameter values only; extra takes no part.
bool History::sameValues (const Snapshot& a, const Snapshot& b)
{
    if (a.values.size() != b.values.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (! (a.values[i] == b.values[i])) // a NaN never equals anything
            return false;
    return true;
}

void History::checkpoint()
{
    if (! onMessageThread() || restoring)
        return;

    auto s = snapshot();
    if (! undoStack.empty() && sameValues (undoStack.back(), s))
        return;
    push (std::move (s));
}

void History::push (Snapshot&& s)
{
    undoStack.push_back (std::move (s));
    // step only moves entries between the stacks and push empties redo, so this one limit bounds
    // both together.
    if (undoStack.size() > maxSteps)
        undoStack.erase (undoStack.begin());
    redoStack.clear();
    if (onChange)
        onChange();
}

void History::parameterValueChanged (int, float) {}

void History::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (restoring || suspendCount > 0 || ! onMessageThread())
        return;

    if (gestureIsStarting)
    {
        // Overlapping gestures make one step: with two parameters held, the first release lowers
        // the depth to 1 and the second, at 0, records.
        if (gestureDepth++ == 0)
            pendingBefore = snapshot();
        return;
    }

    // A depth of 0 means the begin was ignored, or clear or step ran since, so there is no
    // snapshot to compare with.
    if (gestureDepth == 0 || --gestureDepth > 0)
        return;

    if (sameValues (snapshot(), pendingBefore))
        return;
    push (std::move (pendingBefore));
    pendingBefore = {};
}

void History::step (std::vector<Snapshot>& from, std::vector<Snapshot>& to)
{
    if (from.empty() || ! onMessageThread())
        return;

    auto s = std::move (from.back());
    from.pop_back();
    // The present has to be saved before the values change, or the opposite step would have
    // nothing to return to.
    to.push_back (snapshot());

    // The step is one gesture of the whole patch for the host, as a patch change is.
    restoring = true;
    wholePatchGesture (true);
    for (size_t i = 0; i < watched.size() && i < s.values.size(); ++i)
    {
        auto* parameter = watched[i];
        const auto current = parameter->getValue();
        if (! (current == s.values[i]))
            parameter->setValueNotifyingHost (s.values[i]);
    }
    wholePatchGesture (false);
    if (restore)
        restore (s.extra);
    // Lowered only after restore has run, so a checkpoint or gesture it causes is not pushed,
    // which would empty the redo stack.
    restoring = false;
    gestureDepth = 0;
    if (onChange)
        onChange();
}

void History::clear()
{
    undoStack.clear();
    redoStack.clear();
    // A gesture still open now ends without adding a step.
    gestureDepth = 0;
    if (onChange)
        onChange();
}
} // namespace sorvane
