/*
 * Copies a texture onto the frame texel for pixel, but only inside a list of rectangles. draw
 * turns the rectangles into triangles in a streamed mesh. The shader then fetches the texel at the
 * fragment's window coordinate minus the layer's bottom-left origin, so no filtering takes place.
 * create must succeed before draw does anything.
 */
#include "gl/LayerCompositor.h"

#include "gl/FullScreenVertexShader.h"
#include "gl/GlHelpers.h"

using namespace juce::gl;

namespace tessival
{
namespace
{
// The layer lies exactly on the frame, so nothing is filtered or interpolated.
const char* const layerFragmentShader = R"(#version 150
uniform sampler2D uLayer;
uniform vec2 uOrigin; // the layer's bottom-left corner in window coordinates
out vec4 fragColor;
void main()
{
    fragColor = texelFetch (uLayer, ivec2 (gl_FragCoord.xy - uOrigin), 0);
}
)";
} // namespace

void LayerCompositor::create (juce::OpenGLContext& context)
{
    // Releasing first makes create callable again after a context re-creation.
    release();
    program = compileProgram (context, fullScreenVertexShader, layerFragmentShader, { "aPos" });
    if (program != nullptr)
    {
        textureLocation = program->getUniformIDFromName ("uLayer");
        originLocation = program->getUniformIDFromName ("uOrigin");
    }
    mesh.create (GlVertexBuffer::Layout::position);
}

void LayerCompositor::release()
{
    mesh.release();
    program.reset();
    textureLocation = originLocation = -1;
}

void LayerCompositor::draw (GLuint texture, juce::Rectangle<int> layerArea,
                            const std::vector<juce::Rectangle<float>>& rects, int viewportWidth, int viewportHeight,
                            bool opaque)
{
    if (! isReady() || texture == 0 || rects.empty())
        return;
    vertices.clear();
    for (const auto& rect : rects)
        appendRectTriangles (vertices, rect, viewportWidth, viewportHeight);
    mesh.upload (vertices, GL_STREAM_DRAW);

    // With blending off, the layer replaces whatever the frame held under the rectangles.
    if (opaque)
        glDisable (GL_BLEND);
    else
        usePremultipliedBlending();
    program->use();
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, texture);
    setSamplerUnit (textureLocation, 0);
    // The origin converts the top-left pixel area to GL's bottom-left window coordinates: with a
    // viewport 600 high and an area bottom of 300, a fragment centred at y 300.5 fetches texel row
    // 0.
    setUniform (originLocation, (float) layerArea.getX(), (float) (viewportHeight - layerArea.getBottom()));
    mesh.draw (GL_TRIANGLES);
    // The texture is unbound after the draw, so later GL calls are not left with it bound.
    glBindTexture (GL_TEXTURE_2D, 0);
}
} // namespace tessival
