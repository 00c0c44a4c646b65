#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace sorvane::engine
{
/** A set of MIDI notes 0..127 as two 64-bit words (bit n % 64 of word n / 64 is note n). Plain value; any thread
    that owns it; never allocates. Notes outside 0..127 are ignored. */
struct NoteSet
{
    std::array<std::uint64_t, 2> words {};

    void add (int note) noexcept
    {
        if (inRange (note))
            words[(std::size_t) (note >> 6)] |= bit (note);
    }

    void remove (int note) noexcept
    {
        if (inRange (note))
            words[(std::size_t) (note >> 6)] &= ~bit (note);
    }

    bool contains (int note) const noexcept { return inRange (note) && (words[(std::size_t) (note >> 6)] & bit (note)) != 0; }
    bool empty() const noexcept { return (words[0] | words[1]) == 0; }
    void clear() noexcept { words = {}; }

    /** Calls f (note) for every note in the set, lowest first. f may change this set. */
    template <typename Function>
    void forEachLowestFirst (Function&& f) const
    {
        const auto copy = words;
        for (int half = 0; half < 2; ++half)
            for (auto w = copy[(std::size_t) half]; w != 0; w &= w - 1)
                f (half * 64 + std::countr_zero (w));
    }

private:
    static constexpr bool inRange (int note) noexcept { return note >= 0 && note < 128; }
    static constexpr std::uint64_t bit (int note) noexcept { return std::uint64_t { 1 } << (note & 63); }
};
} // namespace sorvane::engine
