#include "processor/HalfBandOversampler.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "VectorClones.h"

#include "Vectors.h"

namespace tessival::halfband
{
using simd::Floats4;

/*  The filters run in double precision on four lanes, which AVX holds in one register: two
    channels side by side, each with both polyphase branches. Computed in float, the result
    would differ from the framework's by rounding of its own, about as large again as the
    framework's; in double it is the exact result rounded once, so the difference is the
    framework's rounding alone. On AVX the double lanes cost no more operations than float ones.
*/
using Lanes = simd::Doubles;
using LaneMask = simd::DoubleMask;

// Where lanes are kept in memory: the AVX build reads them as whole registers, and the baseline
// build alone would align them to 16 bytes only.
constexpr std::size_t laneAlignment = sizeof (Lanes);

// The first-order allpass sections of one stage in one direction, per lane: (channel 2g direct,
// 2g delayed, 2g + 1 direct, 2g + 1 delayed).
struct alignas (laneAlignment) Sections
{
    static constexpr int maximum = 4;

    // Each section's coefficient a (see Cascade).
    std::array<Lanes, maximum> coefficients {};
    // The last section computes y = a x + b x' - c y', where b = 1 and c = a, except on the lanes
    // of a branch with one section fewer: there a = 1 and b = c = 0, and the signal passes
    // through (a coefficient of 0 alone would delay it by a sample).
    Lanes lastPreviousInputGain {}, lastFeedback {};
    int count = 0;
};

// What the sections of one channel pair remember between samples: the input and each
// section's output at the previous sample.
struct alignas (laneAlignment) Memory
{
    Lanes previousInput {};
    std::array<Lanes, Sections::maximum> previousOutputs {};
};

// A channel pair's samples for one stage. A pair with one channel only (the last of an odd
// count) reads that channel into the second lanes too, writes their results to scratch and keeps
// their filter memory as it was.
struct alignas (laneAlignment) Channels
{
    const float* in0;
    const float* in1;
    float* out0;
    float* out1;
    LaneMask activeLanes;
};

namespace
{
/*  Each section is the allpass (a + z^-1) / (1 + a z^-1) at the stage's lower rate. The
    framework computes it as y = a x + s, s = x - a y, where one sample's output waits for the
    previous one through an add, a multiply and a subtract. From the previous input and output,
    y = (a x + x') - a y', the wait is one multiply-add: the bracket does not depend on y'. The
    transfer function is the same; only the rounding differs.
*/
template <int count>
struct Cascade
{
    static_assert (count >= 1 && count <= Sections::maximum);

    const Sections& sections;
    Lanes previousInput;
    std::array<Lanes, count> previousOutputs;

    TESSIVAL_INLINE Cascade (const Sections& s, const Memory& memory) noexcept
        : sections (s), previousInput (memory.previousInput)
    {
        for (std::size_t k = 0; k < count; ++k)
            previousOutputs[k] = memory.previousOutputs[k];
    }

    TESSIVAL_INLINE Lanes operator() (const Lanes& input) noexcept
    {
        const auto& a = sections.coefficients;
        constexpr std::size_t last = count - 1;
        auto x = input, inputBefore = previousInput;
        previousInput = input;
        for (std::size_t k = 0; k < last; ++k)
        {
            x = a[k] * x + inputBefore - a[k] * previousOutputs[k];
            inputBefore = previousOutputs[k];
            previousOutputs[k] = x;
        }
        // The last section, which may pass a branch's signal through (see Sections).
        x = a[last] * x + sections.lastPreviousInputGain * inputBefore - sections.lastFeedback * previousOutputs[last];
        previousOutputs[last] = x;
        return x;
    }

    // What operator() returned for the previous sample.
    TESSIVAL_INLINE Lanes previousResult() const noexcept { return previousOutputs[count - 1]; }

    // The framework clears every filter memory within 1e-8 of zero at the end of a block, NaN
    // included (the test is written as "not outside"): silence then ends in zeros instead of a
    // long tail of denormals, and a NaN lasts no longer than its block.
    TESSIVAL_INLINE static Lanes snapped (const Lanes& v) noexcept
    {
        constexpr auto threshold = 1.0e-8;
        return (Lanes) (((v < -threshold) | (v > threshold)) & (LaneMask) v);
    }

    TESSIVAL_INLINE void storeInto (Memory& memory, const LaneMask& activeLanes) const noexcept
    {
        memory.previousInput = snapped (simd::select (activeLanes, previousInput, memory.previousInput));
        for (std::size_t k = 0; k < count; ++k)
            memory.previousOutputs[k] =
                snapped (simd::select (activeLanes, previousOutputs[k], memory.previousOutputs[k]));
    }
};

// Both branches filter the same input; the direct one makes the even output sample and the
// delayed one the odd, so each result is two output samples of each channel.
template <int count>
TESSIVAL_INLINE void upsampleWith (const Sections& sections, Memory& memory, const Channels& c,
                                   int numInputs) noexcept
{
    const auto *in0 = c.in0, *in1 = c.in1;
    auto *out0 = c.out0, *out1 = c.out1;
    Cascade<count> cascade (sections, memory);

    int i = 0;
    for (; i + 2 <= numInputs; i += 2)
    {
        const auto x = simd::widened (simd::loadPairs (in0 + i, in1 + i));
        simd::storePairs (out0 + 2 * i, out1 + 2 * i, simd::narrowed (cascade (simd::evenLanesTwice (x))));
        simd::storePairs (out0 + 2 * i + 2, out1 + 2 * i + 2, simd::narrowed (cascade (simd::oddLanesTwice (x))));
    }
    if (i < numInputs) // an odd count, at the first stage only
        simd::storePairs (out0 + 2 * i, out1 + 2 * i,
                          simd::narrowed (cascade (Lanes { in0[i], in0[i], in1[i], in1[i] })));

    cascade.storeInto (memory, c.activeLanes);
}

// Even input samples go through the direct branch and odd ones through the delayed branch, whose
// output joins the sum one sample later: output i is the mean of result i's direct lanes and
// result i - 1's delayed lanes.
template <int count>
TESSIVAL_INLINE void downsampleWith (const Sections& sections, Memory& memory, const Channels& c,
                                     int numOutputs) noexcept
{
    const auto *in0 = c.in0, *in1 = c.in1;
    auto *out0 = c.out0, *out1 = c.out1;
    Cascade<count> cascade (sections, memory);
    auto before = cascade.previousResult();

    int i = 0;
    for (; i + 2 <= numOutputs; i += 2)
    {
        const auto first = cascade (simd::widened (simd::loadPairs (in0 + 2 * i, in1 + 2 * i)));
        const auto second = cascade (simd::widened (simd::loadPairs (in0 + 2 * i + 2, in1 + 2 * i + 2)));
        const auto sums = simd::evenLanesOf (first, second) + simd::oddLanesOf (before, first);
        simd::storePairs (out0 + i, out1 + i, simd::narrowed (sums * 0.5));
        before = second;
    }
    if (i < numOutputs) // an odd count, at the first stage only
    {
        const auto last = cascade (simd::widened (simd::loadPairs (in0 + 2 * i, in1 + 2 * i)));
        const auto sum = (last + simd::oddLanesTwice (before)) * 0.5;
        out0[i] = (float) sum[0];
        out1[i] = (float) sum[2];
    }

    cascade.storeInto (memory, c.activeLanes);
}
} // namespace

// Sections::count is 2 to Sections::maximum (see sectionsFor).
TESSIVAL_VECTOR_CLONES
void upsample (const Sections& sections, Memory& memory, const Channels& c, int numInputs) noexcept
{
    switch (sections.count)
    {
        case 2: upsampleWith<2> (sections, memory, c, numInputs); break;
        case 3: upsampleWith<3> (sections, memory, c, numInputs); break;
        default: upsampleWith<Sections::maximum> (sections, memory, c, numInputs); break;
    }
}

TESSIVAL_VECTOR_CLONES
void downsample (const Sections& sections, Memory& memory, const Channels& c, int numOutputs) noexcept
{
    switch (sections.count)
    {
        case 2: downsampleWith<2> (sections, memory, c, numOutputs); break;
        case 3: downsampleWith<3> (sections, memory, c, numOutputs); break;
        default: downsampleWith<Sections::maximum> (sections, memory, c, numOutputs); break;
    }
}

namespace
{
// The framework's half-band design for one direction of a stage. Its delayed branch starts with
// the plain one-sample delay, which the interleaving of the interpolator's outputs and the
// decimator's sum stand for; the sections after it are the branch's filters.
Sections sectionsFor (float normalisedTransitionWidth, float stopbandDb)
{
    const auto design = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (
        normalisedTransitionWidth, stopbandDb);
    const auto direct = design.directPath.size(), delayed = design.delayedPath.size() - 1;

    Sections s;
    s.count = std::max (direct, delayed);
    jassert (std::abs (direct - delayed) <= 1 && s.count >= 2 && s.count <= Sections::maximum);
    for (int k = 0; k < s.count; ++k)
    {
        const auto directCoefficient = k < direct ? design.directPath[k]->coefficients[0] : 1.0f;
        const auto delayedCoefficient = k < delayed ? design.delayedPath[k + 1]->coefficients[0] : 1.0f;
        s.coefficients[(std::size_t) k] =
            Lanes { directCoefficient, delayedCoefficient, directCoefficient, delayedCoefficient };
    }
    const auto last = s.coefficients[(std::size_t) s.count - 1];
    const auto directGain = direct < s.count ? 0.0 : 1.0, delayedGain = delayed < s.count ? 0.0 : 1.0;
    s.lastPreviousInputGain = Lanes { directGain, delayedGain, directGain, delayedGain };
    s.lastFeedback = s.lastPreviousInputGain * last;
    return s;
}

template <typename Source, typename Sink>
Channels channelsOf (int pair, int numActive, Source&& source, Sink&& sink, float* discard) noexcept
{
    const auto first = 2 * pair, second = first + 1;
    if (second < numActive)
        return { source (first), source (second), sink (first), sink (second), LaneMask { -1, -1, -1, -1 } };
    return { source (first), source (first), sink (first), discard, LaneMask { -1, -1, 0, 0 } };
}
} // namespace
} // namespace tessival::halfband

namespace tessival
{
struct HalfBandOversampler::Stage
{
    halfband::Sections up, down;
    std::vector<halfband::Memory> upMemory, downMemory; // one per channel pair
    juce::AudioBuffer<float> buffer;                     // at this stage's output rate
};

HalfBandOversampler::HalfBandOversampler (int channels, int factorExponent)
    : numChannels (channels), numStages (factorExponent)
{
    jassert (numChannels > 0 && factorExponent >= 1 && factorExponent <= 3);

    // The framework's schedule at maximum quality: the stage at the host rate has the narrowest
    // transition bands, and each later one a wider band and 10 dB less stopband attenuation.
    for (int n = 0; n < factorExponent; ++n)
    {
        const auto widthScale = n == 0 ? 0.5f : 1.0f;
        Stage stage;
        stage.up = halfband::sectionsFor (0.10f * widthScale, -90.0f + 10.0f * (float) n);
        stage.down = halfband::sectionsFor (0.12f * widthScale, -75.0f + 10.0f * (float) n);
        stages.push_back (std::move (stage));
    }

    // The framework measures the latency from the filters' phase near DC, in float arithmetic;
    // asking it here keeps the figure hosts are told exactly as before.
    using Reference = juce::dsp::Oversampling<float>;
    latency = Reference (1, (size_t) factorExponent, Reference::filterHalfBandPolyphaseIIR, true, false)
                  .getLatencyInSamples();
}

HalfBandOversampler::~HalfBandOversampler() = default;

void HalfBandOversampler::prepare (int maxBlockSize)
{
    const auto pairs = (std::size_t) (numChannels + 1) / 2;
    auto length = std::max (maxBlockSize, 1);
    for (auto& stage : stages)
    {
        length *= 2;
        stage.buffer.setSize (numChannels, length);
        stage.upMemory.resize (pairs);
        stage.downMemory.resize (pairs);
    }
    scratch.setSize (1, length);
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        stage.buffer.clear();
        std::fill (stage.upMemory.begin(), stage.upMemory.end(), halfband::Memory {});
        std::fill (stage.downMemory.begin(), stage.downMemory.end(), halfband::Memory {});
    }
}

juce::dsp::AudioBlock<float>
HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    auto length = (int) input.getNumSamples();
    jassert ((int) input.getNumChannels() <= numChannels
             && length * getFactor() <= stages.back().buffer.getNumSamples());

    for (std::size_t s = 0; s < stages.size(); ++s)
    {
        auto& stage = stages[s];
        const auto numActive = s == 0 ? (int) input.getNumChannels() : numChannels;
        auto source = [&] (int channel) {
            return s == 0 ? input.getChannelPointer ((std::size_t) channel)
                          : stages[s - 1].buffer.getReadPointer (channel);
        };
        auto sink = [&stage] (int channel) { return stage.buffer.getWritePointer (channel); };

        for (int pair = 0; 2 * pair < numActive; ++pair)
        {
            const auto channels = halfband::channelsOf (pair, numActive, source, sink, scratch.getWritePointer (0));
            halfband::upsample (stage.up, stage.upMemory[(std::size_t) pair], channels, length);
        }
        length *= 2;
    }
    return juce::dsp::AudioBlock<float> (stages.back().buffer).getSubBlock (0, (std::size_t) length);
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    auto length = (int) output.getNumSamples() * getFactor() / 2; // the last stage's outputs
    jassert ((int) output.getNumChannels() <= numChannels && length * 2 <= stages.back().buffer.getNumSamples());

    for (auto s = stages.size(); s-- > 0;)
    {
        auto& stage = stages[s];
        const auto numActive = s == 0 ? (int) output.getNumChannels() : numChannels;
        auto source = [&stage] (int channel) { return stage.buffer.getReadPointer (channel); };
        auto sink = [&] (int channel) {
            return s == 0 ? output.getChannelPointer ((std::size_t) channel)
                          : stages[s - 1].buffer.getWritePointer (channel);
        };

        for (int pair = 0; 2 * pair < numActive; ++pair)
        {
            const auto channels = halfband::channelsOf (pair, numActive, source, sink, scratch.getWritePointer (0));
            halfband::downsample (stage.down, stage.downMemory[(std::size_t) pair], channels, length);
        }
        length /= 2;
    }
}
} // namespace tessival
