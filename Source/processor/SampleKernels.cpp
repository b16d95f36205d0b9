#include "processor/SampleKernels.h"

#include <bit>
#include <cstdint>

#include "VectorClones.h"

namespace tessival::samples
{
TESSIVAL_VECTOR_CLONES
void silenceNonFinite (float* x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = (std::bit_cast<std::uint32_t> (x[i]) & 0x7fffffffu) < 0x7f800000u ? x[i] : 0.0f;
}

TESSIVAL_VECTOR_CLONES
void mixInGains (float* x, const float* gain, int n, float compensation, float wet, float outputGain) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = mixed (x[i], gain[i], compensation, wet, outputGain);
}

TESSIVAL_VECTOR_CLONES
void average (const float* a, const float* b, float* average, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        average[i] = (a[i] + b[i]) * 0.5f;
}
} // namespace tessival::samples
