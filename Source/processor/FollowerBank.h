#pragma once

#include <array>

#include "processor/AmplitudeStepTable.h"
#include "processor/EnvelopeFollower.h"

namespace tessival
{
// The tables a block's amplitude-domain steps read; rebuilt only when a coefficient changes.
struct AmplitudeStepTables
{
    AmplitudeStepTable attack, release, release2;

    void prepareFor (const FollowerTiming& timing) noexcept;
};

/*  Two follower pairs, four followers, stepped together sample by sample, one vector lane each.

    Each lane's step is a cubic in dB whose coefficients are worked out ahead for a stretch of
    samples, from the lane's level at the stretch's start: a dB-domain step is exactly linear,
    an amplitude-domain step comes from the nearest point of an AmplitudeStepTable. What remains
    from one sample to the next is a handful of multiply-adds and two selections, in every lane at
    once and without a branch. Should a lane drift too far from the level its coefficients were
    chosen for (a jump of tens of dB, very short times), the stretch is stepped again with the
    maths written out (EnvelopeFollower::step).
*/
class FollowerBank
{
public:
    static constexpr int maxLength = 256;
    // Coefficients are chosen for stretches of this many samples. Stretches are counted from the
    // start of playback, not of the block, so that the output does not depend on how a host
    // cuts the audio into blocks.
    static constexpr int stretchLength = 16;

    struct Input
    {
        const double* level = nullptr;   // amplitude
        const double* levelDb = nullptr; // levelToDb (level)
    };

    // Which samples update the followers: all, or (asymmetric mode) those whose detector signal
    // is >= 0 or <= 0.
    enum class Gate
    {
        always,
        nonNegative,
        nonPositive
    };

    struct Block
    {
        std::array<FollowerPair*, 2> pairs;
        std::array<Input, 2> input;
        std::array<const double*, 2> signal {}; // for the gates
        int length = 0;                         // up to maxLength
        int stretchPhase = 0;                   // samples since the current stretch began
        // Per lane, the level the current stretch's coefficients are chosen from; kept between blocks.
        std::array<double, 4>* reference = nullptr;
        Gate gate = Gate::always;
        std::array<float*, 2> blended;          // out: each pair's blended level in dB, per sample
        // The release2 weight at each sample, while it ramps; otherwise the one given for the block.
        const float* release2Weights = nullptr;
    };

    static void process (const Block& block, const FollowerTiming& timing, const AmplitudeStepTables& tables,
                         float release2Weight) noexcept;
    // Asymmetric mode's two banks, gated nonNegative and nonPositive, on the same input, signal,
    // length and phase: exactly what two calls of process would give, in little more than the
    // time of one.
    static void processHalfWaves (const Block& positive, const Block& negative, const FollowerTiming& timing,
                                  const AmplitudeStepTables& tables, float release2Weight) noexcept;
};
} // namespace tessival
