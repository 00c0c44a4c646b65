#pragma once

namespace sorvane
{
/** A source meter's fill for a linear level: 0 at -60 dB and below, 1 at 0 dB, linear in dB between. */
float meterLevel (float level) noexcept;

/** The next shown meter fill from the shown one (base, at least 0) and the new fill m: an instant rise, and a fall
    of 22 % of the distance per timer tick. */
float meterFall (float base, float m) noexcept;
} // namespace sorvane
