// The parameter set is a contract with every saved session: IDs, ranges, defaults and the
// engine-side conversions must not drift.
#include <gtest/gtest.h>

#include "ParameterTable.h"
#include "processor/CachedParameters.h"
#include "processor/TessivalAudioProcessor.h"

using namespace tessival;
using tessival::test::expectedParameters;
using tessival::test::Kind;

// Walks the processor's parameters by host index and compares each with the independent table, so
// a reordered, renamed, re-ranged or re-defaulted parameter fails with its id in the trace. Each
// parameter must also carry version hint 1, no label and the generic category.
TEST (ParameterSet, HasTheTwentyTwoParametersInHostOrderWithTheirClassesRangesAndDefaults)
{
    TessivalAudioProcessor processor;
    const auto& params = processor.getParameters();
    // This is an ASSERT because the loop indexes the table with the processor's indices, so a
    // count mismatch must stop before reading past the table's end.
    ASSERT_EQ (params.size(), (int) expectedParameters().size());

    for (int index = 0; index < params.size(); ++index)
    {
        const auto& expected = expectedParameters()[(size_t) index];
        // Only a ranged parameter exposes getNormalisableRange; anything else casts to nullptr and
        // the ASSERT ends this iteration.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        SCOPED_TRACE (expected.id);
        ASSERT_NE (param, nullptr);

        EXPECT_EQ (param->getParameterID(), expected.id);
        EXPECT_EQ (param->getVersionHint(), 1);
        EXPECT_EQ (param->getName (100), expected.name);
        EXPECT_EQ (param->getLabel(), "");
        EXPECT_EQ (param->getParameterIndex(), index);
        EXPECT_EQ (param->isAutomatable(), expected.automatable);
        EXPECT_EQ (param->isMetaParameter(), expected.meta);
        EXPECT_EQ (param->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // Defaults are compared in normalised form, as the host sees them: attack's 25 ms on 0 to
        // 200 with skew 0.4 is (25 / 200)^0.4, about 0.435.
        EXPECT_FLOAT_EQ (param->getDefaultValue(), expected.defaultNormalised());

        const auto& range = param->getNormalisableRange();
        const auto expectedRange = expected.range();
        EXPECT_FLOAT_EQ (range.start, expectedRange.start);
        EXPECT_FLOAT_EQ (range.end, expectedRange.end);
        EXPECT_FLOAT_EQ (range.interval, expectedRange.interval);
        EXPECT_FLOAT_EQ (range.skew, expectedRange.skew);
        EXPECT_FALSE (range.symmetricSkew);

        // Besides the range, the concrete JUCE class must match the table's kind, and a choice's
        // labels must match in order.
        switch (expected.kind)
        {
            case Kind::floating: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (param), nullptr); break;
            case Kind::boolean: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (param), nullptr); break;
            case Kind::choice:
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param);
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices, expected.choices);
                break;
        }
    }
}

// Sets each value through setValueNotifyingHost, with the plain value converted to 0..1, and reads
// the engine-side atomics. The percent rmsBlend arrives as a fraction and oversampling as a choice
// index.
TEST (ParameterSet, ListenerChangesReachTheCachedEngineValues)
{
    TessivalAudioProcessor processor;
    const auto& cached = processor.cachedParameters();

    auto set = [&] (const char* id, float plain) {
        auto* param = processor.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
    };

    set ("attack", 12.5f);
    set ("release", 800.0f);
    set ("release2", 120.0f);
    set ("rmsTime", 30.0f);
    set ("rmsBlend", 100.0f);
    set ("oversampling", 2.0f);

    EXPECT_NEAR (cached.attackMs.load(), 12.5f, 1e-3f);
    // Each tolerance is sized to its value's magnitude, so the 0 to 2500 ms release ranges get a
    // wider margin than attack and RMS time.
    EXPECT_NEAR (cached.releaseMs.load(), 800.0f, 1e-2f);
    EXPECT_NEAR (cached.release2Ms.load(), 120.0f, 1e-2f);
    EXPECT_NEAR (cached.rmsTimeMs.load(), 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ (cached.rmsBlendAmount.load(), 1.0f);
    EXPECT_EQ (cached.oversamplingIndex.load(), 2);

    // A second change to the same parameter must overwrite the cached value, not just the first
    // change.
    set ("rmsBlend", 0.0f);
    EXPECT_FLOAT_EQ (cached.rmsBlendAmount.load(), 0.0f);
}

// Calls apply directly with plain values the parameter itself would never produce. Each case
// starts from index 2, so an expected 0 proves a write happened. 0.49 rounds to 0 and 0.5 to 1;
// -0.5 rounds away to -1 and is clamped to 0; 7 clamps to 3; NaN lands on 0.
TEST (ParameterSet, OversamplingChoiceIsRoundedHalfAwayFromZeroAndNeverLeavesItsRange)
{
    const std::pair<float, int> cases[] = {
        { 0.0f, 0 }, { 0.49f, 0 }, { 0.5f, 1 }, { 1.5f, 2 }, { 2.5f, 3 }, { 3.0f, 3 },
        { 7.0f, 3 }, { -1.0f, 0 }, { -0.5f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (auto [value, index] : cases)
    {
        CachedParameters cached;
        cached.oversamplingIndex = 2;
        EXPECT_EQ (cached.apply ("oversampling", value), CachedParameters::Consequence::none);
        EXPECT_EQ (cached.oversamplingIndex.load(), index) << "value " << value;
    }
}

// The percent is divided by 100 and clamped to 0..1: 10 gives 0.1, 150 gives 1 and -5 gives 0.
TEST (ParameterSet, RmsBlendIsClampedToAFraction)
{
    const std::pair<float, float> cases[] = { { 0.0f, 0.0f }, { 10.0f, 0.1f }, { 100.0f, 1.0f }, { 150.0f, 1.0f }, { -5.0f, 0.0f } };

    for (auto [value, amount] : cases)
    {
        CachedParameters cached;
        cached.apply ("rmsBlend", value);
        EXPECT_FLOAT_EQ (cached.rmsBlendAmount.load(), amount) << "value " << value;
    }
}

// A fresh cache starts with the rebuild flag false; lowCut stores the frequency, raises the flag
// and reports rebuildLowCut.
TEST (ParameterSet, LowCutOnlyFlagsTheFilterRebuild)
{
    CachedParameters cached;
    EXPECT_FALSE (cached.lowCutDirty.load());
    EXPECT_EQ (cached.apply ("lowCut", 120.0f), CachedParameters::Consequence::rebuildLowCut);
    EXPECT_FLOAT_EQ (cached.lowCutHz.load(), 120.0f);
    EXPECT_TRUE (cached.lowCutDirty.load());
}

// Uses a fresh cache for each id. The fields checked here must keep their fresh values: attack at
// 25 ms (the table's default), oversampling 0 and no rebuild flag.
TEST (ParameterSet, ParametersWithoutEngineStateChangeNothingCached)
{
    for (auto* id : { "mix", "outGain", "bypass", "asymMode", "scSource", "curveDirty" })
    {
        CachedParameters cached;
        EXPECT_EQ (cached.apply (id, 1.0f), CachedParameters::Consequence::none) << id;
        EXPECT_FLOAT_EQ (cached.attackMs.load(), 25.0f);
        EXPECT_EQ (cached.oversamplingIndex.load(), 0);
        EXPECT_FALSE (cached.lowCutDirty.load());
    }
}
