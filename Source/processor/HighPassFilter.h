#pragma once

#include <array>
#include <cmath>

#include <juce_dsp/juce_dsp.h>

namespace tessival
{
// Normalised second-order coefficients (b0, b1, b2, a1, a2) of the framework's Butterworth
// high-pass, designed in double precision: in single precision a 10 Hz corner at high rates
// puts a pole on or beyond the unit circle.
struct HighPassCoefficients
{
    static HighPassCoefficients butterworth (double sampleRate, double frequency)
    {
        const auto c = juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (sampleRate, frequency,
                                                                                 1.0 / std::sqrt (2.0));
        return { { c[0] / c[3], c[1] / c[3], c[2] / c[3], c[4] / c[3], c[5] / c[3] } };
    }

    std::array<double, 5> c { 1.0, 0.0, 0.0, 0.0, 0.0 };
};

// A second-order section in transposed direct form II, run in double precision. A non-finite
// input passes through but does not enter the state, so one bad sample cannot silence the
// filter for good.
class HighPassFilter
{
public:
    void setCoefficients (const HighPassCoefficients& newCoefficients) noexcept
    {
        coefficients = newCoefficients;
        reset();
    }

    void reset() noexcept { s1 = s2 = 0.0; }

    double process (double x) noexcept
    {
        if (! std::isfinite (x))
            return x;

        const auto& c = coefficients.c;
        const auto y = c[0] * x + s1;
        s1 = c[1] * x - c[3] * y + s2;
        s2 = c[2] * x - c[4] * y;
        return y;
    }

private:
    HighPassCoefficients coefficients;
    double s1 = 0.0, s2 = 0.0;
};
} // namespace tessival
