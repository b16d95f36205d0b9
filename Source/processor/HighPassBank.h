#pragma once

#include <array>
#include <vector>

#include "processor/HighPassFilter.h"

namespace tessival
{
/*  The same second-order high-pass on several channels of float audio in place, four channels to
    a vector. Two samples are taken per step with the recurrence unrolled (the state after two
    samples straight from the state before), which halves the chain of dependent operations from
    one sample to the next; the result is the transposed direct form II of HighPassFilter up to
    double-precision rounding. Steps are paired by the count of samples filtered since prepare,
    not by block, so the output does not depend on how the audio is cut into blocks: a pair that
    a block boundary splits is finished in the next block. A non-finite
    input passes through without entering the state, as in HighPassFilter.
    Allocates only in prepare.
*/
class HighPassBank
{
public:
    void prepare (int numChannels, const HighPassCoefficients& coefficients);
    void reset() noexcept;

    // Channels beyond those prepared are left alone.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    static constexpr int lanes = 4;

    struct Lanes
    {
        std::array<double, lanes> s1 {}, s2 {};
        std::array<double, lanes> pendingInput {}; // the first sample of a pair the block ended inside
    };

private:
    HighPassCoefficients coefficients;
    std::vector<Lanes> groups;
    int preparedChannels = 0;
    bool oddPhase = false; // an odd number of samples filtered so far
};
} // namespace tessival
