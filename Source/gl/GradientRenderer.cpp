/*
 * Fills the viewport with a vertical gradient between two ARGB colours, drawing the full-screen
 * quad with a fragment shader that mixes the colours on the vNdc varying it receives.
 */
#include "gl/GradientRenderer.h"

#include "gl/FullScreenVertexShader.h"
#include "gl/GlHelpers.h"

using namespace juce::gl;

namespace tessival
{
namespace
{
// (vNdc.y + 1) / 2 maps the bottom edge to 0, the bottom colour, the top edge to 1, and the middle
// to an even mix.
const char* const gradientFragmentShader = R"(#version 150
in vec2 vNdc;
uniform vec4 uTopColor;
uniform vec4 uBottomColor;
out vec4 fragColor;
void main()
{
    fragColor = mix (uBottomColor, uTopColor, clamp ((vNdc.y + 1.0) * 0.5, 0.0, 1.0));
}
)";
} // namespace

void GradientRenderer::create (juce::OpenGLContext& context)
{
    release();
    program = compileProgram (context, fullScreenVertexShader, gradientFragmentShader, { "aPos" });
    if (program != nullptr)
    {
        topLocation = program->getUniformIDFromName ("uTopColor");
        bottomLocation = program->getUniformIDFromName ("uBottomColor");
    }
    quad.create (StaticQuad::Shape::fullScreen);
}

void GradientRenderer::release()
{
    quad.release();
    program.reset();
    topLocation = bottomLocation = -1;
}

void GradientRenderer::draw (juce::uint32 topArgb, juce::uint32 bottomArgb)
{
    if (! isReady())
        return;
    // Blending off: the gradient, alpha included, replaces what the target held instead of being
    // composited over it.
    glDisable (GL_BLEND);
    program->use();
    setUniform (topLocation, toRgba (topArgb));
    setUniform (bottomLocation, toRgba (bottomArgb));
    quad.draw();
}
} // namespace tessival
