/*
 * Tests for the UI controls against the processor's real parameters: how ValueText formats and
 * parses numbers, how TextValueSlider turns drags, clicks and typed text into parameter changes,
 * how IOSPicker selects and notifies, and how IOSPicker::Attachment ties a picker to a parameter.
 * SyntheticMouse drives each component, and ControlTest converts between the plain values a user
 * sees and the normalised values the parameter stores. HostLog records what the host hears, so a
 * test can check that each user change arrives as exactly one begin, set, end gesture and that a
 * change made by the host is never echoed back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "SyntheticMouse.h"
#include "processor/TessivalAudioProcessor.h"
#include "ui/controls/IOSPicker.h"
#include "ui/controls/TextValueSlider.h"
#include "ui/controls/ValueText.h"

namespace tessival
{
namespace
{
using Events = std::vector<std::string>;

// What the host hears from the processor, in order; the controls' own callbacks can log here too.
class HostLog final : public juce::AudioProcessorListener
{
public:
    // Listening starts in the constructor and stops in the destructor, so a log scoped to one loop
    // iteration records only that iteration's events; it must not outlive the processor it refers
    // to.
    explicit HostLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostLog() override { processor.removeListener (this); }

    // Only set, begin and end are logged; audioProcessorChanged is ignored so that non-parameter
    // notifications cannot appear in the expected sequences.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { events.push_back ("set"); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { events.push_back ("begin"); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { events.push_back ("end"); }

    // Public so that tests can push their own markers, such as "before" and "after", into the same
    // sequence and check how they interleave with the host's events.
    Events events;

private:
    juce::AudioProcessor& processor;
};

class ControlTest : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    // Converts the stored 0..1 value back into the parameter's own units; setPlain goes the other
    // way and notifies the host, so attached controls react to it as they would to automation.
    float plain (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }
    void setPlain (const char* id, float value)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
    }

    TessivalAudioProcessor processor;
};

//==============================================================================
TEST (SliderValueText, FormatsWithDecimalsOrFormatterThenSuffix)
{
    // Arguments are the number of decimals and the suffix.
    ValueText ms (1, " ms"), percent (0, " %"), hz (0, " Hz");
    hz.setFormatter ([] (float v) { return v <= 9.5f ? juce::String ("Off") : juce::String ((int) v); });

    EXPECT_EQ (ms.format (10.0f), "10.0 ms");
    // Rounded to the field's decimals: 0.26 with one decimal shows 0.3, and 49.6 with none shows
    // 50.
    EXPECT_EQ (ms.format (0.26f), "0.3 ms");
    EXPECT_EQ (percent.format (50.0f), "50 %");
    EXPECT_EQ (percent.format (49.6f), "50 %");
    // A formatter replaces the number but the suffix is still appended, so 9 shows as "Off Hz";
    // its int cast truncates 120.7 to 120.
    EXPECT_EQ (hz.format (9.0f), "Off Hz");
    EXPECT_EQ (hz.format (120.7f), "120 Hz");
}

TEST (SliderValueText, ReadsWhatTheTypedTextMeansInTheFieldsUnitAndNothingFromText)
{
    ValueText hz (0, " Hz"), ms (1, " ms"), percent (0, " %");
    hz.setFormatter ([] (float v) { return v <= 9.5f ? juce::String ("Off") : juce::String ((int) v); });
    // The cases show the parse rules: the first number is read and later text ignored ("7 Hz 9"
    // gives 7), k multiplies by 1000 in Hz and a comma counts as a decimal point, seconds become
    // milliseconds ("2 s" gives 2000), "off" gives the 9.0 passed to parse, and text with no
    // number gives nothing. In the ms field, "1.5k" reads as 1.5.
    const struct
    {
        const ValueText& field;
        const char* typed;
        std::optional<float> expected;
    } cases[] = {
        { hz, "120 Hz", 120.0f }, { hz, "120", 120.0f }, { hz, " 42.5 Hz", 42.5f }, { hz, "-3 Hz", -3.0f },
        { hz, "7 Hz 9", 7.0f }, { hz, "1.5k", 1500.0f }, { hz, "1.5 kHz", 1500.0f }, { hz, "0,5khz", 500.0f },
        { hz, "off", 9.0f }, { hz, "Off Hz", 9.0f }, { ms, "2 s", 2000.0f }, { ms, "2s", 2000.0f },
        { ms, "12 ms", 12.0f }, { ms, "+0.5", 0.5f }, { ms, "1.5k", 1.5f }, { percent, "40 %", 40.0f },
        { percent, "abc", std::nullopt }, { ms, "", std::nullopt }, { ms, "ms", std::nullopt }, { hz, ".5k", 500.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.field.parse (c.typed, 9.0f), c.expected) << c.typed;
}

//==============================================================================
class TextValueSliderTest : public ControlTest
{
protected:
    // Declared before mouse, which is built from it; members are initialised in declaration order,
    // so the slider exists first.
    TextValueSlider attack { processor.parameters, "attack", 1, " ms" };
    test::SyntheticMouse mouse { attack };
    int dragStarts = 0, dragEnds = 0;

    void SetUp() override
    {
        // A size is needed so that clicks at (30, 10) fall inside the slider.
        attack.setBounds (0, 0, 60, 20);
        attack.onDragStart = [this] { ++dragStarts; };
        attack.onDragEnd = [this] { ++dragEnds; };
    }
};

TEST_F (TextValueSliderTest, VerticalDragSweepsTheRangeOverItsPixelsAsOneGesture)
{
    const struct
    {
        // With the default, the cases show 300 px sweeping the whole range: 150 px up from 0 gives
        // 0.5, and 400 px from 0.5 clamps at 1. With 500 px, 300 px up gives 0.6.
        float pixelsPerRange; // 0: the default
        float startValue, dragUp, expected;
    } cases[] = { { 0.0f, 0.0f, 300.0f, 1.0f },   { 0.0f, 1.0f, -300.0f, 0.0f },
                  { 0.0f, 0.0f, 150.0f, 0.5f },   { 0.0f, 0.0f, 299.0f, 299.0f / 300.0f },
                  { 0.0f, 0.5f, 400.0f, 1.0f },   { 500.0f, 0.0f, 500.0f, 1.0f },
                  { 500.0f, 0.0f, 250.0f, 0.5f }, { 500.0f, 0.0f, 300.0f, 0.6f } };

    for (const auto& c : cases)
    {
        // The setting persists across iterations, so the default cases have to come before the 500
        // px ones.
        if (c.pixelsPerRange > 0.0f)
            attack.setPixelsPerFullRange (c.pixelsPerRange);
        parameter ("attack").setValueNotifyingHost (c.startValue);
        dragStarts = dragEnds = 0;
        // Created after the start value is set, so that setup is not logged.
        HostLog log (processor);

        // The press lies outside the 20 px bounds: only the vertical distance moved counts. Ten
        // steps check that many moves still form a single gesture.
        mouse.press (30.0f, 400.0f);
        constexpr int steps = 10;
        for (int i = 1; i <= steps; ++i)
            mouse.dragTo (30.0f, 400.0f - c.dragUp * (float) i / (float) steps);
        mouse.release();

        EXPECT_NEAR (parameter ("attack").getValue(), c.expected, 1.0e-4f) << c.dragUp << " px";
        EXPECT_EQ (std::count (log.events.begin(), log.events.end(), "begin"), 1);
        EXPECT_EQ (std::count (log.events.begin(), log.events.end(), "end"), 1);
        EXPECT_EQ (log.events.front(), "begin");
        EXPECT_EQ (log.events.back(), "end");
        EXPECT_EQ (dragStarts, 1);
        EXPECT_EQ (dragEnds, 1);
        EXPECT_FALSE (attack.isBeingEdited());
    }

    // Normalised 1.0 reads 200.0 ms, the top of attack's range that the drag cases sweep.
    parameter ("attack").setValueNotifyingHost (1.0f);
    EXPECT_EQ (attack.getText(), "200.0 ms");
}

TEST_F (TextValueSliderTest, ClickWithoutMovingOpensTheTextEditorOnTheWholeText)
{
    setPlain ("attack", 25.0f);
    HostLog log (processor);

    EXPECT_FALSE (attack.isEditableOnSingleClick());
    // A click that does not move still opens and closes a gesture and counts one drag start and
    // end, but sets nothing because the value is unchanged.
    mouse.click (30.0f, 10.0f);

    ASSERT_TRUE (attack.isBeingEdited());
    auto* editor = attack.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "25.0 ms");
    // The selection covers all seven characters of "25.0 ms", so typing replaces the whole text.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 7));
    EXPECT_EQ (log.events, (Events { "begin", "end" }));
    EXPECT_EQ (dragStarts, 1);
    EXPECT_EQ (dragEnds, 1);

    // Cancelled: nothing changes, and the label is plain text again.
    attack.hideEditor (true);
    // hideEditor (true) discards the edit.
    EXPECT_FALSE (attack.isBeingEdited());
    EXPECT_FALSE (attack.isEditableOnSingleClick());
    EXPECT_FLOAT_EQ (plain ("attack"), 25.0f);
    EXPECT_EQ (log.events, (Events { "begin", "end" }));
}

TEST_F (TextValueSliderTest, TypedValueIsReadInItsUnitClampedAndSnappedAsOneGestureAndTextChangesNothing)
{
    TextValueSlider lowCut { processor.parameters, "lowCut", 0, " Hz" };
    TextValueSlider outGain { processor.parameters, "outGain", 1, " dB" };
    // The cases cover clamping to the range (500 ms gives 200, -30 dB gives -24, 5000 Hz gives
    // 1000), conversion between units (0.1 s, 0.5k), snapping to whole hertz (120.4 gives 120),
    // and unreadable text that leaves the value as it was.
    const struct
    {
        TextValueSlider& slider;
        const char* id;
        float start;
        const char* typed;
        float expected;
        const char* shown;
    } cases[] = {
        { attack, "attack", 25.0f, "150 ms", 150.0f, "150.0 ms" },
        { attack, "attack", 25.0f, "150", 150.0f, "150.0 ms" },
        { attack, "attack", 25.0f, "500 ms", 200.0f, "200.0 ms" },
        { attack, "attack", 25.0f, "-20 ms", 0.0f, "0.0 ms" },
        { attack, "attack", 25.0f, "0.1 s", 100.0f, "100.0 ms" },
        { attack, "attack", 25.0f, "fast", 25.0f, "25.0 ms" },
        { lowCut, "lowCut", 500.0f, "abc", 500.0f, "500 Hz" },
        { lowCut, "lowCut", 9.0f, "0.5k", 500.0f, "500 Hz" },
        { lowCut, "lowCut", 9.0f, "5000 Hz", 1000.0f, "1000 Hz" },
        { lowCut, "lowCut", 9.0f, "120.4 Hz", 120.0f, "120 Hz" },
        { outGain, "outGain", 0.0f, "-30 dB", -24.0f, "-24.0 dB" },
        { outGain, "outGain", 0.0f, "6.5dB", 6.5f, "6.5 dB" },
    };

    for (const auto& c : cases)
    {
        setPlain (c.id, c.start);
        // A fresh mouse for each case, since the slider changes from case to case.
        test::SyntheticMouse typing (c.slider);
        typing.click (10.0f, 10.0f);
        ASSERT_TRUE (c.slider.isBeingEdited()) << c.typed;

        // Created after the click, so the begin and end of opening the editor are excluded and
        // only the commit is checked.
        HostLog log (processor);
        c.slider.getCurrentTextEditor()->setText (c.typed, false);
        c.slider.hideEditor (false);

        EXPECT_NEAR (plain (c.id), c.expected, 1.0e-3f) << c.typed;
        EXPECT_EQ (c.slider.getText(), c.shown) << c.typed;
        // "fast" and "abc" leave the start value, so for those cases no events are expected.
        const auto changed = ! juce::approximatelyEqual (c.expected, c.start);
        EXPECT_EQ (log.events, changed ? (Events { "begin", "set", "end" }) : Events {}) << c.typed;
        EXPECT_FALSE (c.slider.isEditableOnSingleClick());
    }
}

TEST_F (TextValueSliderTest, TypingTheCurrentValueChangesNothing)
{
    setPlain ("attack", 25.0f);
    mouse.click (30.0f, 10.0f);
    HostLog log (processor);
    // Reset after the click, which itself counts one drag start and end.
    dragStarts = dragEnds = 0;

    // "25" equals the current 25 ms, so committing it opens no gesture and starts no drag.
    attack.getCurrentTextEditor()->setText ("25", false);
    attack.hideEditor (false);

    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (dragStarts, 0);
    EXPECT_EQ (attack.getText(), "25.0 ms");
}

TEST_F (TextValueSliderTest, FollowsTheHostAndShowsFormatterTextAndHover)
{
    TextValueSlider lowCut { processor.parameters, "lowCut", 0, " Hz" };
    lowCut.setFormatter ([] (float v) { return v <= 9.5f ? juce::String ("Off") : juce::String ((int) v); });
    // The default lowCut value is at or below 9.5, so the formatter shows it as "Off".
    EXPECT_EQ (lowCut.getText(), "Off Hz");
    setPlain ("lowCut", 120.0f);
    EXPECT_EQ (lowCut.getText(), "120 Hz");

    // Hovering changes the text colour and leaving restores it.
    EXPECT_EQ (attack.findColour (juce::Label::textColourId), juce::Colour (0xb8ffffff));
    mouse.enter();
    EXPECT_EQ (attack.findColour (juce::Label::textColourId), juce::Colour (0xebffffff));
    mouse.exit();
    EXPECT_EQ (attack.findColour (juce::Label::textColourId), juce::Colour (0xb8ffffff));
}

TEST_F (TextValueSliderTest, MissingParameterLeavesAnInertBlankControl)
{
    // With an unknown id the control shows no text, and a drag neither edits nor fails.
    TextValueSlider orphan { processor.parameters, "noSuchParameter", 1, " ms" };
    test::SyntheticMouse orphanMouse (orphan);
    orphanMouse.press (5.0f, 50.0f);
    orphanMouse.dragTo (5.0f, 0.0f);
    orphanMouse.release();

    EXPECT_TRUE (orphan.getText().isEmpty());
    EXPECT_FALSE (orphan.isBeingEdited());
}

//==============================================================================
// Records the change callback and a listener side by side; both must hear the same changes.
struct PickerWatch final : public IOSPicker::Listener
{
    // Both the onChange callback and the listener are hooked up, so each test can compare what the
    // two heard.
    explicit PickerWatch (IOSPicker& p) : picker (p)
    {
        picker.onChange = [this] (int i) { fromCallback.push_back (i); };
        picker.addListener (this);
    }
    ~PickerWatch() override { picker.removeListener (this); }
    void segmentSelected (IOSPicker& source, int index) override
    {
        EXPECT_EQ (&source, &picker);
        fromListener.push_back (index);
    }

    IOSPicker& picker;
    std::vector<int> fromCallback, fromListener;
};

TEST (IOSPickerTest, SelectClampsAndNotifiesOncePerChange)
{
    IOSPicker picker;
    picker.setItems ({ "1x", "2x", "4x", "8x" });
    PickerWatch watch (picker);

    // Selecting the current index again notifies nothing; an out-of-range index clamps to 3 or 0
    // and notifies; notify false changes the selection silently, after which selecting the same
    // index with notify true is no change.
    const struct
    {
        int index;
        bool notify;
        int selected;
        std::vector<int> heard;
    } steps[] = { { 2, true, 2, { 2 } },  { 2, true, 2, {} },  { 9, true, 3, { 3 } },
                  { -4, true, 0, { 0 } }, { 1, false, 1, {} }, { 1, true, 1, {} } };

    for (const auto& s : steps)
    {
        watch.fromCallback.clear();
        watch.fromListener.clear();
        picker.select (s.index, s.notify);
        EXPECT_EQ (picker.getSelectedIndex(), s.selected) << s.index;
        EXPECT_EQ (watch.fromCallback, s.heard) << s.index;
        EXPECT_EQ (watch.fromListener, s.heard) << s.index;
    }

    picker.select (3, false);
    // Shrinking the items re-clamps the selection from 3 to 1, and an empty picker stays at 0.
    picker.setItems ({ "A", "B" });
    EXPECT_EQ (picker.getSelectedIndex(), 1);

    IOSPicker empty;
    empty.select (3, true);
    EXPECT_EQ (empty.getSelectedIndex(), 0);
}

TEST (IOSPickerTest, DraggingAcrossChangesSegmentBySegment)
{
    IOSPicker picker;
    picker.setItems ({ "1x", "2x", "4x", "8x" });
    picker.setBounds (0, 0, 200, 24); // inset 2: segments of 49 px from x = 2
    PickerWatch watch (picker);
    test::SyntheticMouse mouse (picker);

    // The press lands on segment 0, which is already selected; sweeping right notifies each
    // segment once as the mouse crosses into it.
    mouse.press (5.0f, 12.0f);
    for (float x = 5.0f; x <= 198.0f; x += 1.0f)
        mouse.dragTo (x, 12.0f);
    EXPECT_EQ (watch.fromListener, (std::vector<int> { 1, 2, 3 }));

    // Dragging past the left edge clamps to segment 0 and notifies it once.
    for (float x = 198.0f; x >= -20.0f; x -= 1.0f)
        mouse.dragTo (x, 12.0f);
    mouse.release();
    EXPECT_EQ (watch.fromListener, (std::vector<int> { 1, 2, 3, 2, 1, 0 }));
    EXPECT_EQ (watch.fromCallback, watch.fromListener);

    // After release a stray drag selects nothing.
    mouse.dragTo (150.0f, 12.0f);
    EXPECT_EQ (picker.getSelectedIndex(), 0);

    // A press lands on the segment under it: 2 + 2 × 49 = 100 starts the third.
    mouse.click (99.5f, 12.0f);
    // 99.5 is still inside the second segment, which ends at 100.
    EXPECT_EQ (picker.getSelectedIndex(), 1);
    mouse.click (100.5f, 12.0f);
    EXPECT_EQ (picker.getSelectedIndex(), 2);
}

//==============================================================================
class PickerAttachmentTest : public ControlTest
{
protected:
    IOSPicker picker;

    void SetUp() override
    {
        picker.setItems ({ "1x", "2x", "4x", "8x" });
        picker.setBounds (0, 0, 200, 24);
    }
};

TEST_F (PickerAttachmentTest, HostChangesMoveThePickerWithoutEchoingBack)
{
    // Set before the attachment exists, so this also checks that the attachment syncs the picker
    // when it is built.
    setPlain ("oversampling", 2.0f);
    IOSPicker::Attachment attachment (picker, processor.parameters, "oversampling");
    EXPECT_EQ (picker.getSelectedIndex(), 2);

    int pickerChanges = 0, beforeCalls = 0;
    picker.onChange = [&] (int) { ++pickerChanges; };
    attachment.onBeforeChange = [&] { ++beforeCalls; };

    for (const auto value : { 3.0f, 0.0f, 1.0f })
    {
        HostLog log (processor);
        // The attachment moves the picker without calling onChange or onBeforeChange and without a
        // gesture, so the host hears only its own set.
        setPlain ("oversampling", value);

        EXPECT_EQ (picker.getSelectedIndex(), (int) value);
        EXPECT_EQ (log.events, (Events { "set" })) << "only the host's own change, no gesture or echo";
    }
    EXPECT_EQ (pickerChanges, 0);
    EXPECT_EQ (beforeCalls, 0);
}

TEST_F (PickerAttachmentTest, ParameterBeyondTheItemsSelectsTheNearestEnd)
{
    picker.setItems ({ "1x", "2x" });
    setPlain ("oversampling", 3.0f);
    IOSPicker::Attachment attachment (picker, processor.parameters, "oversampling");
    // Parameter value 3 with two items clamps to the last index, 1.
    EXPECT_EQ (picker.getSelectedIndex(), 1);
}

TEST_F (PickerAttachmentTest, PickerChangesAreOneGestureBetweenBeforeAndAfter)
{
    setPlain ("oversampling", 0.0f);
    IOSPicker::Attachment attachment (picker, processor.parameters, "oversampling");
    HostLog log (processor);
    attachment.onBeforeChange = [&] { log.events.push_back ("before"); };
    attachment.onAfterChange = [&] { log.events.push_back ("after"); };
    test::SyntheticMouse mouse (picker);

    // x = 190 lies in the last segment; onBeforeChange and onAfterChange wrap the whole gesture.
    mouse.click (190.0f, 12.0f);
    EXPECT_FLOAT_EQ (plain ("oversampling"), 3.0f);
    EXPECT_EQ (log.events, (Events { "before", "begin", "set", "end", "after" }));

    log.events.clear();
    // The press hits the already selected segment 3, and the single drag jumps straight to segment
    // 2, giving one gesture.
    mouse.press (190.0f, 12.0f);
    mouse.dragTo (100.5f, 12.0f);
    mouse.release();
    EXPECT_FLOAT_EQ (plain ("oversampling"), 2.0f);
    EXPECT_EQ (log.events, (Events { "before", "begin", "set", "end", "after" }))
        << "the press on the selected segment is no change; the drag is one";
}

TEST_F (PickerAttachmentTest, MissingParameterLeavesThePickerAlone)
{
    IOSPicker::Attachment attachment (picker, processor.parameters, "noSuchParameter");
    int beforeCalls = 0;
    attachment.onBeforeChange = [&] { ++beforeCalls; };

    // With no parameter the picker still selects on its own, and the attachment's callbacks never
    // run.
    picker.select (2, true);
    EXPECT_EQ (picker.getSelectedIndex(), 2);
    EXPECT_EQ (beforeCalls, 0);
}
} // namespace
} // namespace tessival
