#pragma once

// A number a host test's run is shaped by (its length, its seed), from the environment.

#include <cstdlib>

namespace torvikhost
{
/** The environment variable `name` read as a whole number, or `fallback` when it is unset or empty. */
inline int environmentNumber (const char* name, int fallback)
{
    const auto* text = std::getenv (name);
    return text != nullptr && *text != 0 ? std::atoi (text) : fallback;
}
} // namespace torvikhost
