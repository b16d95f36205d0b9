// The vector kernels of the signal path against the plain formulation they replace, over
// silence, full scale, noise, exact zeros and (where the kernel sees them) non-finite samples.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <juce_core/juce_core.h>

#include "processor/DetectorKernels.h"
#include "processor/FollowerBank.h"
#include "processor/HighPassBank.h"
#include "processor/SampleKernels.h"
#include "processor/TimeCoefficients.h"

using namespace tessival;

namespace
{
// Sample rate for the follower coefficients and the high-pass design.
constexpr double rate = 48000.0;

// A detector signal with everything the half-wave gates distinguish: both signs, exact zeros
// (single and in runs of silence), full-scale stretches and quiet noise.
std::vector<double> detectorSignal (int length, int seed)
{
    juce::Random random (seed);
    std::vector<double> v ((std::size_t) length);
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        // Sections of 700 samples cycle through quiet noise at 1 %, full noise with about one
        // sample in five exactly zero, digital silence, and full-scale ±1; the fixed seed makes
        // every run see the same signal.
        const auto section = (i / 700) % 4;
        const auto noise = 2.0 * random.nextDouble() - 1.0;
        v[i] = section == 0 ? noise * 0.01 : section == 1 ? (random.nextInt (5) == 0 ? 0.0 : noise) : section == 2 ? 0.0 : noise / std::abs (noise);
    }
    return v;
}

// Detector input as the engine prepares it: each sample's magnitude and its level in dB from the
// same finishing kernel.
struct Levels
{
    std::vector<double> level, levelDb;

    explicit Levels (const std::vector<double>& signal) : level (signal.size()), levelDb (signal.size())
    {
        for (std::size_t i = 0; i < signal.size(); ++i)
            level[i] = std::abs (signal[i]);
        detector::finishLevels (level.data(), nullptr, 0.0, levelDb.data(), (int) level.size());
    }
};

// One bank's followers, references and outputs, run chunk by chunk as the engine does.
struct BankRun
{
    // Two follower pairs, each with a primary and a secondary follower, start at the detector
    // floor, as do the four references; each blended vector takes one output per sample for one
    // pair.
    std::array<FollowerPair, 2> pairs;
    std::array<double, 4> reference {};
    std::vector<float> blended0, blended1;

    explicit BankRun (std::size_t length) : blended0 (length), blended1 (length)
    {
        pairs[0].setToFloor();
        pairs[1].setToFloor();
        reference.fill (detectorFloorDb);
    }

    // Points every array start samples in, so consecutive chunks fill the same buffers, and passes
    // start's position within a stretch of FollowerBank::stretchLength samples so the stretch
    // pattern carries across chunk boundaries.
    FollowerBank::Block block (const Levels& side0, const Levels& side1, const std::vector<double>& signal0,
                               const std::vector<double>& signal1, std::size_t start, int length, FollowerBank::Gate gate)
    {
        return { { &pairs[0], &pairs[1] },
                 { { { &side0.level[start], &side0.levelDb[start] }, { &side1.level[start], &side1.levelDb[start] } } },
                 { &signal0[start], &signal1[start] },
                 length,
                 (int) (start % FollowerBank::stretchLength),
                 &reference,
                 gate,
                 { &blended0[start], &blended1[start] } };
    }

    // Equality over everything a run leaves: both followers' dB states, the references and every
    // blended output, all compared exactly.
    bool operator== (const BankRun& other) const
    {
        auto same = [] (const FollowerPair& a, const FollowerPair& b) {
            return a.primary.decibels == b.primary.decibels && a.secondary.decibels == b.secondary.decibels;
        };
        return same (pairs[0], other.pairs[0]) && same (pairs[1], other.pairs[1]) && reference == other.reference
            && blended0 == other.blended0 && blended1 == other.blended1;
    }
};
} // namespace

// processHalfWaves steps a nonNegative-gated and a nonPositive-gated bank in one pass; each must
// match, bit for bit, the same bank run alone through process.
TEST (VectorKernels, HalfWaveBanksSteppedTogetherMatchTwoGatedBanksExactly)
{
    constexpr int length = 11000;
    const auto signal0 = detectorSignal (length, 1), signal1 = detectorSignal (length, 2);
    const Levels side0 (signal0), side1 (signal1);

    struct Times
    {
        double attackMs, releaseMs, release2Ms;
    };
    // Slow, fast, and zero-attack timings with a release2 much longer than the release, each with
    // attack and release stepped linearly or in dB: twelve runs in all.
    for (const auto times : { Times { 25.0, 250.0, 50.0 }, Times { 0.1, 3.0, 0.06 }, Times { 0.0, 40.0, 2500.0 } })
        for (auto attackInDb : { false, true })
            for (auto releaseInDb : { false, true })
            {
                SCOPED_TRACE (std::to_string (times.attackMs) + "/" + std::to_string (times.releaseMs) + " ms, "
                              + (attackInDb ? "attack dB" : "attack lin") + (releaseInDb ? ", release dB" : ", release lin"));
                const FollowerTiming timing { followerCoefficient (times.attackMs, rate), followerCoefficient (times.releaseMs, rate),
                                              followerCoefficient (times.release2Ms, rate), attackInDb, releaseInDb };
                AmplitudeStepTables tables;
                tables.prepareFor (timing);

                // Four independent runs over the same inputs: two stepped together, two alone.
                BankRun positive (length), negative (length), positiveAlone (length), negativeAlone (length);
                // Chunks of odd lengths, so that stretches run across chunk boundaries.
                for (std::size_t start = 0; start < (std::size_t) length;)
                {
                    // 256 samples when start is a multiple of 3, else 37: start goes 0, 256, 293,
                    // 330, 586, and so on, and the last chunk is cut to what remains.
                    const auto chunk = (int) std::min<std::size_t> (start % 3 == 0 ? 256 : 37, (std::size_t) length - start);
                    using enum FollowerBank::Gate;
                    FollowerBank::processHalfWaves (positive.block (side0, side1, signal0, signal1, start, chunk, nonNegative),
                                                    negative.block (side0, side1, signal0, signal1, start, chunk, nonPositive), timing,
                                                    tables, 0.3f);
                    FollowerBank::process (positiveAlone.block (side0, side1, signal0, signal1, start, chunk, nonNegative), timing,
                                           tables, 0.3f);
                    FollowerBank::process (negativeAlone.block (side0, side1, signal0, signal1, start, chunk, nonPositive), timing,
                                           tables, 0.3f);
                    start += (std::size_t) chunk;
                    // Compared after every chunk, so a divergence is reported at the first chunk
                    // where it appears.
                    ASSERT_TRUE (positive == positiveAlone) << start;
                    ASSERT_TRUE (negative == negativeAlone) << start;
                }
            }
}

TEST (VectorKernels, DetectorLevelsInDecibelsAreTheOneAtATimeConversion)
{
    // Edge levels: zero, far below the floor, the floor and the next double above it, unity, √2
    // and the next double above it, and a very large level.
    std::vector<double> levels { 0.0, 1e-30, detectorFloorLinear, std::nextafter (detectorFloorLinear, 1.0), 1.0, std::sqrt (2.0),
                                 std::nextafter (std::sqrt (2.0), 2.0), 8.5e40 };
    // Plus a geometric sweep in 1.73 % steps over 47 decades, about 6,300 levels.
    for (double level = 1e-6; level < 1e41; level *= 1.0173)
        levels.push_back (level);

    auto floored = levels;
    std::vector<double> db (levels.size());
    detector::finishLevels (floored.data(), nullptr, 0.0, db.data(), (int) levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        // The same arithmetic; only the fused multiply-adds of a vector build may round differently.
        const auto expected = levelToDb (std::max (levels[i], detectorFloorLinear));
        ASSERT_NEAR (db[i], expected, 1e-12) << levels[i];
        // A level at or below the floor must give exactly the floor value, not merely a close one.
        if (expected == detectorFloorDb)
        {
            ASSERT_EQ (db[i], detectorFloorDb) << levels[i];
        }
    }
}

namespace
{
// Audio the gain loops see: silence, full scale, noise, and the zeros a broken sample leaves.
std::vector<float> audio (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> x ((std::size_t) length);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const auto noise = 2.0f * random.nextFloat() - 1.0f;
        // Blocks of 50 samples cycle through exact zeros, full-scale ±1, and two blocks of noise
        // in which every third sample is scaled to 1e-4 and the rest to 0.7.
        switch ((i / 50) % 4)
        {
            case 0: x[i] = 0.0f; break;
            case 1: x[i] = noise > 0.0f ? 1.0f : -1.0f; break;
            default: x[i] = noise * (i % 3 == 0 ? 1e-4f : 0.7f); break;
        }
    }
    return x;
}

std::vector<float> gains (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> g ((std::size_t) length);
    for (auto& v : g)
        v = random.nextInt (7) == 0 ? 0.0f : 4.0f * random.nextFloat();
    return g;
}

void expectClose (float actual, double expected, const std::string& where)
{
    // Float output against a double reference: a relative tolerance of 1e-6 with an absolute 1e-6
    // for values near zero.
    ASSERT_NEAR (actual, expected, 1e-6 + std::abs (expected) * 1e-6) << where;
}
} // namespace

TEST (VectorKernels, MidAndSideInOnePassAreTheScaledSumAndDifference)
{
    constexpr int length = 203; // not a whole number of vectors
    auto left = audio (length, 7), right = audio (length, 8);
    // What the kernel must still take as silence, and the float range's ends.
    left[60] = std::numeric_limits<float>::quiet_NaN();
    right[61] = std::numeric_limits<float>::infinity();
    left[62] = right[62] = -std::numeric_limits<float>::infinity();
    // The float maximum times the largest gain is about 8.5e40, finite in double, so it must pass
    // through scaled rather than be zeroed.
    left[63] = std::numeric_limits<float>::max();
    right[64] = -std::numeric_limits<float>::max();
    // The smallest denormal scaled by 0.00398 is still nonzero in double.
    left[65] = right[66] = std::numeric_limits<float>::denorm_min();

    // The reference multiplies in double and turns any non-finite product into 0, so NaN and
    // infinite inputs count as silence.
    auto scaled = [] (double gain, float x) { return std::isfinite (gain * x) ? gain * x : 0.0; };
    // Unity, 10^(48/20) and about 10^(−48/20); with sideIsMid the side output is a copy of the
    // mid.
    for (const auto gain : { 1.0, 251.18864315095797, 0.00398 })
        for (const auto sideIsMid : { false, true })
            for (const auto n : { length, 7, 1 })
            {
                // Prefilled with −1 so that any write past n samples shows up.
                std::vector<double> mid (length, -1.0), side (length, -1.0);
                detector::midAndSideOf (left.data(), right.data(), gain, sideIsMid, mid.data(), side.data(), n);
                for (std::size_t i = 0; i < (std::size_t) length; ++i)
                {
                    const auto l = scaled (gain, left[i]), r = scaled (gain, right[i]);
                    const auto inBlock = i < (std::size_t) n;
                    // The same arithmetic in the same order: equal to the bit.
                    ASSERT_EQ (mid[i], inBlock ? (l + r) * 0.5 : -1.0) << i << " gain " << gain << ", " << n << " samples";
                    ASSERT_EQ (side[i], inBlock ? (sideIsMid ? (l + r) * 0.5 : (l - r) * 0.5) : -1.0) << i << " gain " << gain;
                }
            }
}

TEST (VectorKernels, GainLoopsGiveThePlainWetDryFormula)
{
    constexpr int length = 203; // not a whole number of vectors
    const auto x = audio (length, 3), right = audio (length, 4);
    const auto g0 = gains (length, 5), g1 = gains (length, 6);

    // Unity, a partial mix with compensation and gain, and fully dry, where the detector gains
    // must have no effect.
    for (const samples::StageMix mix : { samples::StageMix { 1.0f, 1.0f, 1.0f }, samples::StageMix { 0.35f, 1.4f, 0.5f },
                                         samples::StageMix { 0.0f, 2.0f, 3.0f } })
    {
        const double w = mix.wet, gc = mix.compensation, out = mix.outputGain;
        const auto where = "wet " + std::to_string (w) + ", compensation " + std::to_string (gc) + ", out " + std::to_string (out);
        // Crossfade between the dry sample and the sample times detector gain and compensation,
        // then the output gain.
        auto plain = [&] (double v, double g) { return ((1.0 - w) * v + w * v * g * gc) * out; };

        auto mixed = x;
        samples::mixInGains (mixed.data(), g0.data(), length, mix);
        auto halfWaves = x;
        samples::mixInHalfWaveGains (halfWaves.data(), g0.data(), g1.data(), length, mix);
        for (std::size_t i = 0; i < (std::size_t) length; ++i)
        {
            expectClose (mixed[i], plain (x[i], g0[i]), where);
            // Half-wave mixing takes g0 for samples at or above zero and g1 for negative ones.
            expectClose (halfWaves[i], plain (x[i], x[i] >= 0.0f ? g0[i] : g1[i]), where);
        }

        for (int solo : { 0, 1, 2 })
        {
            auto l = x, r = right;
            // Solo 0 rebuilds left = M + S and right = M − S from the separately gained mid and
            // side, solo 1 sends the mid alone to both channels, and solo 2 sends side to left and
            // its negation to right.
            samples::mixMidSide (l.data(), r.data(), g0.data(), g1.data(), length, mix, solo);
            for (std::size_t i = 0; i < (std::size_t) length; ++i)
            {
                // Mid and side are rebuilt in double from the unmodified input copies.
                const auto m = ((double) x[i] + right[i]) * 0.5, s = ((double) x[i] - right[i]) * 0.5;
                const auto mWet = (1.0 - w) * m + w * m * g0[i] * gc, sWet = (1.0 - w) * s + w * s * g1[i] * gc;
                const auto expectedLeft = solo == 2 ? sWet * out : solo == 1 ? mWet * out : (mWet + sWet) * out;
                const auto expectedRight = solo == 2 ? -sWet * out : solo == 1 ? mWet * out : (mWet - sWet) * out;
                expectClose (l[i], expectedLeft, where + ", solo " + std::to_string (solo));
                expectClose (r[i], expectedRight, where + ", solo " + std::to_string (solo));
            }
        }
    }
}

// While wet/dry, compensation or output gain ramps, each sample mixes with its own values:
// exactly what the steady loops give for those values, sample by sample.
TEST (VectorKernels, RampedGainLoopsMixEachSampleAsTheSteadyLoopsWould)
{
    constexpr int length = 203;
    const auto x = audio (length, 3), right = audio (length, 4);
    const auto g0 = gains (length, 5), g1 = gains (length, 6);
    std::vector<float> wet ((std::size_t) length), compensation ((std::size_t) length), out ((std::size_t) length);
    for (std::size_t i = 0; i < (std::size_t) length; ++i)
    {
        // Across the block wet falls from 1 towards 0, compensation rises from 1 towards 4, and
        // output gain from 0.25 towards 1.25.
        wet[i] = 1.0f - (float) i / length;
        compensation[i] = 1.0f + 3.0f * (float) i / length;
        out[i] = 0.25f + (float) i / length;
    }
    // Per-sample arrays; at(i) yields the steady mix for sample i.
    const samples::VaryingMix ramp { wet.data(), compensation.data(), out.data() };

    auto mixed = x, halfWaves = x;
    samples::mixInGains (mixed.data(), g0.data(), length, ramp);
    samples::mixInHalfWaveGains (halfWaves.data(), g0.data(), g1.data(), length, ramp);
    // One copy per solo mode, since mixMidSide works in place.
    std::array<std::vector<float>, 3> left { x, x, x }, rightOut { right, right, right };
    for (int solo : { 0, 1, 2 })
        samples::mixMidSide (left[(std::size_t) solo].data(), rightOut[(std::size_t) solo].data(), g0.data(), g1.data(), length, ramp, solo);

    for (int i = 0; i < length; ++i)
    {
        const auto k = (std::size_t) i;
        const auto steady = ramp.at (i);
        // Runs a steady loop on one sample with that sample's mix; the ramped loops must match it
        // exactly.
        auto one = [&] (auto&& loop) {
            auto v = x[k];
            loop (&v, steady);
            return v;
        };
        EXPECT_EQ (mixed[k], one ([&] (float* v, auto m) { samples::mixInGains (v, &g0[k], 1, m); })) << i;
        EXPECT_EQ (halfWaves[k], one ([&] (float* v, auto m) { samples::mixInHalfWaveGains (v, &g0[k], &g1[k], 1, m); })) << i;
        for (int solo : { 0, 1, 2 })
        {
            auto l = x[k], r = right[k];
            samples::mixMidSide (&l, &r, &g0[k], &g1[k], 1, steady, solo);
            EXPECT_EQ (left[(std::size_t) solo][k], l) << i << ", solo " << solo;
            EXPECT_EQ (rightOut[(std::size_t) solo][k], r) << i << ", solo " << solo;
        }
    }
}

// While the release2 weight ramps, each sample blends its two followers with its own weight.
TEST (VectorKernels, ARampingRelease2WeightBlendsEachSampleWithItsOwnWeight)
{
    constexpr int length = 3000;
    const auto signal0 = detectorSignal (length, 7), signal1 = detectorSignal (length, 8);
    const Levels side0 (signal0), side1 (signal1);
    // Attack stepped linearly, release in dB, with a release2 of 8 ms against a release of 400 ms.
    const FollowerTiming timing { followerCoefficient (5.0, rate), followerCoefficient (400.0, rate), followerCoefficient (8.0, rate), false, true };
    AmplitudeStepTables tables;
    tables.prepareFor (timing);

    std::vector<float> weights ((std::size_t) length);
    // Weights ramp from 0 towards 1 over the run.
    for (std::size_t i = 0; i < weights.size(); ++i)
        weights[i] = (float) i / length;

    BankRun primaryOnly (length), secondaryOnly (length), ramped (length);
    // Chunks of odd lengths too, so that a chunk ends inside a pair of samples.
    for (std::size_t start = 0, chunks = 0; start < (std::size_t) length; ++chunks)
    {
        const auto chunk = (int) std::min<std::size_t> (chunks % 2 == 0 ? 256 : 37, (std::size_t) length - start);
        using enum FollowerBank::Gate;
        // Weight 0 gives the primary follower alone and 1 the secondary alone; the ramped bank
        // must give the per-sample blend of these two.
        FollowerBank::process (primaryOnly.block (side0, side1, signal0, signal1, start, chunk, always), timing, tables, 0.0f);
        FollowerBank::process (secondaryOnly.block (side0, side1, signal0, signal1, start, chunk, always), timing, tables, 1.0f);
        auto block = ramped.block (side0, side1, signal0, signal1, start, chunk, always);
        // Per-sample weights take the place of the steady 0.5.
        block.release2Weights = weights.data() + start;
        FollowerBank::process (block, timing, tables, 0.5f);
        start += (std::size_t) chunk;
    }

    for (std::size_t i = 0; i < (std::size_t) length; ++i)
    {
        const double w = weights[i];
        // 1e-4 allows for the float outputs each side of the comparison.
        EXPECT_NEAR (ramped.blended0[i], (1.0 - w) * primaryOnly.blended0[i] + w * secondaryOnly.blended0[i], 1e-4) << i;
        EXPECT_NEAR (ramped.blended1[i], (1.0 - w) * primaryOnly.blended1[i] + w * secondaryOnly.blended1[i], 1e-4) << i;
    }
}

TEST (VectorKernels, HighPassBankFollowsTheOneChannelFilterForAnyChannelsAndBlocks)
{
    constexpr int length = 4000;
    // Butterworth high-pass at 20 Hz for 48 kHz, shared by the reference filters and the bank.
    const auto coefficients = HighPassCoefficients::butterworth (rate, 20.0);
    for (int channels : { 1, 2, 3, 6 })
    {
        std::vector<std::vector<float>> input;
        for (int ch = 0; ch < channels; ++ch)
            input.push_back (audio (length, 10 + ch));
        // A broken sample passes and leaves the state as it was.
        input[0][1234] = std::numeric_limits<float>::quiet_NaN();
        // With one channel both broken samples land in the same channel.
        input[(std::size_t) channels - 1][2345] = std::numeric_limits<float>::infinity();

        std::vector<std::vector<float>> reference;
        for (const auto& channel : input)
        {
            // Reference: a fresh single-channel filter per channel, fed one sample at a time.
            HighPassFilter filter;
            filter.setCoefficients (coefficients);
            auto& y = reference.emplace_back (channel.size());
            for (std::size_t i = 0; i < channel.size(); ++i)
                y[i] = (float) filter.process (channel[i]);
        }

        std::vector<float> wholeBlock;
        // First the whole length in one block, then blocks of 1, 7 and 512; 4000 is a multiple of
        // neither 7 nor 512, so the last block is short.
        for (int blockSize : { length, 1, 7, 512 })
        {
            SCOPED_TRACE (std::to_string (channels) + " channels, block " + std::to_string (blockSize));
            auto output = input;
            // A fresh bank per block size, prepared for the channel count before any block.
            HighPassBank bank;
            bank.prepare (channels, coefficients);
            for (int start = 0; start < length; start += blockSize)
            {
                std::vector<float*> pointers;
                for (auto& channel : output)
                    pointers.push_back (channel.data() + start);
                bank.process (pointers.data(), channels, std::min (blockSize, length - start));
            }

            for (std::size_t ch = 0; ch < (std::size_t) channels; ++ch)
                for (std::size_t i = 0; i < (std::size_t) length; ++i)
                {
                    // Where the reference is not finite, only whether each sample is NaN must
                    // agree.
                    if (! std::isfinite (reference[ch][i]))
                        ASSERT_EQ (std::isnan (output[ch][i]), std::isnan (reference[ch][i])) << i;
                    else
                        ASSERT_NEAR (output[ch][i], reference[ch][i], 1e-6) << ch << " " << i;
                }
            // Blocks never change a sample.
            if (wholeBlock.empty())
                wholeBlock = output[0];
            // Channel 0 must be bit-identical to the whole-block run, with NaN matching NaN.
            ASSERT_TRUE (std::equal (wholeBlock.begin(), wholeBlock.end(), output[0].begin(),
                                     [] (float a, float b) { return a == b || (std::isnan (a) && std::isnan (b)); }));
        }
    }
}
