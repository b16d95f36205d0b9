/*
 * Draws a curve view's level history as filled series in one shader pass. prepare reads each shown
 * series newest-first from the LevelHistory and builds three things: an interleaved four-channel
 * row for the 1D float texture, the per-sample loudest level, and the rows whose picture changed
 * since the last prepare. draw then uploads that row and a mesh covering only the rectangles the
 * fill can reach, and the fragment shader composites layer k over the layers before it. draw uses
 * the area, window and layer count that prepare stored, so prepare must come first. release drops
 * the GL objects but leaves the history untouched.
 */
#include "gl/HistoryGraphRenderer.h"

#include "gl/FullScreenVertexShader.h"
#include "gl/GlHelpers.h"

using namespace juce::gl;

namespace tessival
{
namespace
{
// Every series of the view in one pass: channel k of the texture is layer k, composited over the
// layers before it exactly as separate blended draws would, and written premultiplied.
const char* const historyFragmentShader = R"(#version 150
in vec2 vNdc;
uniform sampler1D uHistory;
uniform float uViewMinDb;
uniform float uViewMaxDb;
uniform float uN;
uniform vec4 uColor[4];
uniform int uLayers;
uniform vec4 uAreaNdc; // xL, yT, xR, yB
uniform float uFadeTop;
uniform float uFadeBottom;
out vec4 fragColor;
// The edge's width follows the fill's edge from row to row, so a transient's step is soft.
float edgeDistance (float level)
{
    float u = clamp ((level - uViewMinDb) / max (1e-6, uViewMaxDb - uViewMinDb), 0.0, 1.0);
    return vNdc.x - mix (uAreaNdc.x, uAreaNdc.z, u);
}

void main()
{
    // Derivatives first: they are undefined once neighbouring fragments may have been discarded.
    float y01 = (uAreaNdc.y - vNdc.y) / max (1e-6, uAreaNdc.y - uAreaNdc.w);
    vec4 levels = texture (uHistory, y01 * (uN - 1.0) / uN);
    vec4 d = vec4 (edgeDistance (levels.x), edgeDistance (levels.y), edgeDistance (levels.z), edgeDistance (levels.w));
    vec4 w = fwidth (d);
    if (vNdc.x < uAreaNdc.x || vNdc.x > uAreaNdc.z || vNdc.y > uAreaNdc.y || vNdc.y < uAreaNdc.w)
        discard;

    float fade = mix (uFadeTop, uFadeBottom, y01);
    vec3 colour = vec3 (0.0);
    float alpha = 0.0;
    for (int k = 0; k < uLayers; ++k)
    {
        float a = uColor[k].a * smoothstep (w[k], -w[k], d[k]) * fade;
        colour = colour * (1.0 - a) + uColor[k].rgb * a;
        alpha = alpha * (1.0 - a) + a;
    }
    if (alpha <= 0.0)
        discard;
    fragColor = vec4 (colour, alpha);
}
)";
} // namespace

void HistoryGraphRenderer::create (juce::OpenGLContext& context)
{
    // Releasing first lets create run again after a context re-creation without keeping the old
    // objects alive.
    release();
    program = compileProgram (context, fullScreenVertexShader, historyFragmentShader, { "aPos" });
    if (program != nullptr)
    {
        // Locations stay -1 when the program fails to compile, and isComplete then reports false.
        const auto find = [this] (const char* name) { return program->getUniformIDFromName (name); };
        // The aggregate fills Uniforms by position, so these names must stay in the order of the
        // struct's members.
        uniforms = { find ("uHistory"), find ("uViewMinDb"), find ("uViewMaxDb"), find ("uN"),
                     find ("uColor"),   find ("uLayers"),    find ("uAreaNdc"),   find ("uFadeTop"),
                     find ("uFadeBottom") };
    }
    // Each sample gets one texel and each layer one channel, matching interleaved's layout of
    // maxLayers floats per sample.
    texture.create (LevelHistory::length, maxLayers);
    mesh.create (GlVertexBuffer::Layout::position);
}

void HistoryGraphRenderer::release()
{
    mesh.release();
    texture.release();
    program.reset();
    // Resetting the locations keeps stale IDs from a released program from being used after a
    // later create.
    uniforms = {};
}

void HistoryGraphRenderer::prepare (juce::Rectangle<int> areaPx, ViewWindow window, int inputChannels, bool dimmed,
                                    juce::RectangleList<int>& changed)
{
    // The history's own mode is used rather than a caller's, so the chosen series are the ones the
    // ring actually filled.
    const auto layers = historyLayersFor (curve, history.isAsymmetric(), inputChannels, dimmed);
    layerCount = layers.count;
    area = areaPx;
    shownWindow = window;

    // All three buffers are reset each time, so a layer dropped since the last prepare leaves no
    // level in the texture or in loudest.
    loudest.fill (displayFloorDb);
    interleaved.fill (displayFloorDb);
    colours.fill (0.0f);
    for (int k = 0; k < layers.count; ++k)
    {
        const auto& layer = layers.layers[(std::size_t) k];
        history.copyNewestFirst (layer.series, series);
        for (std::size_t i = 0; i < series.size(); ++i)
        {
            // Sample i of layer k sits at i * 4 + k; for example, sample 3 of layer 1 is element
            // 13.
            interleaved[i * maxLayers + (std::size_t) k] = series[i];
            // loudest is the maximum over all layers, so one set of fill rectangles covers every
            // layer's reach.
            loudest[i] = std::max (loudest[i], series[i]);
        }
        // The comparison uses slot k's previous samples, which is why shown is overwritten only
        // after this call.
        historyChangeRects (shown[(std::size_t) k], series, window, areaPx, changed);
        shown[(std::size_t) k] = series;
        auto colour = toRgba (layer.argb);
        // The layer's opacity scales the colour's own alpha; for example, a dimmed mid layer uses
        // 0.5 * 0.22 = 0.11.
        colour[3] *= layer.alpha;
        // Each colour occupies four floats at offset 4k, which the shader reads as uColor[k].
        std::copy (colour.begin(), colour.end(), colours.begin() + 4 * k);
    }
}

void HistoryGraphRenderer::draw (int viewportWidth, int viewportHeight, const std::vector<juce::Rectangle<float>>* only)
{
    // Nothing is drawn before a successful create, for an empty area, or when prepare chose no
    // layers.
    if (! isComplete() || area.isEmpty() || layerCount == 0)
        return;

    // Given rectangles, for example only the changed ones, replace the fill's reach computed from
    // loudest.
    if (only != nullptr)
        rects = *only;
    else
        historyFillRects (loudest, shownWindow, area, rects);
    if (rects.empty())
        return;
    vertices.clear();
    for (const auto& rect : rects)
        appendRectTriangles (vertices, rect, viewportWidth, viewportHeight);
    mesh.upload (vertices, GL_STREAM_DRAW);
    // The texture is uploaded on every draw, so it always shows the samples of the latest prepare.
    texture.upload (interleaved);

    // The shader writes premultiplied colour, so blending must match it.
    usePremultipliedBlending();
    program->use();
    texture.bind (0);
    setSamplerUnit (uniforms.history, 0);
    // The shader discards fragments outside this rectangle and measures each row's position from
    // its top edge.
    setUniform (uniforms.areaNdc, areaToNdc (area, viewportWidth, viewportHeight));
    setUniform (uniforms.viewMinDb, shownWindow.minDb);
    setUniform (uniforms.viewMaxDb, shownWindow.maxDb);
    setUniform (uniforms.n, (float) LevelHistory::length);
    // The fade runs from 1 at the top row to 0.2 at the bottom; a row halfway down is drawn at 0.6
    // of its alpha.
    setUniform (uniforms.fadeTop, 1.0f);
    setUniform (uniforms.fadeBottom, 0.2f);
    // All four colours are uploaded even when fewer layers exist; the shader reads only the first
    // uLayers of them.
    if (uniforms.colours >= 0)
        glUniform4fv (uniforms.colours, maxLayers, colours.data());
    if (uniforms.layers >= 0)
        glUniform1i (uniforms.layers, layerCount);
    mesh.draw (GL_TRIANGLES);
    GlFloatTexture1D::unbind (0);
}
} // namespace tessival
