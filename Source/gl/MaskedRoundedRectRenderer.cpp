/*
 * Draws anti-aliased rounded rectangles, filled or as a ring, and optionally multiplies their
 * coverage by that of a second rounded rectangle. One shader pair covers both cases. create
 * compiles the program, looks up its uniforms and builds the quad. fill and stroke both go through
 * draw, which sets every uniform on each call and stretches the unit quad over the rectangle. The
 * fragment shader writes premultiplied colour, to suit the premultiplied blending that draw
 * switches on.
 */
#include "gl/MaskedRoundedRectRenderer.h"

#include "gl/GlHelpers.h"
#include "gl/GlslSnippets.h"

using namespace juce::gl;

namespace tessival
{
namespace
{
// Each unit-square vertex is scaled by the rectangle's size and offset by its corner, so vPx
// carries pixel positions that the fragment shader measures against uRect and uMaskRect.
const juce::String maskedVertexShader = juce::String ("#version 150\n") + pxToClipGlsl + R"(
in vec2 aPos;
uniform vec4 uRect;
uniform vec2 uViewport;
out vec2 vPx;
void main()
{
    vPx = uRect.xy + aPos * uRect.zw;
    gl_Position = pxToClip (vPx, uViewport);
}
)";

// Coverage is 1 wherever roundedRectDistance gives 0 or less and fades to 0 at 1.1. The ring
// subtracts the coverage of the value pushed out by strokePx, so with strokePx 2 a value of -3
// gives 1 - 1 = 0. The mask multiplies the result.
const juce::String maskedFragmentShader = juce::String ("#version 150\n") + roundedRectDistanceGlsl + R"(
in vec2 vPx;
uniform vec4 uRect;
uniform float uRadius;
uniform vec4 uColor;
uniform vec4 uMaskRect;
uniform float uMaskRadius;
uniform float uUseMask;
uniform float uStrokePx;
uniform float uStrokeOnly;
out vec4 fragColor;

float coverageAt (float d)
{
    return 1.0 - smoothstep (0.0, 1.1, d);
}

void main()
{
    float d = roundedRectDistance (vPx, uRect, uRadius);
    float fill = coverageAt (d);
    float ring = clamp (fill - coverageAt (d + max (uStrokePx, 0.0)), 0.0, 1.0);
    float coverage = mix (fill, ring, step (0.5, uStrokeOnly));
    if (uUseMask > 0.5)
        coverage *= coverageAt (roundedRectDistance (vPx, uMaskRect, uMaskRadius));
    float a = uColor.a * coverage;
    fragColor = vec4 (uColor.rgb * a, a);
}
)";

// Limits a radius to 0 .. half the shorter side: for a 40 x 10 rectangle, 8 becomes 5 and -2
// becomes 0.
float clampRadius (juce::Rectangle<float> rect, float radius)
{
    return juce::jlimit (0.0f, std::min (rect.getWidth(), rect.getHeight()) * 0.5f, radius);
}
} // namespace

void MaskedRoundedRectRenderer::create (juce::OpenGLContext& context)
{
    // Releasing first lets a repeated create replace the previous program and quad.
    release();
    program = compileProgram (context, maskedVertexShader.toRawUTF8(), maskedFragmentShader.toRawUTF8(), { "aPos" });
    if (program != nullptr)
    {
        const auto& p = *program;
        // The braces fill Uniforms in its field order, so these names must keep that order. If
        // compiling fails, the IDs stay at -1 and isReady stays false.
        uniforms = { p.getUniformIDFromName ("uViewport"),  p.getUniformIDFromName ("uRect"),
                     p.getUniformIDFromName ("uRadius"),    p.getUniformIDFromName ("uColor"),
                     p.getUniformIDFromName ("uMaskRect"),  p.getUniformIDFromName ("uMaskRadius"),
                     p.getUniformIDFromName ("uUseMask"),   p.getUniformIDFromName ("uStrokePx"),
                     p.getUniformIDFromName ("uStrokeOnly") };
    }
    // The unit square's texture coordinates go unused; its positions place the rectangle.
    quad.create (StaticQuad::Shape::unitSquareWithUv);
}

void MaskedRoundedRectRenderer::release()
{
    quad.release();
    program.reset();
    uniforms = {};
}

void MaskedRoundedRectRenderer::fill (juce::Rectangle<float> rectPx, float radius, juce::uint32 argb, int viewportWidth,
                                      int viewportHeight, std::optional<RoundedRectMask> mask)
{
    draw (rectPx, radius, 0.0f, false, argb, viewportWidth, viewportHeight, mask);
}

void MaskedRoundedRectRenderer::stroke (juce::Rectangle<float> rectPx, float radius, float strokePx, juce::uint32 argb,
                                        int viewportWidth, int viewportHeight, std::optional<RoundedRectMask> mask)
{
    draw (rectPx, radius, strokePx, true, argb, viewportWidth, viewportHeight, mask);
}

void MaskedRoundedRectRenderer::draw (juce::Rectangle<float> rectPx, float radius, float strokePx, bool strokeOnly,
                                      juce::uint32 argb, int viewportWidth, int viewportHeight,
                                      const std::optional<RoundedRectMask>& mask)
{
    // Nothing is drawn before create succeeds, for an empty rectangle, or for a colour that
    // isTransparent rejects.
    if (! isReady() || rectPx.getWidth() <= 0.0f || rectPx.getHeight() <= 0.0f || isTransparent (argb))
        return;

    usePremultipliedBlending();
    program->use();
    setUniform (uniforms.viewport, (float) std::max (1, viewportWidth), (float) std::max (1, viewportHeight));
    setUniform (uniforms.rect, rectPx);
    setUniform (uniforms.radius, clampRadius (rectPx, radius));
    setUniform (uniforms.colour, toRgba (argb));
    setUniform (uniforms.strokePx, strokePx);
    setUniform (uniforms.strokeOnly, strokeOnly ? 1.0f : 0.0f);
    // Without a mask the shader skips its mask branch, so the mask uniforms may keep values from
    // an earlier call.
    setUniform (uniforms.useMask, mask.has_value() ? 1.0f : 0.0f);
    if (mask.has_value())
    {
        setUniform (uniforms.maskRect, mask->rect);
        setUniform (uniforms.maskRadius, clampRadius (mask->rect, mask->radius));
    }
    quad.draw();
}
} // namespace tessival
