/*
 * Describes every host parameter as the tests expect it, in host index order. Each
 * ExpectedParameter row holds an id, display name, kind, plain range and plain default, and
 * range() and defaultNormalised() turn that into the NormalisableRange and normalised default that
 * are compared with the processor's own. expectedParameters builds the table once, on its first
 * call, and returns the same vector after that.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The host parameters as users and sessions know them, written out independently of the
// product code so a change to either side shows up as a test failure.
namespace tessival::test
{
// Selects which JUCE parameter class a row must be and how range() builds its range.
enum class Kind
{
    floating,
    boolean,
    choice
};

struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    // These are read only for floating rows, where an interval of 0 means continuous; range()
    // ignores them for bool and choice rows.
    float start, end, interval, skew;
    float defaultValue; // plain value; index for choices, 0/1 for bools
    // The labels of a choice in index order, empty for other kinds; their count sets a choice's
    // end.
    juce::StringArray choices;
    // Of the rows in the table, only curveDirty and gainCompEnable override these two.
    bool automatable = true;
    bool meta = false;

    juce::NormalisableRange<float> range() const
    {
        if (kind == Kind::floating)
            return { start, end, interval, skew };
        // Bool and choice ranges step by 1 from 0 to their last index, with the default skew of 1:
        // a bool gives 0..1 and the four oversampling labels give 0..3.
        return { 0.0f, kind == Kind::boolean ? 1.0f : float (choices.size() - 1), 1.0f };
    }

    // releaseDomain's default index 1 on 0..1 gives 1.0, while attackDomain's 0 gives 0.0.
    float defaultNormalised() const { return range().convertTo0to1 (defaultValue); }
};

// The table is a function-local static kept for the program's lifetime, so the returned reference
// stays valid across tests.
inline const std::vector<ExpectedParameter>& expectedParameters()
{
    static const std::vector<ExpectedParameter> table {
        { "attack", "Attack (ms)", Kind::floating, 0, 200, 0, 0.4f, 25, {} },
        { "release", "Release (ms)", Kind::floating, 0, 2500, 0, 0.4f, 250, {} },
        { "release2", "Release2 (ms)", Kind::floating, 0, 2500, 0, 0.4f, 50, {} },
        { "asymMode", "Asymmetrical Mode", Kind::boolean, 0, 1, 1, 1, 0, {} },
        { "release2Mix", "Release 2 Mix (%)", Kind::floating, 0, 100, 1, 1, 10, {} },
        { "mix", "Mix (%)", Kind::floating, 0, 100, 1, 1, 80, {} },
        { "outGain", "Gain (dB)", Kind::floating, -24, 24, 0, 1, 0, {} },
        { "chLink", "Channel Link (%)", Kind::floating, 0, 100, 1, 1, 0, {} },
        { "lowCut", "Low Cut (Hz)", Kind::floating, 9, 1000, 1, 0.5f, 9, {} },
        { "scSource", "Sidechain Source", Kind::choice, 0, 1, 1, 1, 0, { "Int", "Ext" } },
        { "midToSide", "Mid -> Side", Kind::boolean, 0, 1, 1, 1, 0, {} },
        { "scTrim", "SC Trim (dB)", Kind::floating, -48, 48, 0, 1, 0, {} },
        { "attackDomain", "Attack Domain", Kind::choice, 0, 1, 1, 1, 0, { "snappy", "relaxed" } },
        { "releaseDomain", "Release Domain", Kind::choice, 0, 1, 1, 1, 1, { "Lin", "Log" } },
        { "rmsTime", "RMS Time (ms)", Kind::floating, 0, 200, 0, 0.4f, 1, {} },
        { "rmsBlend", "RMS Blend (%)", Kind::floating, 0, 100, 1, 1, 10, {} },
        { "oversampling", "Oversampling", Kind::choice, 0, 3, 1, 1, 0, { "1x", "2x", "4x", "8x" } },
        { "centerToSC", "Center to Sidechain", Kind::boolean, 0, 1, 1, 1, 1, {} },
        { "lfeToSC", "LFE to Sidechain", Kind::boolean, 0, 1, 1, 1, 0, {} },
        { "curveDirty", "Curve Dirty", Kind::boolean, 0, 1, 1, 1, 0, {}, true, true },
        { "gainCompEnable", "Gain Compensation", Kind::boolean, 0, 1, 1, 1, 0, {}, false, true },
        { "bypass", "Bypass", Kind::boolean, 0, 1, 1, 1, 0, {} },
    };
    return table;
}
} // namespace tessival::test
