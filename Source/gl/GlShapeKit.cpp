/*
 * Builds three programs on create: a flat fill fed NDC positions, a signed-distance rounded
 * rectangle fed pixel positions, and a shaded disc fed NDC positions with local coordinates, plus
 * two streamed vertex buffers and a text drawer. Each draw turns its input into vertices, switches
 * on straight-alpha blending, sets its program's uniforms, uploads and draws. The viewport size
 * and scale are stored in the text drawer and read back from it, so setViewport has to come before
 * any draw that converts pixels. scratch keeps its capacity from one call to the next.
 */
#include "gl/GlShapeKit.h"

#include <array>

#include "gl/GlHelpers.h"
#include "gl/GlslSnippets.h"

using namespace juce::gl;

namespace tessival
{
namespace
{
const char* const flatVertexShader = R"(#version 150
in vec2 aPos;
void main()
{
    gl_Position = vec4 (aPos, 0.0, 1.0);
}
)";

const char* const flatFragmentShader = R"(#version 150
uniform vec4 uColor;
out vec4 fragColor;
void main()
{
    fragColor = uColor;
}
)";

const juce::String roundedRectVertexShader = juce::String ("#version 150\n") + pxToClipGlsl + R"(
in vec2 aPosPx;
uniform vec2 uViewport;
out vec2 vPx;
void main()
{
    vPx = aPosPx;
    gl_Position = pxToClip (aPosPx, uViewport);
}
)";

// Coverage falls from 1 to 0 across two pixels centred on the edge, so d = 0 gives 0.5.
// Stroke-only subtracts the coverage of the outline moved uStrokePx inwards: with a stroke of 2, a
// pixel at d = -1 gets 1 - coverage(1) = 1, one at d = -3 gets 1 - coverage(-1) = 0.
const juce::String roundedRectFragmentShader = juce::String ("#version 150\n") + roundedRectDistanceGlsl + R"(
in vec2 vPx;
uniform vec4 uRect;
uniform float uRadius;
uniform vec4 uColor;
uniform float uStrokePx;
uniform float uStrokeOnly;
out vec4 fragColor;

float coverageAt (float d)
{
    return 1.0 - smoothstep (-1.0, 1.0, d);
}

void main()
{
    float d = roundedRectDistance (vPx, uRect, uRadius);
    float coverage = coverageAt (d);
    if (uStrokeOnly > 0.5)
        coverage = clamp (coverage - coverageAt (d + max (0.0, uStrokePx)), 0.0, 1.0);
    fragColor = vec4 (uColor.rgb, uColor.a * coverage);
}
)";

// aLocal runs from -1 to 1 across the quad with +1 at the top. In the fragment shader ri = 1 -
// stroke/radius, e.g. radius 10 and stroke 2 give a ring from r = 0.8 to 1; the fill blends centre
// to edge colour as r goes from 0 to ri, and the highlight brightens towards (-0.6, 0.8), fading
// to nothing at ri.
const char* const discVertexShader = R"(#version 150
in vec2 aPos;
in vec2 aLocal;
out vec2 vLocal;
void main()
{
    vLocal = aLocal;
    gl_Position = vec4 (aPos, 0.0, 1.0);
}
)";

// r is 1 on the circle inscribed in the quad, and pixel distances are measured in units of
// uRadiusPx, so the disc fills its quad and the radius sets how wide the edge and ring look.
const char* const discFragmentShader = R"(#version 150
in vec2 vLocal;
uniform vec4 uFillCenter;
uniform vec4 uFillEdge;
uniform vec4 uStroke;
uniform float uRadiusPx;
uniform float uStrokePx;
uniform float uAALevelPx;
uniform float uHighlight;
out vec4 fragColor;

float coverageAt (float distPx, float aa)
{
    return 1.0 - smoothstep (-aa, aa, distPx);
}

void main()
{
    float aa = max (uAALevelPx, 0.0001);
    float r = length (vLocal);
    float outer = coverageAt ((r - 1.0) * uRadiusPx, aa);
    float ri = max (0.0, 1.0 - uStrokePx / max (1.0, uRadiusPx));
    float inner = coverageAt ((r - ri) * uRadiusPx, aa);
    float ring = clamp (outer - inner, 0.0, 1.0);

    float t = clamp (r / max (ri, 0.0001), 0.0, 1.0);
    vec4 fill = mix (uFillCenter, uFillEdge, t);
    if (uHighlight > 0.0)
    {
        float towardsLight = clamp (dot (normalize (vLocal + 0.000001), normalize (vec2 (-0.6, 0.8))), 0.0, 1.0);
        fill.rgb += uHighlight * towardsLight * (1.0 - t);
    }

    vec4 colour = mix (fill * inner, uStroke, ring);
    fragColor = vec4 (colour.rgb, colour.a * outer);
}
)";

// Segments at or below this length are skipped, which also keeps segmentCorners from dividing by
// zero.
constexpr float minimumSegmentLength = 0.001f;

// The quad of a segment as a strip: both sides of a, then both sides of b.
std::array<juce::Point<float>, 4> segmentCorners (juce::Point<float> a, juce::Point<float> b, float length,
                                                  float thickness) noexcept
{
    // Unit direction, then its perpendicular at half the thickness: a = (0, 0), b = (10, 0),
    // thickness 4 give corners (0, -2), (0, 2), (10, -2), (10, 2).
    const auto direction = (b - a) / length;
    const auto normal = juce::Point<float> (-direction.y, direction.x) * (thickness * 0.5f);
    return { a - normal, a + normal, b - normal, b + normal };
}
} // namespace

void GlShapeKit::create (juce::OpenGLContext& context)
{
    // Clears whatever an earlier create made, so create can run again on a new context.
    release();
    text.create (context);

    // A program that fails stays null; only the draws using it turn into no-ops, the others still
    // work.
    flat = compileProgram (context, flatVertexShader, flatFragmentShader, { "aPos" });
    if (flat != nullptr)
        flatUniforms.colour = flat->getUniformIDFromName ("uColor");

    roundedRect = compileProgram (context, roundedRectVertexShader.toRawUTF8(), roundedRectFragmentShader.toRawUTF8(),
                                  { "aPosPx" });
    if (roundedRect != nullptr)
    {
        const auto& p = *roundedRect;
        roundedRectUniforms = { p.getUniformIDFromName ("uViewport"), p.getUniformIDFromName ("uRect"),
                                p.getUniformIDFromName ("uRadius"),   p.getUniformIDFromName ("uColor"),
                                p.getUniformIDFromName ("uStrokePx"), p.getUniformIDFromName ("uStrokeOnly") };
    }

    disc = compileProgram (context, discVertexShader, discFragmentShader, { "aPos", "aLocal" });
    if (disc != nullptr)
    {
        const auto& p = *disc;
        discUniforms = { p.getUniformIDFromName ("uFillCenter"), p.getUniformIDFromName ("uFillEdge"),
                         p.getUniformIDFromName ("uStroke"),     p.getUniformIDFromName ("uRadiusPx"),
                         p.getUniformIDFromName ("uStrokePx"),   p.getUniformIDFromName ("uAALevelPx"),
                         p.getUniformIDFromName ("uHighlight") };
    }

    // positions is shared by the flat, rounded-rectangle and full-area draws; every upload
    // replaces the previous data.
    positions.create (GlVertexBuffer::Layout::position);
    discQuad.create (GlVertexBuffer::Layout::positionAndCoordinate);

    // Core profiles may not offer wide lines; asking for more than the driver has is an error.
    std::array<GLfloat, 2> lineWidthRange { 1.0f, 1.0f };
    glGetFloatv (GL_ALIASED_LINE_WIDTH_RANGE, lineWidthRange.data());
    // At least 1, so the jlimit range in drawLineList is never inverted even if the driver reports
    // less.
    maxLineWidth = std::max (1.0f, lineWidthRange[1]);
}

void GlShapeKit::release()
{
    text.release();
    positions.release();
    discQuad.release();
    flat.reset();
    roundedRect.reset();
    disc.reset();
    flatUniforms = {};
    roundedRectUniforms = {};
    discUniforms = {};
}

bool GlShapeKit::isComplete() const noexcept
{
    // True only when every part was made; each draw checks just the program it needs.
    return flat != nullptr && roundedRect != nullptr && disc != nullptr && text.isReady() && positions.isValid() &&
           discQuad.isValid();
}

juce::Point<float> GlShapeKit::toNdc (juce::Point<float> px) const noexcept
{
    return pxToNdc (px, (float) viewportWidth(), (float) viewportHeight());
}

void GlShapeKit::drawFlat (std::span<const float> ndcPositions, GLenum mode, juce::uint32 argb)
{
    // Assumes flat is not null: each caller checks before getting here.
    useStraightAlphaBlending();
    flat->use();
    setUniform (flatUniforms.colour, toRgba (argb));
    positions.upload (ndcPositions, GL_STREAM_DRAW);
    positions.draw (mode);
}

void GlShapeKit::drawLineList (std::span<const juce::Point<float>> points, juce::uint32 argb, float width)
{
    if (flat == nullptr || points.size() < 2 || isTransparent (argb))
        return;

    scratch.clear();
    for (const auto& point : points)
    {
        const auto ndc = toNdc (point);
        scratch.push_back (ndc.x);
        scratch.push_back (ndc.y);
    }
    // Width is clamped to what the driver allows and set back to 1 afterwards, so later line draws
    // start from the default.
    glLineWidth (juce::jlimit (1.0f, maxLineWidth, width));
    drawFlat (scratch, GL_LINES, argb);
    glLineWidth (1.0f);
}

void GlShapeKit::fillRoundedRect (juce::Rectangle<float> rect, float radius, juce::uint32 argb)
{
    drawRoundedRect (rect, radius, 0.0f, false, argb);
}

void GlShapeKit::strokeRoundedRect (juce::Rectangle<float> rect, float radius, float strokeWidth, juce::uint32 argb)
{
    // Negative widths become 0; a zero-width stroke subtracts the fill's own coverage and draws
    // nothing visible.
    drawRoundedRect (rect, radius, std::max (strokeWidth, 0.0f), true, argb);
}

void GlShapeKit::drawRoundedRect (juce::Rectangle<float> rect, float radius, float strokeWidth, bool strokeOnly,
                                  juce::uint32 argb)
{
    if (roundedRect == nullptr || rect.getWidth() <= 0.0f || rect.getHeight() <= 0.0f || isTransparent (argb))
        return;

    // The anti-aliased edge reaches a pixel beyond the rectangle.
    const auto area = rect.expanded (1.0f);
    // Strip order bottom-left, bottom-right, top-left, top-right, still in pixels: the vertex
    // shader converts them.
    const std::array<float, 8> vertices { area.getX(), area.getBottom(), area.getRight(), area.getBottom(),
                                          area.getX(), area.getY(),      area.getRight(), area.getY() };
    useStraightAlphaBlending();
    roundedRect->use();
    setUniform (roundedRectUniforms.viewport, (float) viewportWidth(), (float) viewportHeight());
    setUniform (roundedRectUniforms.rect, rect);
    // Clamped to half the shorter side: a 20 × 10 rectangle asked for radius 8 gets 5.
    setUniform (roundedRectUniforms.radius,
                juce::jlimit (0.0f, std::min (rect.getWidth(), rect.getHeight()) * 0.5f, radius));
    setUniform (roundedRectUniforms.colour, toRgba (argb));
    setUniform (roundedRectUniforms.strokePx, strokeWidth);
    setUniform (roundedRectUniforms.strokeOnly, strokeOnly ? 1.0f : 0.0f);
    positions.upload (vertices, GL_STREAM_DRAW);
    positions.draw (GL_TRIANGLE_STRIP);
}

float GlShapeKit::drawThickSegment (juce::Point<float> a, juce::Point<float> b, float thickness, juce::uint32 argb)
{
    const auto length = a.getDistanceFrom (b);
    // The length comes back even when nothing is drawn, so callers can add up the length along a
    // path.
    if (flat == nullptr || length <= minimumSegmentLength || thickness <= 0.0f || isTransparent (argb))
        return length;

    std::array<float, 8> vertices {};
    auto* out = vertices.data();
    for (const auto& corner : segmentCorners (a, b, length, thickness))
    {
        const auto ndc = toNdc (corner);
        *out++ = ndc.x;
        *out++ = ndc.y;
    }
    drawFlat (vertices, GL_TRIANGLE_STRIP, argb);
    return length;
}

void GlShapeKit::drawThickPolyline (std::span<const juce::Point<float>> points, float thickness, juce::uint32 argb)
{
    if (flat == nullptr || thickness <= 0.0f || isTransparent (argb))
        return;

    scratch.clear();
    for (std::size_t i = 1; i < points.size(); ++i)
    {
        const auto a = points[i - 1], b = points[i];
        const auto length = a.getDistanceFrom (b);
        if (length <= minimumSegmentLength)
            continue;
        // Two triangles per segment, so that the segments stay apart as separate quads would.
        const auto corners = segmentCorners (a, b, length, thickness);
        // The strip's four corners become two separate triangles (0, 1, 2) and (1, 2, 3): two
        // valid segments give 12 vertices, 24 floats.
        for (const auto corner : { 0, 1, 2, 1, 2, 3 })
        {
            const auto ndc = toNdc (corners[(std::size_t) corner]);
            scratch.push_back (ndc.x);
            scratch.push_back (ndc.y);
        }
    }
    // Empty when there were fewer than two points or every segment was too short.
    if (! scratch.empty())
        drawFlat (scratch, GL_TRIANGLES, argb);
}

void GlShapeKit::drawDisc (juce::Point<float> centreNdc, float radiusPx, const DiscStyle& style)
{
    if (disc == nullptr || radiusPx <= 0.0f)
        return;

    // Half size covers the radius, the scaled stroke, the anti-aliased edge and one spare pixel:
    // radius 10, stroke 2 at scale 1 and antiAliasPx 1 give 14 px. Doubled over the viewport size
    // it becomes NDC, since NDC spans 2 across the viewport: 14 × 2 / 800 = 0.035.
    const auto halfSizePx = radiusPx + style.strokeWidthPx * scale() + std::max (style.antiAliasPx, 0.5f) + 1.0f;
    const auto halfWidth = halfSizePx * 2.0f / (float) viewportWidth();
    const auto halfHeight = halfSizePx * 2.0f / (float) viewportHeight();
    const auto left = centreNdc.x - halfWidth, right = centreNdc.x + halfWidth;
    const auto bottom = centreNdc.y - halfHeight, top = centreNdc.y + halfHeight;
    // Each vertex is an NDC position followed by its local coordinate at ±1, matching the disc
    // program's two attributes.
    const std::array<float, 16> vertices { left, bottom, -1.0f, -1.0f, right, bottom, 1.0f, -1.0f,
                                           left, top,    -1.0f, 1.0f,  right, top,    1.0f, 1.0f };
    useStraightAlphaBlending();
    disc->use();
    setUniform (discUniforms.fillCentre, toRgba (style.fillCentre));
    setUniform (discUniforms.fillEdge, toRgba (style.fillEdge));
    setUniform (discUniforms.stroke, toRgba (style.stroke));
    setUniform (discUniforms.radiusPx, radiusPx);
    setUniform (discUniforms.strokePx, style.strokeWidthPx);
    setUniform (discUniforms.antiAliasPx, style.antiAliasPx);
    setUniform (discUniforms.highlight, style.highlight);
    discQuad.upload (vertices, GL_STREAM_DRAW);
    discQuad.draw (GL_TRIANGLE_STRIP);
}

void GlShapeKit::fillFullArea (const juce::OpenGLShaderProgram* program)
{
    // Leaves blending as the caller set it; only the quad is uploaded and drawn.
    if (program == nullptr)
        return;
    program->use();
    positions.upload (fullScreenQuadVertices, GL_STREAM_DRAW);
    positions.draw (GL_TRIANGLE_STRIP);
}
} // namespace tessival
