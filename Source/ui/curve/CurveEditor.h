#pragma once

#include <functional>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gl/CurveLut.h"
#include "gl/CurveOverlayState.h"
#include "model/UndoStep.h"
#include "ui/curve/CurveEditorGeometry.h"
#include "ui/curve/SegmentToggle.h"

namespace tessival
{
class TessivalAudioProcessor;

/*  One curve's square in the curve view, where the user shapes the curve: nodes are added,
    dragged and deleted, segments switched between straight and spline, the view zoomed and
    panned, the readout latched and (on the mid and side views) solo switched. It paints nothing:
    the editor's GL pass draws from what it publishes (the overlay records and the curve table).
    Every edit reaches the audio thread through the processor's setCurve inside one named undo
    step. Message thread. */
class CurveEditor final : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    using Clock = std::function<double()>;

    // A drag reaches the sound at most this often: each update builds the curve's gain table. The
    // picture follows every move.
    static constexpr int dragCommitPeriodMs = 33;

    CurveEditor (TessivalAudioProcessor&, int curveIndexToEdit);
    ~CurveEditor() override;

    int index() const noexcept { return curveIndex; }
    bool isActive() const noexcept { return active; }
    double activationTime() const noexcept { return activatedAtMs; }
    // The shown curve is the active one; activation time starts its fade-in.
    void setActive (bool isActiveNow, double nowMs);

    // Ends a node gesture the way its release would (the editor is closing under it).
    void finishGesture();
    // Takes the curve from the model, unless the user is in the middle of changing it.
    void reload();
    void setViewRange (float a, float b);
    void setViewWindow (ViewWindow);
    ViewWindow viewWindow() const noexcept { return window; }
    void publishSolo();

    // What the render pass reads (each synchronised on its own).
    CurveOverlayPublication& overlay() noexcept { return overlayPublication; }
    PendingCurveLut& curveTable() noexcept { return pendingTable; }
    // Grows with everything this view publishes.
    std::uint32_t publishedVersion() const noexcept { return overlayPublication.version() + pendingTable.version(); }

    // Presses the editor keeps for itself (the curve selector drawn over this view).
    std::function<bool (juce::Point<float>)> isReservedPoint;
    // Animations and dwell times read this; tests step it.
    void setClock (Clock newClock) { clock = std::move (newClock); }

    const CurveWorkingCopy& workingCopy() const noexcept { return curve; }
    bool isGestureOpen() const noexcept { return nodeGestureStep.has_value() || viewGesture.has_value(); }
    bool isReadoutLatched() const noexcept { return latched; }
    const ReadoutState& readout() const noexcept { return readoutState; }
    const SegmentToggleState& segmentToggle() const noexcept { return toggle.state(); }
    // How often this view has handed its curve to the model (tests count a drag's updates).
    int modelUpdates() const noexcept { return modelUpdateCount; }

    static inline const juce::Rectangle<float> soloBadgeArea { 52.0f, 14.0f, 58.0f, 22.0f };

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    struct NodeGesture
    {
        int selected = -1;
        juce::Point<float> press;
        bool moved = false, created = false, dragging = false, snapped = false;
        std::vector<CurveNode> nodesAtPress;
        SegmentKinds flagsAtPress;
    };

    void timerCallback() override;

    CurveViewMapping mapping() const noexcept;
    double now() const { return clock(); }
    bool hasSolo() const noexcept { return curveIndex != 0; }

    void pressSolo();
    void toggleLatch (juce::Point<float> position);
    bool pressSegmentToggle (juce::Point<float> position);
    void beginNodeGesture (juce::Point<float> position, int hitNode);
    void dragNode (const juce::MouseEvent&);
    void finishNodeGesture();

    void commit (bool final);
    void publishCurve();
    void publishReadout (const ReadoutState&);
    void updateReadout (juce::Point<float> position);
    void updateToggle (juce::Point<float> position);
    void keepTimerRunning();
    void setSoloHovered (bool hovered);

    TessivalAudioProcessor& processor;
    const int curveIndex;
    Clock clock;
    bool active = false;
    double activatedAtMs = 0.0;

    CurveWorkingCopy curve;
    ViewWindow window;
    CurveOverlayPublication overlayPublication;
    PendingCurveLut pendingTable;

    bool mouseIsDown = false, mouseInside = false, soloHovered = false;
    juce::Point<float> lastMouse;
    std::optional<UndoStep> nodeGestureStep;
    NodeGesture node;
    bool commitPending = false, committedDuringGesture = false;
    int modelUpdateCount = 0;
    std::vector<CurveNode> publishedNodes; // what the render pass has last been handed
    SegmentKinds publishedFlags;
    std::optional<curvegeometry::ViewGestureStart> viewGesture;
    bool viewGestureStarted = false;

    ReadoutState readoutState;
    bool latched = false;
    SegmentToggle toggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEditor)
};
} // namespace tessival
