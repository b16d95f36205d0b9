/*
 * Draws the curve view's overlay each frame from a CurveOverlayState through a drawing kit: grid
 * lines and their labels, the hover crosshair and readout labels, a centred watermark, the curve
 * nodes, the hover ring, the SOLO badge and the segment toggle. draw sets the kit's scale and
 * viewport first, because every later step sizes its strokes and text from kit.scale() and
 * converts pixels to NDC with the kit's viewport. create and release tie the kit to an OpenGL
 * context. Positions come from the overlayLayout functions, which map dB to area pixels through an
 * AreaMapping, while this file picks the colours, sizes and draw order.
 */
#include "gl/CurveOverlayRenderer.h"

#include <array>

#include "gl/GlHelpers.h"

namespace tessival
{
namespace
{
namespace layout = overlayLayout;

// Colours without alpha, for layout::withAlpha.
constexpr juce::uint32 white = 0x00ffffff, black = 0;

constexpr float textSize = 12.5f;
constexpr juce::uint32 gridLineColour = 0x1affffff;
constexpr juce::uint32 gridLabelColour = 0x40ffffff;
constexpr juce::uint32 watermarkColour = 0x04ffffff;

constexpr float crosshairWidth = 1.25f;
constexpr juce::uint32 crosshairColour = 0x47ffffff;
constexpr juce::uint32 inputLabelColour = 0xb8ffffff;

constexpr float ringRadius = 5.0f;
constexpr float crossHalfSize = 3.0f;
constexpr float crossWidth = 1.5f;
constexpr juce::uint32 crossColour = 0xebffffff;

constexpr float discStroke = 1.5f;

// Discs take their stroke in physical px, so the styles are made per frame from the scale.
DiscStyle nodeStyle (float s) noexcept { return { 0x99ffffff, 0x33ffffff, 0xccffffff, discStroke * s, 1.0f, 0.18f }; }
DiscStyle ringStyle (float s) noexcept { return { 0x6bffffff, 0x24ffffff, 0xe6ffffff, discStroke * s, 1.0f, 0.12f }; }

constexpr float soloTextSize = 10.5f;
constexpr float soloMeasureSize = 10.0f;

// Anything at or below 0.001 opacity counts as faded out, and its draw calls are skipped entirely.
bool isShown (float opacity) noexcept { return opacity > 0.001f; }
} // namespace

// Because capacity is reserved here, clearing and refilling the segment list each frame keeps its
// storage rather than allocating again.
CurveOverlayRenderer::CurveOverlayRenderer()
{
    // The most the grid needs: every line of both axes broken in two around the SOLO badge.
    gridSegments.reserve (2 * overlayLayout::GridAxis::capacity * 4);
}

void CurveOverlayRenderer::create (juce::OpenGLContext& context) { kit.create (context); }

void CurveOverlayRenderer::release() { kit.release(); }

void CurveOverlayRenderer::draw (const CurveOverlayState& state, juce::Rectangle<int> areaPx, float scale,
                                 int viewportWidth, int viewportHeight)
{
    // Scale and viewport are stored before the early return, so the kit holds this frame's values
    // even when nothing is drawn.
    kit.setScale (scale);
    kit.setViewport (viewportWidth, viewportHeight);
    if (! isComplete() || areaPx.isEmpty())
        return;

    const AreaMapping mapping { areaPx.toFloat(), state.window };
    // The calls run in painting order, so later items land on top. The grid is at the back, then
    // the readout crosshair and labels, the watermark, the nodes and hover ring, and finally the
    // SOLO badge and the segment toggle.
    drawGrid (mapping, state.solo);
    drawReadout (state.readout, mapping);
    drawCentreText (state.centreText, mapping.area);
    drawNodes (state.nodes, mapping);
    drawHoverRing (state.readout, mapping);
    drawSoloBadge (state.solo, mapping.area);
    drawSegmentToggle (state.toggle, mapping.area);
}

void CurveOverlayRenderer::drawText (const juce::String& text, juce::Point<float> topLeft, float size,
                                     juce::uint32 argb)
{
    // The corner is rounded to whole pixels, which lines the text texture up with the pixel grid.
    kit.drawText (text, std::round (topLeft.x), std::round (topLeft.y), size, argb);
}

void CurveOverlayRenderer::drawDiscAt (juce::Point<float> centrePx, float radiusPx, const DiscStyle& style)
{
    // The kit takes disc centres in NDC, converted here with its current viewport size, while the
    // radius stays in physical pixels.
    kit.drawDisc (pxToNdc (centrePx, (float) kit.viewportWidth(), (float) kit.viewportHeight()), radiusPx, style);
}

void CurveOverlayRenderer::drawGrid (const AreaMapping& mapping, const SoloBadgeState& badge)
{
    const auto s = kit.scale();
    const auto grid = layout::gridLinesIn (mapping.window);
    // While the badge is visible, its rectangle grown by three scaled pixels is a region the grid
    // lines are broken around. Otherwise an empty rectangle is passed.
    const auto keepClear = badge.visible ? layout::toAreaPx (badge.rect, mapping.area, s).expanded (3.0f * s)
                                         : juce::Rectangle<float>();
    gridSegments.clear();
    layout::appendGridSegments (mapping, grid, keepClear, gridSegments);
    kit.drawLineList (gridSegments, gridLineColour, 1.0f);

    const auto drawnSize = (float) juce::roundToInt (textSize);
    // placeBesideLine is verticalLineLabel or horizontalLineLabel. It returns an optional
    // placement, and when that is empty the label is left out.
    const auto drawLabel = [&] (const juce::String& text, auto placeBesideLine, float db)
    {
        const auto texture = kit.textTexture (text, drawnSize);
        if (const auto placed = placeBesideLine (mapping, db, { (float) texture.width, (float) texture.height }, s))
            drawText (text, placed->getPosition(), textSize, gridLabelColour);
    };
    for (const auto& line : grid.vertical.items())
        drawLabel (line.label, layout::verticalLineLabel, line.db);
    for (const auto& line : grid.horizontal.items())
        drawLabel (line.label, layout::horizontalLineLabel, line.db);
}

void CurveOverlayRenderer::drawReadout (const ReadoutState& readout, const AreaMapping& mapping)
{
    // The crosshair and labels need the readout to be visible, with its text shown and not faded
    // out. The ring has its own conditions in drawHoverRing.
    if (! readout.visible || ! readout.textShown || ! isShown (readout.opacity))
        return;
    const auto point = layout::readoutPoint (mapping, readout.inDb, readout.outDb);
    // When readoutPoint gives no point for these levels, nothing of the readout is drawn.
    if (! point.has_value())
        return;

    const auto s = kit.scale();
    const auto p = *point;
    const auto& area = mapping.area;
    // These are two segments given as point pairs. One runs from the area's bottom up to the
    // point, the other from the area's left edge across to the point.
    const std::array<juce::Point<float>, 4> crosshair { { { p.x, area.getBottom() }, p, { area.getX(), p.y }, p } };
    kit.drawLineList (crosshair, layout::withOpacity (crosshairColour, readout.opacity), crosshairWidth * s);

    const auto& window = mapping.window;
    const auto inputText = layout::inputLabelText (window.clamped (readout.inDb));
    // The output text also carries the delta, and the delta chooses that label's colour below.
    const auto outputText = layout::outputLabelText (window.outputClamped (readout.outDb), readout.deltaDb);
    // Measured at the size they are drawn at: the texture's own pixel size.
    const auto drawnSize = (float) juce::roundToInt (textSize);
    const auto sizeOf = [this, drawnSize] (const juce::String& text)
    {
        const auto texture = kit.textTexture (text, drawnSize);
        return juce::Rectangle<float> ((float) texture.width, (float) texture.height);
    };
    // Both measured sizes go to placeReadoutLabels together with the point, the area and the
    // scale, and it returns one rectangle per label.
    const auto labels = layout::placeReadoutLabels ({ sizeOf (inputText), sizeOf (outputText) }, p, area, s);

    drawText (inputText, labels.input.getPosition(), textSize, layout::withOpacity (inputLabelColour, readout.opacity));
    drawText (outputText, labels.output.getPosition(), textSize,
              layout::withOpacity (layout::outputLabelColour (readout.deltaDb), readout.opacity));
}

void CurveOverlayRenderer::drawCentreText (const juce::String& text, juce::Rectangle<float> area)
{
    // The watermark is 35 % of the area's height divided by the scale, then rounded. For example,
    // a 400 px area at scale 2 gives a size of 70.
    const auto size = (float) juce::roundToInt (0.35f * area.getHeight() / kit.scale());
    // Empty text, or a size that rounds below 1, draws nothing.
    if (text.isEmpty() || size < 1.0f)
        return;
    const auto texture = kit.textTexture (text, size);
    const auto half = juce::Point<float> ((float) texture.width, (float) texture.height) * 0.5f;
    // The text is centred by its texture's own pixel size.
    drawText (text, area.getCentre() - half, size, watermarkColour);
}

void CurveOverlayRenderer::drawNodes (const std::vector<CurveNode>& nodes, const AreaMapping& mapping)
{
    const auto s = kit.scale();
    const auto style = nodeStyle (s);
    // drawnNodes chooses which nodes are drawn. Each one is mapped from its x and y into area
    // pixels.
    for (const auto& node : layout::drawnNodes (nodes))
    {
        const auto centre = mapping.point (node.x, node.y);
        const auto radius = layout::nodeRadius (s);
        // A node is skipped when its disc, stroke included, does not reach into the area.
        if (layout::isNodeVisible (centre, radius, style.strokeWidthPx, mapping.area))
            drawDiscAt (centre, radius, style);
    }
}

void CurveOverlayRenderer::drawHoverRing (const ReadoutState& readout, const AreaMapping& mapping)
{
    // Unlike the readout text, the ring ignores the opacity and needs only visible and ringShown.
    if (! readout.visible || ! readout.ringShown)
        return;
    const auto point = layout::readoutPoint (mapping, readout.inDb, readout.outDb);
    if (! point.has_value())
        return;

    const auto s = kit.scale();
    const auto p = *point;
    // At scale 1 the ring has a radius of 5 px. Over its centre sits a cross of two 6 px segments,
    // 3 px on each side, drawn 1.5 px thick.
    drawDiscAt (p, ringRadius * s, ringStyle (s));
    const auto across = juce::Point<float> (crossHalfSize * s, 0.0f),
               down = juce::Point<float> (0.0f, crossHalfSize * s);
    kit.drawThickSegment (p - across, p + across, crossWidth * s, crossColour);
    kit.drawThickSegment (p - down, p + down, crossWidth * s, crossColour);
}

void CurveOverlayRenderer::drawSoloBadge (const SoloBadgeState& badge, juce::Rectangle<float> area)
{
    // An empty badge rectangle is skipped, as is a hidden or faded one.
    if (! badge.visible || ! isShown (badge.opacity) || badge.rect.isEmpty())
        return;

    const auto s = kit.scale();
    const auto r = layout::toAreaPx (badge.rect, area, s);
    const auto radius = r.getHeight() * 0.5f;
    const auto colours = layout::soloBadgeColours (badge);
    // The second layer is inset by one scaled pixel with a matching smaller radius, which leaves a
    // rim of the first layer around it. The third layer then covers the whole pill.
    kit.fillRoundedRect (r, radius, colours.layers[0]);
    kit.fillRoundedRect (r.reduced (s), radius - s, colours.layers[1]);
    kit.fillRoundedRect (r, radius, colours.layers[2]);

    const juce::String text ("SOLO");
    const auto measured = kit.textTexture (text, soloMeasureSize);
    // Centring uses a texture measured at soloMeasureSize, while the text is drawn at
    // soloTextSize. The vertical centre is raised by half a scaled pixel.
    const juce::Point<float> topLeft { r.getCentreX() - (float) measured.width * 0.5f,
                                       r.getCentreY() - s * 0.5f - (float) measured.height * 0.5f };
    drawText (text, topLeft, soloTextSize, colours.text);
}

void CurveOverlayRenderer::drawSegmentToggle (const SegmentToggleState& toggle, juce::Rectangle<float> area)
{
    // The fading copy goes underneath, and no option of it lights up.
    drawToggleSlot (toggle.b, SegmentToggleState::noOption, area);
    // The live slot is drawn second, so it sits over the fading one, and only it shows the hovered
    // option.
    drawToggleSlot (toggle.a, toggle.hoveredOption, area);
}

void CurveOverlayRenderer::drawToggleSlot (const SegmentToggleSlot& slot, int hoveredOption,
                                           juce::Rectangle<float> area)
{
    // A slot is skipped when it is hidden, has a negative segment, or is faded out.
    if (! slot.visible || slot.segment < 0 || ! isShown (slot.opacity))
        return;

    const auto s = kit.scale();
    // The clamped opacity scales every alpha in the slot, so the pill, outline, divider and icons
    // fade together.
    const auto c = std::clamp (slot.opacity, 0.0f, 1.0f);
    const auto pill = layout::toAreaPx (slot.pill, area, s);
    const auto radius = pill.getHeight() * 0.5f;
    kit.fillRoundedRect (pill, radius, layout::withAlpha (black, 0.58f * c));
    // The outline is inset by half its width so the stroke lies within the pill. The divider runs
    // through the centre and stops 6 scaled pixels short of the top and bottom.
    kit.strokeRoundedRect (pill.reduced (s * 0.5f), radius - s * 0.5f, s, layout::withAlpha (white, 0.16f * c));
    kit.drawThickSegment ({ pill.getCentreX(), pill.getY() + 6.0f * s },
                          { pill.getCentreX(), pill.getBottom() - 6.0f * s }, 1.2f * s,
                          layout::withAlpha (white, 0.11f * c));

    // The slot and the hovered option decide the icon colours. The line option is drawn as a bar
    // and the curve option as a polyline, each inside its own option rectangle.
    const auto colours = layout::toggleIconColours (slot, hoveredOption);
    kit.fillRoundedRect (layout::lineIconBar (layout::toAreaPx (slot.lineOption, area, s), s), s, colours.line);
    kit.drawThickPolyline (layout::curveIconPoints (layout::toAreaPx (slot.curveOption, area, s)), 2.0f * s,
                           colours.curve);
}
} // namespace tessival
