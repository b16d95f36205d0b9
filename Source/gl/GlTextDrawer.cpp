/*
 * Draws text as a one-channel mask tinted by a colour. The mask comes from the cache keyed on
 * text, size and render scale, and is placed as a quad the texture's pixel size at the given
 * top-left corner. create hands the context to the cache; release empties the cache and sets
 * viewport and scale back to 1, so both setters are needed again after a new create.
 */
#include "gl/GlTextDrawer.h"

#include <array>

#include "gl/GlHelpers.h"

using namespace juce::gl;

namespace tessival
{
namespace
{
const char* const maskVertexShader = R"(#version 150
in vec2 aPos;
in vec2 aUv;
out vec2 vUv;
void main()
{
    vUv = aUv;
    gl_Position = vec4 (aPos, 0.0, 1.0);
}
)";

// The texture's red channel is the coverage, multiplying only the colour's alpha.
const char* const maskFragmentShader = R"(#version 150
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uColor;
out vec4 fragColor;
void main()
{
    fragColor = vec4 (uColor.rgb, uColor.a * texture (uTex, vUv).r);
}
)";
} // namespace

void GlTextDrawer::create (juce::OpenGLContext& context)
{
    release();
    program = compileProgram (context, maskVertexShader, maskFragmentShader, { "aPos", "aUv" });
    if (program != nullptr)
    {
        colourLocation = program->getUniformIDFromName ("uColor");
        textureLocation = program->getUniformIDFromName ("uTex");
    }
    quad.create (GlVertexBuffer::Layout::positionAndCoordinate);
    cache.setContext (&context);
}

void GlTextDrawer::release()
{
    cache.clear();
    cache.setContext (nullptr);
    quad.release();
    program.reset();
    colourLocation = textureLocation = -1;
    width = height = 1;
    renderScale = 1.0f;
}

void GlTextDrawer::setViewport (int widthPx, int heightPx) noexcept
{
    width = std::max (1, widthPx);
    height = std::max (1, heightPx);
}

void GlTextDrawer::setScale (float newScale)
{
    // Zero or negative scales count as 1.
    const auto scaleToUse = newScale > 0.0f ? newScale : 1.0f;
    // Small drift keeps the cache: 1.0 to 1.0005 keeps it, 1.0 to 1.25 empties it.
    if (std::abs (scaleToUse - renderScale) > 0.001f)
        cache.clear();
    renderScale = scaleToUse;
}

TextTexture GlTextDrawer::textTexture (const juce::String& text, float size)
{
    return cache.get (text, size, renderScale);
}

void GlTextDrawer::drawText (const juce::String& text, float leftPx, float topPx, float size, juce::uint32 argb)
{
    if (! isReady() || text.isEmpty() || isTransparent (argb))
        return;
    // Rounding the size means 11.6 and 12.4 both use the size-12 texture rather than making two.
    const auto texture = textTexture (text, (float) juce::roundToInt (size));
    if (! texture.isValid())
        return;

    const auto w = (float) width, h = (float) height;
    const auto topLeft = pxToNdc ({ leftPx, topPx }, w, h);
    const auto bottomRight = pxToNdc ({ leftPx + (float) texture.width, topPx + (float) texture.height }, w, h);
    // The texture's first row is the text's top row.
    const std::array<float, 16> vertices { topLeft.x,     bottomRight.y, 0.0f, 1.0f,
                                           bottomRight.x, bottomRight.y, 1.0f, 1.0f,
                                           topLeft.x,     topLeft.y,     0.0f, 0.0f,
                                           bottomRight.x, topLeft.y,     1.0f, 0.0f };
    useStraightAlphaBlending();
    program->use();
    setUniform (colourLocation, toRgba (argb));
    // The texture goes on unit 0 and the sampler is pointed there; unbinding afterwards keeps
    // later draws from sampling it.
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, texture.id);
    setSamplerUnit (textureLocation, 0);
    quad.upload (vertices, GL_STREAM_DRAW);
    quad.draw (GL_TRIANGLE_STRIP);
    glBindTexture (GL_TEXTURE_2D, 0);
}
} // namespace tessival
