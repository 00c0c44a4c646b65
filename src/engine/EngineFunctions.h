#pragma once

namespace sorvane::engine
{
/** A table sine of a phase in cycles, 0 <= phase < 1 (not wrapped; values outside are clamped to the table). The
    4097-entry table is filled once, on first use. Any thread. */
float fastSin (float phase) noexcept;
} // namespace sorvane::engine
