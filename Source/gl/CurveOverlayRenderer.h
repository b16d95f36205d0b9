#pragma once

#include "gl/CurveOverlayState.h"
#include "gl/GlShapeKit.h"
#include "gl/OverlayLayout.h"

namespace tessival
{
/*  Draws what lies over a curve view's curve: the dB grid with its labels, the level readout,
    the MID/SIDE watermark, the node discs, the hover ring, the SOLO badge and the segment-kind
    toggle, from a copy of the view's overlay state. Owns the shape kit it draws with, so its
    text textures belong to this view alone. GL thread only.
*/
class CurveOverlayRenderer
{
public:
    CurveOverlayRenderer();

    void create (juce::OpenGLContext& context);
    void release();
    bool isComplete() const noexcept { return kit.isComplete(); }

    /*  Sets the kit's scale (its text cache is cleared when the scale moved) and viewport, then
        draws in the order grid, readout, centre text, nodes, hover ring, SOLO badge, segment
        toggle. areaPx is the curve view in physical px of the viewport, top-left origin. */
    void draw (const CurveOverlayState& state, juce::Rectangle<int> areaPx, float scale, int viewportWidth,
               int viewportHeight);

    int cachedTextCount() const noexcept { return kit.cachedTextCount(); }

private:
    using AreaMapping = overlayLayout::AreaMapping;

    void drawGrid (const AreaMapping& mapping, const SoloBadgeState& badge);
    void drawReadout (const ReadoutState& readout, const AreaMapping& mapping);
    void drawCentreText (const juce::String& text, juce::Rectangle<float> area);
    void drawNodes (const std::vector<CurveNode>& nodes, const AreaMapping& mapping);
    void drawHoverRing (const ReadoutState& readout, const AreaMapping& mapping);
    void drawSoloBadge (const SoloBadgeState& badge, juce::Rectangle<float> area);
    void drawSegmentToggle (const SegmentToggleState& toggle, juce::Rectangle<float> area);
    void drawToggleSlot (const SegmentToggleSlot& slot, int hoveredOption, juce::Rectangle<float> area);

    // Text with its top-left corner on a whole pixel, where the glyphs stay sharp.
    void drawText (const juce::String& text, juce::Point<float> topLeft, float size, juce::uint32 argb);
    void drawDiscAt (juce::Point<float> centrePx, float radiusPx, const DiscStyle& style);

    GlShapeKit kit;
    std::vector<juce::Point<float>> gridSegments; // reused, so that frames do not allocate
};
} // namespace tessival
