#pragma once

#include <array>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "model/PublishedCurves.h"
#include "model/TransferCurve.h"
#include "processor/AnalysisFeed.h"
#include "processor/ChannelRouting.h"
#include "processor/DetectorKernels.h"
#include "processor/EnvelopeFollower.h"
#include "processor/FollowerBank.h"
#include "processor/GainComputer.h"
#include "processor/HighPassFilter.h"
#include "processor/SampleKernels.h"
#include "processor/TimeCoefficients.h"

namespace tessival
{
// Everything one block of the gain stages runs with, read once at the top of the block.
struct StageSettings
{
    int rateIndex = 0;
    bool bypassed = false; // the gain stages still run; frames then carry no gains

    // detector
    bool external = false;
    bool centreFeeds = true, lfeFeeds = false, midToSide = false;
    double detectorGain = 1.0;
    bool lowCutOn = false;
    double rmsBlend = 0.0, rmsCoeff = 0.0;
    bool rmsActive = false;
    double link = 0.0;
    FollowerTiming timing;
    bool asymmetric = false;

    // gain
    float release2Weight = 0.0f;
    const float* release2Weights = nullptr; // per sample of the block while the weight ramps
    const TransferCurve* stereoCurve = nullptr; // null when that curve is off
    const TransferCurve* midCurve = nullptr;
    const TransferCurve* sideCurve = nullptr;
    // While a curve changes, its gains fade in from the gains of the curve before (null: none).
    struct CurveFade
    {
        const TransferCurve* from = nullptr;
        const float* shares = nullptr; // the new curve's share at each sample of the block; null: no fade
    };
    std::array<CurveFade, 3> curveFades {}; // by CurveIndex
    // Compensation and output gain belong to the last stage that runs.
    samples::StageMix stereoMix, midSideMix;
    // The same sample by sample while a value ramps (wet null otherwise).
    samples::VaryingMix stereoRamp, midSideRamp;
    int soloMode = 0;                                         // 0 none, 1 mid, 2 side
    bool midSideStage = false; // runs when the mid or side curve is on or a solo is chosen

    bool midSideStageRuns() const noexcept { return midSideStage; }
};

// Follower levels, for display and tests.
struct FollowerLevels
{
    std::array<FollowerPair, 2> symmetric;   // side 0, side 1
    std::array<FollowerPair, 2> positive;    // asymmetric, positive half-waves
    std::array<FollowerPair, 2> negative;    // asymmetric, negative half-waves
    FollowerPair mid, side;
};

/*  The detector and the two gain stages, sample by sample, at one processing rate per block.
    Audio thread only, except prepare. Allocates only in prepare and setLowCut.
*/
class DynamicsEngine
{
public:
    void prepare (double hostRate, int maxSamplesPerBlock, const juce::AudioChannelSet& mainLayout, int sidechainChannels);

    // Room for a block of this many processing samples (hosts may exceed what they announced).
    void growFor (int processingSamples);

    // Designs the detector low cut for every rate and clears the filters; 9 Hz (or less) is off.
    void setLowCut (float frequencyHz) noexcept;

    // The stereo stage on the main channels in place; detector channels as chosen for the block.
    void processStereoStage (const juce::AudioBuffer<float>& detector, juce::AudioBuffer<float>& main, int numSamples,
                             const StageSettings& settings, AnalysisFeed& feed) noexcept;
    // The mid/side stage; for the internal source the detector is the main buffer after the stereo stage.
    void processMidSideStage (const juce::AudioBuffer<float>& detector, juce::AudioBuffer<float>& main, int numSamples,
                              const StageSettings& settings, AnalysisFeed& feed) noexcept;

    // The latest follower levels with their amplitudes worked out, which the audio thread leaves
    // to whoever reads them.
    FollowerLevels followers() const noexcept;
    const std::vector<ChannelRole>& channelRoles() const noexcept { return roles; }
    const std::vector<std::pair<int, int>>& channelPairs() const noexcept { return pairs; }

private:
    enum class GainSource
    {
        side0,
        side1,
        average,
        none
    };

    struct RateState
    {
        std::vector<HighPassFilter> mainLowCut, sidechainLowCut;
        HighPassFilter midLowCut, sideLowCut;
        std::vector<detector::MeanSquare> channelRms;
        detector::MeanSquare rmsB, rmsA, rmsMid, rmsSide;
    };

    // A chunk is what one call of the follower bank steps.
    static constexpr int chunkLength = 256;
    static_assert (chunkLength <= FollowerBank::maxLength);

    // A stretch of the stereo stage, worked through pass by pass: only the followers depend on
    // the previous sample, so the other passes vectorise.
    struct StereoChunk
    {
        int start = 0, length = 0;
        std::array<std::array<double, chunkLength>, 2> signal, level, levelDb; // per side
        // Blended follower levels in dB and their gain factors, per track: symmetric mode
        // uses side 0 and side 1; asymmetric mode positive 0, positive 1, negative 0, negative 1.
        std::array<std::array<float, chunkLength>, 4> blended, gain;
    };

    static constexpr int negativeTrack = 2;

    void detect (const float* const* in, int numDetector, const StageSettings& settings, RateState& rate,
                 std::vector<HighPassFilter>& lowCut, StereoChunk& chunk) noexcept;
    // Two detector channels, the first feeding side b (left, mid) alone and the second side a.
    bool eachChannelFeedsOneSide (int numDetector) const noexcept;
    bool sidesAreTheChannels (int numDetector, const RateState& rate) const noexcept;
    // Peak/RMS blend of chunk.signal's two sides into chunk.level.
    static void peakAndRmsOfSides (StereoChunk& chunk, const StageSettings& settings, int phase, detector::MeanSquare& rms0,
                                   detector::MeanSquare& rms1) noexcept;
    // Two follower pairs stepped on the chunk's levels (side `secondSide` for the second pair),
    // their blended levels written to tracks firstTrack and firstTrack + 1.
    static FollowerBank::Block bankBlock (std::array<FollowerPair*, 2> followerPairs, std::size_t secondSide, FollowerBank::Gate gate,
                                          int phase, std::array<double, 4>& references, StereoChunk& chunk,
                                          std::size_t firstTrack) noexcept;
    void follow (StereoChunk& chunk, bool bothSides, const StageSettings& settings) noexcept;
    // Gain factors for blended levels through a curve, or 1 without one.
    static void curveGains (const TransferCurve* curve, const float* levelsDb, float* gains, std::size_t length) noexcept;
    // The same through a curve that may be fading in, for at most one chunk; `at` is the first
    // sample's place in the block.
    void gainsThrough (const TransferCurve* curve, const StageSettings::CurveFade& fade, const float* levelsDb, float* gains,
                       std::size_t at, std::size_t length) noexcept;
    void computeGains (StereoChunk& chunk, bool bothSides, const StageSettings& settings) noexcept;
    void detectMidSide (const float* const* in, int numDetector, const StageSettings& settings, RateState& rate,
                        StereoChunk& chunk) noexcept;
    void takeMidSideFrames (AnalysisFeed& feed, const StereoChunk& chunk, const StageSettings& settings) const noexcept;
    void applyStereoGains (float* const* out, int numChannels, const StereoChunk& chunk,
                           const StageSettings& settings) const noexcept;
    void takeStereoFrames (AnalysisFeed& feed, const StereoChunk& chunk, const StageSettings& settings) const noexcept;
    // Detector and main channels a stage can work on (never more than prepared for).
    std::pair<int, int> channelsToProcess (const juce::AudioBuffer<float>& detector, const juce::AudioBuffer<float>& main) const noexcept;
    void prepareDetectorWeights (int numDetectorChannels, const StageSettings& settings) noexcept;
    bool isEligibleUnpaired (int channel, const StageSettings& settings) const noexcept;

    double hostRate = 44100.0;
    std::vector<ChannelRole> roles;
    std::vector<std::pair<int, int>> pairs;
    std::vector<GainSource> gainSources;
    std::vector<bool> paired;
    int numMainChannels = 0;

    // How each detector channel feeds side b, side a, and the linked level; worked out again only
    // when what they depend on changes.
    std::vector<double> weightB, weightA;
    std::vector<bool> counted;
    struct WeightsKey
    {
        int numDetector = -1;
        bool external = false, centreFeeds = false, lfeFeeds = false;
        bool operator== (const WeightsKey&) const = default;
    };
    WeightsKey weightsKey;
    std::vector<double> channelSamples; // one chunk of each detector channel, trimmed and filtered

    std::array<RateState, numRates> rates;
    FollowerLevels levels;
    AmplitudeStepTables stepTables;
    // Scratch for the stereo stage, kept here rather than on the audio thread's stack: every pass
    // writes what the next one reads, so it is never cleared.
    StereoChunk stereoChunk;
    int followerPhase = 0, midSidePhase = 0; // see FollowerBank::stretchLength
    std::array<std::array<double, 4>, 3> followerReferences {}; // by FollowerBank::Gate
    std::array<double, 4> midSideReferences {};
    std::array<FollowerPair, 3> mirroredSide0;                  // by FollowerBank::Gate, one output channel
    std::vector<float> midGains, sideGains;
    std::array<float, chunkLength> fadingCurveGains;
};
} // namespace tessival
