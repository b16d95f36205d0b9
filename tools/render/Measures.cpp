/*
 * Accumulates plain signal levels and gain-change figures. SignalLevels is fed block by block and
 * keeps each channel's sums of squares spread over vector lanes, plus one running peak.
 * GainChangeStats folds analysis frames into the lowest, highest and mean gain.
 */
#include "Measures.h"

#include "VectorClones.h"
#include "Vectors.h"

TESSIVAL_VECTORS_STAY_INLINE

namespace tessival::render
{
namespace
{
// Zero or negative amplitude reads -200 dB instead of minus infinity.
double toDb (double amplitude) { return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : -200.0; }

constexpr auto firstGainField = AnalysisFrame::stereoGainDb0;

// Four samples' squares into the four lane sums, their magnitudes into the four peaks. Vectors
// stay inside: a clone may not pass them to a helper built for the baseline.
TESSIVAL_INLINE void addFourSquares (const float* samples, double* sums, float* peaks) noexcept
{
    using namespace simd;
    const auto four = load<Floats4> (samples);
    const auto wide = widened (four);
    store (sums, load<Doubles> (sums) + wide * wide);
    // Clearing the sign bit gives each sample's magnitude.
    const auto magnitude = (Floats4) ((Ints4) four & 0x7fffffff);
    const auto held = load<Floats4> (peaks);
    store (peaks, magnitude > held ? magnitude : held);
}

// One channel's squares into its lane sums, the first sample going to lane `lane`.
TESSIVAL_VECTOR_CLONES float addSquares (const float* samples, int n, int lane, double* sums)
{
    constexpr auto lanes = SignalLevels::lanes;
    float peaks[lanes] {};
    int i = 0;
    // Scalar steps run until the running index is a lane multiple, so vector steps start in lane
    // 0: with lanes of four, lane 3 takes one scalar sample first.
    for (; i < n && (lane + i) % lanes != 0; ++i)
    {
        sums[(lane + i) % lanes] += (double) samples[i] * samples[i];
        peaks[0] = std::max (peaks[0], std::abs (samples[i]));
    }
    for (; i + lanes <= n; i += lanes)
        addFourSquares (samples + i, sums, peaks);
    for (; i < n; ++i)
    {
        sums[(lane + i) % lanes] += (double) samples[i] * samples[i];
        peaks[0] = std::max (peaks[0], std::abs (samples[i]));
    }
    return *std::max_element (peaks, peaks + lanes);
}
} // namespace

void SignalLevels::add (const juce::AudioBuffer<float>& audio, int start, int n)
{
    // The lane offset comes from samples already counted; it is the same for every channel, since
    // all advance by `n`.
    const auto lane = (int) (samplesPerChannel % lanes);
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = std::max (peak, addSquares (audio.getReadPointer (ch, start), n, lane, sumsOfSquares.data() + ch * lanes));
    samplesPerChannel += n;
}

double SignalLevels::peakDbfs() const { return toDb (peak); }

double SignalLevels::rmsDbfs() const
{
    double sum = 0.0;
    for (auto channelSum : sumsOfSquares)
        sum += channelSum;
    // The count is channels times samples per channel, clamped to 1 so an empty meter reads -200
    // dB.
    const auto count = std::max<juce::int64> (1, (juce::int64) (sumsOfSquares.size() / lanes) * samplesPerChannel);
    return toDb (std::sqrt (sum / (double) count));
}

float frameGainDb (const AnalysisFrame& frame)
{
    auto furthest = 0.0f;
    // Keeps the gain furthest from 0 dB with its sign: -3 and +1.5 give -3, and ties keep the
    // earlier field.
    for (auto field = (size_t) firstGainField; field < frame.values.size(); ++field)
        if (std::abs (frame.values[field]) > std::abs (furthest))
            furthest = frame.values[field];
    return furthest;
}

void GainChangeStats::add (const AnalysisFrame& frame)
{
    const auto first = frame.values.begin() + firstGainField;
    lowest = std::min (lowest, *std::min_element (first, frame.values.end()));
    highest = std::max (highest, *std::max_element (first, frame.values.end()));
    sum += frameGainDb (frame);
    ++count;
}

std::optional<GainChange> GainChangeStats::change() const
{
    // With no frames there is no change to report.
    if (count == 0)
        return std::nullopt;
    return GainChange { lowest, highest, sum / (double) count };
}
} // namespace tessival::render
