// The rules of editing a curve by hand, without a window: where a pointer lands in dB, what a
// press adds, how a drag moves and pushes nodes, how the view zooms and pans, what the readout
// shows, and how hostile node lists from chunks and presets are made safe before any of it.
#include <gtest/gtest.h>

#include "gl/CurveViewWindow.h"
#include "ui/curve/CurveEditorGeometry.h"
#include "ui/curve/CurveToShow.h"

namespace tessival
{
namespace
{
using namespace curvegeometry;

// A 300 x 300 px view of the full window: 1 dB = 300 / 84 px.
CurveViewMapping fullView() { return { 300.0f, 300.0f, ViewWindow {} }; }

// Every test builds its copy through assign, so the nodes they check are the ones assign leaves
// after its repairs.
CurveWorkingCopy copyOf (std::vector<CurveNode> nodes, SegmentKinds flags = {})
{
    CurveWorkingCopy copy;
    copy.assign (std::move (nodes), std::move (flags));
    return copy;
}

// A compressor: unity to -40, then 2:1 above.
CurveWorkingCopy compressor() { return copyOf ({ { -90, -90 }, { -40, -40 }, { -20, -30 }, { 0, -20 } }); }
} // namespace

// The window is -48 to -12 dB over 300 × 150 px. Half the width is -30 dB, the top is -12 dB and
// the bottom -48 dB. Pixel-to-dB results clamp to the window, but dB-to-pixel does not: -60 dB is
// 12 of 36 dB left of the edge, 12/36 × 300 = 100 px out.
TEST (CurveViewMapping, PixelsAndDecibelsMapBothWaysAndPointsNeverLeaveTheWindow)
{
    const CurveViewMapping view { 300.0f, 150.0f, makeViewWindow (-48.0f, -12.0f) };
    EXPECT_FLOAT_EQ (view.xToDb (0.0f), -48.0f);
    EXPECT_FLOAT_EQ (view.xToDb (150.0f), -30.0f);
    EXPECT_FLOAT_EQ (view.yToDb (0.0f), -12.0f);
    EXPECT_FLOAT_EQ (view.yToDb (150.0f), -48.0f);
    EXPECT_FLOAT_EQ (view.xToDb (-50.0f), -48.0f);
    EXPECT_FLOAT_EQ (view.xToDb (900.0f), -12.0f);
    EXPECT_FLOAT_EQ (view.yToDb (-10.0f), -12.0f);
    EXPECT_FLOAT_EQ (view.xToPixel (-30.0f), 150.0f);
    EXPECT_FLOAT_EQ (view.yToPixel (-30.0f), 75.0f);
    EXPECT_FLOAT_EQ (view.xToPixel (-60.0f), -100.0f); // outside the window: outside the view
}

TEST (CurveViewWindow, ZoomAndPanStayBetween12And84DbInsideMinus84To0)
{
    struct Case
    {
        float a, b, min, max;
    };
    // The order of the two ends does not matter. A span below 12 dB widens to 12 dB around its
    // centre, and a window past -84 or 0 dB shifts back inside while keeping its width. So -90 and
    // -91 become -84 to -72.
    const Case cases[] = {
        { -84, 0, -84, 0 },       { 0, -84, -84, 0 },     { -30, -29, -35.5f, -23.5f }, // too narrow: 12 dB round the centre
        { -200, 100, -84, 0 },    { -100, -80, -84, -64 }, // shifted up, not squeezed
        { -5, 10, -15, 0 },       { -90, -91, -84, -72 },
    };
    for (const auto& c : cases)
    {
        const auto w = makeViewWindow (c.a, c.b);
        EXPECT_FLOAT_EQ (w.minDb, c.min) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ (w.maxDb, c.max) << c.a << " " << c.b;
    }
    // A NaN end falls back to the full window.
    EXPECT_EQ (makeViewWindow (std::numeric_limits<float>::quiet_NaN(), 0.0f), ViewWindow {});
}

TEST (CurveViewGesture, DraggingDownNarrowsUpWidensSidewaysPans)
{
    const auto view = fullView();
    // The view's centre is fraction 0.5 of -84 to 0, so the anchor is -42 dB.
    const auto start = beginViewGesture (view, { 150.0f, 150.0f });
    EXPECT_FLOAT_EQ (start.anchorDb, -42.0f);

    // 1850 px down hits the 12 dB minimum. The anchor stays at half the width, giving -48 to -36.
    const auto narrowest = dragViewWindow (start, { 150.0f, 2000.0f }, view.width);
    EXPECT_FLOAT_EQ (narrowest.maxDb - narrowest.minDb, 12.0f);
    EXPECT_FLOAT_EQ (narrowest.minDb, -48.0f); // the anchor stays under the pointer's fraction

    const auto zoomed = dragViewWindow (start, { 150.0f, 250.0f }, view.width);
    // 100 px down divides the span by exp(0.55) ≈ 1.733, so 84 dB becomes about 48.5 dB.
    EXPECT_NEAR (zoomed.maxDb - zoomed.minDb, 84.0f / std::exp (100.0f * 0.0055f), 1e-3f);

    auto narrowStart = beginViewGesture ({ 300.0f, 300.0f, makeViewWindow (-60.0f, -24.0f) }, { 0.0f, 0.0f });
    const auto widest = dragViewWindow (narrowStart, { 0.0f, -2000.0f }, view.width);
    EXPECT_EQ (widest, ViewWindow {});

    // 150 px is half the 300 px view, so the 36 dB window moves 18 dB louder, from -60 to -42.
    // Pushed far, it stops against 0 dB with its span kept.
    const auto panned = dragViewWindow (narrowStart, { -150.0f, 0.0f }, view.width);
    EXPECT_FLOAT_EQ (panned.minDb, -42.0f); // half a width to the left shows half a span higher
    const auto pannedFar = dragViewWindow (narrowStart, { -3000.0f, 0.0f }, view.width);
    EXPECT_FLOAT_EQ (pannedFar.maxDb, 0.0f);
    EXPECT_FLOAT_EQ (pannedFar.minDb, -36.0f);
}

TEST (CurveViewGesture, TheWheelZoomsAroundThePointerSoThePointUnderItStaysThere)
{
    // Points on and off the unity line, in the full view and in one already zoomed and shifted.
    const auto shifted = viewWindowThrough (36.0f, -50.0f, 0.5f, -30.0f, 0.5f);
    const struct
    {
        ViewWindow window;
        CurveNode point;
    } cases[] = {
        { ViewWindow {}, { -20.0f, -30.0f } }, { ViewWindow {}, { -42.0f, -42.0f } }, { ViewWindow {}, { -60.0f, -20.0f } },
        { shifted, { -55.0f, -25.0f } },       { shifted, { -40.0f, -40.0f } },
    };
    for (const auto& c : cases)
    {
        CurveViewMapping view { 400.0f, 300.0f, c.window };
        const auto pointer = view.toPixel (c.point.x, c.point.y);
        // view.window is reassigned each turn, so the second turn zooms further from the first
        // result; both spans are compared with the starting one.
        for (const auto turns : { 1, 3 }) // in, and further in
        {
            view.window = wheelViewWindow (view, pointer, { 0.0f, 0.2f * (float) turns, false });
            EXPECT_LT (view.window.span(), c.window.span());
            EXPECT_NEAR (view.toPixel (c.point.x, c.point.y).getDistanceFrom (pointer), 0.0f, 0.01f)
                << c.point.x << ", " << c.point.y << " after " << turns;
        }
        // Out again as far as it goes: the full view, whatever the shift was.
        view.window = wheelViewWindow (view, pointer, { 0.0f, -10.0f, false });
        EXPECT_EQ (view.window, ViewWindow {});
    }

    // At the narrowest a further turn changes nothing but keeps the point.
    CurveViewMapping narrow { 400.0f, 300.0f, viewWindowThrough (12.0f, -30.0f, 0.5f, -40.0f, 0.5f) };
    // A window already 12 dB wide cannot narrow, so the turn returns it unchanged.
    EXPECT_EQ (wheelViewWindow (narrow, { 200.0f, 150.0f }, { 0.0f, 1.0f, false }), narrow.window);
    // Near the floor the window stops at it: the edge wins over the pointer.
    CurveViewMapping full { 400.0f, 300.0f, ViewWindow {} };
    // Zooming at the bottom-left corner keeps both axes' minima at the -84 dB floor rather than
    // letting the pointer's point drift outside.
    const auto corner = wheelViewWindow (full, { 0.0f, 300.0f }, { 0.0f, 1.0f, false });
    EXPECT_FLOAT_EQ (corner.minDb, -84.0f);
    EXPECT_FLOAT_EQ (corner.outputMinDb(), -84.0f);
}

TEST (CurveViewGesture, ShiftWheelAndSidewaysTurnsPanAlongTheUnityLineAndTheDragKeepsTheShift)
{
    // A 24 dB window with an output shift of 10 dB, which both pans and the drag must keep.
    CurveViewMapping view { 400.0f, 300.0f, viewWindowThrough (24.0f, -60.0f, 0.0f, -50.0f, 0.0f) };
    for (const auto& turn : { WheelTurn { 0.0f, 0.2f, true }, WheelTurn { 0.2f, 0.0f, false } })
    {
        const auto panned = wheelViewWindow (view, { 100.0f, 100.0f }, turn);
        EXPECT_FLOAT_EQ (panned.span(), 24.0f);
        // A 0.2 turn upward with shift held, or sideways, moves the window by 0.2 × wheelPanRate ×
        // 24 dB toward louder levels.
        EXPECT_NEAR (panned.minDb, -60.0f + 0.2f * wheelPanRate * 24.0f, 1e-4f); // up or right: louder
        EXPECT_NEAR (panned.outputShiftDb, 10.0f, 1e-4f);
    }
    // Each axis stops at 0 dB on its own.
    const auto far = wheelViewWindow (view, {}, { 0.0f, 100.0f, true });
    EXPECT_FLOAT_EQ (far.maxDb, 0.0f);
    EXPECT_FLOAT_EQ (far.outputMaxDb(), 0.0f);

    // A drag on empty space zooms and pans as before and keeps the output axis where it was.
    const auto start = beginViewGesture (view, { 200.0f, 150.0f });
    const auto dragged = dragViewWindow (start, { 200.0f, 150.0f + 40.0f }, view.width);
    EXPECT_LT (dragged.span(), 24.0f);
    EXPECT_NEAR (dragged.outputShiftDb, 10.0f, 1e-4f);
    // The drag starts at the view's centre, where the window's middle is -48 dB, and the anchor
    // holds that level at fraction 0.5 while the span shrinks.
    EXPECT_NEAR (dragged.dbAt (0.5f), -48.0f, 1e-4f);
}

TEST (CurveToShow, AnUndoShowsTheCurveItChangedUnlessTheShownOneChangedToo)
{
    const CurveShape unity { { { -90, -90 }, { 0, 0 } }, { 0 } }, bent { { { -90, -90 }, { 0, -6 } }, { 0 } },
        straight { { { -90, -90 }, { 0, 0 } }, { 1 } };
    const CurveShapes before { unity, unity, unity };
    struct Case
    {
        CurveShapes after;
        int shown, expected;
    };
    // If the shown curve changed, or nothing did, it stays shown. Otherwise the first changed
    // curve is chosen, and a segment-kind change counts as a change.
    const Case cases[] = {
        { { unity, unity, unity }, 1, 1 },    // nothing changed
        { { unity, unity, bent }, 0, 2 },     // the side curve, seen from the stereo one
        { { unity, straight, unity }, 2, 1 }, // a segment's kind counts as a change
        { { bent, bent, unity }, 1, 1 },      // the shown curve changed too: stay
        { { bent, unity, bent }, 1, 0 },      // several: the first
    };
    for (const auto& c : cases)
        EXPECT_EQ (curveToShow (before, c.after, c.shown), c.expected) << c.shown;
}

TEST (CurveWorkingCopy, HostileNodeListsBecomeValidCurves)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<CurveNode> nodes;
        std::vector<CurveNode> expected;
    };
    // Each node list is assigned with five segment kinds whatever its length, so the flags must
    // also be trimmed to one fewer than the nodes.
    const Case cases[] = {
        { "empty", {}, { { -90, -90 }, { 0, 0 } } },
        { "one node", { { -30, -30 } }, { { -90, -90 }, { 0, 0 } } },
        { "outside the range", { { -120, -150 }, { -50, -60 }, { 12, 30 } }, { { -90, -90 }, { -50, -60 }, { 0, 0 } } },
        { "not rising", { { -90, -90 }, { -20, -30 }, { -40, -40 }, { 0, -10 } }, { { -90, -90 }, { -20, -30 }, { 0, -10 } } },
        { "clamped onto each other", { { -95, -90 }, { -92, -80 }, { 0, 0 } }, { { -90, -90 }, { 0, 0 } } },
        { "non-finite", { { -90, -90 }, { nan, -20 }, { -10, nan }, { 0, -6 } }, { { -90, -96 }, { 0, -6 } } },
    };
    for (const auto& c : cases)
    {
        const auto copy = copyOf (c.nodes, SegmentKinds (5, 1));
        EXPECT_TRUE (TransferCurve::canBeBuiltFrom (copy.nodes())) << c.what;
        EXPECT_EQ ((int) copy.flags().size(), copy.size() - 1) << c.what;
        ASSERT_EQ (copy.size(), (int) c.expected.size()) << c.what;
        for (std::size_t i = 1; i < c.expected.size(); ++i)
            EXPECT_EQ (copy.nodes()[i], c.expected[i]) << c.what << " node " << i;
        // Only node 0's x is compared, because its y is derived from the node after it.
        EXPECT_EQ (copy.nodes()[0].x, -90.0f) << c.what;
    }
}

TEST (CurveWorkingCopy, TheAnchorSitsOnTheUnityGainLineThroughTheNextNode)
{
    // The first node becomes the anchor at -90 dB with the gain of the node after it. Thus (-40,
    // -40) gives -90, and (-60, -66) gives -96.
    EXPECT_EQ (copyOf ({ { -70, -50 }, { -40, -40 }, { 0, 0 } }).nodes()[0], (CurveNode { -90, -90 }));
    EXPECT_EQ (copyOf ({ { -90, 0 }, { -60, -66 }, { 0, 0 } }).nodes()[0], (CurveNode { -90, -96 }));
}

TEST (CurveWorkingCopy, APressNearTheCurveAddsANodeOnTheCurveWithTheSplitSegmentsKind)
{
    auto copy = copyOf ({ { -90, -90 }, { -40, -40 }, { 0, -20 } }, { 0, 1 });
    const auto view = fullView();
    // Pixel 240 of 300 is 240/300 × 84 − 84 = −16.8 dB, inside the straight segment from -40 to 0.
    const auto x = view.xToDb (240.0f); // inside the straight segment
    const auto expected = copy.valueAt (x);
    const auto index = copy.insertOnCurve (x);
    ASSERT_EQ (index, 2);
    EXPECT_FLOAT_EQ (copy.nodes()[2].y, expected);
    // The split segment's kind 1 is copied to both halves.
    EXPECT_EQ (copy.flags(), (SegmentKinds { 0, 1, 1 }));
    EXPECT_EQ (copy.insertOnCurve (-40.0f), -1); // taken
    EXPECT_EQ (copy.insertOnCurve (0.0f), -1);

    // Presses within 10 px of an end are refused. Here 10 px is refused, 10.5 px is allowed, and
    // 290 px, 10 px from the right end, is refused.
    EXPECT_FALSE (canAddNodeAt (view, 10.0f));
    EXPECT_TRUE (canAddNodeAt (view, 10.5f));
    EXPECT_FALSE (canAddNodeAt (view, 290.0f));
}

TEST (CurveWorkingCopy, DraggingPastNeighboursPushesThemWithTheirGainKept)
{
    auto copy = compressor(); // (-40, -40), (-20, -30), (0, -20)
    // Node 1 jumps past node 2 at -20. Node 2 is pushed to 0.01 dB right of it, at -9.99, keeping
    // its -10 dB of gain.
    copy.moveNode (1, -10.0f, -12.0f);
    EXPECT_EQ (copy.nodes()[1], (CurveNode { -10.0f, -12.0f }));
    EXPECT_FLOAT_EQ (copy.nodes()[2].x, -9.99f);
    EXPECT_NEAR (copy.nodes()[2].y - copy.nodes()[2].x, -10.0f, 1e-4f);

    // As far right as it goes: 0.01 dB before the pushed node, which stops 0.01 dB before the end.
    copy.moveNode (1, -0.001f, -12.0f);
    EXPECT_FLOAT_EQ (copy.nodes()[1].x, -0.02f);
    EXPECT_FLOAT_EQ (copy.nodes()[2].x, -0.01f);
    EXPECT_NEAR (copy.nodes()[2].y - copy.nodes()[2].x, -10.0f, 1e-3f);
    EXPECT_TRUE (TransferCurve::canBeBuiltFrom (copy.nodes()));

    copy = compressor();
    // Moving node 2 left past node 1 pushes node 1 to -60.01 with its unity gain. The anchor's y
    // is then recomputed from that new neighbour.
    copy.moveNode (2, -60.0f, -50.0f);
    EXPECT_FLOAT_EQ (copy.nodes()[2].x, -60.0f);
    EXPECT_FLOAT_EQ (copy.nodes()[1].x, -60.01f);
    EXPECT_NEAR (copy.nodes()[1].y, -60.01f, 1e-4f); // unity gain kept
    EXPECT_FLOAT_EQ (copy.nodes()[0].y, -90.0f);      // and the anchor follows its new neighbour
}

TEST (CurveWorkingCopy, TheEndsMoveOnlyVerticallyAndValuesStayInRange)
{
    auto copy = compressor();
    // The last node keeps x at 0, and its y of 12 is clamped to 0.
    copy.moveNode (3, -50.0f, 12.0f);
    EXPECT_EQ (copy.nodes()[3], (CurveNode { 0.0f, 0.0f }));
    copy.moveNode (0, -10.0f, -10.0f);
    EXPECT_EQ (copy.nodes()[0], (CurveNode { -90.0f, -90.0f })); // re-derived from node 1
    // y is clamped to the -90 dB floor.
    copy.moveNode (2, -30.0f, -200.0f);
    EXPECT_FLOAT_EQ (copy.nodes()[2].y, -90.0f);
}

TEST (CurveWorkingCopy, WithMoreNodesThanSpacingAllowsInnerNodesKeepTheirX)
{
    std::vector<CurveNode> many;
    // 12000 nodes across 90 dB are spaced about 0.0075 dB apart, less than the 0.01 dB a push
    // keeps, so allowedX leaves an inner node where it is.
    for (int i = 0; i < 12000; ++i)
        many.push_back ({ -90.0f + 90.0f * (float) i / 11999.0f, -90.0f + 90.0f * (float) i / 11999.0f });
    auto copy = copyOf (many);
    const auto before = copy.nodes()[6000].x;
    EXPECT_EQ (copy.allowedX (6000, -3.0f), before);
    copy.moveNode (6000, -3.0f, -3.0f);
    EXPECT_TRUE (TransferCurve::canBeBuiltFrom (copy.nodes()));
}

TEST (CurveWorkingCopy, RemovingANodeMergesItsSegmentsStraightOnlyWhenBothWere)
{
    // Removing node 2 merges kinds 1 and 0 into 0, giving {1, 0}. Removing node 1 then merges 1
    // and 0 into 0. The end nodes cannot be removed.
    auto copy = copyOf ({ { -90, -90 }, { -40, -40 }, { -20, -30 }, { 0, -20 } }, { 1, 1, 0 });
    EXPECT_FALSE (copy.removeInner (0));
    EXPECT_FALSE (copy.removeInner (3));
    EXPECT_TRUE (copy.removeInner (2));
    EXPECT_EQ (copy.flags(), (SegmentKinds { 1, 0 }));
    EXPECT_TRUE (copy.removeInner (1));
    EXPECT_EQ (copy.flags(), (SegmentKinds { 0 }));
    EXPECT_EQ (copy.size(), 2);
}

TEST (CurveGeometry, HitsNodesAndTheCurveWithinTwentyPixels)
{
    const auto copy = compressor();
    const auto view = fullView();
    const auto node1 = view.toPixel (-40.0f, -40.0f);
    // An offset of (12, 16) is exactly 20 px, which still hits the node; 16.1 px misses.
    EXPECT_EQ (nodeAt (copy, view, node1 + juce::Point<float> (12.0f, 16.0f)), 1); // 20 px away
    EXPECT_EQ (nodeAt (copy, view, node1 + juce::Point<float> (12.0f, 16.1f)), -1);
    const auto onCurve = view.toPixel (-30.0f, copy.valueAt (-30.0f));
    EXPECT_NEAR (distanceToCurve (copy, view, onCurve + juce::Point<float> (0.0f, 20.0f)), 20.0f, 1e-3f);
    EXPECT_FALSE (isEmptySpace (copy, view, onCurve + juce::Point<float> (0.0f, 20.0f)));
    // A point 20 px from the curve still counts as on it, and 21 px is empty space.
    EXPECT_TRUE (isEmptySpace (copy, view, onCurve + juce::Point<float> (0.0f, 21.0f)));
}

TEST (CurveGeometry, ShiftSnapEngagesAt60AndReleasesBeyond66Pixels)
{
    struct Case
    {
        bool was;
        float distance;
        bool snapped;
    };
    // Snapping is sticky: it engages within 60 px and, once on, holds until past 66 px.
    for (const auto& c : { Case { false, 60.0f, true }, Case { false, 61.0f, false }, Case { true, 66.0f, true },
                           Case { true, 66.5f, false } })
        EXPECT_EQ (staysSnapped (c.was, c.distance), c.snapped) << c.was << " " << c.distance;
    // (-42, -21) lies 21 dB off unity, and 21 × 300/84 = 75 px.
    EXPECT_NEAR (pixelsFromDiagonal (fullView(), { -42.0f, -21.0f }), 75.0f, 1e-3f);
}

TEST (CurveGeometry, TheReadoutShowsTheHoveredCurvePointAndTheLatchedOneWithText)
{
    const auto copy = compressor();
    const auto view = fullView();
    const auto onCurve = view.toPixel (-30.0f, copy.valueAt (-30.0f));

    ReadoutInput hover;
    hover.pointer = onCurve + juce::Point<float> (0.0f, 5.0f);
    const auto ring = readoutFor (copy, view, hover, {});
    // Hovering 5 px off the curve shows the ring without text. inDb is the input, and deltaDb is
    // the output minus the input.
    EXPECT_TRUE (ring.visible && ring.ringShown && ! ring.textShown);
    EXPECT_NEAR (ring.inDb, -30.0f, 1e-4f);
    EXPECT_NEAR (ring.deltaDb, copy.valueAt (-30.0f) + 30.0f, 1e-4f);

    hover.pointer = view.toPixel (-40.0f, -40.0f); // on a node: no ring
    EXPECT_FALSE (readoutFor (copy, view, hover, {}).visible);

    hover.pointer = onCurve + juce::Point<float> (0.0f, 60.0f);
    EXPECT_FALSE (readoutFor (copy, view, hover, {}).visible);
    // 60 px away nothing shows unless latched, and then only the text appears, at full opacity.
    hover.latched = true;
    const auto latched = readoutFor (copy, view, hover, {});
    EXPECT_TRUE (latched.visible && latched.textShown && ! latched.ringShown);
    EXPECT_EQ (latched.opacity, 1.0f);

    ReadoutInput dragging;
    dragging.selectedNode = 2;
    dragging.dragging = true;
    // While node 2 is dragged, its input -20 dB and its gain of -30 − (−20) = −10 dB are shown
    // without text. A node just created by the press hides the readout.
    const auto node = readoutFor (copy, view, dragging, {});
    EXPECT_TRUE (node.visible && ! node.textShown);
    EXPECT_EQ (node.inDb, -20.0f);
    EXPECT_EQ (node.deltaDb, -10.0f);
    dragging.nodeCreated = true;
    EXPECT_FALSE (readoutFor (copy, view, dragging, {}).visible);

    ReadoutInput viewDrag;
    viewDrag.viewGesture = true;
    viewDrag.latched = true;
    // During a view gesture the previous readout, the last argument, is returned unchanged. A view
    // with no size shows nothing.
    EXPECT_EQ (readoutFor (copy, view, viewDrag, latched), latched);
    EXPECT_FALSE (readoutFor (copy, { 0.0f, 0.0f, {} }, hover, latched).visible);
}
} // namespace tessival
