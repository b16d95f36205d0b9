// The gain-change meter and the gain-match rows of a real editor on screen, around a real
// processor that plays audio, used with the X server's own pointer.
#include <gtest/gtest.h>

#include "OnScreenEditor.h"
#include "RealPointer.h"
#include "processor/ParameterIds.h"

namespace tessival
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

using test::letTimersRun;

class EditorMeterTest : public test::OnScreenEditor
{
protected:
    void SetUp() override
    {
        OnScreenEditor::SetUp();
        processor.prepareToPlay (rate, blockSize);
        setParameter (ParamIds::mix, 100.0f);
        openEditor();
        ASSERT_TRUE (pointer.isAvailable());
        waitUntilPlacedAndDrawing();
    }

    void setParameter (const char* id, float plain)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    float parameterValue (const char* id) const { return processor.parameters.getRawParameterValue (id)->load(); }

    // Straight segments through the given points.
    void drawCurve (std::vector<CurveNode> nodes)
    {
        const SegmentKinds straight (nodes.size() - 1, 1);
        ASSERT_TRUE (processor.setCurve (mainCurve, std::move (nodes), straight, false));
    }

    // A steady 1 kHz sine on both channels, block after block as a host plays it.
    void play (double seconds, float levelDb = -10.0f)
    {
        const auto amplitude = juce::Decibels::decibelsToGain (levelDb);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < (int) (seconds * rate) / blockSize; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) (played + i) / rate);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            processor.processBlock (buffer, midi);
            played += blockSize;
        }
    }

    juce::Component& control (PanelControl which) { return *editor->controlFor (which); }
    juce::String valueText (PanelControl which) { return dynamic_cast<juce::Label&> (control (which)).getText(); }

    // Once the editor's timer has read the processor (a busy machine may delay it).
    ::testing::AssertionResult shows (PanelControl which, const juce::String& text)
    {
        if (test::pumpUntil ([&] { return valueText (which) == text; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shows \"" << valueText (which) << "\" instead of \"" << text << "\"";
    }
    void clickMatch (PanelControl which) { pointer.click (control (which), control (which).getLocalBounds().getCentre().toFloat()); }

    test::RealPointer pointer;
    std::int64_t played = 0;
};

TEST_F (EditorMeterTest, PeakMatchLowersTheOutputGainByTheDifferenceShownInOneUndoStep)
{
    drawCurve ({ { -90.0f, -86.96f }, { -3.04f, 0.0f }, { 0.0f, 0.0f } }); // +3.04 dB below -3 dB
    play (0.5);
    EXPECT_TRUE (shows (PanelControl::peakValue, "+3.0 dB"));
    EXPECT_NEAR (editor->getGainMatchRows().lastDeltaDb (GainMatchRows::peak), 3.04f, 0.005f);

    clickMatch (PanelControl::peakMatch);
    EXPECT_NEAR (parameterValue (ParamIds::outGain), -3.04f, 0.005f) << "the unrounded difference";
    EXPECT_EQ (processor.undoHistory().numUndoSteps(), 1);
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Match Peak");
    EXPECT_FALSE (processor.undoHistory().isInTransaction());
    EXPECT_EQ (valueText (PanelControl::peakValue), "0.0 dB") << "measured afresh from the next block";
    clickMatch (PanelControl::peakMatch);
    EXPECT_NEAR (parameterValue (ParamIds::outGain), -3.04f, 0.005f) << "a second press finds nothing left to match";

    // A reading taken after the next half second, not the one the press left on screen: the
    // holds must not keep the old gain's first samples.
    play (0.5);
    editor->getGainMatchRows().update (true);
    EXPECT_EQ (valueText (PanelControl::peakValue), "0.0 dB");
    EXPECT_NEAR (editor->getGainMatchRows().lastDeltaDb (GainMatchRows::peak), 0.0f, 0.05f);
}

TEST_F (EditorMeterTest, DifferencesShowWithOneDecimalAndNoSignWhenTheyRoundToZero)
{
    const struct
    {
        float outGainDb;
        const char* shown;
    } cases[] { { -0.04f, "0.0 dB" }, { -0.06f, "-0.1 dB" }, { 0.04f, "0.0 dB" }, { 1.26f, "+1.3 dB" }, { -12.0f, "-12.0 dB" } };

    for (const auto& c : cases)
    {
        setParameter (ParamIds::outGain, c.outGainDb);
        play (0.05); // the output gain ramps to its new value
        processor.gainMatch().resetPeakHolds();
        play (0.2);
        EXPECT_TRUE (shows (PanelControl::peakValue, c.shown)) << c.outGainDb << " dB";
    }
}

TEST_F (EditorMeterTest, MatchClampsTheOutputGainToItsRange)
{
    drawCurve ({ { -90.0f, -90.0f }, { -64.0f, -90.0f }, { 0.0f, -26.0f } }); // -26 dB above -64 dB
    setParameter (ParamIds::outGain, 20.0f);
    play (0.5);
    processor.gainMatch().resetPeakHolds(); // the peak of the attack is not what is matched here
    play (0.5);
    EXPECT_TRUE (shows (PanelControl::peakValue, "-6.0 dB"));

    clickMatch (PanelControl::peakMatch);
    EXPECT_EQ (parameterValue (ParamIds::outGain), 24.0f);
    play (0.5);
    EXPECT_TRUE (shows (PanelControl::peakValue, "-2.0 dB")) << "what the range could not take stays visible";
}

// A curve that takes 6 dB off above -40 dB and a steady tone above it: the meter settles at the
// cut, and matching the energy brings the output back to the input's level.
TEST_F (EditorMeterTest, MeterShowsTheCutAndEnergyMatchLevelsTheOutputLeavingThePeakHoldsAlone)
{
    drawCurve ({ { -90.0f, -90.0f }, { -40.0f, -40.0f }, { -33.0f, -39.0f }, { 0.0f, -6.0f } });
    play (3.0);
    processor.gainMatch().resetPeakHolds(); // the attack passed the first peak through uncut
    play (0.5);

    const auto& info = editor->getGainChangeMeter().info();
    test::pumpUntil ([&info] { return std::abs (info.values[stereoGain0] + 6.0f) < 0.05f; }); // the meter's next tick
    EXPECT_TRUE (info.stereo);
    EXPECT_EQ (info.barCount, 4);
    EXPECT_NEAR (info.values[stereoGain0], -6.0f, 0.05f);
    EXPECT_NEAR (info.values[stereoGain1], -6.0f, 0.05f);
    EXPECT_EQ (editor->frameStateSnapshot().meterInfo.values, info.values) << "what the render thread draws";

    const auto peakBefore = processor.gainMatch().deltaPeakDb();
    EXPECT_NEAR (peakBefore, -6.0f, 0.05f);
    EXPECT_NEAR (processor.gainMatch().deltaEnergyDb(), -6.0f, 0.05f);
    clickMatch (PanelControl::rmsMatch);
    EXPECT_NEAR (parameterValue (ParamIds::outGain), 6.0f, 0.05f);
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Match Energy");
    EXPECT_EQ (processor.gainMatch().deltaPeakDb(), peakBefore) << "the peak holds are left alone";
    // The last second's energy counts at the new gain at once: a second press (a double-click,
    // say) must not apply the same difference again.
    EXPECT_TRUE (shows (PanelControl::rmsValue, "0.0 dB"));
    clickMatch (PanelControl::rmsMatch);
    EXPECT_NEAR (parameterValue (ParamIds::outGain), 6.0f, 0.05f);

    play (6.0); // the one-second energy forgets the level before the match
    EXPECT_NEAR (processor.gainMatch().deltaEnergyDb(), 0.0f, 0.1f);
}

TEST_F (EditorMeterTest, MatchLinksAreDisabledAndFadedWhileParametersAreHidden)
{
    for (const auto show : { false, true })
    {
        editor->applyUiPreset (1, show, false);
        test::pumpUntil ([this, show] { return control (PanelControl::rmsMatch).isEnabled() == show; });
        for (auto link : { PanelControl::peakMatch, PanelControl::rmsMatch })
        {
            EXPECT_EQ (control (link).isEnabled(), show);
            EXPECT_NEAR (control (link).getAlpha(), show ? 1.0f : 0.35f, 0.005f); // alpha is kept in 8 bits
        }
    }
}

TEST_F (EditorMeterTest, DraggingTheMeterZoomsItsRangeAndADoubleClickResetsIt)
{
    auto& meter = editor->getGainChangeMeter();
    const auto centre = meter.getLocalBounds().getCentre().toFloat();
    pointer.drag (meter, centre, centre.translated (0.0f, -100.0f));
    EXPECT_NEAR (meter.info().range, 12.0f / std::exp (0.75f), 0.05f) << "up narrows by e^(0.0075 per px)";
    EXPECT_NEAR (editor->frameStateSnapshot().meterInfo.range, meter.info().range, 1e-6f);

    pointer.doubleClick (meter, centre.translated (0.0f, 50.0f));
    EXPECT_EQ (meter.info().range, 12.0f);

    // Down widens, up to 48 dB (the pointer leaves the window on the way).
    pointer.drag (meter, centre, centre.translated (0.0f, 400.0f));
    EXPECT_EQ (meter.info().range, 48.0f);
}

TEST_F (EditorMeterTest, PressesOnTheSizeButtonInsideTheMeterLeaveTheRangeAlone)
{
    auto& meter = editor->getGainChangeMeter();
    const auto button = editor->currentLayout().uiSizeButton.toFloat();

    // A drag that starts on the button is the button's, not a zoom (and ends outside it).
    pointer.drag (*editor, button.getCentre(), button.getCentre().translated (0.0f, -60.0f));
    EXPECT_EQ (meter.info().range, 12.0f);
    EXPECT_EQ (editor->getUiSizeCallout(), nullptr);

    pointer.click (*editor, button.getCentre());
    EXPECT_EQ (meter.info().range, 12.0f);
    EXPECT_NE (editor->getUiSizeCallout(), nullptr);
}
} // namespace
} // namespace tessival
