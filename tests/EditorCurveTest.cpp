// Drawing the curve in a real editor window with the X server's own pointer and keyboard: what a
// user does to the curve must reach the audio thread at once and undo in one named step, and a
// press that changes nothing must leave no trace.
#include <thread>

#include <gtest/gtest.h>

#include "OnScreenEditor.h"
#include "RealPointer.h"

namespace tessival
{
namespace
{
using test::letTimersRun;
using test::pumpUntil;

class EditorCurveTest : public test::OnScreenEditor
{
protected:
    void SetUp() override
    {
        OnScreenEditor::SetUp();
        processor.prepareToPlay (48000.0, 512);
        openEditor();
        ASSERT_TRUE (pointer.isAvailable());
        waitUntilPlacedAndDrawing();
    }

    CurveEditor& view (int index = 0) { return editor->curveEditor (index); }
    CurveViewMapping mapping (int index = 0)
    {
        return { (float) view (index).getWidth(), (float) view (index).getHeight(), view (index).viewWindow() };
    }
    juce::Point<float> pixelOf (CurveNode node) { return mapping().toPixel (node.x, node.y); }

    // The curve as the audio thread evaluates it.
    std::vector<CurveNode> audioNodes (int index = 0) { return processor.curves().curve (index)->nodes(); }

    // A curve loaded as a preset would be: nothing modified, nothing to undo.
    void loadCurve (std::vector<CurveNode> nodes, SegmentKinds kinds)
    {
        {
            StateModel::ScopedSuppressChangeTracking quiet (processor.state());
            ASSERT_TRUE (processor.setCurve (0, std::move (nodes), std::move (kinds), false));
        }
        editor->refreshFromModel();
        ASSERT_FALSE (processor.state().isPresetModified());
    }

    int undoSteps() { return processor.undoHistory().numUndoSteps(); }

    test::RealPointer pointer;
};

TEST_F (EditorCurveTest, PressingNearTheCurveAndDraggingAddsANodeInOneStepThatUndoRemovesFromTheAudioThread)
{
    ASSERT_EQ (audioNodes().size(), 2u);
    const auto press = mapping().toPixel (-40.0f, -40.0f) + juce::Point<float> (0.0f, 8.0f); // near, not on, the curve
    const auto target = press + juce::Point<float> (0.0f, 60.0f);

    pointer.moveTo (view(), press);
    pointer.press();
    const auto updatesAtPress = view().modelUpdates();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    pointer.sweep (view(), press, target, 40);
    // Heard before the release, and coalesced to at most one update per commit period.
    EXPECT_TRUE (pumpUntil ([&] { return audioNodes().size() == 3 && audioNodes()[1].y < -45.0f; }));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    const auto heard = audioNodes();
    ASSERT_EQ (heard.size(), 3u);
    EXPECT_NEAR (heard[1].x, -40.0f, 0.5f); // added on the curve, not at the pointer's height
    EXPECT_LT (heard[1].y, -45.0f);
    EXPECT_LE (view().modelUpdates() - updatesAtPress, 1 + (int) (elapsed / CurveEditor::dragCommitPeriodMs) + 1);
    pointer.release();

    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Edit curve");
    EXPECT_EQ (audioNodes(), view().workingCopy().nodes());

    pointer.typeKey ("z", true);
    EXPECT_EQ (audioNodes().size(), 2u);
    EXPECT_TRUE (pumpUntil ([&] { return view().workingCopy().size() == 2; }));
}

TEST_F (EditorCurveTest, AClickDeletesAnInnerNodeAndLeavesTheEndNodesAlone)
{
    loadCurve ({ { -90, -90 }, { -40, -40 }, { -20, -30 }, { 0, -20 } }, { 0, 0, 0 });

    pointer.click (view(), pixelOf ({ 0.0f, -20.0f }).translated (-3.0f, 0.0f));
    pointer.click (view(), pixelOf ({ -90.0f, -90.0f }).translated (3.0f, -3.0f));
    EXPECT_EQ (audioNodes().size(), 4u);
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_FALSE (processor.state().isPresetModified());

    pointer.click (view(), pixelOf ({ -20.0f, -30.0f }));
    EXPECT_EQ (audioNodes(), (std::vector<CurveNode> { { -90, -90 }, { -40, -40 }, { 0, -20 } }));
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Edit curve");
}

TEST_F (EditorCurveTest, DeleteRemovesThePressedNodeAndUndoWaitsForTheRelease)
{
    loadCurve ({ { -90, -90 }, { -40, -40 }, { -20, -30 }, { 0, -20 } }, { 0, 0, 0 });
    const auto node = pixelOf ({ -40.0f, -40.0f });

    pointer.moveTo (view(), node);
    pointer.press();
    pointer.typeKey ("z", true); // inside a gesture: ignored
    pointer.typeKey ("Delete");
    EXPECT_EQ (audioNodes().size(), 3u);
    pointer.release();
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (audioNodes().size(), 3u);

    pointer.typeKey ("z", true);
    EXPECT_EQ (audioNodes().size(), 4u);
}

TEST_F (EditorCurveTest, TheSegmentToggleAppearsAfterADwellAndSwitchesTheSegmentInOneStep)
{
    const auto onSegment = mapping().toPixel (-42.0f, -42.0f);
    pointer.moveTo (view(), onSegment);
    ASSERT_TRUE (pumpUntil ([&] { return view().segmentToggle().a.visible && view().segmentToggle().a.opacity > 0.99f; }));
    const auto toggle = view().segmentToggle().a;
    EXPECT_EQ (toggle.segment, 0);
    EXPECT_FALSE (toggle.currentLinear);

    pointer.click (view(), toggle.lineOption.getCentre());
    EXPECT_EQ (processor.curves().curve (0)->segmentKinds(), (SegmentKinds { 1 }));
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Set segment linear");
    EXPECT_TRUE (view().segmentToggle().a.currentLinear);

    pointer.click (view(), toggle.lineOption.getCentre()); // already straight: nothing
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (EditorCurveTest, SoloOnTheMidViewSolosMidAndOnTheSideViewSide)
{
    const auto badge = CurveEditor::soloBadgeArea.getCentre();
    editor->selectCurve (1);
    pointer.click (view (1), badge);
    EXPECT_EQ (processor.soloMode.load(), 1);

    editor->selectCurve (2);
    EXPECT_EQ (processor.soloMode.load(), 0);
    pointer.click (view (2), badge);
    EXPECT_EQ (processor.soloMode.load(), 2);
    pointer.click (view (2), badge);
    EXPECT_EQ (processor.soloMode.load(), 0);
}

TEST_F (EditorCurveTest, TheWheelZoomsAroundThePointerSoTheNodeUnderItStaysThereAndCanBeDragged)
{
    loadCurve ({ { -90, -90 }, { -40, -40 }, { -20, -30 }, { 0, -20 } }, { 0, 0, 0 });
    const auto node = pixelOf ({ -20.0f, -30.0f }).roundToInt().toFloat();

    pointer.turnWheel (view(), node, 3);
    ASSERT_TRUE (pumpUntil ([&] { return view().viewWindow().span() < 50.0f; }));
    EXPECT_GT (view().viewWindow().span(), 12.0f);
    EXPECT_LT (pixelOf ({ -20.0f, -30.0f }).getDistanceFrom (node), 1.5f); // off the unity line, still under it
    EXPECT_EQ (undoSteps(), 0); // the view is not part of the state

    // Shift+wheel pans down the unity line; the node moves with the view, the span stays.
    const auto zoomed = view().viewWindow();
    pointer.turnWheel (view(), node, -1, true);
    ASSERT_TRUE (pumpUntil ([&] { return view().viewWindow().minDb < zoomed.minDb; }));
    EXPECT_NEAR (view().viewWindow().span(), zoomed.span(), 1e-3f);
    EXPECT_NEAR (view().viewWindow().outputShiftDb, zoomed.outputShiftDb, 1e-3f);

    // Back under the pointer, the node is grabbed and moved, not a new one added.
    const auto grab = pixelOf ({ -20.0f, -30.0f });
    pointer.drag (view(), grab, grab.translated (0.0f, 30.0f));
    EXPECT_EQ (audioNodes().size(), 4u);
    EXPECT_LT (audioNodes()[2].y, -31.0f);

    // A double-click on empty space shows the whole range again.
    pointer.doubleClick (view(), { 30.0f, 30.0f }); // top left: loud out for a quiet in, far from the curve
    EXPECT_TRUE (pumpUntil ([&] { return view().viewWindow() == ViewWindow {}; }));
}

TEST_F (EditorCurveTest, RestingOverTheViewShowsATooltipThatNamesItsGestures)
{
    // Not where the last press was: no tip shows there.
    pointer.moveTo (view(), { 44.0f, 52.0f });
    const auto tip = [] { return test::showingWindow<juce::TooltipWindow>(); };
    ASSERT_TRUE (pumpUntil ([&] { return tip() != nullptr; }));
    for (const auto* gesture : { "add node", "move", "delete", "hold readout", "Wheel: zoom", "pan", "reset view" })
        EXPECT_TRUE (view().getTooltip().contains (gesture)) << gesture;
    EXPECT_TRUE (editor->getLocalBounds().contains (tip()->getBounds())); // inside the host's window

    // Moving on puts it away at once, so it never stands where the user reaches next.
    pointer.moveTo (view(), { 64.0f, 40.0f });
    EXPECT_TRUE (pumpUntil ([&] { return tip() == nullptr; }));
    letTimersRun (400.0);
    EXPECT_EQ (tip(), nullptr); // not back before the pointer rests again
}

TEST_F (EditorCurveTest, AnUndoOrRedoShowsTheCurveItChanged)
{
    ASSERT_GT (processor.getMainBusNumInputChannels(), 1); // the selector shows
    editor->selectCurve (2);
    const auto press = mapping (2).toPixel (-40.0f, -40.0f);
    pointer.drag (view (2), press, press.translated (0.0f, 40.0f));
    ASSERT_EQ (processor.getCurveNodes (2).size(), 3u);

    editor->selectCurve (0);
    pointer.typeKey ("z", true);
    EXPECT_EQ (processor.getCurveNodes (2).size(), 2u);
    EXPECT_EQ (editor->getSelectedCurve(), 2);
    EXPECT_EQ (editor->getCurveSelector().getSelectedIndex(), 2);
    EXPECT_TRUE (view (2).isVisible());
    EXPECT_FALSE (view (0).isVisible());

    editor->selectCurve (1);
    pointer.typeKey ("y", true);
    EXPECT_EQ (processor.getCurveNodes (2).size(), 3u);
    EXPECT_EQ (editor->getSelectedCurve(), 2);
}

TEST_F (EditorCurveTest, ClosingTheEditorMidDragKeepsTheDragAsOneStepAndLaterEditsRecordAgain)
{
    const auto node = pixelOf ({ 0.0f, 0.0f }).translated (-3.0f, 3.0f);
    pointer.moveTo (view(), node);
    pointer.press();
    pointer.sweep (view(), node, node.translated (0.0f, 80.0f), 10);
    EXPECT_TRUE (pumpUntil ([&] { return audioNodes().back().y < -5.0f; })); // the drag has been heard
    closeEditor();
    pointer.release();

    EXPECT_FALSE (processor.undoHistory().isInTransaction());
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_LT (audioNodes().back().y, -5.0f);

    openEditor();
    waitUntilPlacedAndDrawing();
    EXPECT_EQ (view().workingCopy().nodes(), audioNodes());
}

// A node dragged 30 dB in under half a second while a tone plays: every commit of the drag
// reaches the audio thread, and the gain it applies glides from one to the next.
TEST_F (EditorCurveTest, DraggingANodeWhileATonePlaysGlidesTheGainWithoutAStep)
{
    loadCurve ({ { -90, -90 }, { -30, -30 }, { 0, 0 } }, { 1, 1 });
    processor.parameters.getParameter ("mix")->setValueNotifyingHost (1.0f); // fully wet: the output follows the curve
    pointer.click (view(), pixelOf ({ -80.0f, -10.0f })); // empty space: any button state left behind is cleared
    constexpr int blockSize = 512, capacity = 48000 * 6;
    constexpr float amplitude = 0.0316f; // -30 dBFS, at the node
    std::vector<float> in ((std::size_t) capacity), out ((std::size_t) capacity);
    std::atomic<int> recorded { 0 };
    std::atomic<bool> playing { true };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, blockSize);
                           juce::MidiBuffer midi;
                           for (int start = 0; playing && start + blockSize <= capacity; start += blockSize)
                           {
                               for (int i = 0; i < blockSize; ++i)
                                   in[(std::size_t) (start + i)] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * (start + i) / 48000.0);
                               for (int ch = 0; ch < 2; ++ch)
                                   buffer.copyFrom (ch, 0, in.data() + start, blockSize);
                               processor.processBlock (buffer, midi);
                               std::copy_n (buffer.getReadPointer (0), blockSize, out.data() + start);
                               recorded = start + blockSize;
                               std::this_thread::sleep_for (std::chrono::milliseconds (10));
                           }
                       });

    EXPECT_TRUE (pumpUntil ([&] { return recorded >= 48000 / 2; })); // the followers settle on the tone
    const auto from = pixelOf ({ -30.0f, -30.0f });
    const auto to = pixelOf ({ -30.0f, -60.0f });
    pointer.moveTo (view(), from);
    pointer.press();
    const auto dragStart = recorded.load();
    constexpr int steps = 12;
    for (int step = 1; step <= steps; ++step)
    {
        pointer.moveTo (view(), from + (to - from) * ((float) step / (float) steps));
        letTimersRun (15.0);
    }
    const auto dragEnd = recorded.load();
    pointer.release();
    EXPECT_TRUE (pumpUntil ([&] { return recorded >= dragEnd + 48000 / 4; }));
    playing = false;
    audio.join();

    EXPECT_LT (dragEnd - dragStart, 48000 / 2 + 2 * blockSize); // under half a second of audio
    EXPECT_NEAR (audioNodes()[1].y, -60.0f, 1.0f);
    auto gainDbAt = [&] (int i) { return 20.0 * std::log10 (std::abs ((double) out[(std::size_t) i] / (double) in[(std::size_t) i])); };
    auto loud = [&] (int i) { return std::abs (in[(std::size_t) i]) > 0.5f * amplitude; };
    auto largestStep = 0.0;
    for (int i = 1; i < recorded; ++i)
        if (loud (i) && loud (i - 1))
            largestStep = std::max (largestStep, std::abs (gainDbAt (i) - gainDbAt (i - 1)));
    EXPECT_LE (largestStep, 0.2);
    auto last = recorded - 1;
    while (! loud (last))
        --last;
    EXPECT_LT (gainDbAt (last) - gainDbAt (dragStart), -25.0); // the node took the gain with it
}

// A host recalls its own preset, undoes, or reverts the session while the editor is open: the
// editor shows the restored state within a refresh tick, and the next edit starts from it.
TEST_F (EditorCurveTest, AHostRestoreWhileTheEditorIsOpenIsShownAndTheNextEditStartsFromIt)
{
    const std::vector<CurveNode> restoredCurve { { -90, -86 }, { -50, -46 }, { -30, -32 }, { -10, -20 }, { 0, -16 } };
    juce::MemoryBlock chunk;
    {
        TessivalAudioProcessor saved;
        saved.state().switchSlot (1);
        ASSERT_TRUE (saved.setCurve (0, restoredCurve, SegmentKinds (4, 0), false));
        saved.parameters.getParameter ("mix")->setValueNotifyingHost (0.25f);
        saved.state().setPresetIdentity ("/nowhere/Restored.tessivalpreset", "Restored");
        saved.getStateInformation (chunk);
    }
    ASSERT_EQ (editor->getTopBar().getActiveSlot(), 0);

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_TRUE (pumpUntil ([&] { return view().workingCopy().nodes() == restoredCurve; }));
    EXPECT_EQ (editor->getTopBar().getActiveSlot(), 1);
    EXPECT_EQ (editor->getTopBar().getCopyText(), "Copy from A");
    EXPECT_EQ (editor->getTopBar().getPresetText(), "Restored");
    EXPECT_TRUE (pumpUntil ([&] { return editor->valueControl ("mix").getText() == "25 %"; }));

    pointer.drag (view(), pixelOf ({ -30.0f, -32.0f }), pixelOf ({ -30.0f, -50.0f }));
    const auto edited = audioNodes();
    ASSERT_EQ (edited.size(), restoredCurve.size());
    for (std::size_t i : { 0u, 1u, 3u, 4u })
        EXPECT_EQ (edited[i], restoredCurve[i]) << i;
    EXPECT_LT (edited[2].y, -45.0f);
}

// A reload that takes away the segment the toggle is offered for (here an undo) ends the toggle,
// even though the pointer has not moved.
TEST_F (EditorCurveTest, AReloadThatRemovesTheToggledSegmentEndsTheToggle)
{
    const auto press = mapping().toPixel (-40.0f, -40.0f);
    pointer.drag (view(), press, press.translated (0.0f, 40.0f));
    ASSERT_EQ (audioNodes().size(), 3u);
    const auto onLastSegment = mapping().toPixel (-10.0f, view().workingCopy().valueAt (-10.0f));
    pointer.moveTo (view(), onLastSegment);
    ASSERT_TRUE (pumpUntil ([&] { return view().segmentToggle().a.visible && view().segmentToggle().a.segment == 1; }));

    pointer.typeKey ("z", true);
    ASSERT_TRUE (pumpUntil ([&] { return view().workingCopy().size() == 2; }));
    // A new toggle may come after a dwell, but only for a segment the curve has.
    const auto toggle = view().segmentToggle().a;
    EXPECT_TRUE (! toggle.visible || toggle.segment < view().workingCopy().numSegments()) << toggle.segment;
}

TEST_F (EditorCurveTest, OpeningAndClosingWhileAudioRunsKeepsDrawingTheLiveCurve)
{
    std::atomic<bool> playing { true };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 512);
                           juce::MidiBuffer midi;
                           for (int n = 0; playing; ++n)
                           {
                               for (int i = 0; i < 512; ++i)
                                   buffer.setSample (0, i, 0.3f * std::sin (0.05f * (float) (n * 512 + i)));
                               buffer.copyFrom (1, 0, buffer, 0, 0, 512);
                               processor.processBlock (buffer, midi);
                               std::this_thread::sleep_for (std::chrono::milliseconds (5));
                           }
                       });

    for (int round = 0; round < 4; ++round)
    {
        closeEditor();
        openEditor();
        const auto frames = editor->renderPassForTests().framesRendered();
        EXPECT_TRUE (pumpUntil ([&] { return editor->renderPassForTests().framesRendered() > frames + 2; }));
        EXPECT_EQ (editor->renderPassForTests().glErrors(), 0);
    }

    playing = false;
    audio.join();
}
} // namespace
} // namespace tessival
