/*
 * Small GL utilities shared by the renderers: converting JUCE's ARGB colours, mapping
 * top-left-origin pixels to normalized device coordinates, compiling and linking programs, setting
 * uniforms that may be absent, choosing blend state and emptying the error queue. Uniform and
 * blend helpers act on whatever program and context are current.
 */
#include "gl/GlHelpers.h"

using namespace juce::gl;

namespace tessival
{
Rgba toRgba (juce::uint32 argb) noexcept
{
    // 0x66ffffff gives red, green and blue of 1 and alpha 0x66 / 255 = 0.4; alpha moves from the
    // top byte to the last slot.
    const auto channel = [argb] (int shift) { return (float) ((argb >> shift) & 0xffu) / 255.0f; };
    return { channel (16), channel (8), channel (0), channel (24) };
}

juce::Point<float> pxToNdc (juce::Point<float> px, float viewportWidth, float viewportHeight) noexcept
{
    // Y is flipped: in a 200 × 100 viewport, pixel (50, 25) maps to (-0.5, 0.5).
    return { px.x / viewportWidth * 2.0f - 1.0f, 1.0f - px.y / viewportHeight * 2.0f };
}

std::array<float, 4> areaToNdc (juce::Rectangle<int> areaPx, int viewportWidth, int viewportHeight) noexcept
{
    const auto w = (float) viewportWidth, h = (float) viewportHeight;
    const auto topLeft = pxToNdc (areaPx.getTopLeft().toFloat(), w, h);
    const auto bottomRight = pxToNdc (areaPx.getBottomRight().toFloat(), w, h);
    return { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y };
}

void appendRectTriangles (std::vector<float>& vertices, juce::Rectangle<float> px, int viewportWidth,
                          int viewportHeight)
{
    const auto w = (float) viewportWidth, h = (float) viewportHeight;
    const auto a = pxToNdc (px.getTopLeft(), w, h), b = pxToNdc (px.getBottomRight(), w, h);
    // Two triangles, top-left, top-right, bottom-left and top-right, bottom-right, bottom-left,
    // sharing the diagonal from top-right to bottom-left.
    vertices.insert (vertices.end(), { a.x, a.y, b.x, a.y, a.x, b.y, b.x, a.y, b.x, b.y, a.x, b.y });
}

std::unique_ptr<juce::OpenGLShaderProgram> compileProgram (juce::OpenGLContext& context, const char* vertexSource,
                                                           const char* fragmentSource,
                                                           std::initializer_list<const char*> attributes)
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);
    if (! program->addVertexShader (vertexSource) || ! program->addFragmentShader (fragmentSource))
        return nullptr;

    const auto id = program->getProgramID();
    GLuint location = 0;
    // Attribute locations follow the list's order, 0, 1 and so on; this binding and the fragment
    // output's take effect only at link, so both must come before it.
    for (auto* name : attributes)
        glBindAttribLocation (id, location++, name);
    glBindFragDataLocation (id, 0, "fragColor");

    // A failed compile or link returns nullptr.
    if (! program->link())
        return nullptr;
    return program;
}

void setUniform (GLint location, float value)
{
    // A location of -1, for a uniform the program lacks or the linker dropped, is skipped.
    if (location >= 0)
        glUniform1f (location, value);
}

void setUniform (GLint location, float x, float y)
{
    if (location >= 0)
        glUniform2f (location, x, y);
}

void setUniform (GLint location, const Rgba& value)
{
    if (location >= 0)
        glUniform4f (location, value[0], value[1], value[2], value[3]);
}

void setUniform (GLint location, juce::Rectangle<float> rect)
{
    if (location >= 0)
        glUniform4f (location, rect.getX(), rect.getY(), rect.getWidth(), rect.getHeight());
}

void setSamplerUnit (GLint location, int unit)
{
    if (location >= 0)
        glUniform1i (location, unit);
}

namespace
{
void useBlendingWithoutDepth()
{
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_CULL_FACE);
    glEnable (GL_BLEND);
}
} // namespace

void useStraightAlphaBlending()
{
    useBlendingWithoutDepth();
    // Colour blends by source alpha, while destination alpha gathers coverage as it would with
    // premultiplied blending.
    glBlendFuncSeparate (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void usePremultipliedBlending()
{
    useBlendingWithoutDepth();
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

int drainGlErrors()
{
    // Without a current context some drivers report an error on every call; the cap keeps
    // that from becoming an endless loop.
    constexpr int maxFlags = 32;
    int count = 0;
    // glGetError returns one flag per call, so it is called until it reports none.
    while (count < maxFlags && glGetError() != GL_NO_ERROR)
        ++count;
    return count;
}
} // namespace tessival
