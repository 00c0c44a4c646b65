#pragma once

namespace sorvane::engine
{
/** The circle's constants, in double precision, for the engine's oscillators, filters and tables. */
inline constexpr double pi = 3.141592653589793;
inline constexpr double twoPi = 2.0 * pi;
} // namespace sorvane::engine
