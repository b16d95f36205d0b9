/*
 * Wraps one vertex array and one array buffer. create records the attribute layout in the vertex
 * array once; upload replaces the buffer's data and recounts the vertices; draw binds the vertex
 * array and draws that many vertices from the start. StaticQuad uploads one of two fixed quads a
 * single time when it is made.
 */
#include "gl/GlVertexBuffer.h"

using namespace juce::gl;

namespace tessival
{
void GlVertexBuffer::create (Layout layout)
{
    release();
    floatsPerVertex = layout == Layout::position ? 2 : 4;
    // 8 bytes per vertex for position only, 16 with a coordinate, whose attribute starts 8 bytes
    // in.
    const auto stride = (GLsizei) ((size_t) floatsPerVertex * sizeof (float));

    glGenVertexArrays (1, &vertexArray);
    glGenBuffers (1, &buffer);
    glBindVertexArray (vertexArray);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray (0);
    glVertexAttribPointer (0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    if (layout == Layout::positionAndCoordinate)
    {
        glEnableVertexAttribArray (1);
        glVertexAttribPointer (1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*> (2 * sizeof (float)));
    }
    // The attribute pointers already refer to the buffer, so unbinding it afterwards changes
    // nothing the vertex array recorded.
    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void GlVertexBuffer::release()
{
    if (buffer != 0)
        glDeleteBuffers (1, &buffer);
    if (vertexArray != 0)
        glDeleteVertexArrays (1, &vertexArray);
    buffer = 0;
    vertexArray = 0;
    vertexCount = 0;
}

void GlVertexBuffer::upload (std::span<const float> vertices, GLenum usage)
{
    if (! isValid())
        return;
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) vertices.size_bytes(), vertices.data(), usage);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    // Integer division: 16 floats in the four-float layout make 4 vertices, and trailing floats
    // short of a whole vertex are not drawn.
    vertexCount = (int) vertices.size() / floatsPerVertex;
}

void GlVertexBuffer::draw (GLenum mode) const
{
    // Nothing is drawn before the first upload or after release, since release zeroes the count.
    if (! isValid() || vertexCount == 0)
        return;
    glBindVertexArray (vertexArray);
    glDrawArrays (mode, 0, vertexCount);
    glBindVertexArray (0);
}

void StaticQuad::create (Shape shape)
{
    // Both are strips over the corners in the order (0, 0), (1, 0), (0, 1), (1, 1) of their square.
    static constexpr std::array<float, 16> unitSquare { 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f,
                                                        0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f };
    // Each unitSquare vertex is a position then a uv whose v is 1 minus y.
    if (shape == Shape::fullScreen)
    {
        buffer.create (GlVertexBuffer::Layout::position);
        buffer.upload (fullScreenQuadVertices, GL_STATIC_DRAW);
    }
    else
    {
        buffer.create (GlVertexBuffer::Layout::positionAndCoordinate);
        buffer.upload (unitSquare, GL_STATIC_DRAW);
    }
}

void StaticQuad::draw() const { buffer.draw (GL_TRIANGLE_STRIP); }
} // namespace tessival
