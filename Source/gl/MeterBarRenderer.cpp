/*
 * Draws the gain-change meter with one fragment shader in two modes over a full-viewport quad.
 * Mode 0 fills the meter rectangle with a vertical gradient. Mode 1 fills a bar from its midline
 * up or down to where its dB value reaches. Each draw call starts with begin, which stores the
 * viewport size that setNdcRect and drawBar rely on, scissors to the meter and binds the program.
 * Bar positions come from MeterInfo in logical px and are scaled onto the physical meter
 * rectangle.
 */
#include "gl/MeterBarRenderer.h"

#include "gl/FullScreenVertexShader.h"
#include "gl/GlHelpers.h"

using namespace juce::gl;

namespace tessival
{
namespace
{
// Rectangles are (left, bottom, right, top) in NDC. The fade along a bar depends on the
// position only, so a short bar is as bright at the midline as a long one.
const char* const meterFragmentShader = R"(#version 150
in vec2 vNdc;
uniform vec4 uAreaNdc;
uniform vec4 uBarNdc;
uniform float uMode;
uniform vec4 uBgTop;
uniform vec4 uBgBottom;
uniform vec4 uBarColor;
uniform float uViewMaxDb;
uniform float uValueDb;
uniform float uMidAlpha;
uniform float uEdgeAlpha;
uniform float uAsymLayer;
out vec4 fragColor;

bool outside (vec4 r) { return vNdc.x < r.x || vNdc.x > r.z || vNdc.y < r.y || vNdc.y > r.w; }

void main()
{
    if (uMode < 0.5)
    {
        if (outside (uAreaNdc))
            discard;
        float y01 = clamp ((uAreaNdc.w - vNdc.y) / max (0.000001, uAreaNdc.w - uAreaNdc.y), 0.0, 1.0);
        fragColor = mix (uBgTop, uBgBottom, y01);
        return;
    }

    if (outside (uBarNdc))
        discard;
    float top = uBarNdc.w, bottom = uBarNdc.y;
    float yMid = 0.5 * (top + bottom);
    float frac = clamp (uValueDb / max (0.5, uViewMaxDb), -1.0, 1.0);
    float yEdge = frac >= 0.0 ? mix (yMid, top, frac) : mix (yMid, bottom, -frac);
    if (vNdc.y < min (yMid, yEdge) || vNdc.y > max (yMid, yEdge))
        discard;

    float y01 = clamp ((top - vNdc.y) / max (0.000001, top - bottom), 0.0, 1.0);
    float fade = mix (uMidAlpha, uEdgeAlpha, abs (y01 - 0.5) * 2.0);
    float w = 2.0 * fwidth (vNdc.y);
    float edge = smoothstep (w, 0.0, abs (vNdc.y - yMid)) * smoothstep (w, 0.0, abs (vNdc.y - yEdge));
    float alpha = uBarColor.a * fade * (uAsymLayer > 0.5 ? 0.9 : 1.0) * (0.9 + 0.1 * edge);
    fragColor = vec4 (uBarColor.rgb, alpha);
}
)";

// Converts a top-left-origin pixel rectangle to NDC (left, bottom, right, top), flipping y: in a
// viewport 200 px tall, a rectangle from y 0 to 50 gives bottom 0.5 and top 1. A location of -1 is
// skipped.
void setNdcRect (GLint location, juce::Rectangle<float> px, float width, float height)
{
    if (location >= 0)
        glUniform4f (location, px.getX() / width * 2.0f - 1.0f, 1.0f - px.getBottom() / height * 2.0f,
                     px.getRight() / width * 2.0f - 1.0f, 1.0f - px.getY() / height * 2.0f);
}

// The bars were laid out on the component's logical size; the meter rectangle is that size in
// physical px.
juce::AffineTransform meterToPhysical (juce::Rectangle<int> meter, const MeterInfo& info)
{
    // layOut puts the label column at the right edge over the full height, so its right and bottom
    // are the logical width and height. The max keeps a zero size from dividing by zero. A 300 x
    // 200 logical meter drawn at 600 x 400 scales by 2 both ways.
    const auto logicalWidth = (float) std::max (1, info.labelColumn.getRight());
    const auto logicalHeight = (float) std::max (1, info.labelColumn.getBottom());
    return juce::AffineTransform::scale ((float) meter.getWidth() / logicalWidth, (float) meter.getHeight() / logicalHeight)
        .translated ((float) meter.getX(), (float) meter.getY());
}

juce::uint32 barColour (int bar) noexcept
{
    // Bars 0 and 1 are the two channels, 2 is mid and 3 is side, the same order as layOut and
    // MeterValue.
    return bar < 2 ? MeterBarRenderer::channelColour : bar == 2 ? MeterBarRenderer::midColour : MeterBarRenderer::sideColour;
}
} // namespace

void MeterBarRenderer::create (juce::OpenGLContext& context)
{
    release();
    program = compileProgram (context, fullScreenVertexShader, meterFragmentShader, { "aPos" });
    if (program != nullptr)
    {
        const auto at = [this] (const char* name) { return program->getUniformIDFromName (name); };
        uniforms = { at ("uAreaNdc"),  at ("uBarNdc"),  at ("uMode"),    at ("uBgTop"),
                     at ("uBgBottom"), at ("uBarColor"), at ("uViewMaxDb"), at ("uValueDb"),
                     at ("uMidAlpha"), at ("uEdgeAlpha"), at ("uAsymLayer") };
    }
    quad.create (StaticQuad::Shape::fullScreen);
}

void MeterBarRenderer::release()
{
    quad.release();
    program.reset();
    uniforms = {};
}

bool MeterBarRenderer::begin (juce::Rectangle<int> meter, int viewportWidth, int viewportHeight)
{
    // Returns before touching any GL state, so callers can return without disabling the scissor.
    if (! isReady() || meter.isEmpty())
        return false;

    width = (float) viewportWidth;
    height = (float) viewportHeight;
    useStraightAlphaBlending();
    glEnable (GL_SCISSOR_TEST);
    // GL's scissor origin is the bottom-left: a meter ending at y 300 in a 400 px viewport starts
    // at y 100.
    glScissor (meter.getX(), viewportHeight - meter.getBottom(), meter.getWidth(), meter.getHeight());
    program->use();
    return true;
}

void MeterBarRenderer::drawBackground (juce::Rectangle<int> meter, bool bypassed, int viewportWidth, int viewportHeight)
{
    if (! begin (meter, viewportWidth, viewportHeight))
        return;
    setUniform (uniforms.mode, 0.0f);
    setNdcRect (uniforms.areaNdc, meter.toFloat(), width, height);
    setUniform (uniforms.bgTop, toRgba (bypassed ? bypassedBackgroundTop : backgroundTop));
    setUniform (uniforms.bgBottom, toRgba (backgroundBottom));
    quad.draw();
    glDisable (GL_SCISSOR_TEST);
}

void MeterBarRenderer::drawBars (juce::Rectangle<int> meter, const MeterInfo& info, int viewportWidth,
                                 int viewportHeight, float scale)
{
    if (! begin (meter, viewportWidth, viewportHeight))
        return;
    // A bar's alpha rises from half at the midline to full at the top and bottom of its area, by
    // position, not by bar length.
    setUniform (uniforms.midAlpha, 0.5f);
    setUniform (uniforms.edgeAlpha, 1.0f);

    const auto toPhysical = meterToPhysical (meter, info);
    // Kept at least minimumRange, like the shader's own max, so value / range never divides by
    // almost zero.
    const auto range = std::max (info.range, meterGeometry::minimumRange);
    // The same span as the dB scale beside the bars, so a bar ends at its value's tick.
    const auto inset = (float) meterGeometry::scaleInset (scale, info);
    for (int bar = 0; bar < info.barCount; ++bar)
    {
        const auto area =
            info.bars[(std::size_t) bar].toFloat().transformedBy (toPhysical).withTrimmedTop (inset).withTrimmedBottom (inset);
        // In asymmetric mode each channel bar is drawn twice over the same area. Its positive and
        // negative gains are separate layers at reduced alpha, each going up or down from the
        // midline by its sign.
        if (info.asymmetric && bar < 2)
        {
            drawBar (area, info.values[(std::size_t) (positiveGain0 + bar)], range, barColour (bar), 0.7f, true);
            drawBar (area, info.values[(std::size_t) (negativeGain0 + bar)], range, barColour (bar), 0.7f, true);
        }
        else
        {
            drawBar (area, info.values[(std::size_t) bar], range, barColour (bar), 1.0f, false);
        }
    }
    glDisable (GL_SCISSOR_TEST);
}

juce::Rectangle<float> MeterBarRenderer::barsArea (juce::Rectangle<int> meter, const MeterInfo& info)
{
    const auto toPhysical = meterToPhysical (meter, info);
    juce::Rectangle<float> area;
    for (int bar = 0; bar < info.barCount; ++bar)
    {
        const auto barArea = info.bars[(std::size_t) bar].toFloat().transformedBy (toPhysical);
        area = bar == 0 ? barArea : area.getUnion (barArea);
    }
    // The union of every bar without the scale inset, clipped to the meter, so it covers a bar of
    // any value.
    return area.getIntersection (meter.toFloat());
}

void MeterBarRenderer::drawBar (juce::Rectangle<float> barPx, float valueDb, float range, juce::uint32 rgb, float alpha,
                                bool asymLayer)
{
    // Only the bar's own pixels are shaded: the pass keeps nothing outside them anyway.
    const auto scissor = barPx.getSmallestIntegerContainer();
    // Narrows the scissor from the whole meter to this bar's pixels. drawBars disables the scissor
    // after the last bar.
    glScissor (scissor.getX(), (int) height - scissor.getBottom(), scissor.getWidth(), scissor.getHeight());

    const auto alphaByte = (juce::uint32) juce::roundToInt (alpha * 255.0f);
    setUniform (uniforms.mode, 1.0f);
    setNdcRect (uniforms.barNdc, barPx, width, height);
    setUniform (uniforms.viewMaxDb, range);
    // The shader turns value / range into the edge position: with range 12, -6 dB ends halfway
    // between the midline and the bottom. A value that is not finite becomes 0, which collapses
    // the bar to its midline.
    setUniform (uniforms.valueDb, std::isfinite (valueDb) ? juce::jlimit (-range, range, valueDb) : 0.0f);
    // Replaces the colour's own alpha with the given alpha: 1 gives 255.
    setUniform (uniforms.barColour, toRgba ((rgb & 0x00ffffffu) | (alphaByte << 24)));
    setUniform (uniforms.asymLayer, asymLayer ? 1.0f : 0.0f);
    quad.draw();
}
} // namespace tessival
