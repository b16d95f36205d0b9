/*
 * Runs a dynamics processor's detection and gain stages over a block, in chunks of at most
 * chunkLength samples. prepare builds the per-layout state: the channel pairs, where each channel
 * takes its gain, the detector's weight vectors, the low-cut filters, and the mean-square and
 * follower states. It must run before the process calls, and setLowCut must run after it because
 * prepare creates the filters. The stereo stage passes each chunk through detect, follow,
 * computeGains, takeStereoFrames and applyStereoGains, which hand their data on through the shared
 * stereoChunk scratch. The mid/side stage reuses that scratch, gathers mid and side gains for the
 * whole block, completes the analysis frames the feed holds pending, and then mixes the gains into
 * each pair. Follower levels, phases and references carry over from one block to the next.
 */
#include "processor/DynamicsEngine.h"

#include "processor/DetectorKernels.h"
#include "processor/GainComputer.h"
#include "processor/SampleKernels.h"

namespace tessival
{
namespace
{
// The weight an eligible unpaired channel carries into each of the two detector sides; see
// prepareDetectorWeights.
constexpr double unpairedWeight = 0.707;

// The release2 weights of the samples from `start` on, while the weight ramps.
const float* release2WeightsFrom (const StageSettings& s, int start) noexcept
{
    // The weights are offset by the chunk's start, so that index 0 is the chunk's first sample.
    // With no ramp the result is null.
    return s.release2Weights != nullptr ? s.release2Weights + start : nullptr;
}

} // namespace

void DynamicsEngine::prepare (double newHostRate, int maxSamplesPerBlock, const juce::AudioChannelSet& mainLayout,
                              int sidechainChannels)
{
    hostRate = newHostRate;
    roles = channelRolesOf (mainLayout);
    pairs = channelPairsOf (mainLayout);
    numMainChannels = mainLayout.size();

    // Marks every channel that belongs to a pair, which isEligibleUnpaired relies on to keep
    // paired channels out of its role checks.
    paired.assign ((std::size_t) numMainChannels, false);
    for (auto [l, r] : pairs)
        paired[(std::size_t) l] = paired[(std::size_t) r] = true;

    // Left channels of pairs take side 0's gain and right channels take side 1's. Any channel left
    // at none is never touched by applyStereoGains.
    gainSources.assign ((std::size_t) numMainChannels, GainSource::none);
    for (auto [l, r] : pairs)
    {
        gainSources[(std::size_t) l] = GainSource::side0;
        gainSources[(std::size_t) r] = GainSource::side1;
    }
    // This runs after the pair loop, so a centre, LFE or other role takes the average of both
    // sides' gains whatever the pair loop set.
    for (std::size_t ch = 0; ch < roles.size(); ++ch)
        if (roles[ch] == ChannelRole::centre || roles[ch] == ChannelRole::lfe || roles[ch] == ChannelRole::other)
            gainSources[ch] = GainSource::average;

    // There are at least as many detector lanes as either the main or the sidechain channels, and
    // never fewer than one, because detect indexes channelSamples and the weights by detector
    // channel.
    const auto detectorChannels = std::max ({ numMainChannels, sidechainChannels, 1 });
    channelSamples.assign ((std::size_t) detectorChannels * chunkLength, 0.0);
    weightB.assign ((std::size_t) detectorChannels, 0.0);
    weightA.assign ((std::size_t) detectorChannels, 0.0);
    counted.assign ((std::size_t) detectorChannels, false);
    // The weights were just zeroed, so the cache key is reset to make the next
    // prepareDetectorWeights rebuild them.
    weightsKey = {};

    for (auto& rate : rates)
    {
        rate.mainLowCut.assign ((std::size_t) numMainChannels, {});
        rate.sidechainLowCut.assign ((std::size_t) std::max (sidechainChannels, 1), {});
        rate.channelRms.assign ((std::size_t) detectorChannels, {});
        rate.rmsB = rate.rmsA = rate.rmsMid = rate.rmsSide = {};
    }

    // Each follower starts from the detector floor, matching the references set to detectorFloorDb
    // below.
    for (auto* pair : { &levels.symmetric[0], &levels.symmetric[1], &levels.positive[0], &levels.positive[1],
                        &levels.negative[0], &levels.negative[1], &levels.mid, &levels.side })
        pair->setToFloor();
    followerPhase = midSidePhase = 0;
    for (auto& reference : followerReferences)
        reference.fill (detectorFloorDb);
    midSideReferences.fill (detectorFloorDb);
    for (auto& pair : mirroredSide0)
        pair.setToFloor();

    // The mid/side gains start at unity and hold one value per sample of the block. growFor
    // enlarges them when a block is longer than this.
    midGains.assign ((std::size_t) std::max (maxSamplesPerBlock, 1) * 8, 1.0f);
    sideGains.assign (midGains.size(), 1.0f);
}

void DynamicsEngine::setLowCut (float frequencyHz) noexcept
{
    // A request at or below 9.01 Hz sets a 1 Hz corner instead of the requested one.
    const auto corner = frequencyHz > 9.01f ? (double) frequencyHz : 1.0;

    for (int r = 0; r < numRates; ++r)
    {
        // Each rate needs its own coefficients, because its filters run at hostRate times that
        // rate's factor.
        const auto coefficients = HighPassCoefficients::butterworth (hostRate * rateFactor (r), corner);
        auto& rate = rates[(std::size_t) r];
        for (auto& filter : rate.mainLowCut)
            filter.setCoefficients (coefficients);
        for (auto& filter : rate.sidechainLowCut)
            filter.setCoefficients (coefficients);
        rate.midLowCut.setCoefficients (coefficients);
        rate.sideLowCut.setCoefficients (coefficients);
    }
}

bool DynamicsEngine::isEligibleUnpaired (int channel, const StageSettings& s) const noexcept
{
    // A channel in a pair always feeds through its pair's weights, never as an unpaired channel.
    if (paired[(std::size_t) channel])
        return false;

    switch (roles[(std::size_t) channel])
    {
        case ChannelRole::centre: return s.centreFeeds;
        case ChannelRole::lfe: return s.lfeFeeds;
        case ChannelRole::other: return true;
        // Unpaired side channels never feed the detector.
        case ChannelRole::leftSide:
        case ChannelRole::rightSide: return false;
    }
    return false;
}

void DynamicsEngine::prepareDetectorWeights (int numDetectorChannels, const StageSettings& s) noexcept
{
    const WeightsKey key { numDetectorChannels, s.external, s.centreFeeds, s.lfeFeeds };
    // std::exchange stores the new key and returns the old one, so the weights are rebuilt only
    // when the channel count or a feed option changes.
    if (std::exchange (weightsKey, key) == key)
        return;

    std::fill (weightB.begin(), weightB.end(), 0.0);
    std::fill (weightA.begin(), weightA.end(), 0.0);
    std::fill (counted.begin(), counted.end(), false);

    if (s.external)
    {
        weightB[0] = 1.0;
        // A sidechain's channel 0 feeds side B and its channel 1 feeds side A. A mono sidechain
        // feeds both sides from channel 0: with one channel, weightB[0] and weightA[0] are both 1.
        weightA[numDetectorChannels >= 2 ? 1 : 0] = 1.0;
        // Every sidechain channel counts toward the loudest-channel link.
        std::fill (counted.begin(), counted.begin() + numDetectorChannels, true);
        return;
    }

    // Each pair's left channel feeds side B alone and its right channel feeds side A alone.
    for (auto [l, r] : pairs)
    {
        weightB[(std::size_t) l] = 1.0;
        weightA[(std::size_t) r] = 1.0;
        counted[(std::size_t) l] = counted[(std::size_t) r] = true;
    }

    for (int ch = 0; ch < numMainChannels; ++ch)
        if (isEligibleUnpaired (ch, s))
        {
            weightB[(std::size_t) ch] = weightA[(std::size_t) ch] = unpairedWeight;
            counted[(std::size_t) ch] = true;
        }
}

std::pair<int, int> DynamicsEngine::channelsToProcess (const juce::AudioBuffer<float>& detector,
                                                     const juce::AudioBuffer<float>& main) const noexcept
{
    // Clamps to the channel counts prepare sized for, so a buffer with extra channels never
    // indexes past the weights or the gain sources.
    return { std::min (detector.getNumChannels(), (int) weightB.size()), std::min (main.getNumChannels(), numMainChannels) };
}

void DynamicsEngine::processStereoStage (const juce::AudioBuffer<float>& detector, juce::AudioBuffer<float>& main,
                                         int numSamples, const StageSettings& s, AnalysisFeed& feed) noexcept
{
    const auto [numDetector, numChannels] = channelsToProcess (detector, main);
    if (numDetector <= 0 || numChannels <= 0)
        return;

    // The weights and step tables are made ready once per block, before any chunk reads them.
    prepareDetectorWeights (numDetector, s);
    stepTables.prepareFor (s.timing);
    auto& rate = rates[(std::size_t) s.rateIndex];
    // A sidechain and the main input keep separate filter states, so switching between them does
    // not carry one signal's filter history into the other.
    auto& lowCutBank = s.external ? rate.sidechainLowCut : rate.mainLowCut;
    const auto bothSides = numChannels >= 2;

    const float* const* in = detector.getArrayOfReadPointers();
    float* const* out = main.getArrayOfWritePointers();

    auto& chunk = stereoChunk;
    // The chunk's steps must run in this order. detect writes signal, level and levelDb; follow
    // turns them into blended; computeGains maps blended to gain; the frames read both; and only
    // then are the output samples changed.
    for (chunk.start = 0; chunk.start < numSamples; chunk.start += chunkLength)
    {
        chunk.length = std::min (chunkLength, numSamples - chunk.start);
        detect (in, numDetector, s, rate, lowCutBank, chunk);
        follow (chunk, bothSides, s);
        computeGains (chunk, bothSides, s);
        takeStereoFrames (feed, chunk, s);
        applyStereoGains (out, numChannels, chunk, s);
    }
}

// Settles copies of the followers and leaves the engine's own followers as they are.
FollowerLevels DynamicsEngine::followers() const noexcept
{
    auto settled = levels;
    settle (settled.symmetric[0], settled.symmetric[1]);
    settle (settled.positive[0], settled.positive[1]);
    settle (settled.negative[0], settled.negative[1]);
    settle (settled.mid, settled.side);
    return settled;
}

bool DynamicsEngine::eachChannelFeedsOneSide (int numDetector) const noexcept
{
    // True only for exactly two detector channels routed one to each side with weight 1, as for a
    // stereo pair or a stereo sidechain.
    return numDetector == 2 && weightB[0] == 1.0 && weightB[1] == 0.0 && weightA[0] == 0.0 && weightA[1] == 1.0;
}

// The channel mean squares must also match the side states exactly, so that reusing the sides'
// results gives the same numbers the per-channel path would.
bool DynamicsEngine::sidesAreTheChannels (int numDetector, const RateState& rate) const noexcept
{
    return eachChannelFeedsOneSide (numDetector) && counted[0] && counted[1] && rate.channelRms[0] == rate.rmsB
        && rate.channelRms[1] == rate.rmsA;
}

void DynamicsEngine::detect (const float* const* in, int numDetector, const StageSettings& s, RateState& rate,
                             std::vector<HighPassFilter>& lowCut, StereoChunk& chunk) noexcept
{
    const auto n = chunk.length;
    // Channels beyond the filter bank's size go unfiltered; with the low cut off, none are
    // filtered.
    const auto numFiltered = s.lowCutOn ? std::min (numDetector, (int) lowCut.size()) : 0;
    auto* b = chunk.signal[0].data();
    auto* a = chunk.signal[1].data();

    // Two detector channels that are the two sides, with mean squares in step with the sides':
    // each channel's level is then its side's, so neither needs working out twice, and the
    // channels are read straight into the sides.
    const auto sidesAreChannels = sidesAreTheChannels (numDetector, rate);
    // On the shortcut path each channel's samples go straight into its side's buffer. Otherwise
    // they go into that channel's own stretch of channelSamples.
    auto samplesOf = [&] (int channel) {
        if (sidesAreChannels)
            return channel == 0 ? b : a;
        return channelSamples.data() + (std::size_t) channel * chunkLength;
    };

    for (int j = 0; j < numDetector; ++j)
    {
        auto* v = samplesOf (j);
        detector::scale (in[j] + chunk.start, s.detectorGain, v, n);
        // Filtering goes sample by sample, because each output depends on the filter's state from
        // the sample before.
        if (j < numFiltered)
            for (int i = 0; i < n; ++i)
                v[i] = lowCut[(std::size_t) j].process (v[i]);
    }

    // On the general path the sides are rebuilt from zero as weighted sums of every channel with a
    // nonzero weight.
    if (! sidesAreChannels)
    {
        std::fill_n (b, n, 0.0);
        std::fill_n (a, n, 0.0);
        for (int j = 0; j < numDetector; ++j)
        {
            if (weightB[(std::size_t) j] != 0.0)
                detector::addWeighted (samplesOf (j), weightB[(std::size_t) j], b, n);
            if (weightA[(std::size_t) j] != 0.0)
                detector::addWeighted (samplesOf (j), weightA[(std::size_t) j], a, n);
        }
    }

    // followerPhase wraps at stretchLength, a multiple of 4, so its remainder stays the playback
    // position within a group of four. For example, 130 gives phase 2.
    const auto phase = followerPhase % 4;
    peakAndRmsOfSides (chunk, s, phase, rate.rmsB, rate.rmsA);

    // The loudest channel only matters when linked; the channels' mean squares run regardless.
    const auto linked = s.link > 0.0;
    // loudest is set and read only when linked.
    std::array<double, chunkLength> loudest;
    if (linked)
        std::fill_n (loudest.begin(), n, 0.0);
    if (sidesAreChannels)
    {
        // Copying the side states into the channel states keeps the two equal, so the shortcut
        // still holds on the next chunk.
        rate.channelRms[0] = rate.rmsB;
        rate.channelRms[1] = rate.rmsA;
        if (linked)
        {
            detector::raiseTo (chunk.level[0].data(), loudest.data(), n);
            detector::raiseTo (chunk.level[1].data(), loudest.data(), n);
        }
    }
    else
    {
        // With RMS off, rmsShare is 0, so peakAndRms ignores the meanSquare array that was never
        // written.
        const auto rmsShare = s.rmsActive ? s.rmsBlend : 0.0;
        std::array<double, chunkLength> meanSquare, level;
        // The per-channel mean squares advance on every chunk, linked or not, so their states stay
        // current for when linking turns on. Only counted channels can raise the loudest level.
        for (int j = 0; j < numDetector; ++j)
        {
            if (s.rmsActive)
                detector::meanSquares (samplesOf (j), s.rmsCoeff, phase, rate.channelRms[(std::size_t) j], meanSquare.data(), n);
            if (linked && counted[(std::size_t) j])
            {
                detector::peakAndRms (samplesOf (j), meanSquare.data(), rmsShare, level.data(), n);
                detector::raiseTo (level.data(), loudest.data(), n);
            }
        }
    }

    // Both sides are raised toward the same loudest level, at the link's share times 0.8, before
    // they are floored and converted to dB.
    for (std::size_t side = 0; side < 2; ++side)
        detector::finishLevels (chunk.level[side].data(), linked ? loudest.data() : nullptr, s.link, chunk.levelDb[side].data(), n);
}

void DynamicsEngine::peakAndRmsOfSides (StereoChunk& chunk, const StageSettings& s, int phase, detector::MeanSquare& rms0,
                                        detector::MeanSquare& rms1) noexcept
{
    // `phase` is the playback position within the mean squares' groups of four.
    static_assert (FollowerBank::stretchLength % 4 == 0);
    const auto n = chunk.length;
    // Zero when RMS is off, so the meanSquare arrays, left unwritten, are never read.
    const auto rmsShare = s.rmsActive ? s.rmsBlend : 0.0;
    std::array<double, chunkLength> meanSquare0, meanSquare1;
    if (s.rmsActive)
        detector::meanSquares (chunk.signal[0].data(), chunk.signal[1].data(), s.rmsCoeff, phase, rms0, rms1, meanSquare0.data(),
                               meanSquare1.data(), n);
    // Each side's level blends its peak with its RMS, and the result lands in chunk.level for
    // finishLevels.
    detector::peakAndRms (chunk.signal[0].data(), meanSquare0.data(), rmsShare, chunk.level[0].data(), n);
    detector::peakAndRms (chunk.signal[1].data(), meanSquare1.data(), rmsShare, chunk.level[1].data(), n);
}

FollowerBank::Block DynamicsEngine::bankBlock (std::array<FollowerPair*, 2> followerPairs, std::size_t secondSide,
                                              FollowerBank::Gate gate, int phase, std::array<double, 4>& references,
                                              StereoChunk& chunk, std::size_t firstTrack) noexcept
{
    // secondSide picks which chunk side feeds the second follower, 0 when it mirrors side 0.
    // firstTrack picks the two blended tracks the bank writes.
    return { followerPairs,
             { { { chunk.level[0].data(), chunk.levelDb[0].data() }, { chunk.level[secondSide].data(), chunk.levelDb[secondSide].data() } } },
             { chunk.signal[0].data(), chunk.signal[secondSide].data() },
             chunk.length,
             phase,
             &references,
             gate,
             { chunk.blended[firstTrack].data(), chunk.blended[firstTrack + 1].data() } };
}

void DynamicsEngine::follow (StereoChunk& chunk, bool bothSides, const StageSettings& s) noexcept
{
    // With one output channel side 1 is never followed: its lanes mirror side 0 on a pair of
    // their own, which keeps them as cheap to step as side 0 and is never reported.
    const auto secondSide = bothSides ? 1u : 0u;
    // Each gate has its own bank index, which selects that gate's references and its spare
    // mirrored pair.
    auto block = [&] (std::array<FollowerPair, 2>& sides, FollowerBank::Gate gate, std::size_t firstTrack) {
        const auto bank = (std::size_t) gate;
        auto b = bankBlock ({ &sides[0], bothSides ? &sides[1] : &mirroredSide0[bank] }, secondSide, gate, followerPhase,
                            followerReferences[bank], chunk, firstTrack);
        b.release2Weights = release2WeightsFrom (s, chunk.start);
        return b;
    };

    // The symmetric bank writes tracks 0 and 1. With asymmetric detection, the positive and
    // negative half-waves have separate banks that write tracks 0 and 1 and tracks negativeTrack
    // and negativeTrack + 1.
    if (! s.asymmetric)
        FollowerBank::process (block (levels.symmetric, FollowerBank::Gate::always, 0), s.timing, stepTables, s.release2Weight);
    else
        FollowerBank::processHalfWaves (block (levels.positive, FollowerBank::Gate::nonNegative, 0),
                                        block (levels.negative, FollowerBank::Gate::nonPositive, negativeTrack), s.timing,
                                        stepTables, s.release2Weight);
    // Advancing by the chunk's length keeps the phase in step with the samples played.
    followerPhase = (followerPhase + chunk.length) % FollowerBank::stretchLength;
}

// No curve means unity gain for every sample.
void DynamicsEngine::curveGains (const TransferCurve* curve, const float* levelsDb, float* gains, std::size_t length) noexcept
{
    if (curve == nullptr)
        std::fill_n (gains, length, 1.0f);
    else
        curve->gainFactors (levelsDb, gains, length);
}

void DynamicsEngine::gainsThrough (const TransferCurve* curve, const StageSettings::CurveFade& fade, const float* levelsDb,
                                   float* gains, std::size_t at, std::size_t length) noexcept
{
    // fadingCurveGains only holds one chunk, so a longer run would overflow it.
    jassert (length <= (std::size_t) chunkLength);
    curveGains (curve, levelsDb, gains, length);
    // While a curve change fades, the new curve's gains are crossfaded with the old curve's, using
    // the fade shares at the chunk's position in the block.
    if (fade.shares != nullptr)
    {
        curveGains (fade.from, levelsDb, fadingCurveGains.data(), length);
        samples::crossfade (gains, fadingCurveGains.data(), fade.shares + at, (int) length);
    }
}

void DynamicsEngine::computeGains (StereoChunk& chunk, bool bothSides, const StageSettings& s) noexcept
{
    const auto length = (std::size_t) chunk.length;
    // Two tracks for symmetric detection, four for half-waves.
    for (std::size_t track = 0; track < (s.asymmetric ? 4u : 2u); ++track)
    {
        // With one output channel side 1 is never followed; it reports and applies side 0.
        if (! bothSides && track % 2 == 1)
        {
            // Tracks run in ascending order, so track - 1 already holds side 0's values to copy.
            std::copy_n (chunk.blended[track - 1].begin(), length, chunk.blended[track].begin());
            std::copy_n (chunk.gain[track - 1].begin(), length, chunk.gain[track].begin());
        }
        else if (s.curveFades[mainCurve].shares == nullptr)
            curveGains (s.stereoCurve, chunk.blended[track].data(), chunk.gain[track].data(), length);
        else
            gainsThrough (s.stereoCurve, s.curveFades[mainCurve], chunk.blended[track].data(), chunk.gain[track].data(),
                          (std::size_t) chunk.start, length);
    }
}

void DynamicsEngine::applyStereoGains (float* const* out, int numChannels, const StereoChunk& chunk,
                                       const StageSettings& s) const noexcept
{
    const auto& g = chunk.gain;
    constexpr std::size_t neg = negativeTrack;
    // Channels outside the pairs take the mean of both sides' gains (per half-wave when asymmetric).
    std::array<std::array<float, chunkLength>, 2> averageGain;
    // The averages are worked out at most once per chunk, on the first channel that needs them,
    // and then shared by every averaged channel.
    auto averageReady = false;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = out[ch] + chunk.start;
        const auto source = gainSources[(std::size_t) ch];
        // Unpaired side channels pass through unchanged.
        if (source == GainSource::none)
            continue;

        const float* positive = nullptr;
        const float* negative = nullptr;
        if (source == GainSource::average)
        {
            if (! std::exchange (averageReady, true))
            {
                samples::average (g[0].data(), g[1].data(), averageGain[0].data(), chunk.length);
                if (s.asymmetric)
                    samples::average (g[neg].data(), g[neg + 1].data(), averageGain[1].data(), chunk.length);
            }
            positive = averageGain[0].data();
            // The negative pointer is read only when asymmetric, which is also the only case in
            // which averageGain[1] gets filled.
            negative = averageGain[1].data();
        }
        else
        {
            const auto side = source == GainSource::side0 ? 0u : 1u;
            positive = g[side].data();
            negative = g[neg + side].data();
        }

        // A ramp of the wet share takes over from the fixed stereoMix while it runs.
        if (s.stereoRamp.wet != nullptr)
        {
            const auto ramp = s.stereoRamp.from (chunk.start);
            if (s.asymmetric)
                samples::mixInHalfWaveGains (x, positive, negative, chunk.length, ramp);
            else
                samples::mixInGains (x, positive, chunk.length, ramp);
        }
        else if (s.asymmetric)
            samples::mixInHalfWaveGains (x, positive, negative, chunk.length, s.stereoMix);
        else
            samples::mixInGains (x, positive, chunk.length, s.stereoMix);
    }
}

void DynamicsEngine::takeStereoFrames (AnalysisFeed& feed, const StereoChunk& chunk,
                                       const StageSettings& s) const noexcept
{
    using F = AnalysisFrame;
    const auto* curve = s.stereoCurve;
    // A track's gain in dB, worked out from the gain, the blended level and the curve together.
    auto gainDbOf = [&chunk, curve] (std::size_t track, std::size_t i) {
        return Gain { chunk.gain[track][i], chunk.blended[track][i], curve }.decibels();
    };

    // The callback gets the sample's offset within the chunk, and the frame is stored at its
    // position in the block.
    feed.runFrameClock (chunk.length, [&] (int sample) {
        const auto i = (std::size_t) sample;
        AnalysisFrame frame;
        auto& v = frame.values;
        const auto levelOf = [&chunk, i] (std::size_t track) { return amplitudeOf (chunk.blended[track][i]); };

        if (! s.asymmetric)
        {
            v[F::stereoLevel0] = levelOf (0);
            v[F::stereoLevel1] = levelOf (1);
            v[F::stereoGainDb0] = gainDbOf (0, i);
            v[F::stereoGainDb1] = gainDbOf (1, i);
        }
        else
        {
            v[F::positiveLevel0] = levelOf (0);
            v[F::positiveLevel1] = levelOf (1);
            v[F::negativeLevel0] = levelOf (negativeTrack);
            v[F::negativeLevel1] = levelOf (negativeTrack + 1);
            v[F::positiveGainDb0] = gainDbOf (0, i);
            v[F::positiveGainDb1] = gainDbOf (1, i);
            v[F::negativeGainDb0] = gainDbOf (negativeTrack, i);
            v[F::negativeGainDb1] = gainDbOf (negativeTrack + 1, i);
        }

        // The mid/side flag tells the feed whether a later stage will still fill this frame.
        feed.takeStereoFrame (chunk.start + sample, frame, s.asymmetric, s.bypassed, s.midSideStageRuns());
    });
}

void DynamicsEngine::growFor (int numSamples)
{
    // Grows only; the new samples start at unity, and a shorter block leaves the arrays as they
    // are.
    if ((std::size_t) numSamples > midGains.size())
    {
        midGains.resize ((std::size_t) numSamples, 1.0f);
        sideGains.resize ((std::size_t) numSamples, 1.0f);
    }
}

void DynamicsEngine::detectMidSide (const float* const* in, int numDetector, const StageSettings& s, RateState& rate,
                                    StereoChunk& chunk) noexcept
{
    const auto n = chunk.length;
    // Side 0 of the chunk holds mid here and side 1 holds side.
    auto* mid = chunk.signal[0].data();
    auto* side = chunk.signal[1].data();

    if (eachChannelFeedsOneSide (numDetector))
        detector::midAndSideOf (in[0] + chunk.start, in[1] + chunk.start, s.detectorGain, s.midToSide, mid, side, n);
    else
    {
        // Left and right first, in the places mid and side then take.
        std::fill_n (mid, n, 0.0);
        // The general path sums the left weights into the mid buffer and the right weights into
        // the side buffer, then converts both in place. The start of channelSamples serves as
        // scratch for one channel at a time.
        std::fill_n (side, n, 0.0);
        for (int j = 0; j < numDetector; ++j)
        {
            const auto weightLeft = weightB[(std::size_t) j], weightRight = weightA[(std::size_t) j];
            if (weightLeft == 0.0 && weightRight == 0.0)
                continue;
            auto* v = channelSamples.data();
            detector::scale (in[j] + chunk.start, s.detectorGain, v, n);
            if (weightLeft != 0.0)
                detector::addWeighted (v, weightLeft, mid, n);
            if (weightRight != 0.0)
                detector::addWeighted (v, weightRight, side, n);
        }
        detector::midAndSide (mid, side, s.midToSide, n);
    }

    // Here the low cut filters mid and side after they are formed, with their own filters, rather
    // than each detector channel.
    if (s.lowCutOn)
        for (int k = 0; k < n; ++k)
        {
            mid[k] = rate.midLowCut.process (mid[k]);
            side[k] = rate.sideLowCut.process (side[k]);
        }

    // The mid/side stage keeps its own phase, so its mean-square groups stay counted from the
    // start of playback.
    peakAndRmsOfSides (chunk, s, midSidePhase % 4, rate.rmsMid, rate.rmsSide);
    for (std::size_t track = 0; track < 2; ++track)
        detector::finishLevels (chunk.level[track].data(), nullptr, 0.0, chunk.levelDb[track].data(), n);
}

void DynamicsEngine::takeMidSideFrames (AnalysisFeed& feed, const StereoChunk& chunk, const StageSettings& s) const noexcept
{
    // The stereo stage left frames pending at the samples it took them; they get this stage's values.
    const auto end = chunk.start + chunk.length;
    // The pending indices are positions in the block. midGains and sideGains are read at those
    // positions, and the blended levels at the offset within the chunk. Samples past this chunk
    // wait for a later one.
    for (auto i = feed.nextPendingSample(); i < end; i = feed.nextPendingSample())
    {
        // A pending sample before this chunk's start gets no values from this stage and is passed
        // on as it is.
        if (i < chunk.start)
        {
            feed.pushNextPendingUnchanged();
            continue;
        }
        const auto k = (std::size_t) (i - chunk.start);
        const Gain mid { midGains[(std::size_t) i], chunk.blended[0][k], s.midCurve };
        const Gain side { sideGains[(std::size_t) i], chunk.blended[1][k], s.sideCurve };
        feed.completeNextPending (amplitudeOf (mid.level), amplitudeOf (side.level), mid.decibels(), side.decibels(), s.bypassed);
    }
}

void DynamicsEngine::processMidSideStage (const juce::AudioBuffer<float>& detector, juce::AudioBuffer<float>& main,
                                          int numSamples, const StageSettings& s, AnalysisFeed& feed) noexcept
{
    const auto [numDetector, numChannels] = channelsToProcess (detector, main);
    if (numDetector <= 0 || numChannels <= 0)
        return;

    // The gain arrays are indexed by position across the whole block, so they have to be long
    // enough before any chunk writes to them.
    growFor (numSamples);
    prepareDetectorWeights (numDetector, s);
    stepTables.prepareFor (s.timing);
    auto& rate = rates[(std::size_t) s.rateIndex];
    const float* const* in = detector.getArrayOfReadPointers();

    // The stereo stage is done with the chunk scratch: side 0 is mid here, side 1 side.
    auto& chunk = stereoChunk;
    for (chunk.start = 0; chunk.start < numSamples; chunk.start += chunkLength)
    {
        chunk.length = std::min (chunkLength, numSamples - chunk.start);
        detectMidSide (in, numDetector, s, rate, chunk);
        // Mid and side follow as one pair with no gate. Second side 1 feeds side from the chunk's
        // second signal.
        auto block = bankBlock ({ &levels.mid, &levels.side }, 1, FollowerBank::Gate::always, midSidePhase, midSideReferences, chunk, 0);
        block.release2Weights = release2WeightsFrom (s, chunk.start);
        FollowerBank::process (block, s.timing, stepTables, s.release2Weight);
        midSidePhase = (midSidePhase + chunk.length) % FollowerBank::stretchLength;

        const auto at = (std::size_t) chunk.start, length = (std::size_t) chunk.length;
        // Each chunk writes its own stretch of the block-long gain arrays. The gains are applied
        // only after every chunk has been processed.
        gainsThrough (s.midCurve, s.curveFades[midCurve], chunk.blended[0].data(), midGains.data() + at, at, length);
        gainsThrough (s.sideCurve, s.curveFades[sideCurve], chunk.blended[1].data(), sideGains.data() + at, at, length);
        takeMidSideFrames (feed, chunk, s);
    }
    // Any frames still pending after the last chunk are released here.
    feed.flushPending();

    float* const* out = main.getArrayOfWritePointers();
    const auto ramping = s.midSideRamp.wet != nullptr;
    // Every pair takes its mid and side gains over the whole block in one pass.
    for (auto [l, r] : pairs)
    {
        if (ramping)
            samples::mixMidSide (out[l], out[r], midGains.data(), sideGains.data(), numSamples, s.midSideRamp, s.soloMode);
        else
            samples::mixMidSide (out[l], out[r], midGains.data(), sideGains.data(), numSamples, s.midSideMix, s.soloMode);
    }

    // Channels outside the pairs follow the mid gain, and are silent while the side is soloed.
    for (int ch = 0; ch < numChannels; ++ch)
        if (gainSources[(std::size_t) ch] == GainSource::average)
        {
            // Outside side solo, these channels take the mid gains through the same ramp or mix as
            // the pairs.
            if (s.soloMode == 2)
                std::fill_n (out[ch], numSamples, 0.0f);
            else if (ramping)
                samples::mixInGains (out[ch], midGains.data(), numSamples, s.midSideRamp);
            else
                samples::mixInGains (out[ch], midGains.data(), numSamples, s.midSideMix);
        }
}
} // namespace tessival
