#pragma once

#include <functional>

namespace sorvane
{
/** Calls `callback` on the message thread no sooner than `milliseconds` from now. The framework's one-shot timer can
    fire up to a tenth of a second early when its timer thread has slept a while (it charges a new timer the time
    since the thread last looked); a click waiting to see whether it becomes a double click must not act early. */
void callAfterAtLeast (int milliseconds, std::function<void()> callback);
} // namespace sorvane
