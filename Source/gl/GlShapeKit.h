#pragma once

#include <memory>
#include <span>
#include <vector>

#include "gl/GlTextDrawer.h"

namespace tessival
{
// How drawDisc shades a disc: radial fill from the centre to the edge, a ring, and a highlight
// towards the upper left.
struct DiscStyle
{
    juce::uint32 fillCentre = 0xffffffff;
    juce::uint32 fillEdge = 0xffffffff;
    juce::uint32 stroke = 0x00000000;
    float strokeWidthPx = 0.0f;
    float antiAliasPx = 1.0f;
    float highlight = 0.0f;
};

/*  The primitives a curve view is drawn with: lines, anti-aliased rounded rectangles, thick
    segments, shaded discs and text, all in physical pixels of the viewport with a top-left
    origin and colours as ARGB. Each draw sets the state it needs (no depth test or culling,
    blending by source alpha). A draw whose program or buffer is missing, or that would not be
    visible, does nothing. Created, used and released on the GL thread.
*/
class GlShapeKit
{
public:
    void create (juce::OpenGLContext& context);
    void release();
    bool isComplete() const noexcept;

    void setViewport (int widthPx, int heightPx) noexcept { text.setViewport (widthPx, heightPx); }
    void setScale (float newScale) { text.setScale (newScale); }
    int viewportWidth() const noexcept { return text.viewportWidth(); }
    int viewportHeight() const noexcept { return text.viewportHeight(); }
    float scale() const noexcept { return text.scale(); }

    // Consecutive pairs of points are segments.
    void drawLineList (std::span<const juce::Point<float>> points, juce::uint32 argb, float width);
    void fillRoundedRect (juce::Rectangle<float> rect, float radius, juce::uint32 argb);
    void strokeRoundedRect (juce::Rectangle<float> rect, float radius, float strokeWidth, juce::uint32 argb);
    // Returns the segment's length, drawn or not.
    float drawThickSegment (juce::Point<float> a, juce::Point<float> b, float thickness, juce::uint32 argb);
    // As drawThickSegment from each point to the next, in a single draw: a software renderer
    // pays for every draw, and a curve is made of many short segments.
    void drawThickPolyline (std::span<const juce::Point<float>> points, float thickness, juce::uint32 argb);
    void drawDisc (juce::Point<float> centreNdc, float radiusPx, const DiscStyle& style);

    TextTexture textTexture (const juce::String& s, float size) { return text.textTexture (s, size); }
    void drawText (const juce::String& s, float leftPx, float topPx, float size, juce::uint32 argb)
    {
        text.drawText (s, leftPx, topPx, size, argb);
    }
    int cachedTextCount() const noexcept { return text.cachedTextCount(); }

    // Covers the viewport with a program whose uniforms the caller has set; its position
    // attribute must sit at location 0, as compileProgram binds it.
    void fillFullArea (const juce::OpenGLShaderProgram* program);

private:
    struct FlatUniforms
    {
        GLint colour = -1;
    };

    struct RoundedRectUniforms
    {
        GLint viewport = -1, rect = -1, radius = -1, colour = -1, strokePx = -1, strokeOnly = -1;
    };

    struct DiscUniforms
    {
        GLint fillCentre = -1, fillEdge = -1, stroke = -1, radiusPx = -1, strokePx = -1, antiAliasPx = -1,
              highlight = -1;
    };

    void drawRoundedRect (juce::Rectangle<float> rect, float radius, float strokeWidth, bool strokeOnly,
                          juce::uint32 argb);
    void drawFlat (std::span<const float> ndcPositions, GLenum mode, juce::uint32 argb);
    juce::Point<float> toNdc (juce::Point<float> px) const noexcept;

    std::unique_ptr<juce::OpenGLShaderProgram> flat, roundedRect, disc;
    FlatUniforms flatUniforms;
    RoundedRectUniforms roundedRectUniforms;
    DiscUniforms discUniforms;
    GlVertexBuffer positions, discQuad;
    GlTextDrawer text;
    float maxLineWidth = 1.0f;
    std::vector<float> scratch;
};
} // namespace tessival
