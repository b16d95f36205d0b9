// The editor built around a real processor, on a real (virtual) display with OpenGL.
#include <gtest/gtest.h>

#include "MessagePump.h"
#include "OnScreenEditor.h"
#include "SyntheticMouse.h"
#include "processor/ParameterIds.h"
#include "shot/ScreenGrab.h"
#include "ui/shell/TessivalAudioProcessorEditor.h"
#include "ui/shell/UiSizeCalloutContent.h"

namespace tessival
{
namespace
{
using C = PanelControl;

juce::File settingsFile() { return EditorSettings::options().getDefaultFile(); }

// Fixture that owns one processor and at most one editor; each test starts with no settings file,
// and TearDown closes the editor before deleting the file again so no later test reads a stored
// default left behind.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override { settingsFile().deleteFile(); }
    void TearDown() override
    {
        closeEditor();
        settingsFile().deleteFile();
    }

    // Sets the main input and output bus to the same channel set and fails the test if the
    // processor refuses it; tests call it before openEditor because the editor's size and rows are
    // checked as it opens.
    void setLayout (const juce::AudioChannelSet& set)
    {
        auto layout = processor.getBusesLayout();
        layout.getChannelSet (true, 0) = set;
        layout.getChannelSet (false, 0) = set;
        ASSERT_TRUE (processor.setBusesLayout (layout));
    }

    TessivalAudioProcessorEditor& openEditor()
    {
        // The dynamic_cast yields null for an editor of another type; tests close any earlier
        // editor through closeEditor before calling this again.
        editor.reset (dynamic_cast<TessivalAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        return *editor;
    }

    // The processor is told first so it drops its pointer to the editor, then the editor is
    // deleted, then pending messages are pumped so anything the teardown posted runs before the
    // next step; a null editor returns early, so TearDown also works after a test closed it
    // itself.
    void closeEditor()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        test::pumpMessages();
    }

    // The editor on screen with its first frame drawn, the processor prepared to play.
    TessivalAudioProcessorEditor& showEditorPreparedFor (double sampleRate, int blockSize)
    {
        // The processor is prepared before the editor is created, and the wait is an EXPECT rather
        // than an ASSERT so the editor is still returned when no frame arrives in time.
        processor.prepareToPlay (sampleRate, blockSize);
        auto& e = openEditor();
        e.addToDesktop (0);
        e.setVisible (true);
        EXPECT_TRUE (test::pumpUntil ([&e] { return e.renderPassForTests().framesRendered() >= 1; }));
        return e;
    }

    // Returns the normalised 0..1 value, not the plain one, so comparisons below use normalised
    // numbers.
    float parameter (const char* id) const { return processor.parameters.getParameter (id)->getValue(); }

    // Takes a normalised value; the pump lets the editor's listeners act on the change before the
    // test reads the screen.
    void setParameter (const char* id, float normalised)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (normalised);
        test::pumpMessages();
    }

    // Throws std::bad_cast if the control is not a ToggleButton.
    juce::ToggleButton& toggle (C control) { return dynamic_cast<juce::ToggleButton&> (*editor->controlFor (control)); }

    // Declared before the editor, so the editor is destroyed first when the fixture goes away.
    TessivalAudioProcessor processor;
    std::unique_ptr<TessivalAudioProcessorEditor> editor;
};

// A fresh processor with no settings file opens at preset 1 with parameters shown, with only the
// first curve's view visible and panel 4 pinned to exact bounds.
TEST_F (EditorTest, NewInstanceOpensAtSizeMWithParameters)
{
    auto& e = openEditor();
    EXPECT_EQ (e.getWidth(), 1025);
    EXPECT_EQ (e.getHeight(), 705);
    EXPECT_EQ (processor.state().getUiPreset(), 1);
    EXPECT_TRUE (processor.state().getUiShowParams());
    EXPECT_TRUE (e.curveEditor (0).isVisible());
    EXPECT_FALSE (e.curveEditor (1).isVisible());
    EXPECT_FALSE (e.curveEditor (2).isVisible());
    EXPECT_EQ (e.panel (4).getBounds(), juce::Rectangle<int> (15, 287, 181, 144));
}

// A 5.1 layout opens 48 px wider and taller than stereo, and panel 4 grows from 144 to 194 px tall
// for the centre and LFE rows.
TEST_F (EditorTest, SurroundInstanceOpensAtTheFullSizeM)
{
    setLayout (juce::AudioChannelSet::create5point1());
    auto& e = openEditor();
    EXPECT_EQ (e.getWidth(), 1073);
    EXPECT_EQ (e.getHeight(), 753);
    EXPECT_EQ (e.panel (4).getHeight(), 194);
    EXPECT_TRUE (e.controlFor (C::centerToSC)->isVisible());
    EXPECT_TRUE (e.controlFor (C::lfeToSC)->isVisible());
}

// With one channel the five stereo and surround controls are hidden and panel 4 shrinks to 88 px.
TEST_F (EditorTest, MonoInstanceHidesTheStereoRows)
{
    setLayout (juce::AudioChannelSet::mono());
    auto& e = openEditor();
    for (auto c : { C::linkCaption, C::link, C::midToSide, C::centerToSC, C::lfeToSC })
        EXPECT_FALSE (e.controlFor (c)->isVisible());
    EXPECT_EQ (e.panel (4).getHeight(), 88);
}

TEST_F (EditorTest, TheAutoGainValueKeepsClearOfItsCaption)
{
    auto& e = openEditor();
    // Enabling gain compensation makes the value label appear, but only after messages are pumped,
    // hence the pumpUntil.
    setParameter (ParamIds::gainCompEnable, 1.0f);
    auto& caption = *e.controlFor (C::autoGain);
    auto& value = dynamic_cast<juce::Label&> (*e.controlFor (C::gainCompLabel));
    ASSERT_TRUE (test::pumpUntil ([&] { return value.isVisible(); }));
    value.setText ("+24.0 dB", juce::dontSendNotification); // as wide as it gets

    // Columns with ink, in the editor's coordinates.
    const auto inkedColumns = [] (juce::Component& c)
    {
        // The snapshot leaves out children and uses scale 1, so each image column is one pixel of
        // the component and adding getX moves it into the parent's coordinates.
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
        std::vector<int> xs;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 40)
                {
                    xs.push_back (c.getX() + x);
                    break;
                }
        return xs;
    };
    const auto captionInk = inkedColumns (caption), valueInk = inkedColumns (value);
    ASSERT_FALSE (captionInk.empty());
    ASSERT_FALSE (valueInk.empty());
    // The first ink of the value must start at least 8 px after the caption's last ink.
    EXPECT_GE (valueInk.front() - captionInk.back(), 8) << "caption ends at " << captionInk.back();
    EXPECT_LE (valueInk.back(), e.panel (5).getRight() - 8); // inside its panel
}

TEST_F (EditorTest, ChosenSizeIsStoredInTheInstanceAndAsTheDefault)
{
    auto& e = openEditor();
    // Preset 0 with parameters hidden; with the last argument true the choice also reaches the
    // settings file, as the reads below check.
    e.applyUiPreset (0, false, true);
    EXPECT_EQ (e.getWidth(), 598);
    EXPECT_EQ (e.getHeight(), 490);
    EXPECT_EQ (processor.state().getUiPreset(), 0);
    EXPECT_FALSE (processor.state().getUiShowParams());
    for (int i = 0; i < numPanelControls; ++i)
        EXPECT_FALSE (e.controlFor ((C) i)->isVisible());

    // Read back from disk through a separate PropertiesFile; the fallbacks -1 and true make a
    // missing key fail the checks.
    juce::PropertiesFile stored (EditorSettings::options());
    EXPECT_EQ (stored.getIntValue ("defaultUiPreset", -1), 0);
    EXPECT_FALSE (stored.getBoolValue ("defaultUiShowParams", true));
    EXPECT_EQ (stored.getIntValue ("editorW"), 598);
    EXPECT_EQ (stored.getIntValue ("editorH"), 490);

    // A new instance starts with the stored default...
    closeEditor();
    // A second processor with no size of its own opens at the stored default width of 598.
    TessivalAudioProcessor other;
    std::unique_ptr<juce::AudioProcessorEditor> otherEditor (other.createEditorIfNeeded());
    EXPECT_EQ (otherEditor->getWidth(), 598);
    other.editorBeingDeleted (otherEditor.get());
    otherEditor.reset();

    // ...while an instance that has its own size keeps it.
    processor.state().setUiPreset (3);
    processor.state().setUiShowParams (true);
    EXPECT_EQ (openEditor().getWidth(), 1375);
}

TEST_F (EditorTest, UnreadableOrUnwritableSettingsFileFallsBackToDefaults)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    // Text that is not XML: the editor must still open at preset 1 with parameters shown.
    ASSERT_TRUE (settingsFile().replaceWithText ("\x01 not xml <<<"));
    auto& e = openEditor();
    EXPECT_EQ (e.getUiPresetIndex(), 1);
    EXPECT_TRUE (e.isShowingParams());
    closeEditor();

    // A settings path that cannot be written: the instance still takes the choice.
    settingsFile().deleteFile();
    // A directory where the settings file should be makes writing fail; applyUiPreset must still
    // update the instance state and the window size.
    ASSERT_TRUE (settingsFile().createDirectory());
    openEditor().applyUiPreset (2, true, true);
    EXPECT_EQ (processor.state().getUiPreset(), 2);
    EXPECT_EQ (editor->getWidth(), 1168);
    closeEditor();
    // deleteRecursively because the path is now a directory, which deleteFile in TearDown would
    // leave in place.
    settingsFile().deleteRecursively();
}

TEST_F (EditorTest, TopBarMarginsWidenOnceParametersWereShown)
{
    // Starting with parameters hidden gives a 12 px top bar margin; showing them widens it to 25,
    // and hiding them again keeps 25.
    processor.state().setUiPreset (0);
    processor.state().setUiShowParams (false);
    auto& e = openEditor();
    EXPECT_EQ (e.getTopBar().getMarginX(), 12);
    e.applyUiPreset (0, true, false);
    EXPECT_EQ (e.getTopBar().getMarginX(), 25);
    e.applyUiPreset (0, false, false);
    EXPECT_EQ (e.getTopBar().getMarginX(), 25);
}

TEST_F (EditorTest, OpeningDropsTheFramesQueuedWhileNoEditorWasOpen)
{
    AnalysisFrame frame;
    // Five frames queued before any editor exists; creating the editor leaves the read position at
    // 0, and only the first rendered frame moves it past all five.
    for (int i = 0; i < 5; ++i)
        processor.analysisFeed().ring().push (frame);
    auto& e = openEditor();
    EXPECT_EQ (processor.analysisFeed().ring().readPosition(), 0); // the render thread's to move
    e.addToDesktop (0);
    e.setVisible (true);
    ASSERT_TRUE (test::pumpUntil ([&] { return e.renderPassForTests().framesRendered() > 0; }));
    EXPECT_EQ (processor.analysisFeed().ring().readPosition(), 5);
}

TEST_F (EditorTest, ToggleClickIsOneNamedUndoStep)
{
    auto& e = openEditor();
    // The editor hears the press and release on the toggle; the click in between flips it.
    auto& asym = toggle (C::asym);
    // The press and release go through the synthetic mouse, while setToggleState between them
    // flips the toggle synchronously, so the parameter change falls inside the step the press
    // opened.
    test::SyntheticMouse mouse (asym, e);
    mouse.press (5.0f, 5.0f);
    asym.setToggleState (! asym.getToggleState(), juce::sendNotificationSync);
    mouse.release();
    test::pumpMessages();

    // The asym mode goes from 0 to 1, recorded as one named step with no transaction left open.
    EXPECT_EQ (parameter (ParamIds::asymMode), 1.0f);
    EXPECT_EQ (processor.undoHistory().numUndoSteps(), 1);
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Edit Asym Mode");
    EXPECT_FALSE (processor.undoHistory().isInTransaction());
}

TEST_F (EditorTest, ValueDragAndPickerChangeAreNamedUndoSteps)
{
    auto& e = openEditor();
    test::SyntheticMouse mouse (*e.controlFor (C::attack));
    mouse.press (10.0f, 10.0f);
    // The loop moves through y = 2, -4, ... -40, so the last drag position is 50 px above the
    // press at y = 10.
    for (float y = 2.0f; y >= -40.0f; y -= 6.0f)
        mouse.dragTo (10.0f, y);
    mouse.release();
    EXPECT_EQ (processor.undoHistory().numUndoSteps(), 1);
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Edit Attack");
    // 50 px of the 500 px range.
    EXPECT_NEAR (parameter (ParamIds::attack),
                 processor.parameters.getParameter (ParamIds::attack)->getDefaultValue() + 0.1f, 2.0e-3f);

    auto& oversampling = dynamic_cast<IOSPicker&> (*e.controlFor (C::oversampling));
    // Picking index 2 adds a second step and sets the oversampling parameter's plain value to 2.
    oversampling.select (2, true);
    EXPECT_EQ (processor.undoHistory().numUndoSteps(), 2);
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Edit Oversampling");
    EXPECT_EQ (processor.parameters.getParameterAsValue (ParamIds::oversampling).getValue(), juce::var (2.0f));
}

TEST_F (EditorTest, ClosingTheEditorInTheMiddleOfADragLeavesNoStepOpen)
{
    auto& e = openEditor();
    test::SyntheticMouse mouse (*e.controlFor (C::attack));
    mouse.press (10.0f, 10.0f);
    mouse.dragTo (10.0f, -30.0f);
    // Closing without a release must end the drag's transaction and keep its change as one step.
    closeEditor(); // the host closes the window before the button comes up
    EXPECT_FALSE (processor.undoHistory().isInTransaction());
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Edit Attack") << "what the drag did is one step";

    // Later edits get their own steps.
    openEditor().getGainMatchRows().applyGainMatch (3.0f, "Match Energy");
    EXPECT_EQ (processor.undoHistory().numUndoSteps(), 2);
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Match Energy");
}

TEST_F (EditorTest, ExternalSidechainDisablesTheChannelToggles)
{
    setLayout (juce::AudioChannelSet::create5point1());
    auto& e = openEditor();
    auto& centre = toggle (C::centerToSC);
    EXPECT_TRUE (centre.isEnabled());

    // Index 1 of the source picker is the external sidechain, which disables both channel toggles
    // at once.
    dynamic_cast<IOSPicker&> (*e.controlFor (C::scSource)).select (1, true);
    EXPECT_FALSE (centre.isEnabled());
    EXPECT_FALSE (toggle (C::lfeToSC).isEnabled());
    // The tooltip is only checked after updateSidechainControls, which sets it to the text for the
    // current source.
    e.updateSidechainControls (false);
    EXPECT_EQ (centre.getTooltip(), "Disabled: External sidechain selected");

    dynamic_cast<IOSPicker&> (*e.controlFor (C::scSource)).select (0, true);
    EXPECT_TRUE (centre.isEnabled());
    e.updateSidechainControls (false);
    EXPECT_EQ (centre.getTooltip(), "Include Center channel in INTERNAL detector (phantom center to L/R)");
}

TEST_F (EditorTest, SelectingACurveShowsItsViewAndClearsSolo)
{
    auto& e = openEditor();
    // Solo mode 2 set before the selection must be cleared to 0 by selecting curve 1.
    processor.soloMode = 2;
    e.selectCurve (1);
    EXPECT_EQ (e.getSelectedCurve(), 1);
    EXPECT_FALSE (e.curveEditor (0).isVisible());
    EXPECT_TRUE (e.curveEditor (1).isVisible());
    EXPECT_TRUE (e.curveEditor (1).isActive());
    EXPECT_EQ (processor.soloMode.load(), 0);
}

TEST_F (EditorTest, UndoAndRedoKeys)
{
    auto& e = openEditor();
    auto& history = processor.undoHistory();
    // The transaction wraps the parameter change so it becomes one named undo step for the keys to
    // act on.
    history.beginUndoTransaction ("Edit Mix");
    setParameter (ParamIds::mix, 0.25f);
    history.endUndoTransaction();

    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // A plain z is not consumed; ctrl+z undoes, ctrl+shift+Z and ctrl+y both redo back to 0.25.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('z')));
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('z', ctrl, 'z')));
    EXPECT_NE (parameter (ParamIds::mix), 0.25f);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('z', ctrl | juce::ModifierKeys::shiftModifier, 'Z')));
    EXPECT_EQ (parameter (ParamIds::mix), 0.25f);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('z', ctrl, 'z')));
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('y', ctrl, 'y')));
    EXPECT_EQ (parameter (ParamIds::mix), 0.25f);
    // Consumed even with nothing left to redo.
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('y', ctrl, 'y')));
}

TEST_F (EditorTest, BypassButtonIsOneUndoStepAndFollowsTheParameter)
{
    auto& e = openEditor();
    ASSERT_TRUE (e.getTopBar().onBypass != nullptr);
    // Calling the top bar's bypass callback stands in for pressing the button and must record one
    // named step.
    e.getTopBar().onBypass (true);
    EXPECT_EQ (parameter (ParamIds::bypass), 1.0f);
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Edit Bypass");

    ASSERT_TRUE (processor.undoHistory().undo());
    // After undo the test calls refreshFromModel before checking that the top bar shows bypass
    // off.
    e.refreshFromModel();
    EXPECT_EQ (parameter (ParamIds::bypass), 0.0f);
    EXPECT_FALSE (e.getTopBar().isBypassed());

    // A direct parameter change, pumped by setParameter, must bring the top bar back to bypassed.
    setParameter (ParamIds::bypass, 1.0f);
    EXPECT_TRUE (e.getTopBar().isBypassed());
}

TEST_F (EditorTest, UnsavedModifiedSlotShowsInTheTopBar)
{
    auto& e = openEditor();
    setParameter (ParamIds::mix, 0.5f);
    // After the mix change is applied as a pending preset modification, the label shows the
    // unsaved slot with an asterisk.
    processor.state().applyPendingPresetModification();
    e.updatePresetLabel();
    EXPECT_EQ (e.getTopBar().getPresetText(), "(unsaved)*");
}

using test::letTimersRun;

TEST_F (EditorTest, PressingTheDotOfADisabledCurveEnablesIt)
{
    auto& e = openEditor();
    // 7 & ~2 is 5: curves 0 and 2 enabled, curve 1 disabled; 60 ms of timers let the dots show at
    // full opacity.
    processor.curveEnableMask = 7 & ~2;
    letTimersRun (60.0);
    const auto& selector = e.getCurveSelector();
    ASSERT_TRUE (selector.getDots().visible) << "a disabled curve keeps the dots up";
    EXPECT_EQ (selector.getDots().opacity, 1.0f);

    const auto bounds = selector.getBounds();
    const auto inner = bounds.getWidth() - 2.0f * selector.getInset();
    test::SyntheticMouse mouse (e);
    // inner / 3 * 1.5 is the middle of the second third of the selector, curve 1's dot, 10 px
    // above the selector where the dots sit.
    mouse.press (bounds.getX() + selector.getInset() + inner / 3.0f * 1.5f, bounds.getY() - 10.0f);
    mouse.release();
    // The press re-enables curve 1, giving mask 7, without changing the selected curve.
    EXPECT_EQ (processor.curveEnableMask.load(), 7);
    EXPECT_EQ (e.getSelectedCurve(), 0) << "a dot press does not select";
}

TEST_F (EditorTest, SelectorPressChoosesTheCurveUnderThePointer)
{
    auto& e = openEditor();
    const auto bounds = e.getCurveSelector().getBounds();
    test::SyntheticMouse mouse (e);
    // 10 px inside the right edge lies in the last third, so curve 2 is selected and its view
    // shown.
    mouse.press (bounds.getRight() - 10.0f, bounds.getCentreY());
    mouse.release();
    EXPECT_EQ (e.getSelectedCurve(), 2);
    EXPECT_TRUE (e.curveEditor (2).isVisible());
}

TEST_F (EditorTest, SizeButtonOpensTheCalloutOnlyForAClickInsideIt)
{
    auto& e = openEditor();
    e.addToDesktop (0);
    e.setVisible (true);
    const auto button = e.currentLayout().uiSizeButton.toFloat();
    test::SyntheticMouse mouse (e);

    // A press inside the button that is dragged 30 px left of it and released there opens no
    // call-out; the plain click after it does.
    mouse.press (button.getCentreX(), button.getCentreY());
    mouse.dragTo (button.getX() - 30.0f, button.getCentreY());
    mouse.release();
    EXPECT_EQ (e.getUiSizeCallout(), nullptr);

    mouse.click (button.getCentreX(), button.getCentreY());
    ASSERT_NE (e.getUiSizeCallout(), nullptr);

    // Two sizes in quick succession: the window follows and the call-out stays open.
    auto* content = dynamic_cast<UiSizeCalloutContent*> (e.getUiSizeCallout()->getChildComponent (0));
    ASSERT_NE (content, nullptr);
    // The picker shows the current preset, 1, when it opens.
    EXPECT_EQ (content->getPicker().getSelectedIndex(), 1);
    content->getPicker().select (2, true);
    // The resize may close the call-out; it comes back within moments, and the next choice
    // follows well inside the 400 ms in which it is kept open.
    for (int i = 0; i < 40 && (e.getUiSizeCallout() == nullptr || e.getWidth() != 1168); ++i)
        letTimersRun (10.0);
    ASSERT_NE (e.getUiSizeCallout(), nullptr);
    dynamic_cast<UiSizeCalloutContent&> (*e.getUiSizeCallout()->getChildComponent (0)).getPicker().select (3, true);
    // 250 ms for preset 3 to take effect: 1375 by 1060, stored in the instance.
    letTimersRun (250.0);
    EXPECT_EQ (e.getWidth(), 1375);
    EXPECT_EQ (e.getHeight(), 1060);
    EXPECT_EQ (processor.state().getUiPreset(), 3);

    // The button toggles the call-out. (Whether it is still open here depends on the test
    // desktop's focus, which the call-out watches.)
    const auto wasOpen = e.getUiSizeCallout() != nullptr;
    mouse.click (e.currentLayout().uiSizeButton.toFloat().getCentreX(),
                 e.currentLayout().uiSizeButton.toFloat().getCentreY());
    EXPECT_EQ (e.getUiSizeCallout() != nullptr, ! wasOpen);
}

// On screen: the GL context comes up, draws its first frame without GL errors and goes away again.
TEST_F (EditorTest, OpensOnScreenAndDrawsWithoutGlErrorsRepeatedly)
{
    // Three rounds so a GL context created after an earlier one was torn down is checked as well.
    for (int round = 0; round < 3; ++round)
    {
        auto& e = openEditor();
        e.addToDesktop (0);
        e.setVisible (true);
        EXPECT_TRUE (test::pumpUntil ([&] { return e.renderPassForTests().framesRendered() >= 1; }));
        EXPECT_EQ (e.renderPassForTests().glErrors(), 0);
        closeEditor();
    }
}

// Several instances stay open in a session: with nothing playing and no one at the mouse, an
// editor draws nothing, and a change it shows costs one frame.
TEST_F (EditorTest, DrawsNoFramesWhileIdleAndOneFrameForAChangeItShows)
{
    auto& e = openEditor();
    e.addToDesktop (0);
    e.setVisible (true);
    const auto frames = [&e] { return e.renderPassForTests().framesRendered(); };
    ASSERT_TRUE (test::pumpUntil ([&] { return frames() >= 1; }));

    // Whatever the opening set moving comes to rest (the window manager placing the window too).
    auto shown = frames();
    auto quietSince = juce::Time::getMillisecondCounterHiRes();
    // Runs until 500 ms pass with no new frame, restarting the quiet period at each frame, capped
    // at 1000 rounds of 10 ms.
    for (int i = 0; i < 1000 && juce::Time::getMillisecondCounterHiRes() - quietSince < 500.0; ++i)
    {
        test::letTimersRun (10.0);
        if (frames() != shown)
        {
            shown = frames();
            quietSince = juce::Time::getMillisecondCounterHiRes();
        }
    }

    const auto idle = frames();
    // A full second of timers with nothing changing must draw no frame at all.
    test::letTimersRun (1000.0);
    EXPECT_EQ (frames(), idle) << "frames drawn over a second of idling";

    for (const auto* id : { ParamIds::bypass, ParamIds::asymMode })
    {
        const auto before = frames();
        // Each parameter goes from its default to 1, a change the editor shows, and must cost
        // exactly one frame within 300 ms.
        setParameter (id, 1.0f);
        test::letTimersRun (300.0);
        EXPECT_EQ (frames(), before + 1) << id;
    }
    EXPECT_EQ (e.renderPassForTests().glErrors(), 0);
}

// A host playing silence keeps the audio running: frames that change nothing are not drawn,
// and the first sound is drawn at once.
TEST_F (EditorTest, SilencePlayingDrawsNoFramesAndSoundDoes)
{
    constexpr double sampleRate = 48000.0;
    // 480 samples at 48 kHz is 10 ms, and each block is followed by that much timer time, so
    // blocks arrive at the pace a host plays them.
    constexpr int blockSize = 480;
    auto& e = showEditorPreparedFor (sampleRate, blockSize);
    const auto frames = [&e] { return e.renderPassForTests().framesRendered(); };

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto play = [&] (float amplitude, double ms)
    {
        const auto until = juce::Time::getMillisecondCounterHiRes() + ms;
        // A do-while, so play with 0 ms still processes exactly one block.
        do
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, amplitude * std::sin (0.1f * (float) i));
            processor.processBlock (block, midi);
            test::letTimersRun (1000.0 * blockSize / sampleRate);
        } while (juce::Time::getMillisecondCounterHiRes() < until);
    };
    // 700 ms of silence first, so the frames the opening draws are over before counting starts.
    play (0.0f, 700.0); // the opening frames come to rest
    const auto atRest = frames();
    play (0.0f, 1000.0);
    EXPECT_EQ (frames(), atRest) << "frames drawn for a second of silence";

    // One block of sound at a time, up to 200, until more than three frames past the resting count
    // are drawn.
    for (int blocks = 0; blocks < 200 && frames() <= atRest + 3; ++blocks)
        play (0.5f, 0.0);
    EXPECT_GT (frames(), atRest + 3) << "sound after silence";
    EXPECT_EQ (e.renderPassForTests().glErrors(), 0);
}

// Between changes only the moving parts are drawn again; a frame drawn whole afterwards must look
// exactly the same, or something was left out of the parts or drawn twice over itself.
TEST_F (EditorTest, FramesDrawnInPartsLookLikeTheWholeFrame)
{
    // Long blocks: the display keeps the last levels for four of them before it drops to silence.
    constexpr double sampleRate = 48000.0;
    // 16384 samples at 48 kHz is about 341 ms per block, so four held blocks last far longer than
    // the checks below need.
    constexpr int blockSize = 16384;
    auto& e = showEditorPreparedFor (sampleRate, blockSize);
    auto& pass = e.renderPassForBenchmarks();
    // Drawing only the changed parts needs the back buffer kept across swaps; without it there is
    // nothing to compare.
    if (! pass.drawsOnlyChanges())
        GTEST_SKIP() << "this display's swaps do not keep the back buffer: every frame is drawn whole";
    test::letTimersRun (300.0); // placed by the window manager

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto framesBefore = pass.framesRendered(), wholeBefore = pass.wholeFramesRendered();
    for (int b = 0; b < 8; ++b)
    {
        // Bursts at changing levels, a different level in each channel.
        for (int i = 0; i < blockSize; ++i)
        {
            // Each block has eight runs of 2048 samples; runs where (run + b) is a multiple of 3
            // are quiet at 0.02, the rest loud at 0.6, and the pattern shifts by one run per
            // block, so levels keep changing; the right channel is half the left.
            const auto burst = ((i / 2048 + b) % 3 == 0) ? 0.02f : 0.6f;
            const auto tone = std::sin (0.05f * (float) i);
            block.setSample (0, i, burst * tone);
            block.setSample (1, i, 0.5f * burst * tone);
        }
        processor.processBlock (block, midi);
        test::letTimersRun (1000.0 * blockSize / sampleRate);
    }
    // The paced frames of the last block shown, well before the display would drop to silence.
    test::letTimersRun (120.0);
    // No frame pending, so the screen stays as it is while it is grabbed.
    ASSERT_FALSE (pass.wantsAnotherFrame());
    // Frames drawn since the blocks began minus the whole frames among them leaves the frames
    // drawn only in parts.
    const auto inParts = (pass.framesRendered() - framesBefore) - (pass.wholeFramesRendered() - wholeBefore);
    ASSERT_GT (inParts, 20) << "frames drawn only where they changed";

    const auto area = e.getScreenBounds();
    const auto shown = shot::grabScreenArea (area);
    const auto drawn = pass.framesRendered();
    // The next frame is drawn whole; requestFrame makes it happen, and the 60 ms after it let it
    // reach the screen before the second grab.
    pass.redrawWholeFrame();
    e.requestFrame();
    ASSERT_TRUE (test::pumpUntil ([&] { return pass.framesRendered() > drawn; }));
    test::letTimersRun (60.0);
    const auto whole = shot::grabScreenArea (area);
    ASSERT_TRUE (shown.isValid() && whole.isValid());

    int differing = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto a = shown.getPixelAt (x, y), b = whole.getPixelAt (x, y);
            // The largest of the three colour channel differences; a pixel counts as differing
            // only when it exceeds 2, which tolerates small rounding between the two ways of
            // drawing.
            const auto distance = std::max ({ std::abs ((int) a.getRed() - (int) b.getRed()),
                                              std::abs ((int) a.getGreen() - (int) b.getGreen()),
                                              std::abs ((int) a.getBlue() - (int) b.getBlue()) });
            differing += distance > 2 ? 1 : 0;
        }
    EXPECT_EQ (differing, 0);
    EXPECT_EQ (pass.glErrors(), 0);
}
} // namespace
} // namespace tessival
