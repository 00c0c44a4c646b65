#pragma once

#include <cstdint>
#include <cstring>

namespace torvik::testing
{
/** The bit pattern of a float, for comparing results exactly (NaNs and the sign of zero included). */
inline std::int32_t bitsOf (float x)
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

/** True when two floats have the same bits. */
inline bool sameBits (float a, float b)
{
    return bitsOf (a) == bitsOf (b);
}
} // namespace torvik::testing
