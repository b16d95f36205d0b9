#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

namespace tessival
{
#if JUCE_USE_SSE_INTRINSICS
/*  Denormals flush to zero for a block, as with juce::ScopedNoDenormals, but the control and
    status register is written only when the host has not set the flags already (DAW hosts
    do): a write costs as much as a few samples' processing, and a block takes two.
*/
class ScopedFlushDenormals
{
public:
    static constexpr unsigned int flags = 0x8040; // denormals are zero, flush to zero

    ScopedFlushDenormals() noexcept
    {
        if ((saved & flags) != flags)
        {
            _mm_setcsr (saved | flags);
            changed = true;
        }
    }

    ~ScopedFlushDenormals() noexcept
    {
        if (changed)
            _mm_setcsr (saved);
    }

private:
    const unsigned int saved = _mm_getcsr();
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedFlushDenormals)
};
#else
// Elsewhere the framework's guard, which writes the register at every block.
using ScopedFlushDenormals = juce::ScopedNoDenormals;
#endif
} // namespace tessival
