#include "gl/HistoryGraphRenderer.h"

#include "gl/FullScreenVertexShader.h"
#include "gl/GlHelpers.h"

using namespace juce::gl;

namespace tessival
{
namespace
{
const char* const historyFragmentShader = R"(#version 150
in vec2 vNdc;
uniform sampler1D uHistory;
uniform float uViewMinDb;
uniform float uViewMaxDb;
uniform float uN;
uniform vec4 uColor;
uniform vec4 uAreaNdc; // xL, yT, xR, yB
uniform float uFadeTop;
uniform float uFadeBottom;
out vec4 fragColor;
void main()
{
    if (vNdc.x < uAreaNdc.x || vNdc.x > uAreaNdc.z || vNdc.y > uAreaNdc.y || vNdc.y < uAreaNdc.w)
        discard;
    float y01 = (uAreaNdc.y - vNdc.y) / max (1e-6, uAreaNdc.y - uAreaNdc.w);
    float level = texture (uHistory, y01 * (uN - 1.0) / uN).r;
    float u = clamp ((level - uViewMinDb) / max (1e-6, uViewMaxDb - uViewMinDb), 0.0, 1.0);
    float d = vNdc.x - mix (uAreaNdc.x, uAreaNdc.z, u);
    float w = fwidth (d);
    float coverage = smoothstep (w, -w, d);
    fragColor = vec4 (uColor.rgb, uColor.a * coverage * mix (uFadeTop, uFadeBottom, y01));
}
)";

} // namespace

void HistoryGraphRenderer::create (juce::OpenGLContext& context)
{
    release();
    program = compileProgram (context, fullScreenVertexShader, historyFragmentShader, { "aPos" });
    if (program != nullptr)
    {
        const auto find = [this] (const char* name) { return program->getUniformIDFromName (name); };
        uniforms = { find ("uHistory"), find ("uViewMinDb"), find ("uViewMaxDb"), find ("uN"),
                     find ("uColor"),   find ("uAreaNdc"),   find ("uFadeTop"),   find ("uFadeBottom") };
    }
    texture.create (LevelHistory::length);
    quad.create (StaticQuad::Shape::fullScreen);
}

void HistoryGraphRenderer::release()
{
    quad.release();
    texture.release();
    program.reset();
    uniforms = {};
}

void HistoryGraphRenderer::draw (juce::Rectangle<int> areaPx, int viewportWidth, int viewportHeight,
                                 ViewWindow window, int inputChannels, bool dimmed)
{
    if (! isComplete() || areaPx.isEmpty())
        return;

    const auto layers = historyLayersFor (curve, history.isAsymmetric(), inputChannels, dimmed);
    if (layers.count == 0 || history.count() == 0)
        return;

    useStraightAlphaBlending();
    program->use();
    setSamplerUnit (uniforms.history, 0);
    setUniform (uniforms.areaNdc, areaToNdc (areaPx, viewportWidth, viewportHeight));
    setUniform (uniforms.viewMinDb, window.minDb);
    setUniform (uniforms.viewMaxDb, window.maxDb);
    setUniform (uniforms.n, (float) LevelHistory::length);
    setUniform (uniforms.fadeTop, 1.0f);
    setUniform (uniforms.fadeBottom, 0.2f);

    for (const auto& layer : layers.items())
    {
        history.copyNewestFirst (layer.series, upload);
        texture.upload (upload);
        texture.bind (0);
        auto colour = toRgba (layer.argb);
        colour[3] *= layer.alpha;
        setUniform (uniforms.colour, colour);
        quad.draw();
    }
    GlFloatTexture1D::unbind (0);
}
} // namespace tessival
