#include "Measures.h"

namespace tessival::render
{
namespace
{
double toDb (double amplitude) { return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : -200.0; }

constexpr auto firstGainField = AnalysisFrame::stereoGainDb0;
} // namespace

void SignalLevels::add (const juce::AudioBuffer<float>& audio, int start, int n)
{
    for (size_t ch = 0; ch < sumsOfSquares.size(); ++ch)
    {
        const auto* samples = audio.getReadPointer ((int) ch, start);
        auto sum = sumsOfSquares[ch];
        for (int i = 0; i < n; ++i)
        {
            sum += (double) samples[i] * samples[i];
            peak = std::max (peak, std::abs (samples[i]));
        }
        sumsOfSquares[ch] = sum;
    }
    samplesPerChannel += n;
}

double SignalLevels::peakDbfs() const { return toDb (peak); }

double SignalLevels::rmsDbfs() const
{
    double sum = 0.0;
    for (auto channelSum : sumsOfSquares)
        sum += channelSum;
    const auto count = std::max<juce::int64> (1, (juce::int64) sumsOfSquares.size() * samplesPerChannel);
    return toDb (std::sqrt (sum / (double) count));
}

float frameGainDb (const AnalysisFrame& frame)
{
    auto furthest = 0.0f;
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
    if (count == 0)
        return std::nullopt;
    return GainChange { lowest, highest, sum / (double) count };
}
} // namespace tessival::render
