/*
 * Draws a 2D texture into a rectangle given in physical pixels. A unit quad is scaled by uRect and
 * mapped to clip space with pxToClip. Two programs share the vertex shader and differ only in
 * their fragment stage: one multiplies colour by alpha for premultiplied blending, the other
 * multiplies every channel by a factor for straight-alpha blending. Program::begin binds the state
 * both programs need, and each draw method adds its blending mode and the quad draw.
 */
#include "gl/ImageQuadRenderer.h"

#include "gl/GlHelpers.h"
#include "gl/GlslSnippets.h"

using namespace juce::gl;

namespace tessival
{
namespace
{
// The snippet goes after the version line because GLSL requires #version to come first; a rect
// (10, 20, 100, 50) maps the quad's corner (1, 1) to pixel (110, 70).
const juce::String imageVertexShader = juce::String ("#version 150\n") + pxToClipGlsl + R"(
in vec2 aPos;
in vec2 aUV;
uniform vec4 uRect;
uniform vec2 uViewport;
out vec2 vUV;
void main()
{
    vUV = aUV;
    gl_Position = pxToClip (uRect.xy + aPos * uRect.zw, uViewport);
}
)";

const char* const premultiplyingFragmentShader = R"(#version 150
in vec2 vUV;
uniform sampler2D uTex;
out vec4 fragColor;
void main()
{
    vec4 texel = texture (uTex, vUV);
    fragColor = vec4 (texel.rgb * texel.a, texel.a);
}
)";

// Alpha is multiplied too, so the factor's fourth channel fades the image under straight-alpha
// blending.
const char* const tintedFragmentShader = R"(#version 150
in vec2 vUV;
uniform sampler2D uTex;
uniform vec4 uMul;
out vec4 fragColor;
void main()
{
    fragColor = texture (uTex, vUV) * uMul;
}
)";
} // namespace

void ImageQuadRenderer::Program::create (juce::OpenGLContext& context, const char* fragmentSource)
{
    program = compileProgram (context, imageVertexShader.toRawUTF8(), fragmentSource, { "aPos", "aUV" });
    // On failure the locations stay -1 and begin later refuses to draw.
    if (program == nullptr)
        return;
    viewport = program->getUniformIDFromName ("uViewport");
    rect = program->getUniformIDFromName ("uRect");
    texture = program->getUniformIDFromName ("uTex");
    multiplier = program->getUniformIDFromName ("uMul");
}

bool ImageQuadRenderer::Program::begin (GLuint textureId, juce::Rectangle<float> rectPx, int viewportWidth,
                                        int viewportHeight) const
{
    // Returning false lets each draw method skip the draw when there is no program, no texture, or
    // nothing to cover.
    if (program == nullptr || textureId == 0 || rectPx.isEmpty())
        return false;
    program->use();
    // Each viewport dimension is at least 1, so a zero-sized viewport never reaches the shader as
    // zero.
    setUniform (viewport, (float) std::max (1, viewportWidth), (float) std::max (1, viewportHeight));
    setUniform (rect, rectPx);
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, textureId);
    setSamplerUnit (texture, 0);
    return true;
}

void ImageQuadRenderer::create (juce::OpenGLContext& context)
{
    release();
    premultiplying.create (context, premultiplyingFragmentShader);
    tinted.create (context, tintedFragmentShader);
    quad.create (StaticQuad::Shape::unitSquareWithUv);
}

void ImageQuadRenderer::release()
{
    quad.release();
    // Assigning an empty Program frees the shader and puts every location back to -1.
    premultiplying = {};
    tinted = {};
}

void ImageQuadRenderer::drawPremultiplied (GLuint texture, juce::Rectangle<float> rectPx, int viewportWidth,
                                           int viewportHeight)
{
    if (! quad.isValid() || ! premultiplying.begin (texture, rectPx, viewportWidth, viewportHeight))
        return;
    usePremultipliedBlending();
    quad.draw();
    glBindTexture (GL_TEXTURE_2D, 0);
}

void ImageQuadRenderer::drawTinted (GLuint texture, juce::Rectangle<float> rectPx, int viewportWidth,
                                    int viewportHeight, std::array<float, 4> multiplier)
{
    if (! quad.isValid() || ! tinted.begin (texture, rectPx, viewportWidth, viewportHeight))
        return;
    // The multiplier is set after begin because glUniform affects the program currently in use,
    // which begin selects.
    setUniform (tinted.multiplier, multiplier);
    useStraightAlphaBlending();
    quad.draw();
    glBindTexture (GL_TEXTURE_2D, 0);
}
} // namespace tessival
