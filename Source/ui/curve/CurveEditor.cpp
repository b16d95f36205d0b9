/*
 * An interactive editor for one of the processor's curves. It keeps a working copy of nodes and
 * segment kinds that the mouse and keyboard handlers change. Changes reach the processor through
 * commit: non-final on timer ticks during a drag, final at release. Each change is also published
 * to the overlay, together with a lookup table built from the shape. Empty-space drags, the wheel
 * and double-clicks change only the view window. A node gesture holds an UndoStep from press to
 * release and cancels it if the curve ends unchanged.
 */
#include "ui/curve/CurveEditor.h"

#include "processor/TessivalAudioProcessor.h"

namespace tessival
{
namespace
{
// Timer period while only the segment toggle is animating.
constexpr int animationPeriodMs = 16;

double steadyNowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// Curve 1 is labelled MID and curve 2 SIDE; any other index gets no centre text.
juce::String centreTextFor (int curveIndex) { return curveIndex == 1 ? "MID" : (curveIndex == 2 ? "SIDE" : ""); }

// One line that names every gesture, since none of them shows on the view itself.
const char* const gesturesTooltip = "Click: add node \xc2\xb7 Drag: move \xc2\xb7 Click node: delete \xc2\xb7 "
                                    "Right-click: hold readout \xc2\xb7 Wheel: zoom \xc2\xb7 Shift+wheel: pan "
                                    "\xc2\xb7 Double-click: reset view";
} // namespace

CurveEditor::CurveEditor (TessivalAudioProcessor& processorToUse, int curveIndexToEdit)
    : processor (processorToUse),
      curveIndex (curveIndexToEdit),
      clock (steadyNowMs)
{
    setWantsKeyboardFocus (true);
    setTooltip (juce::CharPointer_UTF8 (gesturesTooltip));
    overlayPublication.publishCentreText (centreTextFor (curveIndex));
    // Loads the curve before the view is set, so the first published window already has nodes
    // behind it.
    reload();
    setViewRange (ViewWindow::floorDb, 0.0f);
    publishSolo();
}

CurveEditor::~CurveEditor()
{
    // Closing the editor mid-drag keeps what the drag did as one step; the history must not be
    // left inside a transaction that would swallow every later edit.
    finishGesture();
}

void CurveEditor::finishGesture()
{
    // Stopping the timer drops any pending non-final commit; finishNodeGesture then makes the
    // final one.
    stopTimer();
    mouseIsDown = false;
    viewGesture.reset();
    if (nodeGestureStep.has_value())
        finishNodeGesture();
}

void CurveEditor::setActive (bool isActiveNow, double nowMs)
{
    active = isActiveNow;
    activatedAtMs = nowMs;
}

void CurveEditor::reload()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // Processor state must not overwrite a node the user is holding, so reload is skipped during
    // any press.
    if (node.dragging || mouseIsDown || isMouseButtonDown())
        return;

    auto nodes = processor.getCurveNodes (curveIndex);
    auto kinds = processor.getCurveSegmentKinds (curveIndex);
    // A toggle offered for the curve before (a segment that may be gone) ends with it.
    if ((nodes != curve.nodes() || kinds != curve.flags()) && toggle.hide())
        overlayPublication.publishSegmentToggle (toggle.state());
    curve.assign (std::move (nodes), std::move (kinds));
    // Node state, any pending commit and the timer are reset, because they referred to the old
    // shape.
    node = {};
    commitPending = false;
    stopTimer();
    publishCurve();
}

void CurveEditor::setViewRange (float a, float b) { setViewWindow (makeViewWindow (a, b)); }

void CurveEditor::setViewWindow (ViewWindow newWindow)
{
    // An equal window is not published again.
    if (newWindow == window)
        return;
    window = newWindow;
    overlayPublication.publishWindow (window);
}

void CurveEditor::publishSolo()
{
    SoloBadgeState badge;
    badge.visible = hasSolo();
    // The badge is lit only while the processor's solo mode equals this curve's index.
    badge.active = hasSolo() && processor.soloMode.load() == curveIndex;
    badge.hovered = soloHovered;
    badge.rect = soloBadgeArea;
    badge.accent = curveIndex == 1 ? 0xff2e64a8 : 0xff9e2ea8;
    overlayPublication.publishSolo (badge);
}

CurveViewMapping CurveEditor::mapping() const noexcept { return { (float) getWidth(), (float) getHeight(), window }; }

//==============================================================================
void CurveEditor::mouseMove (const juce::MouseEvent& e)
{
    lastMouse = e.position;
    mouseInside = true;
    setSoloHovered (hasSolo() && soloBadgeArea.contains (e.position));
    updateReadout (e.position);
    updateToggle (e.position);
}

void CurveEditor::mouseExit (const juce::MouseEvent&)
{
    mouseInside = false;
    // pointerLeft gets the time and reports whether the toggle's state changed and needs
    // publishing.
    if (toggle.pointerLeft (now()))
        overlayPublication.publishSegmentToggle (toggle.state());
    setSoloHovered (false);
    // A latched readout stays up after the pointer leaves.
    if (! latched)
    {
        publishReadout ({});
        if (toggle.hide())
            overlayPublication.publishSegmentToggle (toggle.state());
    }
    // Keeps the timer running while the toggle still has animation to play.
    keepTimerRunning();
}

void CurveEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.position;
    // A reserved point is ignored completely; mouseIsDown stays false, so the matching drag and
    // release do nothing.
    if (isReservedPoint != nullptr && isReservedPoint (position))
        return;

    mouseIsDown = true;
    lastMouse = position;
    node.created = false;
    const auto view = mapping();
    // The hit node is found before anything changes. The checks below run in order: solo badge,
    // right-click latch, segment toggle, empty space, then node gesture.
    const auto hitNode = curvegeometry::nodeAt (curve, view, position);

    if ((e.mods.isLeftButtonDown() || e.mods.isMiddleButtonDown()) && hasSolo() && soloBadgeArea.contains (position))
        return pressSolo();
    if (e.mods.isRightButtonDown())
        return toggleLatch (position);
    if (e.mods.isLeftButtonDown() && pressSegmentToggle (position))
        return;

    if (curvegeometry::isEmptySpace (curve, view, position))
    {
        if (! latched)
            publishReadout ({});
        viewGesture = curvegeometry::beginViewGesture (view, position);
        // The view stays put until the drag passes the threshold, so a plain click does not nudge
        // it.
        viewGestureStarted = false;
        if (toggle.hide())
            overlayPublication.publishSegmentToggle (toggle.state());
        return;
    }

    beginNodeGesture (position, hitNode);
}

void CurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! mouseIsDown)
        return;
    lastMouse = e.position;

    if (viewGesture.has_value())
    {
        if (! latched)
            publishReadout ({});
        if (! viewGestureStarted && ! curvegeometry::hasMovedBeyondThreshold (viewGesture->press, e.position, true))
            return;
        viewGestureStarted = true;
        setViewWindow (curvegeometry::dragViewWindow (*viewGesture, e.position, (float) getWidth()));
        return;
    }

    if (nodeGestureStep.has_value())
        dragNode (e);
}

void CurveEditor::mouseUp (const juce::MouseEvent& e)
{
    if (! mouseIsDown)
        return;
    mouseIsDown = false;

    if (viewGesture.has_value())
    {
        viewGesture.reset();
        return;
    }

    if (nodeGestureStep.has_value())
    {
        // A click without a drag removes an inner node; the anchor and the last node stay.
        if (! node.moved && ! node.created && curve.isInner (node.selected))
            curve.removeInner (node.selected);
        finishNodeGesture();
    }

    // After the release no node is selected, so the readout and toggle are refreshed for the
    // pointer's position.
    updateReadout (e.position);
    updateToggle (e.position);
}

void CurveEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isReservedPoint != nullptr && isReservedPoint (e.position))
        return;
    // Only a double-click on empty space resets the view to the full range from floorDb to 0.
    if (curvegeometry::isEmptySpace (curve, mapping(), e.position))
        setViewRange (ViewWindow::floorDb, 0.0f);
}

void CurveEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A turn during a drag would move the view under the gesture's anchor.
    if (mouseIsDown || (isReservedPoint != nullptr && isReservedPoint (e.position)))
        return;
    setViewWindow (curvegeometry::wheelViewWindow (mapping(), e.position,
                                                   { wheel.deltaX, wheel.deltaY, e.mods.isShiftDown() }));
    updateReadout (e.position);
    updateToggle (e.position);
}

bool CurveEditor::keyPressed (const juce::KeyPress& key)
{
    const auto isDelete = key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey);
    // Delete works only while a node gesture is held on an inner node; returning false leaves the
    // key to others.
    if (! isDelete || ! nodeGestureStep.has_value() || ! curve.isInner (node.selected))
        return false;

    curve.removeInner (node.selected);
    // With no selected node, the rest of the drag does nothing, because dragNode returns for a
    // negative index.
    node.selected = -1;
    node.dragging = false;
    commit (false); // the press still holds the step; its release makes the final commit
    return true;
}

//==============================================================================
void CurveEditor::pressSolo()
{
    const auto current = processor.soloMode.load();
    // Pressing the badge switches solo between this curve and 0.
    processor.soloMode.store (current == curveIndex ? 0 : curveIndex);
    publishSolo();
}

void CurveEditor::toggleLatch (juce::Point<float> position)
{
    latched = ! latched;
    publishReadout (latched ? curvegeometry::latchedReadoutAt (curve, mapping(), position) : ReadoutState {});
}

bool CurveEditor::pressSegmentToggle (juce::Point<float> position)
{
    const auto option = toggle.optionAt (position);
    if (option == SegmentToggleState::noOption)
        return false;

    const auto segment = toggle.state().a.segment;
    const auto linear = option == SegmentToggleState::lineOption;
    // An unusable segment, or one already of the wanted kind, still consumes the press, so it
    // cannot start a node gesture.
    if (segment < 0 || segment >= curve.numSegments() || curve.isLinear (segment) == linear)
        return true;

    {
        // The step's scope covers only this change and its final commit.
        UndoStep step (processor.undoHistory(), linear ? "Set segment linear" : "Set segment spline");
        curve.setSegmentLinear (segment, linear);
        commit (true);
    }
    toggle.engage (curve, mapping(), now());
    overlayPublication.publishSegmentToggle (toggle.state());
    updateToggle (position);
    return true;
}

void CurveEditor::beginNodeGesture (juce::Point<float> position, int hitNode)
{
    // This step is either committed or cancelled in finishNodeGesture.
    nodeGestureStep.emplace (processor.undoHistory(), "Edit curve");
    node = {};
    node.selected = hitNode;
    node.press = position;
    node.dragging = true;
    // The snapshot lets the release tell whether the gesture changed anything at all.
    node.nodesAtPress = curve.nodes();
    node.flagsAtPress = curve.flags();
    committedDuringGesture = false;
    if (toggle.hide())
        overlayPublication.publishSegmentToggle (toggle.state());

    // A press off any node adds one on the curve at the pointer's x, if adding is allowed there; a
    // negative result means nothing was added.
    if (hitNode < 0 && curvegeometry::canAddNodeAt (mapping(), position.x))
    {
        const auto added = curve.insertOnCurve (mapping().xToDb (position.x));
        if (added >= 0)
        {
            node.selected = added;
            node.created = true;
            // The processor hears the new node at once. `created` stops the release from deleting
            // it as a click.
            commit (false);
        }
    }

    // Delete and Backspace act on the pressed node.
    if (isShowing())
        grabKeyboardFocus();
    updateReadout (position);
}

void CurveEditor::dragNode (const juce::MouseEvent& e)
{
    const auto index = node.selected;
    // Guards the index left at -1 after Delete.
    if (index < 0 || index >= curve.size())
        return;
    if (! node.moved)
    {
        // Below the threshold nothing moves, so the release can still treat the press as a click
        // that deletes.
        if (! curvegeometry::hasMovedBeyondThreshold (node.press, e.position, false))
            return;
        node.moved = true;
    }

    const auto view = mapping();
    const auto target = view.toDb (e.position);
    const auto x = curve.allowedX (index, target.x);
    auto y = target.y;
    if (curve.isInner (index) && e.mods.isShiftDown())
    {
        // staysSnapped gets the previous state and the pixel distance from the diagonal. While
        // snapped, y equals x clamped to [modelMinDb, 0]; for example, x = -12 dB gives y = -12
        // dB.
        node.snapped = curvegeometry::staysSnapped (node.snapped, curvegeometry::pixelsFromDiagonal (view, { x, y }));
        if (node.snapped)
            y = juce::jlimit (CurveWorkingCopy::modelMinDb, 0.0f, x);
    }
    else
    {
        node.snapped = false;
    }

    curve.moveNode (index, x, y);
    publishCurve();
    updateReadout (e.position);
    // The shape is published at every move, but the processor gets it only on the next timer tick.
    commitPending = true;
    keepTimerRunning();
}

void CurveEditor::finishNodeGesture()
{
    node.dragging = false;
    commitPending = false;
    stopTimer();

    // Compares with the snapshot taken at the press, node positions and segment kinds both.
    const auto changed = curve.nodes() != node.nodesAtPress || curve.flags() != node.flagsAtPress;
    if (changed)
    {
        commit (true);
    }
    else
    {
        // Dragged away and back: the model saw the way, so it gets the start again, but the
        // press leaves no step and no modified preset behind.
        if (committedDuringGesture)
            processor.setCurve (curveIndex, curve.nodes(), curve.flags(), false);
        nodeGestureStep->cancel();
    }
    nodeGestureStep.reset();
    // Clears the selection and the created flag, so later readouts and toggle updates see no
    // gesture.
    node.selected = -1;
    node.created = false;
}

void CurveEditor::timerCallback()
{
    // Flushes the deferred drag commit as non-final; the release sends the final one.
    if (commitPending)
    {
        commitPending = false;
        commit (false);
    }
    updateToggle (lastMouse);
    // The timer stops once no drag is running and the toggle is idle.
    if (! node.dragging && ! toggle.isBusy())
        stopTimer();
}

//==============================================================================
void CurveEditor::commit (bool final)
{
    processor.setCurve (curveIndex, curve.nodes(), curve.flags(), final);
    ++modelUpdateCount;
    // Records that the processor saw an intermediate shape, so finishNodeGesture can restore the
    // start if the drag comes back.
    if (! final)
        committedDuringGesture = true;
    publishCurve();
}

void CurveEditor::publishCurve()
{
    // A drag publishes at every move and commits on the timer: the table is built once per shape.
    if (curve.nodes() == publishedNodes && curve.flags() == publishedFlags)
        return;
    publishedNodes = curve.nodes();
    publishedFlags = curve.flags();
    overlayPublication.publishNodes (curve.nodes());
    pendingTable.set (CurveLut::of (curve.curve()));
}

void CurveEditor::publishReadout (const ReadoutState& readout)
{
    if (readout == readoutState)
        return;
    readoutState = readout;
    overlayPublication.publishReadout (readoutState);
}

void CurveEditor::updateReadout (juce::Point<float> position)
{
    curvegeometry::ReadoutInput input;
    input.pointer = position;
    input.selectedNode = node.selected;
    input.dragging = node.dragging;
    input.nodeCreated = node.created;
    input.latched = latched;
    input.viewGesture = viewGesture.has_value();
    publishReadout (curvegeometry::readoutFor (curve, mapping(), input, readoutState));
}

void CurveEditor::updateToggle (juce::Point<float> position)
{
    // The toggle is blocked during a view gesture, while a node is selected or dragged, and with
    // fewer than two nodes.
    const auto blocked = viewGesture.has_value() || node.selected >= 0 || node.dragging || curve.size() < 2;
    if (toggle.update (position, mouseInside, blocked, curve, mapping(), now()))
    {
        overlayPublication.publishSegmentToggle (toggle.state());
    }
    keepTimerRunning();
}

void CurveEditor::keepTimerRunning()
{
    if (! node.dragging && ! toggle.isBusy())
        return;
    // Example: during a drag the period is dragCommitPeriodMs; after release, while the toggle
    // animates, it is 16 ms. The timer restarts only when the interval differs, so a stream of
    // mouse moves does not keep resetting it.
    const auto period = node.dragging ? dragCommitPeriodMs : animationPeriodMs;
    if (getTimerInterval() != period)
        startTimer (period);
}

void CurveEditor::setSoloHovered (bool hovered)
{
    if (hovered == soloHovered)
        return;
    soloHovered = hovered;
    publishSolo();
}
} // namespace tessival
