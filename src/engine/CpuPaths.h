#pragma once

/** Some hot loops are built twice: once for the baseline processor and once with AVX2 (without FMA, so every
    operation rounds exactly as in the baseline build and both give the same bits). SORVANE_AVX2 marks the wider
    build of a function; useAvx2Paths() says at run time which build to call. */
#if defined(__GNUC__) && defined(__x86_64__)
 #define SORVANE_AVX2_PATHS 1
 #define SORVANE_AVX2 __attribute__ ((target ("avx2")))
#else
 #define SORVANE_AVX2_PATHS 0
 #define SORVANE_AVX2
#endif

/** Forces a helper to be inlined into each build of its caller, so that the AVX2 build's copy uses AVX2 too. */
#if defined(__GNUC__)
 #define SORVANE_INLINE inline __attribute__ ((always_inline))
#else
 #define SORVANE_INLINE inline
#endif

namespace sorvane::engine
{
/** True when the processor and the operating system run AVX2 and the wider builds have not been turned off. Any
    thread; the processor is asked once. */
bool useAvx2Paths() noexcept;

/** Turns the wider builds off (false) or back on where the processor has them; for comparing the two builds. Any
    thread, but not while a render is running. */
void allowAvx2Paths (bool allowed) noexcept;
} // namespace sorvane::engine
