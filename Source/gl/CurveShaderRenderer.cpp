/*
 * Draws a curve view's transfer curve on the GPU in three modes that share one fragment shader:
 * the fill between the unity diagonal and the curve, an anti-aliased line, and a glow at a live
 * input level. Each public draw first hands the current table, its version count, the window and
 * the area to the bounds helper. It then takes the rectangles the helper gives for that mode and
 * shades only those, as triangles. A table reaches the 1D texture through upload, and the window
 * has to be set with setWindow before drawing, since every draw reads both.
 */
#include "gl/CurveShaderRenderer.h"

#include "gl/FullScreenVertexShader.h"
#include "gl/GlHelpers.h"

using namespace juce::gl;

namespace tessival
{
namespace
{
// Each fragment takes its column's input level from the window, reads the table at that level's
// place in [modelMinDb, 0], and places the output level, less outputShiftDb, in the window's span
// between the area's bottom and top. With a window of -84 to 0 dB, no shift and an output of -42
// dB, the curve sits halfway up. The fill keeps fragments between curve and diagonal with f =
// dist^2.2, so one halfway between has f ≈ 0.22. Line mode fades over 2.5 px around half the
// thickness: at 2.6 px it has full alpha within 0.05 px of the curve and none beyond 2.55 px.
const char* const curveFragmentShader = R"(#version 150
in vec2 vNdc;
uniform sampler1D uCurve;
uniform vec4 uAreaNdc; // xL, yT, xR, yB
uniform float uAreaPxW;
uniform float uAreaPxH;
uniform vec2 uViewportPx;
uniform float uViewMinDb;
uniform float uViewMaxDb;
uniform float uOutputShiftDb;
uniform float uModelMinDb;
uniform float uFadePower;
uniform vec4 uCurveColorUp;
uniform vec4 uCurveColorDown;
uniform vec4 uDiagColor;
uniform float uLiveEnabled;
uniform float uLiveDbIn;
uniform float uLiveGlowStrength;
uniform float uNoFade;
uniform float uDrawMode;
uniform float uLineThicknessPx;
uniform vec4 uLineColor;
out vec4 fragColor;

float viewSpan() { return max (1e-6, uViewMaxDb - uViewMinDb); }

// The curve's height in NDC at a horizontal position of the area (0 left, 1 right), unclamped.
float curveYAt (float x01)
{
    float dbIn = mix (uViewMinDb, uViewMaxDb, x01);
    float t = clamp ((dbIn - uModelMinDb) / (0.0 - uModelMinDb), 0.0, 1.0);
    // Entry i holds the level at t = i / 1023; texel centres sit at (i + 0.5) / 1024.
    float dbOut = texture (uCurve, (t * 1023.0 + 0.5) / 1024.0).r;
    return mix (uAreaNdc.w, uAreaNdc.y, (dbOut - uOutputShiftDb - uViewMinDb) / viewSpan());
}

vec2 ndcToPx (vec2 ndc) { return vec2 ((ndc.x + 1.0) * 0.5 * uViewportPx.x, (1.0 - ndc.y) * 0.5 * uViewportPx.y); }

float distanceToSegment (vec2 p, vec2 a, vec2 b)
{
    vec2 ab = b - a;
    float h = clamp (dot (p - a, ab) / max (1e-6, dot (ab, ab)), 0.0, 1.0);
    return length (p - a - ab * h);
}

// Distance in px to the curve drawn as one-pixel segments around this column, so steep parts
// keep the same thickness as flat ones.
float distanceToCurvePx (float x01)
{
    vec2 p = ndcToPx (vNdc);
    float topPx = ndcToPx (vec2 (0.0, uAreaNdc.y)).y;
    float bottomPx = ndcToPx (vec2 (0.0, uAreaNdc.w)).y;
    float step = 1.0 / max (1.0, uAreaPxW);
    float d = 1e9;
    for (int i = -2; i <= 2; ++i)
    {
        float xA = clamp (x01 + float (i) * step, 0.0, 1.0);
        float xB = clamp (xA + step, 0.0, 1.0);
        vec2 a = ndcToPx (vec2 (mix (uAreaNdc.x, uAreaNdc.z, xA), curveYAt (xA)));
        vec2 b = ndcToPx (vec2 (mix (uAreaNdc.x, uAreaNdc.z, xB), curveYAt (xB)));
        if ((a.y < topPx && b.y < topPx) || (a.y > bottomPx && b.y > bottomPx))
            continue;
        d = min (d, distanceToSegment (p, a, b));
    }
    return d;
}

void main()
{
    // Derivatives first: they are undefined once neighbouring fragments may have been discarded.
    float aaX = max (1e-6, fwidth (vNdc.x));
    float aaY = fwidth (vNdc.y);
    if (vNdc.x < uAreaNdc.x || vNdc.x > uAreaNdc.z || vNdc.y > uAreaNdc.y || vNdc.y < uAreaNdc.w)
        discard;

    float x01 = clamp ((vNdc.x - uAreaNdc.x) / max (1e-6, uAreaNdc.z - uAreaNdc.x), 0.0, 1.0);
    float dbIn = mix (uViewMinDb, uViewMaxDb, x01);
    float yCurve = curveYAt (x01);
    float yDiag = mix (uAreaNdc.w, uAreaNdc.y, clamp ((dbIn - uOutputShiftDb - uViewMinDb) / viewSpan(), 0.0, 1.0));

    if (uDrawMode > 0.5)
    {
        float h = max (0.5, uLineThicknessPx) * 0.5;
        float alpha = smoothstep (h + 1.25, h - 1.25, distanceToCurvePx (x01));
        if (alpha <= 0.001)
            discard;
        fragColor = vec4 (uLineColor.rgb, uLineColor.a * alpha);
        return;
    }

    float y = vNdc.y;
    float curveClamped = clamp (yCurve, uAreaNdc.w, uAreaNdc.y);
    float bandLow = min (curveClamped, yDiag), bandHigh = max (curveClamped, yDiag);

    if (uLiveEnabled > 0.5)
    {
        if (uLiveDbIn < uViewMinDb || uLiveDbIn > uViewMaxDb)
            discard;
        // Within a few pixels of the curve the glow still shows where the curve meets the diagonal.
        float edgeWidth = 8.0 * aaY;
        if ((y < bandLow || y > bandHigh) && abs (y - yCurve) > edgeWidth)
            discard;
        float xLive = mix (uAreaNdc.x, uAreaNdc.z, (uLiveDbIn - uViewMinDb) / viewSpan());
        float dX = abs (vNdc.x - xLive);
        float aa = aaX;
        float g = max (0.0, uLiveGlowStrength);
        float core = smoothstep (2.5 * aa, 0.0, dX);
        float glow = smoothstep (100.0 * aa, 0.0, dX) * 0.55 * g;
        float edge = smoothstep (edgeWidth, 0.0, abs (y - yCurve));
        float reach = dX / (22.0 * aa);
        float energy = edge * exp (-reach * reach) * 0.9 * g;
        float alpha = 0.5 * core + 0.1 * glow + 0.7 * energy;
        if (alpha <= 0.001)
            discard;
        fragColor = vec4 (mix (uCurveColorUp.rgb, vec3 (1.0), clamp (energy, 0.0, 1.0)), alpha);
        return;
    }

    if (y < bandLow || y > bandHigh)
        discard;
    float dist = clamp (abs (y - yDiag) / max (1e-6, abs (yCurve - yDiag)), 0.0, 1.0);
    float f = uNoFade > 0.5 ? 1.0 : pow (dist, uFadePower);
    float nearest = min (abs (y - curveClamped), abs (y - yDiag));
    float edgeMask = smoothstep (2.0 * aaY, 0.0, nearest);
    vec4 curveColor = yCurve > yDiag ? uCurveColorUp : uCurveColorDown;
    vec4 color = mix (uDiagColor, curveColor, f);
    fragColor = vec4 (color.rgb, color.a * (0.85 + 0.15 * edgeMask));
}
)";
} // namespace

void CurveShaderRenderer::create (juce::OpenGLContext& context)
{
    // Dropping any earlier program, texture and mesh first lets create run again on a new context
    // without keeping old handles.
    release();
    // A failed compile leaves program null and every uniform ID at -1; isComplete then stays false
    // and each draw returns at prepareBounds.
    program = compileProgram (context, fullScreenVertexShader, curveFragmentShader, { "aPos" });
    if (program != nullptr)
    {
        const auto find = [this] (const char* name) { return program->getUniformIDFromName (name); };
        // The braced list fills Uniforms by position, so its order must follow the struct's field
        // order, with outputShiftDb last.
        uniforms = { find ("uCurve"),           find ("uAreaNdc"),        find ("uAreaPxW"),
                     find ("uAreaPxH"),         find ("uViewportPx"),     find ("uViewMinDb"),
                     find ("uViewMaxDb"),       find ("uModelMinDb"),     find ("uFadePower"),
                     find ("uCurveColorUp"),    find ("uCurveColorDown"), find ("uDiagColor"),
                     find ("uLiveEnabled"),     find ("uLiveDbIn"),       find ("uLiveGlowStrength"),
                     find ("uNoFade"),          find ("uDrawMode"),       find ("uLineThicknessPx"),
                     find ("uLineColor"),       find ("uOutputShiftDb") };
    }
    // Sized to the table's entry count, which the shader's lookup assumes when it places texel
    // centres.
    texture.create (CurveLut::size);
    mesh.create (GlVertexBuffer::Layout::position);
}

void CurveShaderRenderer::release()
{
    mesh.release();
    texture.release();
    program.reset();
    // The IDs go back to -1, as in a renderer that was never created.
    uniforms = {};
}

void CurveShaderRenderer::upload (PendingCurveLut& pending)
{
    // Without a texture the table stays pending; the next context asks for it again anyway.
    if (texture.isValid() && pending.takeIfNew (table))
    {
        // The copy kept in table also feeds the bounds helper, so the rectangles and the sampled
        // curve come from the same table.
        texture.upload (table.levels);
        // The render pass puts this count into the curve layer's key, so each new table repaints
        // the cached layer.
        ++tableVersion;
    }
}

bool CurveShaderRenderer::prepareBounds (juce::Rectangle<int> areaPx)
{
    // An incomplete renderer or an empty area draws nothing and leaves rects as it was.
    if (! isComplete() || areaPx.isEmpty())
        return false;
    // The bounds helper has to see the current table, its version, the window and the area before
    // any of the rect queries below.
    bounds.update (table, tableVersion, window, areaPx);
    return true;
}

void CurveShaderRenderer::drawCurveFill (juce::Rectangle<int> areaPx, int viewportWidth, int viewportHeight)
{
    if (! prepareBounds (areaPx))
        return;
    // The fill uses the default Draw, whose curve colour is white with alpha 0; with the diagonal
    // at alpha 0.15, the haze therefore fades to fully transparent at the curve.
    bounds.fillRects (rects);
    // A white haze along the diagonal, fading towards the curve.
    draw (areaPx, viewportWidth, viewportHeight, { .diagonal = { 1.0f, 1.0f, 1.0f, 0.15f } });
}

void CurveShaderRenderer::drawCurveLine (juce::Rectangle<int> areaPx, int viewportWidth, int viewportHeight,
                                         float thicknessPx, juce::uint32 argb)
{
    if (! prepareBounds (areaPx))
        return;
    // The line rectangles depend on the thickness; the draw then floors it at 0.5 px, the same
    // floor the shader applies.
    bounds.lineRects (thicknessPx, rects);
    draw (areaPx, viewportWidth, viewportHeight,
          { .mode = Mode::line, .thicknessPx = std::max (thicknessPx, 0.5f), .line = toRgba (argb) });
}

void CurveShaderRenderer::drawLiveIndicator (juce::Rectangle<int> areaPx, int viewportWidth, int viewportHeight,
                                             float levelDb, juce::uint32 argb, float glowStrength)
{
    if (! prepareBounds (areaPx))
        return;
    // These are the same rectangles addLiveIndicatorArea reports, so the damage the render pass
    // marks covers exactly this draw.
    bounds.liveRects (levelDb, rects);
    draw (areaPx, viewportWidth, viewportHeight,
          { .mode = Mode::live, .curve = toRgba (argb), .liveDb = levelDb, .glow = glowStrength });
}

void CurveShaderRenderer::addLiveIndicatorArea (juce::Rectangle<int> areaPx, float levelDb,
                                                std::vector<juce::Rectangle<float>>& areas)
{
    if (! prepareBounds (areaPx))
        return;
    bounds.liveRects (levelDb, rects);
    // Appends without clearing, so the caller can gather the areas of several levels into one
    // list.
    areas.insert (areas.end(), rects.begin(), rects.end());
}

void CurveShaderRenderer::draw (juce::Rectangle<int> areaPx, int viewportWidth, int viewportHeight, const Draw& d)
{
    // An empty rectangle list skips the draw without touching any GL state.
    if (rects.empty())
        return;
    vertices.clear();
    // Each rectangle becomes triangles in viewport pixels; the buffer is refilled on every draw,
    // hence the streaming hint.
    for (const auto& rect : rects)
        appendRectTriangles (vertices, rect, viewportWidth, viewportHeight);
    mesh.upload (vertices, GL_STREAM_DRAW);

    // Straight alpha, because the shader writes colour that is not premultiplied, with a separate
    // alpha.
    useStraightAlphaBlending();
    program->use();
    texture.bind (0);
    setSamplerUnit (uniforms.curve, 0);
    setUniform (uniforms.areaNdc, areaToNdc (areaPx, viewportWidth, viewportHeight));
    setUniform (uniforms.areaPxW, (float) areaPx.getWidth());
    setUniform (uniforms.areaPxH, (float) areaPx.getHeight());
    setUniform (uniforms.viewportPx, (float) viewportWidth, (float) viewportHeight);
    setUniform (uniforms.viewMinDb, window.minDb);
    setUniform (uniforms.viewMaxDb, window.maxDb);
    setUniform (uniforms.outputShiftDb, window.outputShiftDb);
    setUniform (uniforms.modelMinDb, CurveLut::modelMinDb);
    setUniform (uniforms.fadePower, fadePower);
    // noFade is always off here, so the fill always uses the power fade.
    setUniform (uniforms.noFade, 0.0f);
    setUniform (uniforms.drawMode, d.mode == Mode::line ? 1.0f : 0.0f);
    setUniform (uniforms.lineThicknessPx, d.thicknessPx);
    setUniform (uniforms.lineColor, d.line);
    setUniform (uniforms.liveEnabled, d.mode == Mode::live ? 1.0f : 0.0f);
    setUniform (uniforms.liveDbIn, d.liveDb);
    setUniform (uniforms.liveGlowStrength, d.glow);
    // Both curve colours get d.curve, so the shader's choice between up and down gives the same
    // colour either way.
    setUniform (uniforms.curveColorUp, d.curve);
    setUniform (uniforms.curveColorDown, d.curve);
    setUniform (uniforms.diagColor, d.diagonal);
    mesh.draw (GL_TRIANGLES);
    // Unbinding unit 0 after the draw keeps this texture from staying bound into later draws.
    GlFloatTexture1D::unbind (0);
}
} // namespace tessival
