// Where the curve view's overlay puts its grid, readout, nodes and widgets, and in which
// colours, without a window or GL.
#include <gtest/gtest.h>

#include "gl/OverlayLayout.h"

namespace tessival
{
namespace
{
using namespace overlayLayout;

// Builds a view window from its two limits; the tests pass minimum first, so windowOf (-84, 0)
// spans 84 dB.
ViewWindow windowOf (float minDb, float maxDb) { return { minDb, maxDb }; }

// The top byte of a packed ARGB colour, as an int from 0 to 255.
int alphaOf (juce::uint32 argb) { return (int) (argb >> 24); }
// The colour with its alpha byte cleared, so layer colours can be checked apart from their
// opacity.
juce::uint32 rgbOf (juce::uint32 argb) { return argb & 0x00ffffffu; }

// Collects the dB value of each line an axis holds, in the axis's own order, so a whole axis
// compares against a plain list.
std::vector<float> dbsOf (const GridAxis& axis)
{
    std::vector<float> dbs;
    for (const auto& line : axis.items())
        dbs.push_back (line.db);
    return dbs;
}

// Measured sizes for the two readout labels; both share one height, as a line of text at one scale
// would.
ReadoutLabels sized (float inputWidth, float outputWidth, float height)
{
    return { { inputWidth, height }, { outputWidth, height } };
}
} // namespace

TEST (OverlayLayout, MapsTheWindowOntoTheAreaWithTheMinimumAtTheBottomLeft)
{
    // Worked through: x maps -84..0 onto 10..850, so -42 lands halfway at 10 + 420 = 430; y is
    // flipped, so -21 (three quarters up) gives 440 - 0.75 * 420 = 125.
    const AreaMapping mapping { { 10.0f, 20.0f, 840.0f, 420.0f }, windowOf (-84.0f, 0.0f) };
    EXPECT_FLOAT_EQ (mapping.x (-84.0f), 10.0f);
    EXPECT_FLOAT_EQ (mapping.x (0.0f), 850.0f);
    EXPECT_FLOAT_EQ (mapping.x (-42.0f), 430.0f);
    EXPECT_FLOAT_EQ (mapping.y (-84.0f), 440.0f);
    EXPECT_FLOAT_EQ (mapping.y (0.0f), 20.0f);
    EXPECT_FLOAT_EQ (mapping.y (-21.0f), 125.0f);
    // toAreaPx scales the rectangle by 2 and then offsets it by the area's origin: x 10 * 2 + 10 =
    // 30, y 5 * 2 + 20 = 30, size 40 by 16.
    EXPECT_EQ (toAreaPx ({ 10.0f, 5.0f, 20.0f, 8.0f }, mapping.area, 2.0f),
               juce::Rectangle<float> (30.0f, 30.0f, 40.0f, 16.0f));
}

TEST (OverlayLayout, TheGridsStepFollowsTheZoomOnEachAxisWindow)
{
    // One zoom case: the window and the dB values expected on each axis, top line first.
    struct Case
    {
        ViewWindow window;
        std::vector<float> vertical, horizontal;
    };
    const Case cases[] = {
        // The full view: 12 dB steps, the floor itself being the edge.
        { windowOf (-84.0f, 0.0f), { 0, -12, -24, -36, -48, -60, -72 }, { 0, -12, -24, -36, -48, -60, -72 } },
        // 28 dB: 6 dB steps, not the two lines 12 dB would leave.
        { windowOf (-40.0f, -12.0f), { -12, -18, -24, -30, -36 }, { -12, -18, -24, -30, -36 } },
        // 12 dB: 3 dB steps; the output window's minimum gets no line along the bottom edge.
        { windowOf (-24.0f, -12.0f), { -12, -15, -18, -21, -24 }, { -12, -15, -18, -21 } },
        // 48 dB is the widest with 6 dB steps; the output axis, shifted, has its own values.
        { viewWindowThrough (48.0f, -60.0f, 0.0f, -50.0f, 0.0f), { -12, -18, -24, -30, -36, -42, -48, -54, -60 },
          { -6, -12, -18, -24, -30, -36, -42, -48 } },
        { windowOf (-60.0f, -11.0f), { -12, -24, -36, -48, -60 }, { -12, -24, -36, -48 } },
    };
    // The window's limits are streamed into each failure so a broken case names itself.
    for (const auto& c : cases)
    {
        const auto grid = gridLinesIn (c.window);
        EXPECT_EQ (dbsOf (grid.vertical), c.vertical) << c.window.minDb << " .. " << c.window.maxDb;
        EXPECT_EQ (dbsOf (grid.horizontal), c.horizontal) << c.window.minDb << " .. " << c.window.maxDb;
    }
    // Labels are whole dB followed by " dB"; the second vertical line of the 12 dB window is -15.
    EXPECT_EQ (gridLinesIn (windowOf (-24.0f, -12.0f)).vertical.items()[1].label, "-15 dB");
    // A default-constructed window still yields lines, and its first horizontal one is 0 dB.
    EXPECT_EQ (gridLinesIn ({}).horizontal.items()[0].label, "0 dB");
}

TEST (OverlayLayout, GridLinesBreakAroundWhatMustStayClear)
{
    const AreaMapping mapping { { 0.0f, 0.0f, 120.0f, 60.0f }, windowOf (-24.0f, -12.0f) };
    // The grid is filled by hand so only the segment splitting is under test, not the choice of
    // lines.
    GridLines grid;
    grid.vertical.lines[grid.vertical.count++] = { -18.0f, "" };   // x 60
    grid.vertical.lines[grid.vertical.count++] = { -24.0f, "" };   // x 0, beside the clear area
    grid.horizontal.lines[grid.horizontal.count++] = { -15.0f, "" }; // y 15
    std::vector<juce::Point<float>> points;
    // An empty keep-clear rectangle means no splitting: three lines give two endpoints each.
    appendGridSegments (mapping, grid, {}, points);
    EXPECT_EQ (points.size(), 6u); // nothing to keep clear: whole lines

    points.clear();
    // The clear area spans x 50..70 and y 0..20: the x 60 line stops at its bottom, the x 0 line
    // only touches its side, and the y 15 line is cut into two pieces.
    appendGridSegments (mapping, grid, { 50.0f, 0.0f, 20.0f, 20.0f }, points);
    const std::vector<juce::Point<float>> expected { { 60.0f, 60.0f }, { 60.0f, 20.0f }, // up to the clear area
                                                     { 0.0f, 60.0f },  { 0.0f, 0.0f },
                                                     { 0.0f, 15.0f },  { 50.0f, 15.0f }, // either side of it
                                                     { 70.0f, 15.0f }, { 120.0f, 15.0f } };
    EXPECT_EQ (points, expected);
}

TEST (OverlayLayout, GridLabelsSitBesideTheirLinesAndAreLeftOutRatherThanCut)
{
    const AreaMapping mapping { { 10.0f, 20.0f, 840.0f, 420.0f }, windowOf (-84.0f, 0.0f) };
    const juce::Rectangle<float> size { 80.0f, 30.0f };
    // At scale 2 the -12 dB vertical line sits at x 730, and its label starts 10 px to the right
    // of it, at 740.
    const auto vertical = verticalLineLabel (mapping, -12.0f, size, 2.0f);
    ASSERT_TRUE (vertical.has_value());
    EXPECT_NEAR (vertical->getX(), 740.0f, 1e-3f);
    EXPECT_FLOAT_EQ (vertical->getY(), 388.0f);
    // The -12 dB horizontal line is at y 80; its label sits 12 px below it, at 92, and 4 px in
    // from the area's left edge.
    const auto horizontal = horizontalLineLabel (mapping, -12.0f, size, 2.0f);
    ASSERT_TRUE (horizontal.has_value());
    EXPECT_FLOAT_EQ (horizontal->getX(), 14.0f);
    EXPECT_NEAR (horizontal->getY(), 92.0f, 1e-3f);

    // The 0 dB line's label would run past the right edge.
    EXPECT_FALSE (verticalLineLabel (mapping, 0.0f, size, 2.0f).has_value());
    // A label just above the foot's labels stays, one that would reach into them goes.
    const auto footTop = 440.0f - 52.0f;
    // Traced: -60 dB is at y 320, so 320 + 42 = 362 fits under 384 and stays; -66 and -72 (y 350
    // and 380) would run past 384 and are dropped.
    for (const auto db : { -60.0f, -66.0f, -72.0f })
    {
        const auto placed = horizontalLineLabel (mapping, db, size, 2.0f);
        EXPECT_EQ (placed.has_value(), mapping.y (db) + 12.0f + 30.0f <= footTop - 4.0f) << db;
        if (placed.has_value())
        {
            EXPECT_LE (placed->getBottom(), footTop);
        }
    }
}

TEST (OverlayLayout, ReadoutTextsHaveOneDecimalAndSignOnlyTheGain)
{
    // Levels are rounded to one decimal; -0.049 must not come out as "-0.0 dB".
    EXPECT_EQ (formatLevel (-12.34f), "-12.3 dB");
    EXPECT_EQ (formatLevel (3.0f), "3.0 dB");
    EXPECT_EQ (formatLevel (-0.049f), "0.0 dB");
    EXPECT_EQ (formatLevel (0.049f), "0.0 dB");
    EXPECT_EQ (formatLevel (-0.06f), "-0.1 dB");
    // Gains carry an explicit plus sign, except when they round to zero.
    EXPECT_EQ (formatGain (1.24f), "+1.2 dB");
    EXPECT_EQ (formatGain (-2.5f), "-2.5 dB");
    EXPECT_EQ (formatGain (0.03f), "0.0 dB");
    EXPECT_EQ (inputLabelText (-12.0f), "In: -12.0 dB");
    // The output text puts the gain in brackets after six spaces.
    EXPECT_EQ (outputLabelText (-10.8f, 1.2f), "Out: -10.8 dB      (+1.2 dB)");
    EXPECT_EQ (outputLabelText (-24.0f, -6.0f), "Out: -24.0 dB      (-6.0 dB)");
}

TEST (OverlayLayout, ReadoutPointIsClampedToTheWindowAndNeedsNumbers)
{
    const AreaMapping mapping { { 10.0f, 20.0f, 840.0f, 420.0f }, windowOf (-84.0f, 0.0f) };
    // Inside the window the point is the plain mapping: -42 and -21 give (430, 125), as in the
    // mapping test.
    EXPECT_EQ (readoutPoint (mapping, -42.0f, -21.0f), juce::Point<float> (430.0f, 125.0f));
    // Beyond the window the point stays on the area's edges, which belong to it.
    EXPECT_EQ (readoutPoint (mapping, -120.0f, 6.0f), juce::Point<float> (10.0f, 20.0f));
    EXPECT_EQ (readoutPoint (mapping, 3.0f, -100.0f), juce::Point<float> (850.0f, 440.0f));
    // A NaN on either axis gives no point at all rather than a clamped one.
    EXPECT_FALSE (readoutPoint (mapping, std::numeric_limits<float>::quiet_NaN(), -6.0f).has_value());
    EXPECT_FALSE (readoutPoint (mapping, -6.0f, std::numeric_limits<float>::quiet_NaN()).has_value());
}

TEST (OverlayLayout, ReadoutLabelsSitBelowRightAndAboveLeftOfThePoint)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, 800.0f, 600.0f };
    // At scale 1 the input label's corner is 3 px right of and 70 px below the point; the output
    // label ends 70 px left of it, and its bottom is 1 px above it.
    const auto atOne = placeReadoutLabels (sized (80.0f, 180.0f, 21.0f), { 400.0f, 300.0f }, area, 1.0f);
    EXPECT_EQ (atOne.input, juce::Rectangle<float> (403.0f, 370.0f, 80.0f, 21.0f));
    EXPECT_EQ (atOne.output, juce::Rectangle<float> (150.0f, 278.0f, 180.0f, 21.0f));

    // Every offset doubles at scale 2: the input corner is (600 + 6, 300 + 140), and the output
    // label ends at 600 - 140 = 460 with its top at 300 - 2 - 42.
    const auto atTwo = placeReadoutLabels (sized (160.0f, 360.0f, 42.0f), { 600.0f, 300.0f }, area, 2.0f);
    EXPECT_EQ (atTwo.input, juce::Rectangle<float> (606.0f, 440.0f, 160.0f, 42.0f));
    EXPECT_EQ (atTwo.output, juce::Rectangle<float> (100.0f, 256.0f, 360.0f, 42.0f));
}

TEST (OverlayLayout, ReadoutLabelsStayInsideTheMarginsAndTheLeftAndTopWin)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, 800.0f, 600.0f };
    // The input label would start at 793; it is pushed left to 800 - 5 - 80 = 715, so the right
    // margin is 5 px at scale 1.
    const auto nearRight = placeReadoutLabels (sized (80.0f, 180.0f, 21.0f), { 790.0f, 300.0f }, area, 1.0f);
    EXPECT_EQ (nearRight.input.getPosition(), juce::Point<float> (715.0f, 370.0f));
    EXPECT_EQ (nearRight.output.getPosition(), juce::Point<float> (540.0f, 278.0f));

    // Wider and taller than the area: pinned to its left and top margins.
    const auto tooBig =
        placeReadoutLabels (sized (120.0f, 150.0f, 21.0f), { 50.0f, 15.0f }, { 0.0f, 0.0f, 100.0f, 20.0f }, 1.0f);
    // When both margins cannot be kept, the left and top ones are kept, even though the labels
    // then run past the right and bottom edges.
    EXPECT_EQ (tooBig.input.getPosition(), juce::Point<float> (5.0f, 5.0f));
    EXPECT_EQ (tooBig.output.getPosition(), juce::Point<float> (5.0f, 5.0f));
}

TEST (OverlayLayout, OverlappingReadoutLabelsShareTheOutputLabelsRow)
{
    // Near the top-left of a short area the input label is pushed up onto the output label.
    const auto topLeft =
        placeReadoutLabels (sized (80.0f, 180.0f, 21.0f), { 20.0f, 10.0f }, { 0.0f, 0.0f, 400.0f, 50.0f }, 1.0f);
    // The output label is clamped into the corner, and the input label is then moved beside it: 5
    // + 180 + 8 gives x 193.
    EXPECT_EQ (topLeft.output.getPosition(), juce::Point<float> (5.0f, 5.0f));
    EXPECT_EQ (topLeft.input.getPosition(), juce::Point<float> (193.0f, 5.0f));
    EXPECT_FALSE (topLeft.input.intersects (topLeft.output));

    // Near the bottom-left of a tall one the same happens on the bottom margin.
    const auto bottomLeft =
        placeReadoutLabels (sized (80.0f, 180.0f, 21.0f), { 20.0f, 590.0f }, { 0.0f, 0.0f, 800.0f, 600.0f }, 1.0f);
    // Both labels share the same bottom row of the area.
    EXPECT_EQ (bottomLeft.output.getPosition(), juce::Point<float> (5.0f, 568.0f));
    EXPECT_EQ (bottomLeft.input.getPosition(), juce::Point<float> (193.0f, 568.0f));

    // At scale 2 the gap doubles, and the moved label is kept inside the margins too.
    const auto squeezed =
        placeReadoutLabels (sized (160.0f, 360.0f, 42.0f), { 40.0f, 20.0f }, { 0.0f, 0.0f, 500.0f, 100.0f }, 2.0f);
    // The input label would start at 10 + 360 + 16 = 386; the right margin, 10 px at scale 2,
    // pulls it back to 500 - 10 - 160 = 330.
    EXPECT_EQ (squeezed.output.getPosition(), juce::Point<float> (10.0f, 10.0f));
    EXPECT_EQ (squeezed.input.getPosition(), juce::Point<float> (330.0f, 10.0f));
}

TEST (OverlayLayout, OutputLabelColourFollowsTheGainBeyondATwentiethOfADecibel)
{
    // The threshold is strict: a gain of exactly 0.05 dB either way still gets the neutral colour.
    EXPECT_EQ (outputLabelColour (0.06f), 0xd178d296u);
    EXPECT_EQ (outputLabelColour (-0.06f), 0xd1ff916eu);
    EXPECT_EQ (outputLabelColour (0.05f), 0x73ffffffu);
    EXPECT_EQ (outputLabelColour (-0.05f), 0x73ffffffu);
    EXPECT_EQ (outputLabelColour (0.0f), 0x73ffffffu);

    // The opacity multiplies the alpha byte: 0xb8 (184) times 0.5 gives 92 (0x5c), and factors
    // outside 0 to 1 are clamped.
    EXPECT_EQ (withOpacity (0xb8ffffff, 0.5f), 0x5cffffffu);
    EXPECT_EQ (withOpacity (0xb8ffffff, 4.0f), 0xffffffffu);
    EXPECT_EQ (withOpacity (0xb8ffffff, -1.0f), 0x00ffffffu);
    // withAlpha takes a bare RGB value and supplies the whole alpha byte.
    EXPECT_EQ (withAlpha (0xffe146, 1.0f), 0xffffe146u);
}

TEST (OverlayLayout, NodesLeaveOutTheAnchorAndAreAllOneSize)
{
    // The first node is the anchor and is never drawn, so a curve with no nodes or one node draws
    // nothing.
    const std::vector<CurveNode> none, one { { -90.0f, -90.0f } };
    EXPECT_TRUE (drawnNodes (none).empty());
    EXPECT_TRUE (drawnNodes (one).empty());

    const std::vector<CurveNode> nodes { { -90.0f, -90.0f }, { -40.0f, -30.0f }, { 0.0f, -6.0f } };
    const auto drawn = drawnNodes (nodes);
    ASSERT_EQ (drawn.size(), 2u);
    // The remaining nodes keep their order and values.
    EXPECT_EQ (drawn.front(), nodes[1]);
    EXPECT_EQ (drawn.back(), nodes[2]);

    // The radius is 4 px times the scale.
    EXPECT_FLOAT_EQ (nodeRadius (1.0f), 4.0f);
    EXPECT_FLOAT_EQ (nodeRadius (1.5f), 6.0f);
}

TEST (OverlayLayout, NodesFarOutsideTheAreaAreSkipped)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, 100.0f, 100.0f };
    // Radius 4, stroke 1.5 and 2 px: 7.5 px of reach beyond each edge.
    EXPECT_TRUE (isNodeVisible ({ -7.5f, 50.0f }, 4.0f, 1.5f, area));
    // A node's reach is its radius plus its stroke plus 2 px; 7.6 px past the edge is just out of
    // reach.
    EXPECT_FALSE (isNodeVisible ({ -7.6f, 50.0f }, 4.0f, 1.5f, area));
    EXPECT_TRUE (isNodeVisible ({ 50.0f, 107.5f }, 4.0f, 1.5f, area));
    EXPECT_FALSE (isNodeVisible ({ 50.0f, 107.6f }, 4.0f, 1.5f, area));
    // A larger radius widens the reach: 20 + 1.5 + 2 = 23.5, so x 123 is still within 100 + 23.5.
    EXPECT_TRUE (isNodeVisible ({ 123.0f, 50.0f }, 20.0f, 1.5f, area));
}

TEST (OverlayLayout, SoloBadgeLayersFollowActivityHoverAndOpacity)
{
    SoloBadgeState badge;
    badge.accent = 0xff2e64a8;
    badge.active = true;

    // Alphas may be one step off, since they come from rounding fractional opacities.
    const auto expectLayers =
        [] (const SoloBadgeColours& colours, std::array<juce::uint32, 3> rgbs, std::array<int, 3> alphas, int textAlpha)
    {
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (rgbOf (colours.layers[i]), rgbs[i]) << "layer " << i;
            EXPECT_NEAR (alphaOf (colours.layers[i]), alphas[i], 1) << "layer " << i;
        }
        EXPECT_EQ (rgbOf (colours.text), 0xffffffu);
        EXPECT_NEAR (alphaOf (colours.text), textAlpha, 1);
    };

    // Active and not hovered: layers 0 and 2 take the accent RGB, and the middle layer is white.
    expectLayers (soloBadgeColours (badge), { 0x2e64a8, 0xffffff, 0x2e64a8 }, { 66, 15, 143 }, 245);
    badge.hovered = true;
    expectLayers (soloBadgeColours (badge), { 0x2e64a8, 0xffffff, 0x2e64a8 }, { 87, 15, 199 }, 245);

    // Inactive, the first layer turns black, and the opacity scales both the layers and the text.
    badge.active = false;
    badge.opacity = 0.5f;
    expectLayers (soloBadgeColours (badge), { 0x000000, 0xffffff, 0xffffff }, { 64, 6, 26 }, 110);
    badge.hovered = false;
    // An opacity of 3 behaves like 1, which gives the highest alphas of the inactive cases.
    badge.opacity = 3.0f; // clamped to 1
    expectLayers (soloBadgeColours (badge), { 0x000000, 0xffffff, 0xffffff }, { 97, 8, 26 }, 168);
}

TEST (OverlayLayout, SegmentToggleIconsAreABarAndAnSCurve)
{
    // At scale 2 the bar is inset 8 px on each side and is 4 px high, centred vertically: 50 + 10
    // - 2 = 58.
    EXPECT_EQ (lineIconBar ({ 100.0f, 50.0f, 40.0f, 20.0f }, 2.0f),
               juce::Rectangle<float> (108.0f, 58.0f, 24.0f, 4.0f));

    // In a 100 by 40 rectangle the curve runs through 18 points, i = 0 to 17, at t = i / 17.
    const auto points = curveIconPoints ({ 0.0f, 0.0f, 100.0f, 40.0f });
    ASSERT_EQ (points.size(), 18u);
    EXPECT_EQ (points.front(), juce::Point<float> (18.0f, 20.0f));
    EXPECT_EQ (points.back(), juce::Point<float> (82.0f, 20.0f));
    // Point-symmetric about the centre: up in the first half, down in the second.
    for (std::size_t i = 1; i < points.size() / 2; ++i)
    {
        EXPECT_LT (points[i].y, 20.0f);
        EXPECT_NEAR (points[i].x + points[points.size() - 1 - i].x, 100.0f, 1e-4f);
        EXPECT_NEAR (points[i].y + points[points.size() - 1 - i].y, 40.0f, 1e-4f);
    }
    // t = 1/17 on the Bezier through (18, 20), (35, 8), (65, 32), (82, 20).
    const auto t = 1.0f / 17.0f, u = 1.0f - t;
    EXPECT_NEAR (points[1].x,
                 18.0f * u * u * u + 3.0f * 35.0f * u * u * t + 3.0f * 65.0f * u * t * t + 82.0f * t * t * t, 1e-4f);
    EXPECT_NEAR (points[1].y,
                 20.0f * u * u * u + 3.0f * 8.0f * u * u * t + 3.0f * 32.0f * u * t * t + 20.0f * t * t * t, 1e-4f);
}

TEST (OverlayLayout, SegmentToggleLightsTheCurrentKindAndTheHoveredOption)
{
    // Starts from the slot's default values, with only the current kind set.
    SegmentToggleSlot slot;
    slot.currentLinear = true;
    const auto linear = toggleIconColours (slot, SegmentToggleState::curveOption);
    EXPECT_EQ (linear.line, 0xffffe146u);
    EXPECT_EQ (linear.curve, 0xf0ffffffu);

    // The current kind changes to the curve, and half opacity now applies to both icons.
    slot.currentLinear = false;
    slot.opacity = 0.5f;
    const auto fading = toggleIconColours (slot, SegmentToggleState::noOption);
    EXPECT_EQ (fading.curve, 0x80ffe146u);
    EXPECT_EQ (fading.line, 0x4affffffu);
    // Hovering the current kind leaves it yellow.
    EXPECT_EQ (toggleIconColours (slot, SegmentToggleState::curveOption).curve, 0x80ffe146u);
}
} // namespace tessival
