#include "processor/DynamicsEngine.h"

#include "processor/GainComputer.h"

namespace tessival
{
namespace
{
constexpr double unpairedWeight = 0.707;
constexpr double linkedShare = 0.8;

// Peak/RMS blend of one detector value with its running mean square.
inline double detectorLevel (double v, double& meanSquare, const StageSettings& s) noexcept
{
    if (! s.rmsActive)
        return std::abs (v);

    meanSquare = s.rmsCoeff * meanSquare + (1.0 - s.rmsCoeff) * v * v;
    return (1.0 - s.rmsBlend) * std::abs (v) + s.rmsBlend * std::sqrt (meanSquare + 1e-20);
}

// Detection treats a non-finite sample as silence, so the next finite block finds clean state.
inline double finiteOrSilence (double v) noexcept { return std::isfinite (v) ? v : 0.0; }

inline float mixed (float x, float gain, float compensation, float wet, float outputGain) noexcept
{
    return (wet * (gain * x * compensation) + (1.0f - wet) * x) * outputGain;
}

} // namespace

void DynamicsEngine::prepare (double newHostRate, int maxSamplesPerBlock, const juce::AudioChannelSet& mainLayout,
                              int sidechainChannels)
{
    hostRate = newHostRate;
    roles = channelRolesOf (mainLayout);
    pairs = channelPairsOf (mainLayout);
    numMainChannels = mainLayout.size();

    paired.assign ((std::size_t) numMainChannels, false);
    for (auto [l, r] : pairs)
        paired[(std::size_t) l] = paired[(std::size_t) r] = true;

    gainSources.assign ((std::size_t) numMainChannels, GainSource::none);
    for (auto [l, r] : pairs)
    {
        gainSources[(std::size_t) l] = GainSource::side0;
        gainSources[(std::size_t) r] = GainSource::side1;
    }
    for (std::size_t ch = 0; ch < roles.size(); ++ch)
        if (roles[ch] == ChannelRole::centre || roles[ch] == ChannelRole::lfe || roles[ch] == ChannelRole::other)
            gainSources[ch] = GainSource::average;

    const auto detectorChannels = std::max ({ numMainChannels, sidechainChannels, 1 });
    weightB.assign ((std::size_t) detectorChannels, 0.0);
    weightA.assign ((std::size_t) detectorChannels, 0.0);
    counted.assign ((std::size_t) detectorChannels, false);

    for (auto& rate : rates)
    {
        rate.mainLowCut.assign ((std::size_t) numMainChannels, {});
        rate.sidechainLowCut.assign ((std::size_t) std::max (sidechainChannels, 1), {});
        rate.channelRms.assign ((std::size_t) detectorChannels, 0.0);
        rate.rmsB = rate.rmsA = rate.rmsMid = rate.rmsSide = 0.0;
    }

    for (auto* pair : { &levels.symmetric[0], &levels.symmetric[1], &levels.positive[0], &levels.positive[1],
                        &levels.negative[0], &levels.negative[1], &levels.mid, &levels.side })
        pair->setToFloor();

    midGains.assign ((std::size_t) std::max (maxSamplesPerBlock, 1) * 8, 1.0f);
    sideGains.assign (midGains.size(), 1.0f);
}

void DynamicsEngine::setLowCut (float frequencyHz) noexcept
{
    const auto corner = frequencyHz > 9.01f ? (double) frequencyHz : 1.0;

    for (int r = 0; r < numRates; ++r)
    {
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
    if (paired[(std::size_t) channel])
        return false;

    switch (roles[(std::size_t) channel])
    {
        case ChannelRole::centre: return s.centreFeeds;
        case ChannelRole::lfe: return s.lfeFeeds;
        case ChannelRole::other: return true;
        case ChannelRole::leftSide:
        case ChannelRole::rightSide: return false;
    }
    return false;
}

void DynamicsEngine::prepareDetectorWeights (int numDetectorChannels, const StageSettings& s) noexcept
{
    std::fill (weightB.begin(), weightB.end(), 0.0);
    std::fill (weightA.begin(), weightA.end(), 0.0);
    std::fill (counted.begin(), counted.end(), false);

    if (s.external)
    {
        weightB[0] = 1.0;
        weightA[numDetectorChannels >= 2 ? 1 : 0] = 1.0;
        std::fill (counted.begin(), counted.begin() + numDetectorChannels, true);
        return;
    }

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
    return { std::min (detector.getNumChannels(), (int) weightB.size()), std::min (main.getNumChannels(), numMainChannels) };
}

void DynamicsEngine::processStereoStage (const juce::AudioBuffer<float>& detector, juce::AudioBuffer<float>& main,
                                         int numSamples, const StageSettings& s, AnalysisFeed& feed) noexcept
{
    const auto [numDetector, numChannels] = channelsToProcess (detector, main);
    if (numDetector <= 0 || numChannels <= 0)
        return;

    prepareDetectorWeights (numDetector, s);
    auto& rate = rates[(std::size_t) s.rateIndex];
    auto& lowCutBank = s.external ? rate.sidechainLowCut : rate.mainLowCut;
    const auto bothSides = numChannels >= 2;
    const auto needChannelLevels = s.rmsActive || s.link > 0.0;

    const float* const* in = detector.getArrayOfReadPointers();
    float* const* out = main.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        double b = 0.0, a = 0.0, loudest = 0.0;
        for (int j = 0; j < numDetector; ++j)
        {
            auto v = finiteOrSilence (s.detectorGain * in[j][i]);
            if (s.lowCutOn && j < (int) lowCutBank.size())
                v = lowCutBank[(std::size_t) j].process (v);

            b += weightB[(std::size_t) j] * v;
            a += weightA[(std::size_t) j] * v;

            if (needChannelLevels)
            {
                const auto level = detectorLevel (v, rate.channelRms[(std::size_t) j], s);
                if (counted[(std::size_t) j])
                    loudest = std::max (loudest, level);
            }
        }

        const auto c0 = detectorLevel (b, rate.rmsB, s);
        const auto c1 = detectorLevel (a, rate.rmsA, s);
        const auto level0 = std::max (detectorFloorLinear, (1.0 - s.link) * c0 + s.link * linkedShare * loudest);
        const auto level1 = std::max (detectorFloorLinear, (1.0 - s.link) * c1 + s.link * linkedShare * loudest);

        StereoGains g;
        if (! s.asymmetric)
        {
            levels.symmetric[0].update (level0, s.timing);
            if (bothSides)
                levels.symmetric[1].update (level1, s.timing);

            if (s.stereoCurve != nullptr)
            {
                g.side0 = curveGain (levels.symmetric[0], *s.stereoCurve, s.release2Weight);
                g.side1 = bothSides ? curveGain (levels.symmetric[1], *s.stereoCurve, s.release2Weight) : g.side0;
            }
        }
        else
        {
            auto updateHalfWaves = [&s] (double signal, double level, FollowerPair& positive, FollowerPair& negative) {
                if (signal >= 0.0)
                    positive.update (level, s.timing);
                if (signal <= 0.0)
                    negative.update (level, s.timing);
            };
            updateHalfWaves (b, level0, levels.positive[0], levels.negative[0]);
            if (bothSides)
                updateHalfWaves (a, level1, levels.positive[1], levels.negative[1]);

            if (s.stereoCurve != nullptr)
            {
                const auto& curve = *s.stereoCurve;
                g.pos0 = curveGain (levels.positive[0], curve, s.release2Weight);
                g.neg0 = curveGain (levels.negative[0], curve, s.release2Weight);
                g.pos1 = bothSides ? curveGain (levels.positive[1], curve, s.release2Weight) : g.pos0;
                g.neg1 = bothSides ? curveGain (levels.negative[1], curve, s.release2Weight) : g.neg0;
            }
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& x = out[ch][i];
            float gain = 1.0f;
            switch (gainSources[(std::size_t) ch])
            {
                case GainSource::side0: gain = s.asymmetric ? (x >= 0.0f ? g.pos0 : g.neg0).factor : g.side0.factor; break;
                case GainSource::side1: gain = s.asymmetric ? (x >= 0.0f ? g.pos1 : g.neg1).factor : g.side1.factor; break;
                case GainSource::average:
                    if (s.asymmetric)
                        gain = x >= 0.0f ? (g.pos0.factor + g.pos1.factor) * 0.5f : (g.neg0.factor + g.neg1.factor) * 0.5f;
                    else
                        gain = (g.side0.factor + g.side1.factor) * 0.5f;
                    break;
                case GainSource::none: continue;
            }
            x = mixed (x, gain, s.stereoCompensation, s.wet, s.stereoOutputGain);
        }

        if (feed.frameDue())
            takeStereoFrame (feed, i, g, bothSides, s);
    }
}

void DynamicsEngine::takeStereoFrame (AnalysisFeed& feed, int sampleIndex, const StereoGains& g, bool bothSides,
                                      const StageSettings& s) const noexcept
{
    using F = AnalysisFrame;
    AnalysisFrame frame;
    auto& v = frame.values;
    const auto w = s.release2Weight;

    if (! s.asymmetric)
    {
        v[F::stereoLevel0] = blendedLevel (levels.symmetric[0], w);
        v[F::stereoLevel1] = bothSides ? blendedLevel (levels.symmetric[1], w) : v[F::stereoLevel0];
        v[F::stereoGainDb0] = g.side0.decibels();
        v[F::stereoGainDb1] = g.side1.decibels();
    }
    else
    {
        v[F::positiveLevel0] = blendedLevel (levels.positive[0], w);
        v[F::negativeLevel0] = blendedLevel (levels.negative[0], w);
        v[F::positiveLevel1] = bothSides ? blendedLevel (levels.positive[1], w) : v[F::positiveLevel0];
        v[F::negativeLevel1] = bothSides ? blendedLevel (levels.negative[1], w) : v[F::negativeLevel0];
        v[F::positiveGainDb0] = g.pos0.decibels();
        v[F::positiveGainDb1] = g.pos1.decibels();
        v[F::negativeGainDb0] = g.neg0.decibels();
        v[F::negativeGainDb1] = g.neg1.decibels();
    }

    feed.takeStereoFrame (sampleIndex, frame, s.asymmetric, s.bypassed, s.midSideStageRuns());
}

void DynamicsEngine::growMidSideGains (int numSamples)
{
    if ((std::size_t) numSamples > midGains.size())
    {
        midGains.resize ((std::size_t) numSamples, 1.0f);
        sideGains.resize ((std::size_t) numSamples, 1.0f);
    }
}

void DynamicsEngine::processMidSideStage (const juce::AudioBuffer<float>& detector, juce::AudioBuffer<float>& main,
                                          int numSamples, const StageSettings& s, AnalysisFeed& feed) noexcept
{
    const auto [numDetector, numChannels] = channelsToProcess (detector, main);
    if (numDetector <= 0 || numChannels <= 0)
        return;

    growMidSideGains (numSamples);
    prepareDetectorWeights (numDetector, s);
    auto& rate = rates[(std::size_t) s.rateIndex];
    const float* const* in = detector.getArrayOfReadPointers();

    for (int i = 0; i < numSamples; ++i)
    {
        double left = 0.0, right = 0.0;
        for (int j = 0; j < numDetector; ++j)
        {
            const auto v = s.detectorGain * in[j][i];
            left += weightB[(std::size_t) j] * v;
            right += weightA[(std::size_t) j] * v;
        }
        left = finiteOrSilence (left);
        right = finiteOrSilence (right);

        auto mid = (left + right) * 0.5;
        auto side = s.midToSide ? mid : (left - right) * 0.5;
        if (s.lowCutOn)
        {
            mid = rate.midLowCut.process (mid);
            side = rate.sideLowCut.process (side);
        }

        levels.mid.update (std::max (detectorFloorLinear, detectorLevel (mid, rate.rmsMid, s)), s.timing);
        levels.side.update (std::max (detectorFloorLinear, detectorLevel (side, rate.rmsSide, s)), s.timing);

        const auto midGain = s.midCurve != nullptr ? curveGain (levels.mid, *s.midCurve, s.release2Weight) : Gain {};
        const auto sideGain = s.sideCurve != nullptr ? curveGain (levels.side, *s.sideCurve, s.release2Weight) : Gain {};
        midGains[(std::size_t) i] = midGain.factor;
        sideGains[(std::size_t) i] = sideGain.factor;

        while (feed.nextPendingSample() < i)
            feed.pushNextPendingUnchanged();
        if (feed.nextPendingSample() == i)
            feed.completeNextPending (blendedLevel (levels.mid, s.release2Weight), blendedLevel (levels.side, s.release2Weight),
                                      midGain.decibels(), sideGain.decibels(), s.bypassed);
    }
    feed.flushPending();

    float* const* out = main.getArrayOfWritePointers();
    const auto dry = 1.0f - s.wet;

    for (auto [l, r] : pairs)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto m = (out[l][i] + out[r][i]) * 0.5f;
            const auto sd = (out[l][i] - out[r][i]) * 0.5f;
            const auto mWet = dry * m + s.wet * m * midGains[(std::size_t) i] * s.gainCompensation;
            const auto sWet = dry * sd + s.wet * sd * sideGains[(std::size_t) i] * s.gainCompensation;

            switch (s.soloMode)
            {
                case 2: out[l][i] = sWet * s.outputGain; out[r][i] = -sWet * s.outputGain; break;
                case 1: out[l][i] = out[r][i] = mWet * s.outputGain; break;
                default: out[l][i] = (mWet + sWet) * s.outputGain; out[r][i] = (mWet - sWet) * s.outputGain; break;
            }
        }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (gainSources[(std::size_t) ch] != GainSource::average)
            continue;

        for (int i = 0; i < numSamples; ++i)
        {
            auto& x = out[ch][i];
            x = s.soloMode == 2 ? 0.0f : (dry * x + s.wet * x * midGains[(std::size_t) i] * s.gainCompensation) * s.outputGain;
        }
    }
}
} // namespace tessival
