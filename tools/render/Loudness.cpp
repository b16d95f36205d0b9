#include "Loudness.h"

#include "VectorClones.h"
#include "Vectors.h"

TESSIVAL_VECTORS_STAY_INLINE

namespace tessival::render
{
namespace
{
using Biquad = LoudnessMeter::Biquad;
using Channel = LoudnessMeter::Channel;

constexpr int tapsPerPhase = 12;
constexpr int segmentsPerBlock = 4;      // 400 ms gating blocks
constexpr int segmentsPerShortTerm = 30; // 3 s windows
// A short-term window every second, as Debian's libebur128 (which this meter replaced) takes them
// for the loudness range: the figures stay what they were.
constexpr int segmentsPerShortTermStep = 10;
constexpr double absoluteGateLufs = -70.0;

// The K-weighting's two stages at any rate, from their analogue prototypes by the bilinear
// transform: a high shelf of +4 dB for the head, and the revised low-frequency B curve.
Biquad highShelfAt (double rate)
{
    constexpr double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const auto k = std::tan (juce::MathConstants<double>::pi * f0 / rate);
    const auto vh = std::pow (10.0, gainDb / 20.0);
    const auto vb = std::pow (vh, 0.4996667741545416);
    const auto a0 = 1.0 + k / q + k * k;
    return { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
             (1.0 - k / q + k * k) / a0 };
}

Biquad highPassAt (double rate)
{
    constexpr double f0 = 38.13547087602444, q = 0.5003270373238773;
    const auto k = std::tan (juce::MathConstants<double>::pi * f0 / rate);
    const auto a0 = 1.0 + k / q + k * k;
    return { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
}

// BS.1770's weights: 1.41 for the surrounds beside and behind the listener at 60 to 120
// degrees, none for the LFE, 1 for the rest.
double weightOf (juce::AudioChannelSet::ChannelType type)
{
    using T = juce::AudioChannelSet::ChannelType;
    switch (type)
    {
        case T::LFE:
        case T::LFE2: return 0.0;
        case T::leftSurround:
        case T::rightSurround:
        case T::leftSurroundSide:
        case T::rightSurroundSide:
        case T::wideLeft:
        case T::wideRight: return 1.41;
        default: return 1.0;
    }
}

int oversamplingFor (double rate) { return rate < 96000.0 ? 4 : (rate < 192000.0 ? 2 : 1); }

// A Hann-windowed sinc centred on a tap, so that one phase is the samples themselves; each other
// phase scaled to unit gain at DC. Stored phase after phase, each reversed.
std::vector<float> interpolatorPhases (int factor)
{
    const auto length = factor * tapsPerPhase;
    const auto centre = length / 2;
    std::vector<double> prototype ((size_t) length);
    for (int m = 0; m < length; ++m)
    {
        const auto x = (double) (m - centre) / factor;
        const auto sinc = x == 0.0 ? 1.0 : std::sin (juce::MathConstants<double>::pi * x) / (juce::MathConstants<double>::pi * x);
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * m / length);
        prototype[(size_t) m] = sinc * window;
    }

    std::vector<float> phases ((size_t) length);
    for (int p = 0; p < factor; ++p)
    {
        double sum = 0.0;
        for (int k = 0; k < tapsPerPhase; ++k)
            sum += prototype[(size_t) (p + factor * k)];
        for (int k = 0; k < tapsPerPhase; ++k)
            phases[(size_t) (p * tapsPerPhase + tapsPerPhase - 1 - k)] = (float) (prototype[(size_t) (p + factor * k)] / sum);
    }
    return phases;
}

double loudnessOf (double energy) { return -0.691 + 10.0 * std::log10 (energy); }

// Samples through both stages, the sum of squares of the result added to the channel's. Each
// stage runs in its state-space form, where a sample's state depends on the last one's through a
// single multiply-add; two channels run at once, in the lanes of one vector.
TESSIVAL_VECTOR_CLONES void kWeight (Channel* const* channel, const float* const* input, int n, const Biquad& shelf, const Biquad& pass)
{
    constexpr int lanes = 2;
    using Lanes = simd::Doubles2;
    auto state = [channel] (double Channel::*member) {
        Lanes v {};
        for (int l = 0; l < lanes; ++l)
            v[l] = channel[l]->*member;
        return v;
    };
    auto s1 = state (&Channel::shelf1), s2 = state (&Channel::shelf2), p1 = state (&Channel::pass1), p2 = state (&Channel::pass2);
    auto sum = state (&Channel::segmentSum);

    const auto shelfB1 = shelf.b1 - shelf.a1 * shelf.b0, shelfB2 = shelf.b2 - shelf.a2 * shelf.b0;
    const auto passB1 = pass.b1 - pass.a1 * pass.b0, passB2 = pass.b2 - pass.a2 * pass.b0;
    for (int i = 0; i < n; ++i)
    {
        Lanes x;
        for (int l = 0; l < lanes; ++l)
            x[l] = (double) input[l][i];
        const auto y = shelf.b0 * x + s1;
        const auto nextS1 = shelfB1 * x - shelf.a1 * s1 + s2;
        s2 = shelfB2 * x - shelf.a2 * s1;
        s1 = nextS1;
        const auto z = pass.b0 * y + p1;
        const auto nextP1 = passB1 * y - pass.a1 * p1 + p2;
        p2 = passB2 * y - pass.a2 * p1;
        p1 = nextP1;
        sum += z * z;
    }

    for (int l = 0; l < lanes; ++l)
    {
        channel[l]->shelf1 = s1[l], channel[l]->shelf2 = s2[l], channel[l]->pass1 = p1[l], channel[l]->pass2 = p2[l];
        channel[l]->segmentSum = sum[l];
    }
}

// Eight outputs of one phase, their magnitudes raised into `peaks`. Vectors stay inside: a clone
// may not pass them to a helper built for the baseline.
TESSIVAL_INLINE void raisePeaks (const float* signal, const float* taps, float* peaks) noexcept
{
    using namespace simd;
    auto sum = splat<Floats> (0.0f);
    for (int k = 0; k < tapsPerPhase; ++k)
        sum += splat<Floats> (taps[k]) * load<Floats> (signal + k);
    const auto magnitude = (Floats) ((Ints) sum & 0x7fffffff);
    const auto held = load<Floats> (peaks);
    store (peaks, magnitude > held ? magnitude : held);
}

// The largest magnitude of every phase's output over `n` inputs that follow the filter's
// history in `signal`: eight outputs of a phase at a time.
TESSIVAL_VECTOR_CLONES float interpolatedPeak (const float* signal, int n, const float* phases, int factor)
{
    constexpr int width = 8;
    float peaks[width] {};
    int i = 0;
    for (; i + width <= n; i += width)
        for (int p = 0; p < factor; ++p)
            raisePeaks (signal + i, phases + p * tapsPerPhase, peaks);

    auto peak = *std::max_element (peaks, peaks + width);
    for (; i < n; ++i)
        for (int p = 0; p < factor; ++p)
        {
            float sum = 0.0f;
            for (int k = 0; k < tapsPerPhase; ++k)
                sum += phases[(size_t) (p * tapsPerPhase + k)] * signal[i + k];
            peak = std::max (peak, std::abs (sum));
        }
    return peak;
}

// The loudness of the energies above the absolute gate and above the relative one, `relativeGate`
// LU under their mean; with them, the loudness of each.
std::vector<double> gated (const std::vector<double>& energies, double relativeGate, double& meanEnergy)
{
    const auto absolute = std::pow (10.0, (absoluteGateLufs + 0.691) / 10.0);
    double sum = 0.0;
    size_t count = 0;
    for (auto e : energies)
        if (e >= absolute)
            sum += e, ++count;
    meanEnergy = 0.0;
    if (count == 0)
        return {};

    const auto relative = sum / (double) count * std::pow (10.0, relativeGate / 10.0);
    std::vector<double> kept;
    sum = 0.0;
    for (auto e : energies)
        if (e >= absolute && e >= relative)
        {
            sum += e;
            kept.push_back (e);
        }
    meanEnergy = kept.empty() ? 0.0 : sum / (double) kept.size();
    return kept;
}
} // namespace

LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate, const juce::AudioChannelSet& layout)
    : shelf (highShelfAt (sampleRate)), highPass (highPassAt (sampleRate)), channels ((size_t) numChannels),
      factor (oversamplingFor (sampleRate)), phases (interpolatorPhases (factor)),
      segmentLength (std::max (1, (int) std::lround (sampleRate / 10.0)))
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        channels[(size_t) ch].weight = weightOf (layout.getTypeOfChannel (ch));
        channels[(size_t) ch].history.assign (tapsPerPhase - 1, 0.0f);
    }
}

void LoudnessMeter::add (const juce::AudioBuffer<float>& audio, int start, int n)
{
    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        auto& history = channels[ch].history;
        work.assign (history.begin(), history.end());
        work.insert (work.end(), audio.getReadPointer ((int) ch, start), audio.getReadPointer ((int) ch, start) + n);
        peak = std::max (peak, interpolatedPeak (work.data(), n, phases.data(), factor));
        std::copy (work.end() - (tapsPerPhase - 1), work.end(), history.begin());
    }

    for (int done = 0; done < n;)
    {
        const auto run = std::min (n - done, segmentLength - inSegment);
        filter (audio, start + done, run);
        done += run;
        inSegment += run;
        if (inSegment == segmentLength)
            closeSegment();
    }
    samples += n;
}

void LoudnessMeter::filter (const juce::AudioBuffer<float>& audio, int start, int n)
{
    // An odd channel out goes beside a spare, whose figures nobody reads.
    for (size_t ch = 0; ch < channels.size(); ch += 2)
    {
        const auto hasPartner = ch + 1 < channels.size();
        Channel* pair[] { &channels[ch], hasPartner ? &channels[ch + 1] : &spare };
        const float* inputs[] { audio.getReadPointer ((int) ch, start), audio.getReadPointer ((int) (hasPartner ? ch + 1 : ch), start) };
        kWeight (pair, inputs, n, shelf, highPass);
    }
}

void LoudnessMeter::closeSegment()
{
    double energy = 0.0;
    for (auto& channel : channels)
    {
        energy += channel.weight * channel.segmentSum;
        channel.segmentSum = 0.0;
    }
    recentSegments[(size_t) (segments % segmentsPerShortTerm)] = energy;
    ++segments;
    inSegment = 0;

    // The windows that end here, oldest segment first.
    auto windowEnergy = [this] (int count) {
        double sum = 0.0;
        for (auto s = segments - count; s < segments; ++s)
            sum += recentSegments[(size_t) (s % segmentsPerShortTerm)];
        return sum / ((double) count * segmentLength);
    };
    if (segments >= segmentsPerBlock)
        blockEnergies.push_back (windowEnergy (segmentsPerBlock));
    if (segments >= segmentsPerShortTerm && (segments - segmentsPerShortTerm) % segmentsPerShortTermStep == 0)
        shortTermEnergies.push_back (windowEnergy (segmentsPerShortTerm));
}

LoudnessFigures LoudnessMeter::figures() const
{
    LoudnessFigures figures;
    figures.truePeakDbtp = 20.0 * std::log10 ((double) peak);
    if (samples < (juce::int64) segmentsPerBlock * segmentLength)
    {
        figures.tooShort = true;
        figures.integratedLufs = figures.rangeLu = std::numeric_limits<double>::quiet_NaN();
        return figures;
    }

    double integrated = 0.0;
    gated (blockEnergies, -10.0, integrated);
    figures.integratedLufs = integrated > 0.0 ? loudnessOf (integrated) : -std::numeric_limits<double>::infinity();

    // The range between the 10th and the 95th percentile of the short-term loudness.
    double unused = 0.0;
    auto shortTerm = gated (shortTermEnergies, -20.0, unused);
    std::sort (shortTerm.begin(), shortTerm.end());
    if (! shortTerm.empty())
    {
        const auto percentile = [&shortTerm] (double p) { return loudnessOf (shortTerm[(size_t) std::lround ((double) (shortTerm.size() - 1) * p)]); };
        figures.rangeLu = percentile (0.95) - percentile (0.10);
    }
    return figures;
}
} // namespace tessival::render
