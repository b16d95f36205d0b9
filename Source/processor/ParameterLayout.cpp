/*
 * Builds the host parameter layout. Small helpers turn an ID from ParameterIds into a float, bool
 * or choice parameter with the shared version hint. Two bool subclasses change only how hosts
 * treat gain compensation and the curve-dirty flag. The order of the single add call sets each
 * parameter's index, and ParameterWatch looks parameters up by that index.
 */
#include "processor/ParameterLayout.h"

#include "processor/ParameterIds.h"

namespace tessival
{
namespace
{
// Switched by the gain-match UI, never by automation lanes.
class GainCompEnableParameter final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;
    // Hosts offer no automation lane for it, though it stays a host parameter.
    bool isAutomatable() const override { return false; }
    // It is reported to the host as a meta parameter, one whose change can move other parameters.
    bool isMetaParameter() const override { return true; }
};

// Toggled by the curve model so hosts notice a curve edit and mark the session dirty.
class CurveDirtyParameter final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;
    // Automatable, unlike gain compensation.
    bool isAutomatable() const override { return true; }
    bool isMetaParameter() const override { return true; }
};

// Pairs the string ID with ParamIds::versionHint, so changing that constant changes it for every
// parameter at once.
juce::ParameterID idFor (const char* id) { return { id, ParamIds::versionHint }; }

// An interval of 0 leaves the value continuous, and an interval of 1 snaps it to whole units. A
// skew below 1 gives the low end more of the 0..1 range.
std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name, float start, float end,
                                                      float interval, float skew, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (idFor (id), name,
                                                        juce::NormalisableRange<float> (start, end, interval, skew),
                                                        defaultValue);
}

std::unique_ptr<juce::AudioParameterBool> makeBool (const char* id, const char* name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (idFor (id), name, defaultValue);
}

std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name,
                                                        const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (idFor (id), name, choices, defaultIndex);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace id = ParamIds;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Attack uses skew 0.4 over 0..200 ms: normalised 0.5 maps to 200 * 0.5^(1/0.4) = 200 * 0.177,
    // about 35 ms. Low Cut uses skew 0.5 over 9..1000 Hz: 0.5 maps to 9 + 991 * 0.25 = 256.75,
    // which interval 1 snaps to 257 Hz. Reordering these entries changes the parameters' indices
    // in the host.
    layout.add (makeFloat (id::attack, "Attack (ms)", 0.0f, 200.0f, 0.0f, 0.4f, 25.0f),
                makeFloat (id::release, "Release (ms)", 0.0f, 2500.0f, 0.0f, 0.4f, 250.0f),
                makeFloat (id::release2, "Release2 (ms)", 0.0f, 2500.0f, 0.0f, 0.4f, 50.0f),
                makeBool (id::asymMode, "Asymmetrical Mode", false),
                makeFloat (id::release2Mix, "Release 2 Mix (%)", 0.0f, 100.0f, 1.0f, 1.0f, 10.0f),
                makeFloat (id::mix, "Mix (%)", 0.0f, 100.0f, 1.0f, 1.0f, 80.0f),
                makeFloat (id::outGain, "Gain (dB)", -24.0f, 24.0f, 0.0f, 1.0f, 0.0f),
                makeFloat (id::chLink, "Channel Link (%)", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f),
                makeFloat (id::lowCut, "Low Cut (Hz)", 9.0f, 1000.0f, 1.0f, 0.5f, 9.0f),
                makeChoice (id::scSource, "Sidechain Source", { "Int", "Ext" }, 0),
                makeBool (id::midToSide, "Mid -> Side", false),
                makeFloat (id::scTrim, "SC Trim (dB)", -48.0f, 48.0f, 0.0f, 1.0f, 0.0f),
                makeChoice (id::attackDomain, "Attack Domain", { "snappy", "relaxed" }, 0),
                makeChoice (id::releaseDomain, "Release Domain", { "Lin", "Log" }, 1),
                makeFloat (id::rmsTime, "RMS Time (ms)", 0.0f, 200.0f, 0.0f, 0.4f, 1.0f),
                makeFloat (id::rmsBlend, "RMS Blend (%)", 0.0f, 100.0f, 1.0f, 1.0f, 10.0f),
                makeChoice (id::oversampling, "Oversampling", { "1x", "2x", "4x", "8x" }, 0),
                makeBool (id::centerToSC, "Center to Sidechain", true),
                makeBool (id::lfeToSC, "LFE to Sidechain", false),
                std::make_unique<CurveDirtyParameter> (idFor (id::curveDirty), "Curve Dirty", false),
                std::make_unique<GainCompEnableParameter> (idFor (id::gainCompEnable), "Gain Compensation", false),
                makeBool (id::bypass, "Bypass", false));

    return layout;
}
} // namespace tessival
