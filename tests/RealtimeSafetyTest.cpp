// The audio thread must never allocate or free in the steady state, whatever the layout and settings.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "ProcessorHarness.h"

using namespace tessival;
using namespace tessival::test;
using Set = juce::AudioChannelSet;

// Each of the six layouts is run through every row of settings three times, once per solo mode,
// giving 35 × 3 = 105 counted blocks per layout, and every one of them must report zero
// allocations and frees.
TEST (RealtimeSafety, ProcessBlockAllocatesNothingAcrossLayoutsAndSettings)
{
    // Each pair is the main bus and then the sidechain bus; a disabled sidechain leaves the
    // processor with no sidechain input at all.
    const std::pair<Set, Set> layouts[] {
        { Set::mono(), Set::disabled() }, { Set::mono(), Set::stereo() },       { Set::stereo(), Set::disabled() },
        { Set::stereo(), Set::mono() },   { Set::create5point1(), Set::stereo() }, { Set::create7point1point4(), Set::disabled() },
    };

    // Each row is applied on top of the previous ones, on the audio thread just before a block,
    // as a host's automation is: every parameter's first change counts.
    const std::vector<std::pair<const char*, float>> settings {
        { "attack", 0.0f },       { "release", 2500.0f },  { "release2", 0.0f },   { "asymMode", 1.0f },
        { "release2Mix", 100.0f }, { "mix", 0.0f },        { "mix", 55.0f },       { "outGain", -24.0f },
        { "chLink", 100.0f },     { "lowCut", 1000.0f },   { "lowCut", 9.0f },     { "lowCut", 10.0f },
        { "scSource", 1.0f },     { "midToSide", 1.0f },   { "scTrim", 48.0f },    { "attackDomain", 1.0f },
        { "releaseDomain", 0.0f }, { "rmsTime", 0.0f },    { "rmsTime", 200.0f },  { "rmsBlend", 100.0f },
        { "centerToSC", 0.0f },   { "lfeToSC", 1.0f },     { "gainCompEnable", 1.0f }, { "bypass", 1.0f },
        { "bypass", 0.0f },       { "asymMode", 0.0f },    { "scSource", 0.0f },    { "oversampling", 1.0f },
        { "asymMode", 1.0f },     { "oversampling", 3.0f }, { "scSource", 1.0f },   { "oversampling", 2.0f },
        { "bypass", 1.0f },       { "oversampling", 0.0f }, { "curveDirty", 1.0f },
    };

    for (const auto& [layout, sidechain] : layouts)
    {
        SCOPED_TRACE (layout.getDescription() + " + " + sidechain.getDescription());
        ProcessorHarness h (layout, sidechain);
        ASSERT_TRUE (h.ok);
        // Both curves are set before prepare and before any counted block, so their setup falls
        // outside every measured region.
        ASSERT_TRUE (h.processor.setCurve (mainCurve, { { -90, -90 }, { -30, -40 }, { 0, -20 } }, { 0, 1 }, false));
        ASSERT_TRUE (h.processor.setCurve (midCurve, { { -90, -90 }, { -30, -35 }, { 0, -10 } }, {}, false));
        h.prepare (48000.0, 256);

        // One buffer carries the main and sidechain channels together, sized to the 256-sample
        // block that prepare was given.
        juce::AudioBuffer<float> buffer (h.totalChannels(), 256);
        juce::MidiBuffer midi;
        // The fixed seed makes every run feed the same noise, so a failing block can be
        // reproduced.
        juce::Random random (11);
        // Refills the buffer with fresh noise in the range -1 to 1, applies the optional parameter
        // change and processes one block, returning allocations plus frees counted from the change
        // through the end of processBlock.
        auto processOneBlock = [&] (const char* id, float value) {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
            // The count starts after the buffer is filled, so only the parameter change and the
            // block itself are measured.
            ScopedAllocationCount count;
            if (id != nullptr)
                h.set (id, value);
            h.processor.processBlock (buffer, midi);
            return count.allocations() + count.releases();
        };

        // This block is left unchecked, since the processor does its one-off latency report here.
        processOneBlock (nullptr, 0.0f); // the first block reports latency to the host
        for (auto [id, value] : settings)
            for (int solo = 0; solo < 3; ++solo)
            {
                // The solo mode is set outside the counted scope; the change is applied only on
                // the solo 0 pass, and the two later passes process the same settings with solo 1
                // and 2.
                h.processor.soloMode = solo;
                EXPECT_EQ (processOneBlock (solo == 0 ? id : nullptr, value), 0u) << id << " = " << value << ", solo " << solo;
            }
    }
}
