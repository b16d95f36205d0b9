#pragma once

#include <array>
#include <span>

#include <juce_opengl/juce_opengl.h>

namespace tessival
{
/*  One vertex array with its buffer. A vertex is two floats of position (attribute 0), followed,
    in the two-attribute layout, by two floats of texture or local coordinate (attribute 1).
    GL thread only.
*/
class GlVertexBuffer
{
public:
    enum class Layout
    {
        position,
        positionAndCoordinate
    };

    GlVertexBuffer() = default;
    ~GlVertexBuffer() = default;
    GlVertexBuffer (const GlVertexBuffer&) = delete;
    GlVertexBuffer& operator= (const GlVertexBuffer&) = delete;

    void create (Layout layout);
    void release();
    bool isValid() const noexcept { return vertexArray != 0; }

    // Replaces the buffer's vertices; usage is GL_STREAM_DRAW or GL_STATIC_DRAW.
    void upload (std::span<const float> vertices, GLenum usage);
    // Draws the vertices last uploaded.
    void draw (GLenum mode) const;

private:
    GLuint vertexArray = 0, buffer = 0;
    int floatsPerVertex = 2;
    int vertexCount = 0;
};

// The viewport as a four-vertex triangle strip in NDC, for programs that shade every pixel.
inline constexpr std::array<float, 8> fullScreenQuadVertices { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };

// The two fixed quads, each in a static buffer, drawn as four-vertex triangle strips.
class StaticQuad
{
public:
    enum class Shape
    {
        fullScreen,      // (-1, -1) .. (1, 1) in NDC, position only
        unitSquareWithUv // (0, 0) .. (1, 1) with v = 1 on the top edge, for bottom-up images
    };

    void create (Shape shape);
    void release() { buffer.release(); }
    bool isValid() const noexcept { return buffer.isValid(); }
    void draw() const;

private:
    GlVertexBuffer buffer;
};
} // namespace tessival
